/*
 * Takes the place of starting a browser: OpenBrowser turns the address into an argument vector,
 * records it and answers the scripted result, all in one shared state.
 */
#include "host/headless/headless_browser.h"

#include "host/browser.h"

namespace host::headless {
namespace {

struct State {
    long result = kBrowserStarted;
    std::vector<std::vector<std::string>> launches;
};

State& S() {
    static State state;
    return state;
}

} // namespace

void ScriptBrowserResult(long result) {
    S().result = result;
}

const std::vector<std::vector<std::string>>& BrowserLaunches() {
    return S().launches;
}

void ResetBrowser() {
    S() = State{};
}

} // namespace host::headless

namespace host {

long OpenBrowser(const std::string& address) {
    const std::vector<std::string> arguments = BrowserArguments(address);
    // A refused address is not recorded and ignores the scripted result.
    if (arguments.empty())
        return kBrowserRefused;
    headless::S().launches.push_back(arguments);
    return headless::S().result;
}

} // namespace host
