#include "engine/core/file_bytes.h"

#include "engine/core/file.h"

TFileBytes::Extent TFileBytes::Measure(TFile* file) {
    Extent e;
    if (!file)
        return e;
    e.length = file->GetLength();
    e.at = e.length < 0 ? -1 : file->Tell();
    return e;
}

TFileBytes::TFileBytes(TFile* file) : TFileBytes(file, Measure(file)) {}

TFileBytes::TFileBytes(TFile* file, Extent e)
    : ByteSource(uint64_t(e.at), uint64_t(e.length), !e.Usable()), fFile(e.Usable() ? file : nullptr) {}

bool TFileBytes::Fetch(uint64_t position, void* out, size_t count) {
    // TFile moves at most 4 GB a call; the file itself is smaller than 2 GB. A short read puts the
    // file back where the source stands.
    if (!fFile || fFile->Read(out, uint32_t(count)) != count) {
        if (fFile)
            fFile->Seek(int32_t(position));
        return false;
    }
    return true;
}

bool TFileBytes::MoveTo(uint64_t position) {
    return fFile && fFile->Seek(int32_t(position)) == int32_t(position);
}
