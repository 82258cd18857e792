/*
 * Builds bitmap headers byte by byte and checks what the reader makes of them: the fields, the
 * place where the source is left, and the status for impossible sizes and cut input. Header() lays
 * out the bytes for all three header tests, which then add masks, leave spare bytes or cut the end
 * off. Row lengths are checked separately from a table.
 */
#include "host/codecs/bitmap_info.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::MemoryBytes;
using host::codecs::BitmapInfoHeader;
using host::codecs::BitmapInfoStatus;
using host::codecs::BitmapRowBytes;
using host::codecs::ReadBitmapInfoHeader;

using Bytes = std::vector<uint8_t>;

// Low byte first, as the reader expects; the caller must make sure that both bytes lie inside the
// vector.
void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// A header of the given size for a 3x-2 picture at the given depth and compression, followed by
// tail bytes; a core header stores 3x2.
Bytes Header(uint32_t size, uint16_t bits, uint32_t compression, size_t tail = 0) {
    // At least four bytes, so that the size field fits even when the size it states is 0.
    Bytes b(std::max<size_t>(size, 4) + tail, 0);
    Put32(b, 0, size);
    if (size == BitmapInfoHeader::kCoreSize) {
        Put16(b, 4, 3);
        Put16(b, 6, 2);
        Put16(b, 8, 1);
        Put16(b, 10, bits);
        return b;
    }
    // Other sizes below 40 are refused on the size field alone, so the rest can stay zero.
    if (size < 40)
        return b;
    Put32(b, 4, 3);
    // Stored as 0xFFFFFFFE, which the signed read turns back into -2.
    Put32(b, 8, uint32_t(-2));
    Put16(b, 12, 1);
    Put16(b, 14, bits);
    Put32(b, 16, compression);
    Put32(b, 20, 24);
    // Byte 32 is colorsUsed; reading 7 there shows that the fields before it were passed at their
    // right widths.
    Put32(b, 32, 7);
    return b;
}

TEST(BitmapInfoHeader, EveryHeaderSizeReadsItsFieldsAndEndsWhereTheColourTableStarts) {
    const struct {
        uint32_t size;
        uint16_t bits;
        uint32_t compression;
        size_t tail;      // bytes after the header in the input
        uint64_t tableAt; // where the source is left
        bool masks;
    } cases[] = {
        {12, 8, 0, 0, 12, false},   // core header
        {40, 24, 0, 0, 40, false},  // information header
        {40, 16, 3, 12, 52, true},  // its masks follow it
        {52, 32, 3, 0, 52, true},   // masks inside
        {56, 16, 3, 0, 56, true},   // masks and alpha mask inside
        {64, 8, 0, 0, 64, false},   // the two-byte-aligned long form
        {108, 32, 3, 0, 108, true}, // version 4
        {124, 24, 0, 0, 124, false},
        {124, 8, 3, 0, 124, false},  // bit fields mean nothing at 8 bits: no masks
        {200, 24, 0, 0, 200, false}, // a later version passes its extra fields over
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Bytes b = Header(c.size, c.bits, c.compression, c.tail);
        // Byte 40 serves both layouts: it is the start of the 12 tail bytes after a 40-byte
        // header, and lies inside a longer one.
        if (c.masks) {
            Put32(b, 40, 0xF800);
            Put32(b, 44, 0x07E0);
            Put32(b, 48, 0x001F);
        }
        MemoryBytes source(b);
        BitmapInfoHeader h;
        ASSERT_EQ(ReadBitmapInfoHeader(source, h), BitmapInfoStatus::Ok);
        EXPECT_EQ(h.size, c.size);
        EXPECT_EQ(h.width, 3);
        EXPECT_EQ(h.height, c.size == 12 ? 2 : -2);
        EXPECT_EQ(h.planes, 1);
        EXPECT_EQ(h.bitCount, c.bits);
        EXPECT_EQ(h.IsCore(), c.size == 12);
        EXPECT_EQ(h.ColorEntryBytes(), c.size == 12 ? 3u : 4u);
        EXPECT_EQ(h.colorsUsed, c.size == 12 ? 0u : 7u);
        EXPECT_EQ(h.hasMasks, c.masks);
        // The middle mask would differ if the masks were read out of order, and stays zero when
        // they are not read.
        EXPECT_EQ(h.masks[1], c.masks ? 0x07E0u : 0u);
        EXPECT_EQ(source.Position(), c.tableAt);
        EXPECT_FALSE(source.Failed());
    }
}

TEST(BitmapInfoHeader, SizesNoVersionHasAreRefused) {
    // The values sit right beside the two accepted limits: 11 and 13 around 12, and 39 below 40.
    for (uint32_t size : {0u, 4u, 11u, 13u, 16u, 39u}) {
        SCOPED_TRACE(size);
        // The 64 spare bytes rule out short input as the reason for the refusal.
        Bytes b = Header(size, 8, 0, 64);
        MemoryBytes source(b);
        BitmapInfoHeader h;
        EXPECT_EQ(ReadBitmapInfoHeader(source, h), BitmapInfoStatus::BadSize);
    }
}

TEST(BitmapInfoHeader, BytesEndingInsideTheHeaderOrItsMasksAreShort) {
    // Each keep value stops at a different step. 3 bytes cannot hold the size, 48 holds two of the
    // three masks, and 44 only one. With 100 of 124 bytes all the fields are read, and only the
    // final seek to 124 fails.
    const struct {
        const char* what;
        uint32_t size;
        uint16_t bits;
        uint32_t compression;
        size_t keep;
    } cases[] = {
        {"no size", 40, 24, 0, 3},
        {"core header cut", 12, 8, 0, 10},
        {"information header cut in its fields", 40, 24, 0, 20},
        {"information header cut in its last field", 40, 24, 0, 39},
        {"masks after the header cut", 40, 16, 3, 48},
        {"later version cut after the first 40 bytes", 124, 24, 0, 100},
        {"masks inside a later version cut", 108, 32, 3, 44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The 12 tail bytes leave room for masks after a 40-byte header, so cutting to 48 really
        // ends inside them.
        Bytes b = Header(c.size, c.bits, c.compression, 12);
        b.resize(c.keep);
        MemoryBytes source(b);
        BitmapInfoHeader h;
        EXPECT_EQ(ReadBitmapInfoHeader(source, h), BitmapInfoStatus::Short);
        EXPECT_TRUE(source.Failed());
    }
}

TEST(BitmapInfoHeader, RowsArePaddedToFourBytes) {
    // 33 pixels of 1 bit need a second 4-byte word, hence 8, while 32767 pixels of 32 bits fill
    // their words exactly. A width of 0 is a valid empty row, unlike -1.
    const struct {
        int64_t width, bits, bytes;
    } cases[] = {{1, 1, 4},   {33, 1, 8}, {3, 4, 4},  {9, 4, 8},   {5, 8, 8},          {3, 16, 8},
                 {3, 24, 12}, {1, 32, 4}, {0, 24, 0}, {-1, 8, -1}, {32767, 32, 131068}};
    for (const auto& c : cases)
        EXPECT_EQ(BitmapRowBytes(c.width, c.bits), c.bytes) << c.width << "x" << c.bits;
}

} // namespace
