// The engine's three folders (media, fast media, program) and the joining of a folder and a name.
// Folder names end in a backslash (or a slash); the host turns backslashes into slashes and matches
// each component without regard to case.
#pragma once

#include <cstddef>
#include <cstdint>

// Room for a folder or a file name, and for a folder joined with a name, terminator included.
constexpr size_t kFolderNameSize = 260;
constexpr size_t kJoinedPathSize = 520;

// Location kinds: which folder a file name is relative to.
enum : int32_t {
    kLocationAsGiven = 0, // a full path or one relative to the current folder
    kLocationUser = 1,    // a path the user chose; used as given
    kLocationMedia = 2,
    kLocationFast = 3,
    kLocationBase = 4,
};

// Null gives a copy of the base path. An existing folder named by its full name (ending in a
// separator) is kept as given; anything else is taken as relative to the base path, with a leading
// ".\" dropped. A folder that would not fit is refused (false) and the old one kept.
bool SetMediaPath(const char* path);
bool SetFastPath(const char* path);
// The program's folder, handed in by the application; ".\" until then and for null.
bool SetBasePath(const char* path);
const char* GetMediaPath();
const char* GetFastPath();
const char* GetBasePath();

// The folder and the name joined in one shared buffer: valid until the next call of any of these
// (or of FindMediaFile and TFile::GetResolvedPath). Null for a null name or a path that would not
// fit, which is never handed out cut.
const char* MakeMediaPath(const char* name);
const char* MakeFastPath(const char* name);
const char* MakeBasePath(const char* name);

// 1 when the path names an existing file, else 0.
int32_t FileExists(const char* path);

// The first candidate path of the name for its location kind (kinds 0 and 1: the name itself, the
// fast path, the media path; 2: media; 3: fast, then media; 4: base); with check, the first that
// exists. Null for a null name, an unknown kind or no existing candidate.
const char* FindMediaFile(const char* name, int32_t location, bool check);

// True when a name taken from a document, a catalog or a quiz stays inside the folder it is
// joined to (relative, no ".."). Such names must pass this before they are opened.
bool IsContainedMediaName(const char* name);
