/*
 * Stores one made-up face as a fixed run of words, points and picture streams, and reads it back.
 * There are no field tags, so Export and the record form of Acquire must name the same fields in
 * the same order; a change to one needs the same change in the other. Small helpers move one value
 * and answer false on a short transfer, and the long && chains stop at the first failure. Both
 * sides work through the caller's GMFaceDocument, whose picture objects must exist beforehand.
 * Without a record, Acquire stops after the thumbnail, which is why that picture comes straight
 * after the type code.
 */
#include "app/face_document.h"

#include <cmath>

#include "app/picture_helpers.h"
#include "engine/core/file.h"
#include "picturekit/gbuffer.h"

namespace {

// Splitting by shifts fixes the byte order whatever the machine: 0x01020304 goes out as 04 03 02
// 01.
bool WriteWord(TFile* file, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    return file->Write(bytes, 4) == 4;
}

// On a short read *value is left as it was. The bytes are widened to uint32_t before shifting,
// because a top byte of 0x80 or more would not fit a signed int after << 24.
bool ReadWord(TFile* file, uint32_t* value) {
    uint8_t bytes[4] = {};
    if (file->Read(bytes, 4) != 4)
        return false;
    *value =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

bool WritePoint(TFile* file, const TPoint& p) {
    const long pair[2] = {p.x, p.y};
    return WriteLongPair(file, pair);
}

// The point is assigned after both halves have arrived, so a failed read leaves it unchanged.
bool ReadPoint(TFile* file, TPoint* p) {
    long pair[2] = {0, 0};
    if (!ReadLongPair(file, pair))
        return false;
    p->x = int32_t(pair[0]);
    p->y = int32_t(pair[1]);
    return true;
}

// The value is cut to 32 bits so that the stored size does not depend on the width of long. An id
// of -1 is stored as 0xFFFFFFFF.
bool WriteSigned(TFile* file, long value) {
    return WriteWord(file, uint32_t(int32_t(value)));
}

// Going through int32_t brings the sign back: 0xFFFFFFFF becomes -1 even where long has 64 bits.
bool ReadSigned(TFile* file, long* value) {
    uint32_t v = 0;
    if (!ReadWord(file, &v))
        return false;
    *value = long(int32_t(v));
    return true;
}

// Unlike ReadSigned this extends with zeros, so a colour with its top bit set stays positive in a
// wider long.
bool ReadUnsigned(TFile* file, unsigned long* value) {
    uint32_t v = 0;
    if (!ReadWord(file, &v))
        return false;
    *value = v;
    return true;
}

// Pictures go as the kit's planar stream with its header.
bool WritePicture(TFile* file, GBuffer* picture) {
    return picture->Write(file, 2, true);
}

bool ReadPicture(TFile* file, GBuffer* picture) {
    return picture->Read(file);
}

} // namespace

// Tests the pointers, not whether the buffers hold pixels. Both users call it before touching the
// file, because the picture helpers dereference what they are given.
bool GMFaceDocument::HasAllPictures() const {
    return thumbnail && fashionFace && faceLayer && neckLayer && lipsLayer && photograph && eyeshadowLayer &&
           blushLayer;
}

uint32_t FaceScaleToStored(double scale) {
    // Written as a negation so that NaN ends here too, along with zero and negative scales.
    if (!(scale > 0.0))
        return 0;
    // Rounding matters: 1.15 * 100.0 comes out just below 115 in binary, and plain truncation
    // would store 114.
    const double hundredths = std::round(scale * 100.0);
    // The limit is tested before the cast because converting a double outside the range of
    // uint32_t is undefined; infinity also ends at UINT32_MAX.
    return hundredths >= 4294967295.0 ? UINT32_MAX : uint32_t(hundredths);
}

// A closed file is opened here and stays open afterwards.
bool FileStartsWithType(TFile* file, uint32_t type) {
    if (!file || (!file->IsOpen() && !file->Open()))
        return false;
    const int32_t at = file->Tell();
    bool match = false;
    if (file->Seek(0) == 0) {
        uint32_t found = 0;
        match = ReadWord(file, &found) && found == type;
    }
    // A negative Tell gives no position to go back to, so the file is rewound to its start
    // instead.
    file->Seek(at < 0 ? 0 : at);
    return match;
}

bool WriteTypeCode(TFile* file, uint32_t type) {
    return file && WriteWord(file, type);
}

bool ReadTypeCode(TFile* file, uint32_t* type) {
    return file && ReadWord(file, type);
}

bool GMFaceExport::Export(GBuffer*, TFile* file, void* record) {
    auto* doc = static_cast<GMFaceDocument*>(record);
    if (!file || !doc || !doc->HasAllPictures())
        return false;
    // Operands run left to right, so this chain is the file layout. A failure midway returns false
    // with the earlier fields already written.
    return WriteWord(file, kFaceDocumentType) && WritePicture(file, doc->thumbnail) &&
           WritePicture(file, doc->fashionFace) && WritePoint(file, doc->facePosition) &&
           WritePoint(file, doc->lipsPosition) && WriteWord(file, FaceScaleToStored(doc->faceScale)) &&
           WritePicture(file, doc->faceLayer) && WritePicture(file, doc->neckLayer) &&
           WritePicture(file, doc->lipsLayer) && WritePicture(file, doc->photograph) &&
           WriteSigned(file, doc->hatId) && WritePoint(file, doc->hatPosition) &&
           WriteSigned(file, doc->hairId) && WritePoint(file, doc->hairPosition) &&
           WriteSigned(file, doc->glassesId) && WritePoint(file, doc->glassesPosition) &&
           WriteSigned(file, doc->jewelryId) && WritePoint(file, doc->jewelryPosition) &&
           WriteSigned(file, doc->eyeshadowId) && WriteWord(file, uint32_t(doc->eyeshadowColor)) &&
           WriteSigned(file, doc->blushId) && WriteWord(file, uint32_t(doc->blushColor)) &&
           WriteSigned(file, doc->lipstickId) && WriteWord(file, uint32_t(doc->lipstickColor)) &&
           WriteWord(file, doc->lipsColored ? 1 : 0) && WritePicture(file, doc->eyeshadowLayer) &&
           WritePicture(file, doc->blushLayer);
}

std::vector<ExportFileType> GMFaceExport::GetFileTypes() {
    return {ExportFileType{kFaceDocumentType, 0, "cvb", "Corvella Beauty File", true}};
}

bool GMFaceSource::Acquire(GBufferImp** out, TFile* file, long param) {
    // Cleared before any check, so the failure paths leave null behind, and so does a successful
    // read into a record.
    if (out)
        *out = nullptr;
    if (!file)
        return false;
    auto* doc = reinterpret_cast<GMFaceDocument*>(param);
    uint32_t type = 0;
    if (doc) {
        if (!doc->HasAllPictures())
            return false;
        uint32_t scale = 0;
        // The type code is compared before the first picture is read, so a file of another type
        // leaves the record untouched. A failure further on leaves it partly filled.
        if (!ReadWord(file, &type) || type != kFaceDocumentType || !ReadPicture(file, doc->thumbnail) ||
            !ReadPicture(file, doc->fashionFace) || !ReadPoint(file, &doc->facePosition) ||
            !ReadPoint(file, &doc->lipsPosition) || !ReadWord(file, &scale))
            return false;
        // Undoes the hundredths of FaceScaleToStored: a stored 115 gives about 1.15, a stored 0
        // gives 0.
        doc->faceScale = double(scale) * 0.01;
        uint32_t colored = 0;
        // The comma expression around lipsColored yields true whatever was read; without it a
        // stored 0 would end the chain and fail the whole load.
        return ReadPicture(file, doc->faceLayer) && ReadPicture(file, doc->neckLayer) &&
               ReadPicture(file, doc->lipsLayer) && ReadPicture(file, doc->photograph) &&
               ReadSigned(file, &doc->hatId) && ReadPoint(file, &doc->hatPosition) &&
               ReadSigned(file, &doc->hairId) && ReadPoint(file, &doc->hairPosition) &&
               ReadSigned(file, &doc->glassesId) && ReadPoint(file, &doc->glassesPosition) &&
               ReadSigned(file, &doc->jewelryId) && ReadPoint(file, &doc->jewelryPosition) &&
               ReadSigned(file, &doc->eyeshadowId) && ReadUnsigned(file, &doc->eyeshadowColor) &&
               ReadSigned(file, &doc->blushId) && ReadUnsigned(file, &doc->blushColor) &&
               ReadSigned(file, &doc->lipstickId) && ReadUnsigned(file, &doc->lipstickColor) &&
               ReadWord(file, &colored) && (doc->lipsColored = long(int32_t(colored)), true) &&
               ReadPicture(file, doc->eyeshadowLayer) && ReadPicture(file, doc->blushLayer);
    }
    if (!out || !ReadWord(file, &type) || type != kFaceDocumentType)
        return false;
    GBuffer thumbnail;
    // A read can succeed and still leave no pixels, so storage is checked separately.
    if (!ReadPicture(file, &thumbnail) || !thumbnail.HasStorage())
        return false;
    // The local thumbnail dies on return, so its pixels are copied into a new imp for the caller.
    // The copy starts at 0, 0 whatever origin the stored picture had.
    const TRect bounds(0, 0, int32_t(thumbnail.GetWidth()), int32_t(thumbnail.GetHeight()));
    GBufferImp* imp = GBuffer::CreateImp(bounds, thumbnail.GetDepth());
    if (!imp)
        return false;
    // An imp can be created without pixel memory; it has not been handed out yet, so it is deleted
    // here.
    if (!imp->HasStorage()) {
        delete imp;
        return false;
    }
    thumbnail.GetImp()->CopyTo(imp, thumbnail.GetBounds(), bounds, 0);
    *out = imp;
    return true;
}

std::vector<SourceFileType> GMFaceSource::GetFileTypes() {
    return {SourceFileType{kFaceDocumentType, "cvb", "Corvella Beauty File", IsListed(), false}};
}

bool GMFaceSource::CanRead(TFile* file) {
    return FileStartsWithType(file, kFaceDocumentType);
}
