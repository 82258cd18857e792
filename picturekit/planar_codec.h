// The planar run-length codec: a pixel block split into planes (one byte of each pixel per plane),
// each plane row packed with a signed code byte per run (0..127: the next element repeated c + 1
// times; -1..-128: the next -c elements stored as they are). Every picture of the media folder and
// of the kit's documents is stored this way.
#pragma once

#include <cstddef>
#include <cstdint>

// A pixel block as the codec sees it. Element k of row y of plane p lies at
// y * rowBytes + k * planes * elementSize + p * elementSize: planes are interleaved in each pixel.
struct PlanarLayout {
    int32_t planes = 0;      // 1 to 32; below 1 nothing is packed or unpacked
    int32_t elementSize = 0; // bytes of one element of one plane (1 in every stored file)
    int32_t rowBytes = 0;    // distance between two rows of the unpacked block
    int32_t width = 0;       // elements per row
    int32_t height = 0;      // rows
};

// Results of the codec calls.
enum : int32_t {
    kPlanarOk = 0,
    kPlanarNoSource = 1,
    kPlanarNoDest = 2,
    kPlanarNoLayout = 3,
    // The layout cannot describe a block: element size below 1, negative width or height, rows
    // shorter than a row of elements, or a block or packed size beyond 32-bit offsets.
    kPlanarBadLayout = 4,
    // The packed data ends before every row is covered, or a run passes its row's end.
    kPlanarBadData = 5,
};

// Packs src into dest, which must hold PlanarPackedSize bytes. outSize (may be null) receives the
// number of packed bytes, 0 on errors.
int32_t PlanarPack(const void* src, const PlanarLayout* layout, void* dest, int32_t* outSize);

// The exact number of bytes PlanarPack writes for the same input.
int32_t PlanarPackedSize(const void* src, const PlanarLayout* layout, int32_t* outSize);

// Unpacks packedSize bytes of packed data into dest. Runs that pass the data's end or their row's
// end are refused (kPlanarBadData); dest may then hold part of the picture, never anything outside
// the block. Bytes between rows (row bytes beyond a row of elements) are left untouched.
int32_t PlanarUnpack(const void* packed, int32_t packedSize, const PlanarLayout* layout, void* dest);

// The same codec over 32-bit pixels (ARGB words), packed with planes alpha, red, green, blue: the
// stored form of every picture. These read and write the pixels in their own byte order, so the
// picture needs no byte reversal before packing nor after unpacking, and is never changed by a pack.
int32_t PlanarPackPixels32(const void* pixels, int32_t rowBytes, int32_t width, int32_t height, void* dest,
                           int32_t* outSize);
int32_t PlanarPackedSizePixels32(const void* pixels, int32_t rowBytes, int32_t width, int32_t height,
                                 int32_t* outSize);
int32_t PlanarUnpackPixels32(const void* packed, int32_t packedSize, void* pixels, int32_t rowBytes,
                             int32_t width, int32_t height);

// The plane-by-plane form of the unpackers (pixels32: planes A, R, G, B over pixel words), kept as
// the reference the fast form is tested against. Same results and codes; on bad data it may have
// written part of the block where the fast form writes nothing.
int32_t PlanarUnpackPlain(const void* packed, int32_t packedSize, const PlanarLayout* layout, bool pixels32,
                          void* dest);

// The layout of a 32-bit picture whose rows have been byte-reversed (planes A, R, G, B).
inline PlanarLayout PlanarPictureLayout(int32_t rowBytes, int32_t width, int32_t height) {
    return PlanarLayout{4, 1, rowBytes, width, height};
}

// The fewest packed bytes that can cover a block of this layout (one run of 128 per 128 elements
// of every plane row), or -1 for a layout PlanarUnpack refuses. A reader compares it with the data
// size it was given before making a picture for it.
int64_t PlanarMinPackedSize(const PlanarLayout& layout);
