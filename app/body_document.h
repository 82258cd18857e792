// The fashion document ("cvf", type "ZqfF"): one composed fashion picture, its type code and then
// the picture in the kit's planar form (no stream header), alpha kept.
#pragma once

#include "host/fourcc.h"
#include "picturekit/planar_export.h"
#include "picturekit/planar_source.h"

inline constexpr uint32_t kFashionDocumentType = host::FourCC("ZqfF");

class GMBodyExport : public PlanarExport {
public:
    bool ExportSet(const PlaneSet& planes, TFile* file, void* record) override;
    // Writes the document from a 32-bit picture; record is not used.
    bool Export(GBuffer* picture, TFile* file, void* record) override;
    bool CanExportSet() override { return true; }
    bool CanExport() override { return true; }
    uint32_t GetType() override { return kFashionDocumentType; }
    std::vector<ExportFileType> GetFileTypes() override;
};

class GMBodySource : public PlanarCompSource {
public:
    GMBodySource() { SetListed(false); }
    bool AcquirePlanes(PlaneSet& planes, TFile* file) override;
    bool Acquire(GBufferImp** out, TFile* file, long param) override;
    bool CanAcquirePlanes() override { return true; }
    uint32_t GetType() override { return kFashionDocumentType; }
    std::vector<SourceFileType> GetFileTypes() override;
    bool IdentifiesByContent() override { return false; }
    bool CanRead(TFile* file) override;
};
