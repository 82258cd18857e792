/*
 * Answers message boxes without showing anything: a call is recorded first, then takes the oldest
 * scripted answer, or else one derived from its button flags. Scripts and records are
 * function-local statics shared by the whole process, so they carry over until reset.
 */
#include "host/headless/headless_dialogs.h"

#include "host/dialogs.h"

#include <deque>

namespace host::headless {
namespace {
std::deque<int>& Answers() {
    static std::deque<int> answers;
    return answers;
}
std::vector<MessageBoxCall>& Calls() {
    static std::vector<MessageBoxCall> calls;
    return calls;
}
} // namespace

void ScriptMessageBoxAnswers(std::vector<int> answers) {
    Answers().assign(answers.begin(), answers.end());
}
const std::vector<MessageBoxCall>& MessageBoxCalls() {
    return Calls();
}
void ResetMessageBoxes() {
    Answers().clear();
    Calls().clear();
}

} // namespace host::headless

int host::MessageBox(const char* text, const char* caption, unsigned flags) {
    using namespace host::headless;
    Calls().push_back({text ? text : "", caption ? caption : "", flags});
    if (!Answers().empty()) {
        int answer = Answers().front();
        Answers().pop_front();
        return answer;
    }
    // Only the low four bits pick the button set, so other flag bits do not change the answer.
    switch (flags & 0xF) {
    case kMB_ABORTRETRYIGNORE:
        return kIDABORT;
    case kMB_YESNOCANCEL:
    case kMB_YESNO:
        return kIDYES;
    case kMB_RETRYCANCEL:
        return kIDRETRY;
    default:
        return kIDOK;
    }
}
