/*
 * Keeps the picture sources under their type codes and finds one by file type, extension or
 * content. The searches walk the ordered map, so when several sources match, the lowest type code
 * wins. FileNameExtension supplies the text that extension searches compare.
 */
#include "picturekit/source_registry.h"

#include <strings.h>

AcquireRegistry* AcquireRegistry::Instance() {
    if (!sInstance)
        sInstance = new AcquireRegistry;
    return sInstance;
}

void AcquireRegistry::DeleteInstance() {
    delete sInstance;
    // Clearing the pointer lets the next Instance call build a fresh registry.
    sInstance = nullptr;
}

void AcquireRegistry::Register(uint32_t type, AcquireSource* source) {
    if (!source)
        return;
    // The entry is set before Init runs, so a source can already be found in the registry during
    // its own Init.
    fSources[type] = source;
    if (!source->Init())
        source->InitFailed();
}

std::vector<SourceFileType> AcquireRegistry::GetAllFileTypes() {
    std::vector<SourceFileType> all;
    for (auto& [type, source] : fSources) {
        std::vector<SourceFileType> own = source->GetFileTypes();
        all.insert(all.end(), own.begin(), own.end());
    }
    return all;
}

AcquireSource* AcquireRegistry::FindByType(uint32_t fileType, bool listedOnly) {
    for (auto& [type, source] : fSources) {
        for (const SourceFileType& entry : source->GetFileTypes())
            if (entry.type == fileType && (!listedOnly || source->IsListed()))
                return source;
    }
    return nullptr;
}

AcquireSource* AcquireRegistry::FindByExtension(const char* extension, bool listedOnly) {
    if (!extension)
        return nullptr;
    for (auto& [type, source] : fSources) {
        for (const SourceFileType& entry : source->GetFileTypes())
            if (entry.extension && strcasecmp(entry.extension, extension) == 0 &&
                (!listedOnly || entry.listed))
                return source;
    }
    return nullptr;
}

AcquireSource* AcquireRegistry::FindForFile(TFile* file, bool listedOnly) {
    if (!file)
        return nullptr;
    for (auto& [type, source] : fSources) {
        // CanRead comes last because it may have to read the file; sources that go by name only or
        // are not wanted are passed over first.
        if (source->IdentifiesByContent() && (!listedOnly || source->IsListed()) && source->CanRead(file))
            return source;
    }
    return nullptr;
}

const char* FileNameExtension(const char* name) {
    if (!name)
        return nullptr;
    // Separators are handled first so that a dot in a directory name is not taken: "dir.plr\noext"
    // has no extension.
    const char* component = name;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\')
            component = p + 1;
    const char* dot = nullptr;
    for (const char* p = component; *p; ++p)
        if (*p == '.')
            dot = p;
    // A name that ends in a dot gives an empty string, not null.
    return dot ? dot + 1 : nullptr;
}
