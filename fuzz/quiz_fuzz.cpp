// Reads arbitrary bytes as a quiz file, twice, and checks that both reads give the same lists and
// loaded mark; then scores what was read with answers picked by the bytes, both as a points and as
// a mostly quiz.
#include <cstdint>
#include <string>
#include <vector>

#include "app/extras/quiz.h"
#include "app/extras/quiz_test_support.h"
#include "engine/core/media_path.h"
#include "fuzz/scratch_folder.h"
#include "host/headless/headless_dialogs.h"

namespace {

// Picks answers from the bytes: one or none for every question.
std::vector<int32_t> PickAnswers(const GMQuiz& quiz, const uint8_t* data, size_t size) {
    std::vector<int32_t> values;
    uint32_t state = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        state = (state ^ data[i]) * 16777619u;
    TListIteratorForward<GMQuizQuestion*> questions(quiz.questions);
    while (auto* q = questions.Next()) {
        state = state * 1103515245u + 12345u;
        long count = q->data->answers.GetCount();
        if (count == 0)
            continue;
        long pick = long((state >> 8) % uint32_t(count + 1));
        TListIteratorForward<GMQuizAnswer*> answers(&q->data->answers);
        for (long n = 0; auto* a = answers.Next(); ++n)
            if (n == pick)
                values.push_back(a->data->value);
    }
    return values;
}

// The result GetResult chose is the one the scoring rule names.
void CheckResult(GMQuiz& quiz, long score) {
    if (score < INT32_MIN || score > INT32_MAX)
        __builtin_trap();
    const char* text = quiz.GetResult(score);
    // A damaged quiz was read again by GetResult: its lists are the new ones.
    const GMQuizResult* chosen = nullptr;
    TListIteratorForward<GMQuizResult*> results(quiz.results);
    while (auto* r = results.Next())
        if (text && r->data->text == text && !chosen)
            chosen = r->data;
    if (text && !chosen)
        __builtin_trap();
    TListIteratorForward<GMQuizResult*> again(quiz.results);
    while (auto* r = again.Next()) {
        bool fits = quiz.mostly ? r->data->value == score : r->data->value >= score;
        if (fits && (!chosen || (!quiz.mostly && r->data->value < chosen->value)))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    StoreScratchFile("quiz.qz", data, size);
    SetMediaPath(ScratchFolder().c_str());
    host::headless::ResetMessageBoxes();

    GMQuiz first("quiz.qz", 0, nullptr, 0);
    GMQuiz second("quiz.qz", 0, nullptr, 0);
    first.Load();
    second.Load();
    const std::string dump = quiztest::Dump(first);
    if (dump == "null" || dump != quiztest::Dump(second) || first.IsLoaded() != second.IsLoaded())
        __builtin_trap();
    // A damaged quiz is read again from the start, with the same outcome.
    first.Load();
    if (quiztest::Dump(first) != dump)
        __builtin_trap();

    const std::vector<int32_t> values = PickAnswers(first, data, size);
    for (uint8_t mostly : {uint8_t(0), uint8_t(1)}) {
        first.mostly = mostly;
        long score = first.ComputeScore(values.data(), values.size());
        if (mostly && (score < 0 || (score > 0 && score >= first.GetResultCount())))
            __builtin_trap();
        CheckResult(first, score);
    }
    first.Unload();
    if (first.IsLoaded())
        __builtin_trap();
    if (!host::headless::MessageBoxCalls().empty())
        __builtin_trap(); // the file was there all along
    return 0;
}
