/*
 * Decides which addresses may be handed to the desktop's opener, and starts that program.
 * IsBrowserAddress first limits the bytes, then accepts either a web address or an existing file
 * inside the photo service folder. BrowserArguments puts an accepted address into an argument
 * list, and SpawnDetached runs such a list without a shell. FileAddress is the counterpart of
 * FilePathOf: what one escapes, the other decodes.
 */
#include "host/browser.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/photo_service.h"

extern char** environ;

namespace host {
namespace {

constexpr char kOpener[] = "xdg-open";

// The prefix must be lower case: setting bit 0x20 turns 'H' into 'h' and leaves ':' and '/' alone.
// It would also turn some control bytes into punctuation, so IsBrowserAddress checks the bytes
// before this runs.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if ((text[i] | 0x20) != prefix[i])
            return false;
    return true;
}

// Printable ASCII without blanks and without the characters a quoted argument or a page's
// markup would take specially.
bool IsAddressByte(unsigned char c) {
    return c > 0x20 && c < 0x7F && c != '"' && c != '\'' && c != '`' && c != '\\' && c != '<' && c != '>';
}

bool IsHostByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsWebAddress(const std::string& address) {
    size_t at;
    if (StartsWithNoCase(address, "http://"))
        at = 7;
    else if (StartsWithNoCase(address, "https://"))
        at = 8;
    else
        return false;
    const size_t hostStart = at;
    while (at < address.size() && IsHostByte(static_cast<unsigned char>(address[at])))
        ++at;
    if (at == hostStart || address[hostStart] == '-' || address[hostStart] == '.')
        return false;
    if (at < address.size() && address[at] == ':') {
        const size_t portStart = ++at;
        while (at < address.size() && address[at] >= '0' && address[at] <= '9')
            ++at;
        if (at == portStart || at - portStart > 5)
            return false;
    }
    return at == address.size() || address[at] == '/' || address[at] == '?' || address[at] == '#';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of a file address, or empty when it is not one we build.
std::string FilePathOf(const std::string& address) {
    if (address.compare(0, 7, "file://") != 0)
        return {};
    std::string path;
    for (size_t i = 7; i < address.size(); ++i) {
        char c = address[i];
        if (c == '%') {
            if (i + 2 >= address.size())
                return {};
            const int hi = HexValue(address[i + 1]), lo = HexValue(address[i + 2]);
            if (hi < 0 || lo < 0)
                return {};
            c = char(hi * 16 + lo);
            // A decoded zero byte would cut the path short in the C calls that take it later.
            if (c == '\0')
                return {};
            i += 2;
        } else if (c == '?' || c == '#') {
            // FileAddress writes these as %3F and %23, so a bare one would begin a query or
            // fragment.
            return {};
        }
        path += c;
    }
    return !path.empty() && path[0] == '/' ? path : std::string();
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool IsServiceFile(const std::string& address) {
    const std::string path = FilePathOf(address);
    const std::string service = GetPhotoServiceFolder();
    if (path.empty() || service.empty())
        return false;
    struct stat info;
    // lstat does not follow a link in the last place, so a link inside the folder is refused even
    // if its target is a regular file.
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const std::string file = RealPath(path), folder = RealPath(service);
    // Both paths are resolved first, so ".." and linked folders count as what they lead to. The
    // slash test keeps the folder "/a/photo" from matching "/a/photos/x", and the size test keeps
    // that index in range.
    return !file.empty() && !folder.empty() && file.size() > folder.size() + 1 &&
           file.compare(0, folder.size(), folder) == 0 && file[folder.size()] == '/';
}

} // namespace

bool IsBrowserAddress(const std::string& address) {
    if (address.empty() || address.size() > kMaxBrowserAddress)
        return false;
    for (char c : address)
        if (!IsAddressByte(static_cast<unsigned char>(c)))
            return false;
    return IsWebAddress(address) || IsServiceFile(address);
}

std::vector<std::string> BrowserArguments(const std::string& address) {
    if (!IsBrowserAddress(address))
        return {};
    return {kOpener, address};
}

std::string FileAddress(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    // The unsigned byte matters for the shift: 0xC3 gives "%C3", where a negative char would index
    // before kHex.
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

long SpawnDetached(const std::vector<std::string>& arguments, int* pid) {
    if (arguments.empty() || arguments[0].empty())
        return kBrowserStartFailed;
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&files) != 0)
        return kBrowserStartFailed;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&files);
        return kBrowserStartFailed;
    }
    // The child would otherwise inherit the host's blocked and ignored signals; it gets an empty
    // mask and default handling instead.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Descriptors 0 to 2 go to /dev/null and those from 3 up are closed, so the child holds none
    // of the host's. Its own process group keeps it out of terminal signals sent to the host's
    // group. The group, mask and defaults take effect only through the flags set last.
    bool ready = posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0) == 0 &&
                 posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0) == 0 &&
                 posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0) == 0 &&
                 posix_spawn_file_actions_addclosefrom_np(&files, 3) == 0 &&
                 posix_spawnattr_setpgroup(&attributes, 0) == 0 &&
                 posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
                 posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
                 posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                           POSIX_SPAWN_SETSIGDEF) == 0;
    long result = kBrowserStartFailed;
    if (ready) {
        pid_t child = 0;
        // posix_spawnp returns the error number instead of setting errno, and searches PATH when
        // the name has no slash. Errors other than ENOENT stay kBrowserStartFailed. The pid is
        // written only on success, and nothing here waits for the child.
        const int error = posix_spawnp(&child, argv[0], &files, &attributes, argv.data(), environ);
        if (error == 0) {
            result = kBrowserStarted;
            if (pid)
                *pid = int(child);
        } else if (error == ENOENT) {
            result = kBrowserNotFound;
        }
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return result;
}

} // namespace host
