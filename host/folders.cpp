/*
 * Lists and makes folders using each path exactly as spelled. The kind of an entry is read with
 * lstat, which does not follow links, so a link counts neither as a file nor as a folder.
 */
#include "host/folders.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace host {

std::vector<std::string> ListRegularFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (folder.empty())
        return names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (IsRegularFile(prefix + name))
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = strcasecmp(a.c_str(), b.c_str());
        // Names that differ only in case fall back to byte order, putting "ABC" before "abc"
        // whatever order readdir gave.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

bool MakeFolder(const std::string& path) {
    if (path.empty())
        return false;
    // EEXIST also arises when a file or link has the name, so the kind is checked afterwards.
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace host
