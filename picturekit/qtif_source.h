// The reader of outside picture files (JPEG, BMP, Targa, PICT, GIF) through the host's picture
// importers, which stand where the system's graphics importers stood.
#pragma once

#include "picturekit/acquire_source.h"

class QTIFSource : public AcquireSource {
public:
    // Decodes the file from its current position: param bytes when param is above 0 (a picture
    // inside another file), else everything up to the end. The importer is chosen by the bytes,
    // then by the file name's extension.
    bool Acquire(GBufferImp** out, TFile* file, long param) override;
    uint32_t GetType() override;
    std::vector<SourceFileType> GetFileTypes() override;
    bool IdentifiesByContent() override { return true; }
    // True when an importer takes the file; the file's position is kept.
    bool CanRead(TFile* file) override;
};

// A new 32-bit storage holding width x height ARGB words given top row first, or null.
GBufferImp* MakePictureStorage(int32_t width, int32_t height, const uint32_t* pixels);
