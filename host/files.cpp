// POSIX files. Sharing is kept as the engine expects it with advisory locks: readers share, a
// read/write open stands alone.
#include "host/files.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace host {

namespace {

// Process-wide and not tied to a handle: the next WriteFile or TruncateFile on any file takes it
// and resets it to 0.
int sInjectedWriteError = 0;
int sInjectedOpenError = 0;

// Folds only the ASCII letters and ignores the locale. Other bytes must match exactly, so accented
// letters in UTF-8 that differ in case stay different.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x >= 'A' && x <= 'Z')
            x = (unsigned char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = (unsigned char)(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The entry of folder whose name matches component ignoring case, the first in name order.
bool FindIgnoringCase(const std::string& folder, std::string_view component, std::string* found) {
    // An empty folder means the first component of a relative path, which is looked up in the
    // current directory.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool any = false;
    while (dirent* entry = readdir(dir)) {
        std::string_view name(entry->d_name);
        // readdir gives no fixed order, so the whole folder is scanned and the smallest name by
        // byte value kept. With "abc", "Abc" and "ABC" present the answer is "ABC" in whatever
        // order they arrive.
        if (SameIgnoringCase(name, component) && (!any || name < *found)) {
            *found = std::string(name);
            any = true;
        }
    }
    closedir(dir);
    return any;
}

void SetError(FileError* error, int systemError) {
    if (error) {
        error->systemError = systemError;
        error->code = FileErrorCode(systemError);
    }
}

// Refuses what is not a regular file (a folder, a pipe or a device would block or mislead the
// readers), then takes the lock that stands for the system's sharing rules.
bool CheckAndLock(FileHandle fd, int lock, FileError* error) {
    // The check asks the open descriptor rather than the path, so the file examined is the one
    // that gets locked even if the name changes hands meanwhile.
    struct stat info;
    if (fstat(fd, &info) != 0) {
        SetError(error, errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        SetError(error, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        return false;
    }
    // flock belongs to the open file description, so two opens within this process conflict just
    // as two processes do, and closing the descriptor gives the lock up. LOCK_NB turns a conflict
    // into an immediate failure instead of a wait.
    while (flock(fd, lock | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK) {
            // EBUSY has no case of its own in FileErrorCode, so a sharing conflict reaches the
            // engine as kFileErrorOther.
            SetError(error, EBUSY);
            return false;
        }
        break; // a file system without locks: open it unshared-unaware, as the system would
    }
    // O_NONBLOCK was wanted for the open itself; it is cleared so that later reads and writes run
    // in the ordinary blocking mode.
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

// Takes the injected failure, if any.
bool TakeInjectedError(FileError* error) {
    // Copied and cleared before the test, so one injection cannot fail two calls.
    int injected = sInjectedWriteError;
    sInjectedWriteError = 0;
    if (injected == 0)
        return false;
    SetError(error, injected);
    return true;
}

} // namespace

void FailNextFileWrite(int systemError) {
    sInjectedWriteError = systemError;
}

void FailNextFileOpen(int systemError) {
    sInjectedOpenError = systemError;
}

int FileErrorCode(int systemError) {
    switch (systemError) {
    case 0:
        return kFileErrorNone;
    case ENOSPC:
    case EDQUOT:
        return kFileErrorNoSpace;
    case EROFS:
    case EACCES:
    case EPERM:
        return kFileErrorRefused;
    default:
        return kFileErrorOther;
    }
}

std::string ResolvePath(const char* path) {
    std::string result;
    if (!path)
        return result;
    std::string text(path);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    bool absolute = !text.empty() && text[0] == '/';
    bool trailing = !text.empty() && text.back() == '/';
    if (absolute)
        result.push_back('/');
    bool searching = true; // once a component is missing, nothing below it can exist
    size_t start = 0;
    // The bound includes text.size() so that the last component is handled; start then becomes
    // size + 1 and ends the loop. For "/a//b" the components are "", "a", "", "b", and the empty
    // ones are skipped.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view component(text.data() + start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        // Copied before the separator is added, so it stays empty for a relative path and
        // FindIgnoringCase then searches the current directory.
        std::string folder = result;
        if (!result.empty() && result.back() != '/')
            result += '/';
        std::string candidate = result + std::string(component);
        struct stat info;
        // An exact name wins without a folder scan. lstat makes a dangling link count as present,
        // and "." and ".." are kept as written, not collapsed. Once searching is off, the
        // remaining components are appended unchecked.
        if (component == "." || component == ".." || !searching || lstat(candidate.c_str(), &info) == 0) {
            result = candidate;
            continue;
        }
        std::string found;
        if (FindIgnoringCase(folder, component, &found)) {
            // result already ends in a slash here, or is empty, so the name found on disk can be
            // appended directly.
            result += found;
        } else {
            result = candidate;
            searching = false;
        }
    }
    // The loop drops the final slash; putting it back keeps the request for a folder, which the
    // system refuses when the name is a plain file.
    if (trailing && !result.empty() && result.back() != '/')
        result += '/';
    return result;
}

namespace {

// The one road of both opens: reading (shared) or reading and writing (alone, made when missing).
FileHandle OpenFile(const char* path, bool write, FileError* error, bool* created) {
    if (error)
        *error = FileError{};
    if (created)
        *created = false;
    if (!path || !*path) {
        SetError(error, ENOENT);
        return kNoFile;
    }
    // Taken before the path is resolved, so an injected failure touches nothing on disk. A null or
    // empty path returns earlier and leaves the injection waiting for the next open.
    if (const int injected = std::exchange(sInjectedOpenError, 0)) {
        SetError(error, injected);
        return kNoFile;
    }
    std::string resolved = ResolvePath(path);
    // Without O_NONBLOCK, opening a pipe for reading would wait for a writer before CheckAndLock
    // could refuse it. O_NOCTTY keeps a terminal device from becoming the controlling terminal,
    // and O_CLOEXEC keeps the descriptor out of programs started later.
    int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = -1;
    bool made = false;
    // A missing file is made, never through a link or over a file that appeared meanwhile; a
    // dangling link would send the two opens back and forth, so the tries are counted.
    for (int tries = 0; tries < 4; ++tries) {
        fd = open(resolved.c_str(), flags);
        if (fd >= 0)
            break;
        if (errno == EINTR)
            continue;
        if (!write || errno != ENOENT)
            break;
        // O_EXCL fails with EEXIST if the name has appeared since the first open, or is a link;
        // the next round then tries the plain open again. With a dangling link the rounds
        // alternate ENOENT and EEXIST until the fourth ends, and EEXIST is reported.
        fd = open(resolved.c_str(), flags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            made = true;
            break;
        }
        if (errno != EEXIST && errno != EINTR)
            break;
    }
    if (fd < 0) {
        SetError(error, errno);
        return kNoFile;
    }
    if (!CheckAndLock(fd, write ? LOCK_EX : LOCK_SH, error)) {
        // CheckAndLock has already stored the error, so close cannot overwrite the errno it was
        // taken from.
        close(fd);
        return kNoFile;
    }
    // Only a hint for read-ahead; its result is ignored because reading works without it.
    if (!write)
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (created)
        *created = made;
    return fd;
}

} // namespace

FileHandle OpenForReading(const char* path, FileError* error) {
    return OpenFile(path, false, error, nullptr);
}

FileHandle OpenForReadWrite(const char* path, FileError* error, bool* created) {
    return OpenFile(path, true, error, created);
}

void CloseFile(FileHandle file) {
    if (file >= 0)
        close(file);
}

size_t ReadFile(FileHandle file, void* buffer, size_t count, FileError* error) {
    if (error)
        *error = FileError{};
    size_t done = 0;
    while (done < count) {
        // read may deliver less than asked, so the loop goes on from done. End of file leaves a
        // short count with no error set, which is how callers tell it from a failure.
        ssize_t n = read(file, (char*)buffer + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetError(error, errno);
            break;
        }
        if (n == 0)
            break;
        done += (size_t)n;
    }
    return done;
}

size_t WriteFile(FileHandle file, const void* buffer, size_t count, FileError* error) {
    if (error)
        *error = FileError{};
    if (TakeInjectedError(error))
        return 0;
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(file, (const char*)buffer + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetError(error, errno);
            break;
        }
        // Treated as a full disk, because a write that makes no progress would otherwise repeat
        // for ever.
        if (n == 0) {
            SetError(error, ENOSPC);
            break;
        }
        done += (size_t)n;
    }
    return done;
}

int64_t SeekFile(FileHandle file, int64_t offset, SeekFrom from) {
    int whence = from == SeekFrom::Start ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    off_t at = lseek(file, (off_t)offset, whence);
    return at < 0 ? -1 : (int64_t)at;
}

bool TruncateFile(FileHandle file, FileError* error) {
    if (error)
        *error = FileError{};
    if (TakeInjectedError(error))
        return false;
    // The cut is made at the current position, so callers seek first. A position past the end
    // makes the file longer, and the position itself does not move.
    off_t at = lseek(file, 0, SEEK_CUR);
    if (at < 0 || ftruncate(file, at) != 0) {
        SetError(error, errno);
        return false;
    }
    return true;
}

bool DeleteFile(const char* path) {
    if (!path || !*path)
        return false;
    // unlink removes a link itself, not the file it points to.
    return unlink(ResolvePath(path).c_str()) == 0;
}

bool FileExists(const char* path) {
    if (!path || !*path)
        return false;
    struct stat info;
    // stat follows links, so a link to a regular file counts here, while a dangling one does not
    // although ResolvePath accepts it.
    return stat(ResolvePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(const char* path) {
    if (!path || !*path)
        return false;
    struct stat info;
    return stat(ResolvePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Judges the text alone and never looks at the disk, so links inside the folder are not
// considered.
bool IsContainedName(const char* name) {
    if (!name || !*name)
        return false;
    std::string_view text(name);
    if (text[0] == '/' || text[0] == '\\')
        return false;
    if (text.size() >= 2 && text[1] == ':') // a drive letter
        return false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = text.size();
        // Only a component that is exactly ".." is refused: "..foo" passes, while "a/../b" fails
        // even though it would end up inside the folder.
        if (text.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace host
