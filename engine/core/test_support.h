// Shared by the engine core's tests: a clean headless backend and a readable diagnostics trail.
#pragma once

#include "engine/core/debug.h"
#include "host/debug.h"
#include "host/headless/headless.h"
#include "host/headless/headless_dialogs.h"
#include "host/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// What a test's exit handler throws, so a process exit unwinds the test instead.
struct ProcessExit {
    int code;
};

inline void ThrowOnExit(int code) {
    throw ProcessExit{code};
}

inline host::DebugWindow* DebugWindowTitled(const char* title) {
    for (auto* w : host::DebugWindows())
        if (std::string(host::DebugWindowTitle(w)) == title)
            return w;
    return nullptr;
}

// The lines of the scrolling debug window, oldest first.
inline std::vector<std::string> DiagnosticLines() {
    std::vector<std::string> lines;
    for (const auto& t : host::DebugWindowContents(DebugWindowTitled("Debug & Diagnostics")))
        lines.push_back(t.text);
    return lines;
}

inline std::string LastDiagnostic() {
    auto lines = DiagnosticLines();
    return lines.empty() ? "" : lines.back();
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::headless::Reset();
        host::SetExitHandler(ThrowOnExit);
        SetDiagnosticsSwitch(true);
    }
    void TearDown() override {
        SetDiagnosticsSwitch(false);
        host::headless::Reset();
    }
};

} // namespace testsupport
