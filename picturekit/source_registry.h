// The registry of picture sources: one process-wide ordered map from a source's four-character
// type to the source (not owned), through which pictures are loaded by extension or by content.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "picturekit/acquire_source.h"

class AcquireRegistry {
public:
    // The registry, made empty on first use.
    static AcquireRegistry* Instance();
    static AcquireRegistry* Existing() { return sInstance; }
    // Frees the map only; the sources stay their owners'.
    static void DeleteInstance();

    // Sets the entry for type (replacing one already there), then calls the source's Init and,
    // when that fails, its InitFailed. A null source changes nothing.
    void Register(uint32_t type, AcquireSource* source);

    // Every file type of every source, listed or not: sources in ascending type order.
    std::vector<SourceFileType> GetAllFileTypes();
    // The first source, in type order, with a file type of that code (the file type's code, not
    // the source's key); with listedOnly, only listed sources count.
    AcquireSource* FindByType(uint32_t fileType, bool listedOnly);
    // The first source with a file type whose extension equals extension ignoring case.
    AcquireSource* FindByExtension(const char* extension, bool listedOnly);
    // The first source that tells its files by content and answers CanRead for this one.
    AcquireSource* FindForFile(TFile* file, bool listedOnly);

    const std::map<uint32_t, AcquireSource*>& GetMap() const { return fSources; }

private:
    AcquireRegistry() = default;
    std::map<uint32_t, AcquireSource*> fSources;
    static inline AcquireRegistry* sInstance = nullptr;
};

// The extension of a file name: the text after the last "." of its last component, or null when
// that component has no ".". Points into name.
const char* FileNameExtension(const char* name);
