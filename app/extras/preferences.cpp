/*
 * Loads the settings record when the object is made and stores it again when it is destroyed; in
 * between, callers change the public fields and may call Write at any time. The file is open only
 * during a read or a write. An empty fPath marks an unusable name and makes both refuse, leaving
 * the defaults in force for the run.
 */
#include "app/extras/preferences.h"

#include <cstdio>
#include <cstring>

#include "engine/core/debug.h"
#include "engine/core/file.h"
#include "engine/core/file_bytes.h"
#include "host/files.h"
#include "picturekit/export_formats.h"
#include "picturekit/source_bytes.h"

PreferencesFile::PreferencesFile(const char* folder, const char* name, uint32_t type, uint32_t creator)
    : fType(type), fCreator(creator) {
    if (!folder)
        folder = "";
    if (!name)
        name = "";
    size_t length = std::strlen(folder);
    const char* separator = length > 0 && folder[length - 1] != '/' && folder[length - 1] != '\\' ? "/" : "";
    int made = std::snprintf(fPath, sizeof fPath, "%s%s%s", folder, separator, name);
    // snprintf returns the length it needed without the terminator, so a result equal to the
    // buffer size is already a cut-off path.
    if (made < 0 || size_t(made) >= sizeof fPath || !*name) {
        DebugPrintf("PreferencesFile: no usable path for %s in %s", name, folder);
        fPath[0] = '\0';
    }
    if (!Read())
        SetDefaults();
}

PreferencesFile::~PreferencesFile() {
    Write();
}

void PreferencesFile::SetDefaults() {
    moviesOn = true;
    lastTrack = 0;
    loopAll = true;
}

bool PreferencesFile::Read() {
    if (!fPath[0])
        return false;
    if (!host::FileExists(fPath)) {
        // Made empty at once, as a drive's settings file would be; it gets its record at exit.
        host::FileError error;
        host::FileHandle handle = host::OpenForReadWrite(fPath, &error, nullptr);
        if (handle != host::kNoFile)
            host::CloseFile(handle);
        return false;
    }
    TFile file(fPath, kLocationAsGiven, 0, fType, fCreator);
    TFileBytes bytes(&file);
    // The words go into locals first, so a short or foreign file cannot leave the fields half
    // changed.
    const uint32_t magic = bytes.LE32();
    const uint32_t movies = bytes.LE32();
    const int32_t track = bytes.LES32();
    const uint32_t loop = bytes.LE32();
    if (bytes.Failed() || magic != kMagic)
        return false;
    moviesOn = movies != 0;
    lastTrack = track;
    loopAll = loop != 0;
    return true;
}

bool PreferencesFile::Write() {
    if (!fPath[0])
        return false;
    uint8_t record[kRecordSize];
    PutLE32(record, kMagic);
    PutLE32(record + 4, moviesOn ? 1 : 0);
    // A negative track survives the cast: -3 is stored as 0xFFFFFFFD and LES32 reads it back as
    // -3.
    PutLE32(record + 8, uint32_t(lastTrack));
    PutLE32(record + 12, loopAll ? 1 : 0);
    const bool hadFile = host::FileExists(fPath);
    // While the callback runs, fPath still names the old file, so its tail can be copied from
    // there.
    return WriteWholeFile(fPath, kLocationAsGiven, [&](TFile* temp) {
        if (!WriteAll(temp, record, sizeof record))
            return false;
        if (!hadFile)
            return true;
        // Whatever follows the record in the old file stays, block by block.
        TFile old(fPath, kLocationAsGiven, 0, fType, fCreator);
        TFileBytes bytes(&old);
        if (bytes.Failed())
            return false;
        // Leaves early for files without a tail; a 12-byte one would otherwise fail in Skip and
        // never be replaced.
        if (bytes.Remaining() <= kRecordSize)
            return true;
        if (!bytes.Skip(kRecordSize))
            return false;
        uint8_t block[4096];
        while (bytes.Remaining() > 0) {
            size_t count = bytes.Remaining() < sizeof block ? size_t(bytes.Remaining()) : sizeof block;
            if (!bytes.Read(block, count) || !WriteAll(temp, block, count))
                return false;
        }
        return true;
    });
}
