// Any bytes as an address for the browser: refused, or exactly the opener and the address itself,
// which then has no blank, control character or quote and a scheme we accept.
#include <cstdint>
#include <string>

#include "host/browser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string address(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> arguments = host::BrowserArguments(address);
    if (arguments.empty())
        return 0;
    if (arguments.size() != 2 || arguments[0] != "xdg-open" || arguments[1] != address ||
        !host::IsBrowserAddress(address) || address.size() > host::kMaxBrowserAddress)
        __builtin_trap();
    for (unsigned char c : address)
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\'')
            __builtin_trap();
    if (address.compare(0, 7, "file://") != 0 && (address.size() < 7 || (address[0] | 0x20) != 'h'))
        __builtin_trap();
    return 0;
}
