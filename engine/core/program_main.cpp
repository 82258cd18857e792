// The process entry: opens the backend, keeps the command line and hands over to the engine.
#include "engine/core/application.h"
#include "host/dialogs.h"
#include "host/process.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    host::SetCommandLine(argc, argv);
    std::string error;
    if (!host::OpenBackend(error)) {
        std::fprintf(stderr, "corvella: %s\n", error.c_str());
        return 1;
    }
    int status;
    try {
        // The argument is made absolute here, before start-up changes the current folder.
        status = RunApplication(CreateApplication, argc > 1 ? argv[1] : nullptr);
    } catch (...) {
        host::MessageBox(kFatalExceptionText, ApplicationCaption(),
                         host::kMB_ICONHAND | host::kMB_SYSTEMMODAL);
        status = 1;
    }
    ShowCursorExact();
    host::CloseBackend();
    return status;
}
