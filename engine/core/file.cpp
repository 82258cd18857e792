/*
 * Wraps a host file handle in an object that resolves its own path and remembers what went wrong.
 * Reading, writing and moving about first call EnsureOpen and give up if it fails. Open and Close
 * change fHandle and the open state together, so the two must stay in step. Failures are kept in
 * fError and partly described through the diagnostics, while a failed open also shows a message
 * box between two optional hooks.
 */
#include "engine/core/file.h"

#include <cstdio>
#include <cstring>

#include "engine/core/debug.h"
#include "host/dialogs.h"
#include "host/files.h"

namespace {

const TFile::FailureTexts kOpenFailureTexts = {"TFile::Open error drive Locked",
                                               "TFile::Open error disk full", "TFile::Open Misc Error"};
const TFile::FailureTexts kWriteFailureTexts = {"TFile::Write error drive locked",
                                                "TFile::Write error disk full", "TFile::Write error Misc"};

void (*sBoxBefore)() = nullptr;
void (*sBoxAfter)() = nullptr;

void ShowFileBox(const char* text, const char* caption) {
    // Each hook is tested on its own, so either may be null.
    if (sBoxBefore)
        sBoxBefore();
    host::MessageBox(text, caption, host::kMB_OK);
    if (sBoxAfter)
        sBoxAfter();
}

} // namespace

void SetFileBoxHooks(void (*before)(), void (*after)()) {
    sBoxBefore = before;
    sBoxAfter = after;
}

TFile::TFile(const char* name, int32_t location, int32_t mode, uint32_t, uint32_t)
    : fLocation(location), fMode(mode) {
    if (name) {
        size_t length = std::strlen(name);
        // A name exactly as long as the array counts as cut, because the terminator needs the last
        // byte.
        fNameCut = length >= sizeof fName;
        std::snprintf(fName, sizeof fName, "%s", name);
    }
}

TFile::~TFile() {
    Close();
}

// A full disk or locked drive replaces whatever was noted before, while any other code is stored
// as kOtherError and only if nothing was noted yet. A disk-full error followed by an unknown one
// therefore stays disk full.
void TFile::NoteError(int32_t code) {
    if (code == kDiskFull || code == kDriveLocked)
        fError = code;
    else if (fError == kNoError)
        fError = kOtherError;
}

void TFile::NoteFailure(int32_t code, int systemError, const FailureTexts& texts) {
    NoteError(code);
    if (code == kDriveLocked) {
        DebugPrintf("%s", texts.locked);
    } else if (code == kDiskFull) {
        DebugPrintf("%s", texts.full);
    } else {
        // Only this case prints the system's error number, since the text alone doesn't tell the
        // cause.
        DebugPrintf("%s", texts.other);
        DebugPrintf("GetLast Error %ld", (long)systemError);
    }
}

const char* TFile::GetResolvedPath() const {
    // A shortened name could point to a different file, so it resolves to nothing, and Open and
    // Delete fail without touching the disk.
    if (fNameCut)
        return nullptr;
    switch (fLocation) {
    case kLocationAsGiven:
    case kLocationUser:
        return fName;
    case kLocationMedia:
        return MakeMediaPath(fName);
    case kLocationFast:
        return MakeFastPath(fName);
    case kLocationBase:
        return MakeBasePath(fName);
    default:
        return nullptr;
    }
}

const char* TFile::GetFileName() const {
    // Moves past each separator of either kind: "Hats\hats.idx" gives "hats.idx", and a name
    // ending in a separator gives an empty string. The answer points into fName and lives only as
    // long as the object.
    const char* last = fName;
    for (const char* p = fName; *p; ++p)
        if (*p == '\\' || *p == '/')
            last = p + 1;
    return last;
}

int32_t TFile::Open() {
    // Opening twice keeps the first handle and counts as success.
    if (IsOpen())
        return 1;
    // The joined path lives in a shared buffer: keep a copy.
    char path[kJoinedPathSize] = {};
    const char* resolved = GetResolvedPath();
    if (resolved)
        std::snprintf(path, sizeof path, "%s", resolved);
    // A failed open is tried once more straight away, so a read-write failure is noted and printed
    // twice before the box appears.
    for (int tries = 0; tries < 2; ++tries) {
        host::FileError error;
        if (fMode == 0) {
            fHandle = resolved ? host::OpenForReading(path, &error) : host::kNoFile;
        } else {
            fHandle = resolved ? host::OpenForReadWrite(path, &error, nullptr) : host::kNoFile;
            // Without a path the host is not called, so the code that NoteFailure reads below has
            // to be set here.
            if (!resolved)
                error.code = host::kFileErrorOther;
            DebugPrintf(fHandle != host::kNoFile ? "created file %s" : "Couldn't create file %s", path);
        }
        if (fHandle != host::kNoFile) {
            SetState(kOpenState);
            return 1;
        }
        // A failed read-only open leaves fError as it was; the caller learns of it from the 0
        // returned and the user from the box.
        if (fMode != 0)
            NoteFailure(error.code, error.systemError, kOpenFailureTexts);
    }
    DebugPrintf("%s(%s) %d : _cTries <= 0", path, "file.cpp", 249);
    // If the name didn't resolve, path is empty, so the box shows the name as stored.
    ShowFileBox(resolved ? path : fName, "File Missing");
    return 0;
}

int32_t TFile::Close() {
    // Closing again does nothing and still answers 1, so Delete and the destructor can call this
    // in any state.
    if (IsOpen()) {
        host::CloseFile(fHandle);
        fHandle = host::kNoFile;
        ClearState(kOpenState);
    }
    return 1;
}

uint32_t TFile::Read(void* buffer, uint32_t count) {
    if (!buffer || !EnsureOpen())
        return 0;
    host::FileError error;
    return (uint32_t)host::ReadFile(fHandle, buffer, count, &error);
}

bool TFile::CheckWritable() {
    if (fMode != 0)
        return true;
    NoteError(kOtherError);
    DebugMessage(-1, -1, "TFile: trying to write to read-only file.");
    return false;
}

uint32_t TFile::Write(const void* buffer, uint32_t count) {
    // The mode is checked first, so writing to a read-only file is noted as an error without
    // opening it.
    if (!CheckWritable() || !buffer || !EnsureOpen())
        return 0;
    host::FileError error;
    uint32_t written = (uint32_t)host::WriteFile(fHandle, buffer, count, &error);
    if (error.code == host::kFileErrorNone) {
        DebugPrintf("TFile::Write Succeeded");
        return written;
    }
    NoteFailure(error.code, error.systemError, kWriteFailureTexts);
    // The count is returned even after a failure, so callers must compare it with what they asked
    // for.
    return written;
}

int32_t TFile::Seek(int32_t position) {
    if (!EnsureOpen())
        return 0;
    // A negative position is refused before the host sees it; 0 is the answer when the file can't
    // be opened.
    if (position < 0)
        return -1;
    return (int32_t)host::SeekFile(fHandle, position, host::SeekFrom::Start);
}

void TFile::SeekRelative(int32_t delta) {
    if (EnsureOpen())
        host::SeekFile(fHandle, delta, host::SeekFrom::Current);
}

int32_t TFile::Tell() {
    if (!EnsureOpen())
        return -1;
    int64_t at = host::SeekFile(fHandle, 0, host::SeekFrom::Current);
    // Offsets past 2147483647 don't fit the return type and are answered as -1, like a failed
    // seek.
    return at < 0 || at > INT32_MAX ? -1 : (int32_t)at;
}

void TFile::Truncate() {
    if (!EnsureOpen())
        return;
    host::FileError error;
    // There is no return value, so fError is the only sign of a failure, and nothing is printed.
    if (!host::TruncateFile(fHandle, &error))
        NoteError(error.code);
}

int32_t TFile::GetLength() {
    if (!EnsureOpen())
        return -1;
    // The length is found by going to the end and back. At offset 10 of a 100-byte file this reads
    // 10, then 100, returns to 10 and answers 100, so the caller's position is kept.
    int64_t at = host::SeekFile(fHandle, 0, host::SeekFrom::Current);
    int64_t end = host::SeekFile(fHandle, 0, host::SeekFrom::End);
    host::SeekFile(fHandle, at, host::SeekFrom::Start);
    return at < 0 || end < 0 || end > INT32_MAX ? -1 : (int32_t)end;
}

bool TFile::Delete() {
    // Closed first because a system such as Windows may refuse to delete a file that is still
    // open.
    Close();
    const char* path = GetResolvedPath();
    return path && host::DeleteFile(path);
}

void TFile::ReportOpenFailure() const {
    // The size of the literal includes its terminator, so a name of up to kFolderNameSize
    // characters fits whole and a longer one is cut.
    char text[sizeof "File Open failed in file " + kFolderNameSize];
    std::snprintf(text, sizeof text, "File Open failed in file %s", GetName());
    ShowFileBox(text, "Could Not Open File");
}
