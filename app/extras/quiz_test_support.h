// A quiz as one text, for the tests and the fuzz harness: every question as
// {<line>...(answer=value)...}, then [(result=value)...], with a leading "+" for a mostly quiz and
// "null" for lists never made.
#pragma once

#include <string>

#include "app/extras/quiz.h"

namespace quiztest {

inline std::string Dump(const GMQuiz& quiz) {
    if (!quiz.questions || !quiz.results)
        return "null";
    std::string s = quiz.mostly ? "+" : "";
    TListIteratorForward<GMQuizQuestion*> questions(quiz.questions);
    while (auto* q = questions.Next()) {
        s += "{";
        TListIteratorForward<char*> lines(&q->data->lines);
        while (auto* l = lines.Next())
            s += "<" + std::string(l->data) + ">";
        TListIteratorForward<GMQuizAnswer*> answers(&q->data->answers);
        while (auto* a = answers.Next())
            s += "(" + std::string(a->data->text) + "=" + std::to_string(a->data->value) + ")";
        s += "}";
    }
    s += "[";
    TListIteratorForward<GMQuizResult*> results(quiz.results);
    while (auto* r = results.Next())
        s += "(" + std::string(r->data->text) + "=" + std::to_string(r->data->value) + ")";
    return s + "]";
}

} // namespace quiztest
