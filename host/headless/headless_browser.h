// Test control of the headless browser: a recording opener that keeps the argument vectors it
// was handed and answers a scripted result instead of starting anything.
#pragma once

#include <string>
#include <vector>

namespace host::headless {

// Every launch of a checked address from now on answers result (kBrowserStarted at first).
void ScriptBrowserResult(long result);
const std::vector<std::vector<std::string>>& BrowserLaunches();
void ResetBrowser();

} // namespace host::headless
