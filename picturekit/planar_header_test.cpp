/*
 * Checks the header's byte form against 24 bytes written by hand, the 32-bit limits of ForPicture,
 * and the reader's checks over one table of headers.
 */
#include "picturekit/planar_header.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PlanarHeader, WritesSixLittleEndianFieldsAndReadsThemBack) {
    PlanarHeader h;
    ASSERT_TRUE(PlanarHeader::ForPicture(640, 480, 0x100, 0x01020304, &h));
    EXPECT_TRUE(h.IsPicture32());
    uint8_t bytes[PlanarHeader::kSize];
    h.Write(bytes);
    // 640 is 0x280 and gives 80 02, 480 is 0x1E0 and gives E0 01, and the offset is 0x100 + 24 =
    // 0x118. The data size has four different bytes, so a wrong order would show.
    const uint8_t expected[PlanarHeader::kSize] = {4,    0, 0, 0, 1,    0, 0, 0, 0x80, 2, 0, 0,
                                                   0xE0, 1, 0, 0, 0x18, 1, 0, 0, 4,    3, 2, 1};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 24), std::vector<uint8_t>(expected, expected + 24));

    PlanarHeader back;
    ASSERT_TRUE(back.Read(bytes, sizeof bytes));
    EXPECT_EQ(back.planes, 4);
    EXPECT_EQ(back.elementSize, 1);
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.height, 480);
    EXPECT_EQ(back.dataOffset, 0x118);
    EXPECT_EQ(back.dataSize, 0x01020304);
}

TEST(PlanarHeader, ShortInputIsRefusedAndNegativeFieldsSurviveReading) {
    uint8_t bytes[PlanarHeader::kSize];
    PlanarHeader h{-1, 2, -3, 4, -5, -6};
    h.Write(bytes);
    PlanarHeader back;
    EXPECT_FALSE(back.Read(bytes, PlanarHeader::kSize - 1));
    EXPECT_FALSE(back.Read(nullptr, 100));
    ASSERT_TRUE(back.Read(bytes, PlanarHeader::kSize));
    EXPECT_EQ(back.planes, -1);
    EXPECT_EQ(back.width, -3);
    EXPECT_EQ(back.dataSize, -6);
}

TEST(PlanarHeader, ForPictureRefusesPositionsBeyond32Bits) {
    PlanarHeader h;
    // Here the 24 header bytes alone pass the limit. In the last call the data ends exactly at
    // 0x7FFFFFFF, the highest end allowed.
    EXPECT_FALSE(PlanarHeader::ForPicture(1, 1, 0x7FFFFFF0, 8, &h));
    EXPECT_FALSE(PlanarHeader::ForPicture(1, 1, -1, 8, &h));
    EXPECT_TRUE(PlanarHeader::ForPicture(1, 1, 0x7FFFFFFF - 24 - 8, 8, &h));
}

TEST(PlanarHeader, ChecksAReaderMakesBeforeAllocating) {
    // One header and the answer each check must give for it alone. A block of 10 by 10 with 4
    // planes needs 4 * 10 runs of two bytes, so 80 bytes cover it and 79 do not. With a width of
    // zero nothing needs covering, so DataCanCover holds while SizeWithin refuses. 0x10000 squared
    // is 2^32, which would wrap to 0 in 32 bits and slip under the cap.
    struct Case {
        const char* name;
        PlanarHeader h;
        bool picture32, size, data, cover;
    };
    // File of 1000 bytes, cap of 10000 pixels.
    const Case cases[] = {
        {"plain", {4, 1, 10, 10, 24, 80}, true, true, true, true},
        {"three planes", {3, 1, 10, 10, 24, 60}, false, true, true, true},
        {"wide elements", {4, 2, 10, 10, 24, 120}, false, true, true, true},
        {"zero width", {4, 1, 0, 10, 24, 0}, true, false, true, true},
        {"negative height", {4, 1, 10, -1, 24, 80}, true, false, true, false},
        {"over the cap", {4, 1, 101, 100, 24, 800}, true, false, true, true},
        {"product overflows 32 bits", {4, 1, 0x10000, 0x10000, 24, 800}, true, false, true, false},
        {"data past the file", {4, 1, 10, 10, 924, 80}, true, true, false, true},
        {"offset negative", {4, 1, 10, 10, -24, 80}, true, true, false, true},
        {"size negative", {4, 1, 10, 10, 24, -1}, true, true, false, false},
        {"end overflows 32 bits", {4, 1, 10, 10, 0x7FFFFFFF, 0x7FFFFFFF}, true, true, false, true},
        {"too little data", {4, 1, 10, 10, 24, 79}, true, true, true, false},
        {"no planes", {0, 1, 10, 10, 24, 80}, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.h.IsPicture32(), c.picture32);
        EXPECT_EQ(c.h.SizeWithin(10000), c.size);
        EXPECT_EQ(c.h.DataWithin(1000), c.data);
        EXPECT_EQ(c.h.DataCanCover(), c.cover);
    }
}

} // namespace
