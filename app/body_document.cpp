/*
 * Puts a type code in front of the planar picture format of the base classes, and asks for that
 * code again when reading. Each write or read handles the code first and then passes the same file
 * on to the base class, so the order of the two halves is part of the format. A code that fails or
 * differs ends the call with false before the base class is asked for picture data.
 */
#include "app/body_document.h"

#include "app/face_document.h"
#include "engine/core/file.h"

bool GMBodyExport::ExportSet(const PlaneSet& planes, TFile* file, void* record) {
    return WriteTypeCode(file, kFashionDocumentType) && PlanarExport::ExportSet(planes, file, record);
}

bool GMBodyExport::Export(GBuffer* picture, TFile* file, void* record) {
    return WriteTypeCode(file, kFashionDocumentType) && PlanarExport::Export(picture, file, record);
}

std::vector<ExportFileType> GMBodyExport::GetFileTypes() {
    return {ExportFileType{kFashionDocumentType, 0, "cvf", "Corvella Fashion File", true}};
}

bool GMBodySource::AcquirePlanes(PlaneSet& planes, TFile* file) {
    uint32_t type = 0;
    return ReadTypeCode(file, &type) && type == kFashionDocumentType &&
           PlanarCompSource::AcquirePlanes(planes, file);
}

// The result pointer is nulled before anything can fail, so a rejected file leaves the caller with
// null and not an old value.
bool GMBodySource::Acquire(GBufferImp** out, TFile* file, long param) {
    if (out)
        *out = nullptr;
    uint32_t type = 0;
    if (!out || !ReadTypeCode(file, &type) || type != kFashionDocumentType)
        return false;
    return PlanarCompSource::Acquire(out, file, param);
}

std::vector<SourceFileType> GMBodySource::GetFileTypes() {
    return {SourceFileType{kFashionDocumentType, "cvf", "Corvella Fashion File", IsListed(), true}};
}

bool GMBodySource::CanRead(TFile* file) {
    return FileStartsWithType(file, kFashionDocumentType);
}
