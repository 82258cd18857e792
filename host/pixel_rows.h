// Row kernels behind every rectangle copy of raw pixel memory, 1 to 4 bytes a pixel: opaque and
// colour-keyed copies with mirroring, and the keyed overlap test of two images. The host's
// surfaces and the engine's buffers both copy through these, so one set of kernels is tuned.
//
// A walk covers width x height pixels. The first side (the destination of a copy, the mirrored
// "own" image of an overlap test) starts at `first` and moves `firstStep` bytes a row: a vertical
// mirror starts at the bottom row with a negative step. The second side runs top to bottom.
// A horizontal mirror reverses each row of the first side. Nothing is clipped or checked.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

struct PixelWalk {
    uint8_t* first = nullptr;
    ptrdiff_t firstStep = 0;
    const uint8_t* second = nullptr;
    ptrdiff_t secondStep = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0; // bytes a pixel, 1 to 4; anything else does nothing
};

// Copies second onto first. With a key (the pixel's bytes read as a little-endian value), source
// pixels equal to it are skipped. An opaque unmirrored copy whose spans meet moves rows as
// memmove does; keyed or mirrored copies of memory that overlaps are undefined.
void CopyPixelRows(const PixelWalk& walk, const uint32_t* key, bool mirrorRows);

// The pixel-by-pixel form of CopyPixelRows, kept as the reference the fast form is tested against.
void CopyPixelRowsPlain(const PixelWalk& walk, const uint32_t* key, bool mirrorRows);

// 1 at the first position where both images hold a pixel other than the key, else 0.
int PixelRowsOverlap(const PixelWalk& walk, uint32_t key, bool mirrorRows);

} // namespace host
