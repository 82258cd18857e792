#include "host/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

std::string MakeSiblingTempFile(const std::string& target) {
    const size_t slash = target.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // Short, so the temporary name fits wherever the target's name fits.
    std::string pattern = folder + kSaveTempPrefix + "XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return std::string();
    // mkstemp makes the file private; a saved picture gets the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    return pattern;
}

bool ReplaceWithFile(const std::string& temp, const std::string& target) {
    int fd = open(temp.c_str(), O_RDWR | O_CLOEXEC);
    bool ok = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0)
        close(fd);
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

void DiscardTempFile(const std::string& temp) {
    if (!temp.empty())
        unlink(temp.c_str());
}

} // namespace host
