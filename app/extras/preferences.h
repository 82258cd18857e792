// The settings that outlive a run: whether the introduction movies play, the CD track playing when
// the program last ended, and whether the music goes on through all tracks or repeats one. One
// record, kept in a 16-byte file of the user-data folder: the magic "GM  " and three 32-bit
// little-endian words (movies on, last track, loop all).
#pragma once

#include <cstdint>

#include "engine/core/fourcc.h"
#include "engine/core/media_path.h"
#include "engine/core/memory.h"

constexpr const char* kPreferencesFileName = "CorvellaPreferences.cfg";

class PreferencesFile : public THeapObject {
public:
    static constexpr uint32_t kMagic = FourCC("GM  ");
    static constexpr uint32_t kRecordSize = 16;

    // folder: the user-data folder (the program's folder, or the one under $XDG_DATA_HOME when that
    // is not writable). Reads the file and closes it again; a file that is missing, short or of
    // another kind gives the defaults, and a missing one is created empty at once.
    PreferencesFile(const char* folder, const char* name = kPreferencesFileName,
                    uint32_t type = FourCC("pref"), uint32_t creator = FourCC("ZqSs"));
    // Writes the record back.
    ~PreferencesFile();
    PreferencesFile(const PreferencesFile&) = delete;
    PreferencesFile& operator=(const PreferencesFile&) = delete;

    // False, the fields untouched, when fewer than 16 bytes arrive or the magic differs.
    bool Read();
    // The record through a temporary file of the same folder, renamed over the old file only when
    // every byte was written; the old file's bytes beyond the first 16 are kept. False (the old
    // file whole) on any failure; nothing is shown.
    bool Write();
    void SetDefaults();

    const char* GetPath() const { return fPath; }

    bool moviesOn = true;
    int32_t lastTrack = 0; // counted from 1 among the disc's audio tracks; 0: none
    bool loopAll = true;

private:
    char fPath[kFolderNameSize] = {}; // empty when the joined name would not fit
    uint32_t fType;
    uint32_t fCreator;
};
