// The face document ("cvb", type "ZqbF"): one made-up face, its layers with their positions, the
// photograph, the chosen catalog items and colours, a thumbnail and the dressed head. The writer
// and the reader exchange it through GMFaceDocument, which owns none of its pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/base.h"
#include "host/fourcc.h"
#include "picturekit/acquire_source.h"
#include "picturekit/export_interface.h"

class GBuffer;

inline constexpr uint32_t kFaceDocumentType = host::FourCC("ZqbF");

struct GMFaceDocument {
    GBuffer* thumbnail = nullptr;
    GBuffer* fashionFace = nullptr;
    TPoint facePosition;
    TPoint lipsPosition;
    double faceScale = 1.0;
    GBuffer* faceLayer = nullptr;
    GBuffer* neckLayer = nullptr;
    GBuffer* lipsLayer = nullptr;
    GBuffer* photograph = nullptr;
    long hatId = -1;
    TPoint hatPosition;
    long hairId = -1;
    TPoint hairPosition;
    long glassesId = -1;
    TPoint glassesPosition;
    long jewelryId = -1;
    TPoint jewelryPosition;
    long eyeshadowId = -1;
    unsigned long eyeshadowColor = 0;
    long blushId = -1;
    unsigned long blushColor = 0;
    long lipstickId = -1;
    unsigned long lipstickColor = 0;
    long lipsColored = 0;
    GBuffer* eyeshadowLayer = nullptr;
    GBuffer* blushLayer = nullptr;

    // True when all eight picture pointers are set.
    bool HasAllPictures() const;
};

// The scale as stored: hundredths, to the nearest (1.15 stays 1.15 after a round trip).
uint32_t FaceScaleToStored(double scale);

class GMFaceExport : public ExportInterface {
public:
    bool ExportSet(const PlaneSet&, TFile*, void*) override { return false; }
    // Writes the document described by record (a GMFaceDocument); picture is not used.
    bool Export(GBuffer* picture, TFile* file, void* record) override;
    bool CanExportSet() override { return false; }
    bool CanExport() override { return true; }
    uint32_t GetType() override { return kFaceDocumentType; }
    std::vector<ExportFileType> GetFileTypes() override;
};

class GMFaceSource : public AcquireSource {
public:
    GMFaceSource() { SetListed(false); }
    bool AcquirePlanes(PlaneSet&, TFile*) override { return false; }
    // With param pointing to a GMFaceDocument: fills the record's eight pictures and its fields,
    // delivering nothing. With param 0: delivers the thumbnail alone.
    bool Acquire(GBufferImp** out, TFile* file, long param) override;
    bool CanAcquirePlanes() override { return false; }
    uint32_t GetType() override { return kFaceDocumentType; }
    std::vector<SourceFileType> GetFileTypes() override;
    bool IdentifiesByContent() override { return false; }
    // The first four bytes are the type code; the file's position is kept.
    bool CanRead(TFile* file) override;
};

// Whether the file begins with the four-character code; the file's position is kept.
bool FileStartsWithType(TFile* file, uint32_t type);
// The four-character code as one 32-bit little-endian word; false on a short transfer.
bool WriteTypeCode(TFile* file, uint32_t type);
bool ReadTypeCode(TFile* file, uint32_t* type);
