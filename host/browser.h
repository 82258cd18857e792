// The web browser: the desktop's opener (xdg-open) started with an argument vector for one
// address that was checked first. No shell and no command template ever see the address.
#pragma once

#include <string>
#include <vector>

namespace host {

// What OpenBrowser answers: negative for a failure, above 31 for a started opener.
enum : long {
    kBrowserNotFound = -1,    // no opener program
    kBrowserRefused = -2,     // the address did not pass the check
    kBrowserStartFailed = -4, // the opener could not be started
    kBrowserStarted = 32,
};

// The longest address handed on.
constexpr size_t kMaxBrowserAddress = 2048;

// True for an http or https address with a host (letters, digits, '-' and '.', an optional
// port), at most kMaxBrowserAddress bytes of printable ASCII without blanks or quotes; or for a
// file address ("file://" and a percent-encoded absolute path) of a regular file, not a link,
// inside the photo-service folder.
bool IsBrowserAddress(const std::string& address);

// {"xdg-open", address} for an address that passes the check, else empty.
std::vector<std::string> BrowserArguments(const std::string& address);

// "file://" and the path, every byte outside letters, digits and "/-._~" percent-encoded.
std::string FileAddress(const std::string& path);

// The backend's opener: kBrowserRefused for an address that fails the check, else the desktop
// starts BrowserArguments(address) through SpawnDetached (headless: records them).
long OpenBrowser(const std::string& address);

// Starts a program found on the PATH with exactly these arguments, in a process group of its
// own, with none of this process's open files (its standard files go to /dev/null) and the
// default signal handling. kBrowserNotFound, kBrowserStartFailed or kBrowserStarted; pid (may be
// null) receives the process id of a started program.
long SpawnDetached(const std::vector<std::string>& arguments, int* pid = nullptr);

} // namespace host
