/*
 * Picks the folder for user data by trying to make a file in the program's folder, then falling
 * back on the environment's data folder; failures come back as an empty string, not as exceptions.
 */
#include "host/user_data.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace host {

namespace {

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// Whether a file can really be made there: a read-only mount passes access() for root.
bool CanMakeFiles(const std::string& folder) {
    if (folder.empty())
        return false;
    std::string probe = WithSlash(folder) + ".corvella-write-XXXXXX";
    // mkstemp writes the unique name over the six X's in probe itself, so unlink below removes the
    // very file made here.
    const int fd = mkstemp(probe.data());
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

} // namespace

std::string UserDataFolder(const std::string& programFolder) {
    if (CanMakeFiles(programFolder))
        return WithSlash(programFolder);
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return std::string();
        base = WithSlash(home) + ".local/share";
    }
    const std::string folder = WithSlash(base) + "corvella";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Asks for the outcome instead of using create_directories' answer, which is false for a
    // folder that already existed.
    if (!std::filesystem::is_directory(folder, ec))
        return std::string();
    return WithSlash(folder);
}

} // namespace host
