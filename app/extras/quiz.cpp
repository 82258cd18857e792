#include "app/extras/quiz.h"

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/exceptions.h"
#include "engine/core/text_file.h"

namespace {

template <class T> T* Made(T* object) {
    if (!object)
        throw VLAllocFailedException(long(sizeof(T)));
    return object;
}

// The list takes the item; when it cannot, the item goes.
template <class T> void AppendOwned(TList<T*>& list, T* item) {
    try {
        list.append(item);
    } catch (...) {
        delete item;
        throw;
    }
}

void AppendText(TList<char*>& list, const char* text) {
    char* copy = CopyEngineText(text);
    try {
        list.append(copy);
    } catch (...) {
        FreeMemory(copy);
        throw;
    }
}

template <class T> void DeleteAll(TList<T*>& list) {
    while (TListNode* node = list.GetHead()) {
        T* item = static_cast<typename TList<T*>::Node*>(node)->data;
        list.RemoveNode(node);
        delete item;
    }
}

void FreeAllText(TList<char*>& list) {
    while (TListNode* node = list.GetHead()) {
        char* text = static_cast<TList<char*>::Node*>(node)->data;
        list.RemoveNode(node);
        FreeMemory(text);
    }
}

// Read as a standard string-to-integer conversion reads it (white space, a sign, digits up to the
// first other character; no digits give 0), then held to 32 bits.
int32_t ReadValue(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    constexpr int64_t kBeyond = int64_t(INT32_MAX) + 2;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < kBeyond)
            value = value * 10 + (*p - '0');
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

// "text=value" in place: the "=" ends the text (its blanks kept). False when there is no "=" or
// nothing before it.
bool SplitPair(char* line, int32_t* value) {
    char* equals = std::strchr(line, '=');
    if (!equals || equals == line)
        return false;
    *value = ReadValue(equals + 1);
    *equals = '\0';
    return true;
}

// The three switches of the format and the question being read.
class QuizReader {
public:
    explicit QuizReader(GMQuiz& quiz) : fQuiz(quiz) {}

    // False at a line the format does not accept.
    bool Take(char* line) {
        for (int skipped = 0; (*line == ' ' || *line == '\t') && skipped < GMQuiz::kLineBufferSize; ++skipped)
            ++line;
        switch (*line) {
        case '\0':
            // Blank lines count only between a question's first text line and its answers.
            if (fQuestion && !fInAnswers && fQuestion->lines.GetCount() > 0)
                AppendText(fQuestion->lines, "");
            return true;
        case '#':
            return true;
        case '{':
            if (fQuestion || fInResults)
                return false;
            fQuestion.reset(Made(new GMQuizQuestion));
            return true;
        case '@':
            if (!fQuestion || fInAnswers)
                return false;
            fInAnswers = true;
            return true;
        case '}':
            if (!fQuestion)
                return false;
            AppendOwned(*fQuiz.questions, fQuestion.release());
            fInAnswers = false;
            return true;
        case '[':
            if (fQuestion || fInResults)
                return false;
            fInResults = true;
            fQuiz.mostly = line[1] == '+';
            if (fQuiz.mostly)
                DebugPrintf("'%s' is a mostly quiz", fQuiz.GetFileName() ? fQuiz.GetFileName() : "");
            return true;
        case ']':
            if (!fInResults)
                return false;
            fInResults = false;
            return true;
        default:
            return Content(line);
        }
    }

    // A question or a results block still open at the end of the file.
    bool IsOpen() const { return fQuestion || fInResults; }

private:
    bool Content(char* line) {
        if (fQuestion && !fInAnswers) {
            AppendText(fQuestion->lines, line);
            return true;
        }
        if (!fQuestion && !fInResults)
            return false;
        int32_t value = 0;
        if (!SplitPair(line, &value))
            return false;
        if (fQuestion)
            AppendOwned(fQuestion->answers, Made(new GMQuizAnswer(line, value)));
        else
            AppendOwned(*fQuiz.results, Made(new GMQuizResult(line, value)));
        return true;
    }

    GMQuiz& fQuiz;
    std::unique_ptr<GMQuizQuestion> fQuestion; // dropped when the file ends in an error
    bool fInAnswers = false;
    bool fInResults = false;
};

} // namespace

GMQuizAnswer::GMQuizAnswer(const char* t, int32_t v) : text(CopyEngineText(t)), value(v) {}

GMQuizAnswer::~GMQuizAnswer() {
    FreeMemory(text);
}

GMQuizResult::GMQuizResult(const char* t, int32_t v) : text(CopyEngineText(t)), value(v) {}

GMQuizResult::~GMQuizResult() {
    FreeMemory(text);
}

GMQuizQuestion::~GMQuizQuestion() {
    FreeAllText(lines);
    DeleteAll(answers);
}

GMQuiz::GMQuiz(const char* file, long flags, TScene* owner, long tag) : TMedium(file, flags, owner, tag) {}

GMQuiz::~GMQuiz() {
    FreeLists();
}

bool GMQuiz::IsType(uint32_t tag) const {
    return tag == FourCC("Quiz") || TMedium::IsType(tag);
}

uint32_t GMQuiz::GetTypeTag() const {
    return FourCC("Quiz");
}

void GMQuiz::FreeLists() {
    if (questions)
        DeleteAll(*questions);
    if (results)
        DeleteAll(*results);
    delete questions;
    delete results;
    questions = nullptr;
    results = nullptr;
}

void GMQuiz::Load() {
    if (IsLoaded())
        return;
    const char* name = GetFileName();
    TTextFile file(name, (fFlags & k_FastMedia) ? kLocationFast : kLocationMedia, 0, FourCC("TEXT"),
                   FourCC("????"));
    file.SetBufferSize(kLineBufferSize);
    if (!file.Open())
        throw VLMissingMediaException(name ? name : "");
    if (file.GetBufferSize() != kLineBufferSize)
        throw VLAllocFailedException(kLineBufferSize);
    FreeLists();
    mostly = 0;
    questions = Made(new TList<GMQuizQuestion*>);
    results = Made(new TList<GMQuizResult*>);

    QuizReader reader(*this);
    while (char* line = file.ReadLine()) {
        // A line the buffer cannot hold is an error here, never read as two lines.
        if (file.WasLineCut() || !reader.Take(line))
            return;
    }
    if (reader.IsOpen())
        return;
    file.Close();
    SetState(kMediumLoaded);
    TMedium::Load();
}

void GMQuiz::Unload() {
    if (!IsLoaded())
        return;
    FreeLists();
    ClearState(kMediumLoaded);
    TMedium::Unload();
}

const char* GMQuiz::GetResult(long score) {
    if (!IsLoaded()) {
        // A missing quiz ends in no result, never in the end of the run.
        try {
            Load();
        } catch (const VLMissingMediaException& e) {
            DebugPrintf("%s", e.GetMessage().c_str());
            return nullptr;
        }
    }
    if (!results)
        return nullptr;
    GMQuizResult* chosen = nullptr;
    TListIteratorForward<GMQuizResult*> it(results);
    while (auto* node = it.Next()) {
        GMQuizResult* r = node->data;
        if (mostly ? (r->value == score && !chosen)
                   : (r->value >= score && (!chosen || r->value < chosen->value)))
            chosen = r;
    }
    if (!chosen)
        return nullptr;
    return chosen->text ? chosen->text : "";
}

long GMQuiz::ComputeScore(const int32_t* values, size_t count) const {
    if (!values)
        count = 0;
    if (!mostly) {
        // Summed in 64 bits (no list in memory holds the 2^32 answers that could overflow it), then
        // held to 32 bits, so no quiz file can make the score wrap.
        int64_t sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum += values[i];
        return long(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
    }
    std::vector<size_t> counts(size_t(GetResultCount()), 0);
    for (size_t i = 0; i < count; ++i)
        if (values[i] >= 0 && size_t(values[i]) < counts.size())
            ++counts[size_t(values[i])];
    long best = 0;
    for (size_t c = 1; c < counts.size(); ++c)
        if (counts[c] > counts[size_t(best)])
            best = long(c);
    return best;
}
