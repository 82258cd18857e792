/*
 * Turns a picture into file bytes and writes them through TFile. The BMP and Targa writers share
 * one path: Writable refuses unsuitable input, BottomUpRows converts the locked pixels into a
 * memory block, then the header and the block are written in that order. The JPEG writer instead
 * asks the picture for a finished stream and writes that. Every check and conversion comes before
 * the first write, so a refused picture puts nothing in the file.
 */
#include "picturekit/image_writers.h"

#include <cstring>
#include <vector>

#include "engine/core/file.h"
#include "engine/core/fourcc.h"
#include "engine/core/memory.h"
#include "engine/display/pixel.h"
#include "picturekit/gbuffer.h"
#include "picturekit/source_bytes.h"

namespace {

constexpr uint32_t kCreator = FourCC("ogle");

// The rows of a locked 32-bit picture, bottom row first, each converted by convert into rows of
// rowBytes bytes; the block starts zero-filled so padding is zero. False without pixels.
template <class Convert>
bool BottomUpRows(GBuffer* picture, size_t rowBytes, std::vector<uint8_t>* block, Convert convert) {
    if (!picture || !picture->HasStorage() || picture->GetDepth() != 32)
        return false;
    // The lock is taken before GetBits and held until the last row is converted, since bits points
    // into the picture's own memory.
    GBufferLockScope lock(picture);
    const auto* bits = static_cast<const uint8_t*>(picture->GetBits());
    if (!lock.ok() || !bits)
        return false;
    const int32_t width = int32_t(picture->GetWidth()), height = int32_t(picture->GetHeight());
    block->assign(rowBytes * size_t(height), 0);
    // Source rows advance by the picture's row bytes, which may exceed the visible width; output
    // rows advance by rowBytes. With height 2, source row 0 lands at offset rowBytes and row 1 at
    // offset 0.
    for (int32_t y = 0; y < height; ++y)
        convert(bits + int64_t(y) * picture->GetRowBytes(), block->data() + size_t(height - 1 - y) * rowBytes,
                width);
    return true;
}

// Demands at least one pixel in each direction, so the block passed on to WriteAll has content.
bool Writable(GBuffer* picture, TFile* file) {
    return picture && file && picture->HasStorage() && picture->GetDepth() == 32 && picture->GetWidth() > 0 &&
           picture->GetHeight() > 0;
}

} // namespace

// ---- BMP ----

bool DIBExport::Export(GBuffer* picture, TFile* file, void*) {
    if (!Writable(picture, file))
        return false;
    // Rounds three bytes per pixel up to a multiple of four: width 3 gives 9, stored as 12. The
    // 64-bit type keeps the product from wrapping before the size check below.
    const uint64_t rowBytes = (uint64_t(picture->GetWidth()) * 3 + 3) & ~uint64_t(3);
    const uint64_t imageBytes = rowBytes * uint64_t(picture->GetHeight());
    // The file size goes into a 32-bit header field, so a larger total is refused.
    if (54 + imageBytes > UINT32_MAX)
        return false;
    std::vector<uint8_t> block;
    if (!BottomUpRows(picture, size_t(rowBytes), &block,
                      [](const uint8_t* src, uint8_t* dst, int32_t n) { ConvertRow32To24(src, dst, n); }))
        return false;
    uint8_t headers[54] = {};
    headers[0] = 'B';
    headers[1] = 'M';
    PutLE32(headers + 2, uint32_t(54 + imageBytes));
    PutLE32(headers + 10, 54);
    PutLE32(headers + 14, 40);
    PutLE32(headers + 18, uint32_t(picture->GetWidth()));
    // A positive height tells readers that the bottom row comes first, matching BottomUpRows.
    PutLE32(headers + 22, uint32_t(picture->GetHeight()));
    PutLE16(headers + 26, 1);
    PutLE16(headers + 28, 24);
    return WriteAll(file, headers, 14) && WriteAll(file, headers + 14, 40) &&
           WriteAll(file, block.data(), block.size());
}

uint32_t DIBExport::GetType() {
    return FourCC("BMP ");
}

std::vector<ExportFileType> DIBExport::GetFileTypes() {
    return {ExportFileType{FourCC("BMP "), kCreator, "bmp", "Windows BMP", IsListed()}};
}

// ---- Targa ----

bool TargaExport::Export(GBuffer* picture, TFile* file, void*) {
    // Targa stores width and height in 16 bits each; a larger value would be cut off.
    if (!Writable(picture, file) || picture->GetWidth() > 0xFFFF || picture->GetHeight() > 0xFFFF)
        return false;
    const size_t rowBytes = size_t(picture->GetWidth()) * 4;
    std::vector<uint8_t> block;
    if (!BottomUpRows(picture, rowBytes, &block, [](const uint8_t* src, uint8_t* dst, int32_t n) {
            std::memcpy(dst, src, size_t(n) * 4);
        }))
        return false;
    uint8_t header[18] = {};
    header[2] = 2;
    PutLE16(header + 12, uint32_t(picture->GetWidth()));
    PutLE16(header + 14, uint32_t(picture->GetHeight()));
    header[16] = 32;
    // Eight alpha bits, with the origin bits left clear for lower left, in step with the row
    // order.
    header[17] = 8;
    return WriteAll(file, header, sizeof header) && WriteAll(file, block.data(), block.size());
}

uint32_t TargaExport::GetType() {
    return FourCC("TPIC");
}

std::vector<ExportFileType> TargaExport::GetFileTypes() {
    return {ExportFileType{FourCC("TPIC"), kCreator, "tga", "Targa", IsListed()}};
}

// ---- JPEG ----

bool JPEGExport::Export(GBuffer* picture, TFile* file, void*) {
    if (!picture || !file || !picture->HasStorage())
        return false;
    void* data = nullptr;
    long size = 0;
    // Depth is not checked here; a storage that cannot compress shows up as an error or as missing
    // data.
    const long error = picture->CompressJPEG(&data, &size);
    const bool ok = error == 0 && data && size > 0 && WriteAll(file, data, size_t(size));
    // The buffer belongs to this method once handed over, so it is released even after an error or
    // a failed write.
    if (data)
        FreeMemory(data);
    return ok;
}

uint32_t JPEGExport::GetType() {
    return FourCC("JPEG");
}

std::vector<ExportFileType> JPEGExport::GetFileTypes() {
    return {ExportFileType{FourCC("JPEG"), kCreator, "jpg", "JPEG", IsListed()}};
}
