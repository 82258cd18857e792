// An image writer writes a picture into an open file in one format. The registry of writers
// comes with the picture files.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/memory.h"

class TFile;
class GBuffer;
class PlaneSet;

struct ExportFileType {
    uint32_t type = 0;    // four-character code
    uint32_t creator = 0; // four-character code
    const char* extension = nullptr;
    const char* description = nullptr;
    bool listed = false;
};

class ExportInterface : public THeapObject {
public:
    virtual ~ExportInterface() = default;
    virtual bool ExportSet(const PlaneSet& planes, TFile* file, void* record) { return false; }
    // Writes the picture at the file's current position; record describes a document for the
    // document writers and is ignored by the image writers.
    virtual bool Export(GBuffer* picture, TFile* file, void* record) = 0;
    virtual bool CanExportSet() { return false; }
    virtual bool CanExport() { return true; }
    virtual uint32_t GetType() = 0;
    virtual std::vector<ExportFileType> GetFileTypes() = 0;

    bool IsListed() const { return fListed; }
    void SetListed(bool listed) { fListed = listed; }

protected:
    bool fListed = true;
};
