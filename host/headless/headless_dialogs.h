// Test control of the headless dialogs: scripted answers and a record of what was asked.
#pragma once

#include <string>
#include <vector>

namespace host::headless {

struct MessageBoxCall {
    std::string text;
    std::string caption;
    unsigned flags = 0;
};

// The next message boxes answer these, in order; when none is left a box answers its first
// button (OK, Abort, Yes or Retry).
void ScriptMessageBoxAnswers(std::vector<int> answers);
const std::vector<MessageBoxCall>& MessageBoxCalls();
void ResetMessageBoxes();

} // namespace host::headless
