/*
 * Keeps the media, fast and base folder names in fixed buffers and joins them with file names.
 * SetFolder turns a path into a folder name and StoreFolder puts it away only if it fits whole;
 * Join writes its result into one buffer that later joins overwrite. The base folder is read at
 * the moment another folder is set, so changing it later leaves the media and fast folders as they
 * were.
 */
#include "engine/core/media_path.h"

#include <cstdio>
#include <cstring>

#include "engine/core/debug.h"
#include "host/files.h"

namespace {

char sMediaPath[kFolderNameSize] = ".\\Media\\";
char sFastPath[kFolderNameSize] = ".\\Media\\";
char sBasePath[kFolderNameSize] = ".\\";
char sJoinedPath[kJoinedPathSize];

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Copies a folder name that fits; one that does not is refused whole.
bool StoreFolder(char* folder, const char* a, const char* b) {
    // Built aside first, since a may be the very buffer being set and a refused name must leave
    // the old one alone.
    char made[kFolderNameSize];
    int n = std::snprintf(made, sizeof made, "%s%s", a, b);
    // n leaves out the terminator: 259 characters still fit, 260 do not.
    if (n < 0 || (size_t)n >= sizeof made) {
        DebugPrintf("folder name too long: %s%s", a, b);
        return false;
    }
    std::memcpy(folder, made, (size_t)n + 1);
    return true;
}

bool SetFolder(char* folder, const char* path) {
    if (!path)
        return StoreFolder(folder, sBasePath, "");
    size_t length = std::strlen(path);
    // A full folder name that exists stays as given; it must end in a separator, as its full name
    // always does.
    if (IsSeparator(path[0]) && length > 0 && IsSeparator(path[length - 1]) && host::FolderExists(path))
        return StoreFolder(folder, path, "");
    // With the base "/game/", both ".\Media\" and "Media\" become "/game/Media\".
    if (path[0] == '.' && IsSeparator(path[1]))
        path += 2;
    return StoreFolder(folder, sBasePath, path);
}

const char* Join(const char* folder, const char* name) {
    if (!name)
        return nullptr;
    // Measured before writing, so a path that is too long leaves the last joined path intact in
    // the buffer.
    int n = std::snprintf(nullptr, 0, "%s%s", folder, name);
    if (n < 0 || (size_t)n >= sizeof sJoinedPath) {
        DebugPrintf("path too long: %s%s", folder, name);
        return nullptr;
    }
    std::snprintf(sJoinedPath, sizeof sJoinedPath, "%s%s", folder, name);
    return sJoinedPath;
}

} // namespace

bool SetMediaPath(const char* path) {
    return SetFolder(sMediaPath, path);
}
bool SetFastPath(const char* path) {
    return SetFolder(sFastPath, path);
}
bool SetBasePath(const char* path) {
    return StoreFolder(sBasePath, path ? path : ".\\", "");
}
const char* GetMediaPath() {
    return sMediaPath;
}
const char* GetFastPath() {
    return sFastPath;
}
const char* GetBasePath() {
    return sBasePath;
}

const char* MakeMediaPath(const char* name) {
    return Join(sMediaPath, name);
}
const char* MakeFastPath(const char* name) {
    return Join(sFastPath, name);
}
const char* MakeBasePath(const char* name) {
    return Join(sBasePath, name);
}

int32_t FileExists(const char* path) {
    return host::FileExists(path) ? 1 : 0;
}

const char* FindMediaFile(const char* name, int32_t location, bool check) {
    if (!name)
        return nullptr;
    using Maker = const char* (*)(const char*);
    static constexpr Maker kAsGiven[] = {nullptr, MakeFastPath, MakeMediaPath};
    static constexpr Maker kMedia[] = {MakeMediaPath};
    static constexpr Maker kFast[] = {MakeFastPath, MakeMediaPath};
    static constexpr Maker kBase[] = {MakeBasePath};
    const Maker* makers;
    size_t count;
    switch (location) {
    case kLocationAsGiven:
    case kLocationUser:
        makers = kAsGiven, count = 3;
        break;
    case kLocationMedia:
        makers = kMedia, count = 1;
        break;
    case kLocationFast:
        makers = kFast, count = 2;
        break;
    case kLocationBase:
        makers = kBase, count = 1;
        break;
    default:
        return nullptr;
    }
    for (size_t i = 0; i < count; ++i) {
        // A null maker stands for the name itself. A joined candidate overwrites the one before
        // it, which by then has been turned down.
        const char* candidate = makers[i] ? makers[i](name) : name;
        // Without check the loop ends in its first round, even when the join failed and candidate
        // is null.
        if (!check)
            return candidate;
        if (candidate && FileExists(candidate))
            return candidate;
    }
    return nullptr;
}

bool IsContainedMediaName(const char* name) {
    return host::IsContainedName(name);
}
