/*
 * Reads Windows bitmaps from a file, from a sequence of frames in one file, or from memory, and
 * writes their pixels top row first in the screen's depth. Headers are checked and normalised as
 * they are read, leaving the file at the first pixel byte; GetImageData then decodes run-length or
 * plain rows and passes them to ConvertDibRow. File reading is sequential, so headers, colour
 * table and pixels must be consumed in that order. A file that fails in its headers is released,
 * and the null fFile makes later reads return 0. On screens deeper than 8 bits a file may instead
 * be handed whole to a GBuffer.
 */
#include "engine/display/dib.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/debug.h"
#include "engine/core/file.h"
#include "engine/core/file_bytes.h"
#include "engine/core/fourcc.h"
#include "engine/display/dib_rle8.h"
#include "engine/display/pixel.h"
#include "host/byte_source.h"
#include "host/picture_limits.h"
#include "picturekit/gbuffer.h"

// b must hold kSize readable bytes. The reader's status is not passed on.
void DibInfoHeader::Parse(const uint8_t* b) {
    host::MemoryBytes bytes({b, kSize});
    host::codecs::ReadBitmapInfoHeader(bytes, *this);
}

// Writes 40 bytes in little-endian order whatever the machine's own order, so b needs room for all
// of them. Signed fields keep their bit pattern, which preserves a negative height.
void DibInfoHeader::Store(uint8_t* b) const {
    host::PutLE32(b, size);
    host::PutLE32(b + 4, uint32_t(width));
    host::PutLE32(b + 8, uint32_t(height));
    host::PutLE16(b + 12, planes);
    host::PutLE16(b + 14, bitCount);
    host::PutLE32(b + 16, compression);
    host::PutLE32(b + 20, imageSize);
    host::PutLE32(b + 24, uint32_t(xPelsPerMeter));
    host::PutLE32(b + 28, uint32_t(yPelsPerMeter));
    host::PutLE32(b + 32, colorsUsed);
    host::PutLE32(b + 36, colorsImportant);
}

// Converts one row from b bits to s bits per pixel. Returns false for depths outside 8, 16, 24 and
// 32, leaving dst untouched.
bool ConvertDibRow(int32_t b, int32_t s, const void* src, void* dst, int32_t width) {
    using Converter = void (*)(const void*, void*, int32_t);
    static constexpr Converter kTable[4][4] = {
        {nullptr, ConvertRow8To16, ConvertRow8To24, ConvertRow8To32},
        {ConvertRow16To8, nullptr, ConvertRow16To24, ConvertRow16To32},
        {ConvertRow24To8, ConvertRow24To16, nullptr, ConvertRow24To32},
        {ConvertRow32To8, ConvertRow32To16, ConvertRow32To24, nullptr},
    };
    // This check keeps the table index in range: 24 to 16 bits picks kTable[2][1]. Equal depths
    // return before the lookup, so the null diagonal is never called.
    if (b % 8 || s % 8 || b < 8 || b > 32 || s < 8 || s > 32)
        return false;
    if (b == s) {
        std::memmove(dst, src, size_t(width) * size_t(b / 8));
        return true;
    }
    kTable[b / 8 - 1][s / 8 - 1](src, dst, width);
    return true;
}

namespace {

bool DecodableDepth(int32_t b) {
    return b == 8 || b == 16 || b == 24 || b == 32;
}

// gScreenDepth counts bytes, so 2 means 16 bits.
int32_t ScreenBits() {
    return gScreenDepth * 8;
}

// Width and height of a header within the picture limits.
bool HeaderSizeWithin(const DibInfoHeader& h) {
    // A negative height marks a bitmap stored top row first, so its magnitude is what the limits
    // apply to. INT32_MIN is refused because Rows could not negate it in 32 bits.
    return h.height != INT32_MIN &&
           host::PictureSizeWithin(h.width, h.height < 0 ? -int64_t(h.height) : h.height);
}

int32_t Rows(const DibInfoHeader& h) {
    if (h.height == INT32_MIN)
        return 0;
    return h.height < 0 ? -h.height : h.height;
}

} // namespace

// ---- TDib ----

TDib::TDib() = default;

// ok is cleared first, so every early return reports failure and only a complete load sets it.
TDib::TDib(const char* path, int32_t location, bool* ok, bool allowImport) {
    if (ok)
        *ok = false;
    fFile = new TFile(path, location, 0, FourCC("BMP "), FourCC("????"));
    if (!fFile || !fFile->Open()) {
        DebugPrintf("%s TDib - Could not open file", path ? path : "");
        ReleaseFile();
        return;
    }
    // The picture does the decoding on this road and fHeader stays null. fFile is kept although
    // closed, because GetImageData gives up when it is null.
    if (gScreenDepth != 1 && allowImport) {
        fImported = true;
        fFile->Close();
        fPicture = new GBuffer(static_cast<GBufferImp*>(nullptr));
        if (fPicture && fPicture->Load(fFile)) {
            if (ok)
                *ok = true;
        } else {
            delete fPicture;
            fPicture = nullptr;
        }
        return;
    }
    // The file header's offset is not used: the pixel data follows the colour table.
    uint8_t fileHeader[14];
    TFileBytes bytes(fFile);
    if (!bytes.Read(fileHeader, sizeof fileHeader)) {
        DebugPrintf("TDib - could not read file header");
        ReleaseFile();
        return;
    }
    fHeader = new DibInfoHeader;
    if (!fHeader || !ReadFrameHeaders())
        return;
    if (ok)
        *ok = true;
}

TDib::~TDib() {
    delete fFile;
    delete fHeader;
    delete fPicture;
}

// Clearing the pointer also keeps the destructor from deleting the file twice.
void TDib::ReleaseFile() {
    delete fFile;
    fFile = nullptr;
}

// Only depths up to 8 bits have a colour table to pass over. On success the file stands at the
// pixel data; on failure it is released.
bool TDib::ReadFrameHeaders() {
    if (!ReadInfoHeader(fFile, fHeader) ||
        (fHeader->bitCount <= 8 && !ReadPalette(fFile, fHeader->colorsUsed, nullptr))) {
        ReleaseFile();
        return false;
    }
    return true;
}

// The height comes back positive for either row order. With no usable picture or header the size
// is 0 by 0, and a null size is simply returned.
TPoint* TDib::GetSize(TPoint* size) {
    if (!size)
        return size;
    if (fImported && fPicture) {
        fPicture->GetSize(size);
    } else if (fHeader && HeaderSizeWithin(*fHeader)) {
        size->x = fHeader->width;
        size->y = Rows(*fHeader);
    } else {
        size->x = size->y = 0;
    }
    return size;
}

bool TDib::ReadInfoHeader(TFile* file, DibInfoHeader* header) {
    if (!file || !header)
        return false;
    TFileBytes bytes(file);
    // A refused header leaves the one before in place.
    DibInfoHeader h;
    if (host::codecs::ReadBitmapInfoHeader(bytes, h) != host::codecs::BitmapInfoStatus::Ok ||
        h.size < DibInfoHeader::kSize)
        return false;
    if (!HeaderSizeWithin(h))
        return false;
    // Zero stands for a full table, so 8 bits gives 256 entries and ReadPalette skips the right
    // distance.
    if (h.colorsUsed == 0 && h.bitCount <= 8)
        h.colorsUsed = 1u << h.bitCount;
    // An 8-bit picture of 100 by 50 gives 8 * 50 * 100 / 8 = 5000 bytes. The product is taken in
    // 64 bits and capped to fit the field.
    if (h.imageSize == 0) {
        const int64_t size = int64_t(h.bitCount) * Rows(h) * h.width / 8;
        h.imageSize = uint32_t(std::min<int64_t>(size, UINT32_MAX));
    }
    // The colour table and the data must lie in the file.
    const int64_t left = int64_t(bytes.Remaining());
    if (int64_t(h.imageSize) > left)
        h.imageSize = uint32_t(left);
    *header = h;
    return true;
}

// Steps over the table without keeping its colours, four bytes an entry: 256 entries move the file
// by 1024. The mask bounds the skip for absurd counts.
bool TDib::ReadPalette(TFile* file, uint32_t count, void*) {
    TFileBytes bytes(file);
    return bytes.Skip(int64_t(count & 0xFFFF) * 4);
}

int32_t TDib::DecodeRLE8(const void* source, int32_t sourceSize, void* pixels, int32_t rowBytes,
                         int32_t width, int32_t height) {
    return ::DecodeRLE8(source, sourceSize, pixels, rowBytes, width, height, RLE8Rows::kFirstLineLast);
}

// Returns 1 when the whole picture was written and 0 otherwise. A failure partway can leave some
// rows already written, and the file position moves with each read.
int TDib::GetImageData(void* pixels, int32_t rowBytes) {
    if (!fFile)
        return 0;
    if (fImported)
        return fPicture && pixels ? int(fPicture->GetImageData(pixels, rowBytes) != 0) : 0;
    if (!fHeader || !pixels || !HeaderSizeWithin(*fHeader))
        return 0;
    const DibInfoHeader& h = *fHeader;
    const int32_t b = h.bitCount, s = ScreenBits(), width = h.width, rows = Rows(h);
    if (!DecodableDepth(b))
        return 0;
    TFileBytes bytes(fFile);
    auto* out = static_cast<uint8_t*>(pixels);

    if (h.compression == DibInfoHeader::kRLE8) {
        // Run-length bitmaps are always stored bottom row first.
        if (b != 8 || h.height < 0)
            return 0;
        // The remaining length is measured again because the colour table has been skipped since
        // the header's size was limited.
        std::vector<uint8_t> source(size_t(std::min<int64_t>(h.imageSize, bytes.Remaining())), 0);
        if (!source.empty() && !bytes.Read(source.data(), source.size()))
            return 0;
        if (s == 8)
            return DecodeRLE8(source.data(), int32_t(source.size()), pixels, rowBytes, width, rows) ? 1 : 0;
        // The indices are packed with a row size of width and come out top row first, so the loop
        // below converts them without flipping.
        std::vector<uint8_t> indices(size_t(width) * size_t(rows), 0);
        if (!DecodeRLE8(source.data(), int32_t(source.size()), indices.data(), width, width, rows))
            return 0;
        for (int32_t y = 0; y < rows; ++y)
            ConvertDibRow(8, s, indices.data() + size_t(y) * size_t(width), out + int64_t(y) * rowBytes,
                          width);
        return 1;
    }
    if (h.compression != DibInfoHeader::kRGB)
        return 0;
    const int64_t sourceRow = host::codecs::BitmapRowBytes(width, b);
    // Tested before the first row is written, so a file that is too short leaves pixels untouched.
    if (sourceRow * rows > int64_t(bytes.Remaining()))
        return 0;
    // A stored row is padded to four bytes: three 24-bit pixels use 9 of 12. Reading the whole row
    // keeps the next one aligned, while only width pixels are converted.
    std::vector<uint8_t> row(size_t(sourceRow), 0);
    for (int32_t i = 0; i < rows; ++i) {
        if (!bytes.Read(row.data(), row.size()))
            return 0;
        // With three rows stored bottom first, i = 0 goes to y = 2 and i = 2 to y = 0.
        const int32_t y = h.height < 0 ? i : rows - 1 - i;
        ConvertDibRow(b, s, row.data(), out + int64_t(y) * rowBytes, width);
    }
    return 1;
}

// ---- TMultiDib ----

int TMultiDib::GetImageData(void* pixels, int32_t rowBytes) {
    // An imported picture has no following frame to move to, so repeated calls give the same one.
    if (fImported)
        return TDib::GetImageData(pixels, rowBytes);
    if (!fFile || !fHeader || !pixels)
        return 0;
    // A frame that cannot be read leaves the position inside it: no later frame can be found.
    if (!TDib::GetImageData(pixels, rowBytes)) {
        ReleaseFile();
        return 0;
    }
    // Loads the next frame's header, so GetSize now describes that frame. At the end of the
    // sequence this fails and releases the file: the current frame still returns 1 and the next
    // call returns 0.
    ReadFrameHeaders();
    return 1;
}

// ---- TMemoryDib ----

TMemoryDib::TMemoryDib(const DibInfoHeader* header, void* bits) : TMemoryDib(header, bits, size_t(-1)) {
    // -1 means the size is unknown. The length checks are then skipped, and the caller must supply
    // as many bytes as the header implies.
    fBitsSize = -1;
}

// The bits are only pointed to and must outlive this object until a decoded copy replaces them.
// The header is copied because GetImageData may rewrite it.
TMemoryDib::TMemoryDib(const DibInfoHeader* header, const void* bits, size_t bitsSize)
    : fBits(static_cast<const uint8_t*>(bits)),
      fBitsSize(bitsSize > size_t(INT64_MAX) ? -1 : int64_t(bitsSize)) {
    if (header) {
        fHeader = new DibInfoHeader(*header);
    }
}

int TMemoryDib::GetImageData(void* pixels, int32_t rowBytes) {
    if (!fBits || !fHeader || !pixels || !HeaderSizeWithin(*fHeader))
        return 0;
    DibInfoHeader& h = *fHeader;
    const int32_t b = h.bitCount, s = ScreenBits(), width = h.width, rows = Rows(h);
    if (!DecodableDepth(b))
        return 0;
    const int64_t sourceRow = host::codecs::BitmapRowBytes(width, b);
    auto* out = static_cast<uint8_t*>(pixels);

    if (h.compression == DibInfoHeader::kRLE8) {
        if (b != 8 || h.height < 0)
            return 0;
        // The header's size is cut to the real length when that is known.
        int64_t size = h.imageSize;
        if (fBitsSize >= 0 && size > fBitsSize)
            size = fBitsSize;
        if (size > INT32_MAX)
            return 0;
        // An 8-bit screen needs no conversion, so each call decodes straight into pixels and
        // leaves the stored bitmap as it was.
        if (s == 8)
            return ::DecodeRLE8(fBits, int32_t(size), pixels, rowBytes, width, rows, RLE8Rows::kFirstLineLast)
                       ? 1
                       : 0;
        // Decoded once into a bitmap laid out as stored (first encoded line first), owned from here.
        std::vector<uint8_t> decoded;
        // Stored order matters here: the plain loop below turns the rows over, and decoding them
        // top first would turn the picture upside down.
        decoded.assign(size_t(sourceRow * rows), 0);
        if (::DecodeRLE8(fBits, int32_t(size), decoded.data(), int32_t(sourceRow), width, rows,
                         RLE8Rows::kFirstLineFirst) == 0)
            return 0;
        // Members change only after decoding succeeded, so a failed call leaves the encoded source
        // in place. fBits is set after the move, when fDecoded holds the data.
        fDecoded = std::move(decoded);
        fBits = fDecoded.data();
        fBitsSize = int64_t(fDecoded.size());
        fOwned = true;
        // Marking the header as plain sends this call on to the loop below and lets later calls
        // skip decoding.
        h.compression = DibInfoHeader::kRGB;
        h.imageSize = uint32_t(fDecoded.size());
    }
    if (h.compression != DibInfoHeader::kRGB)
        return 0;
    if (fBitsSize >= 0 && sourceRow * rows > fBitsSize)
        return 0;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t y = h.height < 0 ? r : rows - 1 - r;
        ConvertDibRow(b, s, fBits + r * sourceRow, out + int64_t(y) * rowBytes, width);
    }
    return 1;
}
