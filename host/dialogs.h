// Modal system dialogs. Message boxes keep the Win32 meanings of their flags and answers, since
// the engine's callers are written against them.
#pragma once

#include <string>

namespace host {

// Buttons (low nibble), icon (second nibble), modality.
enum : unsigned {
    kMB_OK = 0x0,
    kMB_OKCANCEL = 0x1,
    kMB_ABORTRETRYIGNORE = 0x2,
    kMB_YESNOCANCEL = 0x3,
    kMB_YESNO = 0x4,
    kMB_RETRYCANCEL = 0x5,
    kMB_ICONHAND = 0x10,
    kMB_ICONQUESTION = 0x20,
    kMB_ICONEXCLAMATION = 0x30,
    kMB_ICONASTERISK = 0x40,
    kMB_DEFBUTTON2 = 0x100,
    kMB_SYSTEMMODAL = 0x1000,
    kMB_TASKMODAL = 0x2000,
};

// Answers.
enum : int { kIDOK = 1, kIDCANCEL = 2, kIDABORT = 3, kIDRETRY = 4, kIDIGNORE = 5, kIDYES = 6, kIDNO = 7 };

// Shows a message box and answers the button chosen. It never allocates on the engine heap and
// dispatches no engine message, so it is safe from the allocator's heap-full road.
int MessageBox(const char* text, const char* caption, unsigned flags);

} // namespace host
