// Files of the engine: a name, the folder it is relative to (its location kind) and a mode.
#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/core/media_path.h"

// Called around every message box of the file layer: the application hides the stage's drawn
// cursor and shows the system one before, and undoes that after. Null hooks do nothing.
void SetFileBoxHooks(void (*before)(), void (*after)());

class TFile : public TBase {
public:
    static constexpr uint32_t kOpenState = 0x4;
    // Error codes.
    enum : int32_t { kNoError = 0, kDiskFull = 1, kDriveLocked = 2, kOtherError = 100 };

    // Type and creator (four-character codes) are accepted and ignored. Nothing is opened.
    TFile(const char* name, int32_t location, int32_t mode, uint32_t type, uint32_t creator);
    ~TFile() override;
    // One object per open handle: a copy would close it twice.
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // 1 open, 0 failed after two tries and a "File Missing" box. Mode 0 opens an existing file
    // for reading; any other mode opens for reading and writing, creating a missing file.
    virtual int32_t Open();
    virtual int32_t Close();

    // Each opens the file first when it is not open.
    uint32_t Read(void* buffer, uint32_t count);
    uint32_t Write(const void* buffer, uint32_t count);
    int32_t Seek(int32_t position);
    void SeekRelative(int32_t delta);
    int32_t Tell();
    void Truncate();
    bool Delete();
    // The file's length in bytes, -1 when it cannot be opened; the position is kept.
    int32_t GetLength();

    const char* GetName() const { return fName; }
    const char* GetFileName() const;
    // The full path for the location kind; null for an unknown kind or a path that would not fit.
    const char* GetResolvedPath() const;
    bool IsOpen() const { return (fState & kOpenState) != 0; }

    // "Could Not Open File" box for a file the user chose.
    void ReportOpenFailure() const;

    // 0 until a failure; stays set until the object goes. Read by the export dialog.
    int32_t fError = kNoError;

    // The diagnostics of a failed open or write, by cause.
    struct FailureTexts {
        const char* locked;
        const char* full;
        const char* other;
    };

protected:
    bool EnsureOpen() { return IsOpen() || Open(); }
    // False, with the read-only diagnostic and error code, when the mode does not allow writing.
    bool CheckWritable();

private:
    void NoteError(int32_t code);
    void NoteFailure(int32_t code, int systemError, const FailureTexts& texts);

    int fHandle = -1;
    char fName[kFolderNameSize] = {};
    int32_t fLocation;
    int32_t fMode;
    bool fNameCut = false; // a name too long for its buffer is never opened
};
