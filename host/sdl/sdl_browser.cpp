// The desktop's opener for web pages and the photo service's order page.
#include "host/browser.h"

namespace host {

long OpenBrowser(const std::string& address) {
    const std::vector<std::string> arguments = BrowserArguments(address);
    if (arguments.empty())
        return kBrowserRefused;
    return SpawnDetached(arguments);
}

} // namespace host
