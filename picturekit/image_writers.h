// The image writers offered by the export dialog: 24-bit BMP, 32-bit Targa with alpha, and JPEG.
// Each reads the picture's pixels and never changes them, whether it succeeds or not.
#pragma once

#include "picturekit/export_interface.h"

class DIBExport : public ExportInterface {
public:
    // 24-bit uncompressed, bottom-up, rows padded to 4 bytes with zeros.
    bool Export(GBuffer* picture, TFile* file, void* record) override;
    uint32_t GetType() override;
    std::vector<ExportFileType> GetFileTypes() override;
};

class TargaExport : public ExportInterface {
public:
    // 32-bit uncompressed true colour with 8 alpha bits, origin at the lower left.
    bool Export(GBuffer* picture, TFile* file, void* record) override;
    uint32_t GetType() override;
    std::vector<ExportFileType> GetFileTypes() override;
};

class JPEGExport : public ExportInterface {
public:
    // Exactly the storage's compressor output at normal quality.
    bool Export(GBuffer* picture, TFile* file, void* record) override;
    uint32_t GetType() override;
    std::vector<ExportFileType> GetFileTypes() override;
};
