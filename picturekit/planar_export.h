// The writer of planar pictures: a 24-byte planar header and the packed data at the file's
// position. The base of the document writers; never registered itself.
#pragma once

#include <cstdint>
#include <vector>

#include "picturekit/export_interface.h"

class PlanarExport : public ExportInterface {
public:
    // Writes a 32-bit picture; the picture's pixels are read, never changed.
    bool Export(GBuffer* picture, TFile* file, void* record) override;
    // Writes a plane set whose planes all have one width and height.
    bool ExportSet(const PlaneSet& planes, TFile* file, void* record) override;
    bool CanExportSet() override { return true; }
    uint32_t GetType() override;
    std::vector<ExportFileType> GetFileTypes() override;
};

// Packs a 32-bit picture (planes alpha, red, green, blue). False for a picture without storage,
// not 32-bit or that cannot be locked.
bool PackPicture32(GBuffer* picture, std::vector<uint8_t>* packed);

// Writes a planar header for data at the file's position (the header first) and the packed bytes.
bool WritePlanarBlock(TFile* file, int32_t planes, int32_t width, int32_t height,
                      const std::vector<uint8_t>& packed);
