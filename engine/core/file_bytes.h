// The bounded byte source over an open engine file: it starts at the file's current position and
// ends at the file's length. A file that cannot be opened or measured gives a failed source.
#pragma once

#include "host/byte_source.h"

class TFile;

class TFileBytes final : public host::ByteSource {
public:
    explicit TFileBytes(TFile* file);

private:
    struct Extent {
        int64_t at = -1;
        int64_t length = -1;
        bool Usable() const { return length >= 0 && at >= 0 && at <= length; }
    };
    static Extent Measure(TFile* file);
    TFileBytes(TFile* file, Extent extent);
    bool Fetch(uint64_t position, void* out, size_t count) override;
    bool MoveTo(uint64_t position) override;
    TFile* fFile = nullptr;
};
