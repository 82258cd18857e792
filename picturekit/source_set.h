// The registration member of the picture sources: made by the application before its run, it
// enters the planar reader, the outside-file reader and the application's document reader in the
// source registry, and takes them out again when it goes.
#pragma once

#include "picturekit/acquire_source.h"

class PlanarCompSource;
class QTIFSource;

class GMSourceSet {
public:
    // documentSource is the application's face-document reader (owned from here on; may be null).
    explicit GMSourceSet(AcquireSource* documentSource = nullptr);
    // Deletes the registry, then the sources.
    ~GMSourceSet();
    GMSourceSet(const GMSourceSet&) = delete;
    GMSourceSet& operator=(const GMSourceSet&) = delete;

    struct Sources {
        PlanarCompSource* planar = nullptr;
        QTIFSource* quickTime = nullptr;
        AcquireSource* face = nullptr;
    };
    const Sources& GetSources() const { return fSources; }

private:
    Sources fSources;
};
