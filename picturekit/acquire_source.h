// A picture source turns a file into a picture storage. The registry of sources comes with the
// picture files.
#pragma once

#include <cstdint>
#include <vector>

class TFile;
class GBufferImp;
class PlaneSet;

struct SourceFileType {
    uint32_t type = 0;                 // four-character code, such as "JPEG"
    const char* extension = nullptr;   // without the dot, static text
    const char* description = nullptr; // open dialog filter text, may be null
    bool listed = false;
    bool canAcquirePlanes = false;
};

class AcquireSource {
public:
    AcquireSource() = default;
    virtual ~AcquireSource() = default;

    virtual bool AcquirePlanes(PlaneSet& planes, TFile* file) { return false; }
    // Reads the file at its current position into a new storage handed back through out.
    virtual bool Acquire(GBufferImp** out, TFile* file, long param) = 0;
    virtual bool AcquireOther(void*, void*) { return false; }
    virtual GBufferImp* AcquireStorage(TFile* file, long param) {
        GBufferImp* storage = nullptr;
        if (!Acquire(&storage, file, param))
            return nullptr;
        return storage;
    }
    virtual GBufferImp* AcquireStorageAgain(TFile* file, long param) { return AcquireStorage(file, param); }
    virtual bool CanAcquirePlanes() { return false; }
    virtual uint32_t GetType() = 0;
    virtual std::vector<SourceFileType> GetFileTypes() = 0;
    virtual bool IdentifiesByContent() { return false; }
    virtual bool CanRead(TFile* file) = 0;
    virtual bool Init() { return true; }
    virtual void InitFailed() {}

    bool IsListed() const { return fListed; }
    void SetListed(bool listed) { fListed = listed; }

protected:
    bool fListed = true;
};
