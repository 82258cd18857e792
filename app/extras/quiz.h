// A quiz read from a ".qz" text file of the media folder: questions with text lines and answers
// worth some points, and result pictures chosen by the score. A points quiz picks the result by
// threshold; a "mostly" quiz (results opened with "[+") picks the most-chosen answer category.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/list.h"
#include "engine/core/medium.h"

// One answer: its text and its points (in a mostly quiz, its category number).
struct GMQuizAnswer : THeapObject {
    GMQuizAnswer(const char* text, int32_t value);
    ~GMQuizAnswer();
    GMQuizAnswer(const GMQuizAnswer&) = delete;
    GMQuizAnswer& operator=(const GMQuizAnswer&) = delete;

    char* text;
    int32_t value;
};

// One result: the media-relative name of its picture and its threshold (in a mostly quiz, its
// category number).
struct GMQuizResult : THeapObject {
    GMQuizResult(const char* text, int32_t value);
    ~GMQuizResult();
    GMQuizResult(const GMQuizResult&) = delete;
    GMQuizResult& operator=(const GMQuizResult&) = delete;

    char* text;
    int32_t value;
};

// A question's text lines (an empty text stands for a blank line) and its answers, in file order.
struct GMQuizQuestion : THeapObject {
    GMQuizQuestion() = default;
    ~GMQuizQuestion();
    GMQuizQuestion(const GMQuizQuestion&) = delete;
    GMQuizQuestion& operator=(const GMQuizQuestion&) = delete;

    TList<char*> lines;
    TList<GMQuizAnswer*> answers;
};

class GMQuiz : public TMedium {
public:
    // Lines longer than this (terminator included) are errors, never cut.
    static constexpr int32_t kLineBufferSize = 512;

    GMQuiz(const char* file, long flags, TScene* owner, long tag);
    ~GMQuiz() override;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    // Reads the file when not loaded (the fast path with k_FastMedia, else the media path). A
    // missing file throws VLMissingMediaException. A damaged file is read up to its first error:
    // what came before stays in the lists and the quiz stays unloaded, so each use reads it again.
    void Load() override;
    // When loaded: frees both lists, clears the loaded mark, runs the "unload" script.
    void Unload() override;

    // The picture name of the result for score: a points quiz takes the first result with the
    // smallest threshold at or above it, a mostly quiz the first of that category. Null when none
    // matches or the file is missing. Loads first when needed. The name is as the file gives it:
    // callers open it only when IsContainedMediaName accepts it.
    const char* GetResult(long score);
    // The score of the chosen answers' values: for a points quiz their sum, clamped to 32 bits; for
    // a mostly quiz the category 0 to results - 1 chosen most often (the lowest on ties, 0 when
    // none was chosen), other values not counted.
    long ComputeScore(const int32_t* values, size_t count) const;

    bool IsLoaded() const { return (fState & kMediumLoaded) != 0; }
    long GetResultCount() const { return results ? results->GetCount() : 0; }

    // Read directly by the quiz interface; null until the first load.
    TList<GMQuizQuestion*>* questions = nullptr;
    TList<GMQuizResult*>* results = nullptr;
    uint8_t mostly = 0;

private:
    void FreeLists();
};
