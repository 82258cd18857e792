// The 8-bit run-length encoding of Windows bitmaps (BI_RLE8), decoded into one byte a pixel.
#pragma once

#include <cstdint>

// Where the encoded lines go: a bitmap's first line is its bottom row, so an upright picture takes
// it into the last row of memory; a bitmap laid out as stored (bottom row first) takes it into the
// first.
enum class RLE8Rows {
    kFirstLineLast,
    kFirstLineFirst,
};

// Decodes sourceSize bytes of run-length records into a picture of width x height pixels whose
// rows lie rowBytes apart. Writes stay inside the picture (pixels beyond a row's end, rows past the
// top and moves outside the picture are dropped); reads stay inside the source. Answers 1 when the
// records end (end-of-picture record, the last line finished, or the data ending between records),
// 0 for a record cut short by the data's end or for a missing or impossible picture. After a 0 the
// pixels may hold part of the picture.
int32_t DecodeRLE8(const void* source, int32_t sourceSize, void* pixels, int32_t rowBytes, int32_t width,
                   int32_t height, RLE8Rows rows = RLE8Rows::kFirstLineLast);
