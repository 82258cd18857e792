// The picture stream: an 18-byte header (width, height, depth, data size, form) and the picture's
// pixels in one of three forms, at a file's position, so that pictures can follow one another
// inside a document. GBuffer::Write and GBuffer::Read (gbuffer_stream.cpp) write and read it.
#pragma once

#include <cstdint>

#include "picturekit/gbuffer.h"

class TFileBytes;

enum : long {
    kStreamRaw = 0,    // the storage's rows as they lie, padding included
    kStreamJPEG = 1,   // JPEG data from the storage's compressor
    kStreamPlanar = 2, // a planar header and the packed data
};

struct GBuffer::GBufferStreamInfo {
    static constexpr uint32_t kSize = 18;

    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t depth = 0;
    uint32_t dataSize = 0;
    uint32_t format = 0;

    // The 18 bytes, little-endian, in field order.
    bool Read(TFileBytes& bytes);
    bool Write(TFile* file) const;
};
