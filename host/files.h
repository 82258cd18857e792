// Files on the host file system. Engine paths use backslashes and the media names mixed case, so
// every path handed in here has its backslashes turned into slashes and each component matched
// without regard to case before the system sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// The engine's error codes for a failed file operation.
enum : int {
    kFileErrorNone = 0,
    kFileErrorNoSpace = 1, // the disk or the quota is full
    kFileErrorRefused = 2, // read-only medium or access refused
    kFileErrorOther = 100,
};

// What a failed call reports: the engine's code and the system's own error number.
struct FileError {
    int code = kFileErrorNone;
    int systemError = 0;
};

// The engine's code for a system error number.
int FileErrorCode(int systemError);

// An open file; -1 while closed.
using FileHandle = int;
constexpr FileHandle kNoFile = -1;

// The system path for an engine path: backslashes become slashes and each component that does not
// exist as written is matched without regard to case in its folder (the first match in name order);
// a component with no match is kept as written, so a file may still be created under it.
std::string ResolvePath(const char* path);

// Opens an existing regular file for reading, shared with other readers.
FileHandle OpenForReading(const char* path, FileError* error);
// Opens a regular file for reading and writing, creating it empty when it is missing, and not
// shared with any other open of it. created tells whether the file was made.
FileHandle OpenForReadWrite(const char* path, FileError* error, bool* created);
void CloseFile(FileHandle file);

// Each answers the bytes moved; a short count with error set means the call failed part way.
size_t ReadFile(FileHandle file, void* buffer, size_t count, FileError* error);
size_t WriteFile(FileHandle file, const void* buffer, size_t count, FileError* error);

// Positions from the start, from the current position or from the end; -1 when refused.
enum class SeekFrom { Start, Current, End };
int64_t SeekFile(FileHandle file, int64_t offset, SeekFrom from);
// Ends the file at its current position.
bool TruncateFile(FileHandle file, FileError* error);

bool DeleteFile(const char* path);
// True when the path names an existing regular file.
bool FileExists(const char* path);
// True when the path names an existing folder.
bool FolderExists(const char* path);

// Tests only: the next write or truncation fails with this system error (0: none), so the
// engine's handling of a full disk or a locked drive can be checked on any file system.
void FailNextFileWrite(int systemError);
// Tests only: the next open fails with this system error (0: none) before the system is asked, as
// a refused folder or a read-only medium would, which permissions cannot show to the superuser.
void FailNextFileOpen(int systemError);

// True when a name read from a document, a catalog or a quiz stays inside the folder it is joined
// to: not empty, not absolute, no drive, no ".." component.
bool IsContainedName(const char* name);

} // namespace host
