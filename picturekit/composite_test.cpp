#include <gtest/gtest.h>

#include <vector>

#include "picturekit/filters.h"
#include "picturekit/test_pixels.h"

using picturekit::OverPixel;
using picturekit::OverRow;
using picturekit::OverRowReference;

namespace {

// Runs the fast forms and the reference over the same rows and compares them word for word.
void ExpectSame(std::vector<uint32_t> dest, const std::vector<uint32_t>& src) {
    std::vector<uint32_t> ref = dest, narrow = dest;
    OverRowReference(ref.data(), src.data(), long(src.size()));
    OverRow(dest.data(), src.data(), long(src.size()));
    picturekit::OverRow4(narrow.data(), src.data(), long(src.size()));
    for (size_t i = 0; i < src.size(); ++i) {
        ASSERT_EQ(dest[i], ref[i]) << i;
        ASSERT_EQ(narrow[i], ref[i]) << "four-pixel form, " << i;
    }
}

TEST(OverRow, MatchesTheReferenceForEveryAlphaPair) {
    // Every (source alpha, destination alpha) with a spread of channel values, in runs of four so
    // the wide paths see mixed and uniform groups.
    const uint32_t channels[] = {0, 1, 2, 77, 127, 128, 200, 254, 255};
    std::vector<uint32_t> src, dest;
    for (uint32_t as = 0; as < 256; ++as)
        for (uint32_t ad = 0; ad < 256; ++ad)
            for (uint32_t sc : channels) {
                uint32_t dc = channels[(sc + as + ad) % 9];
                src.push_back(as << 24 | sc << 16 | dc << 8 | (255 - sc));
                dest.push_back(ad << 24 | dc << 16 | sc << 8 | (dc ^ 0x5A));
            }
    ExpectSame(dest, src);
}

TEST(OverRow, MatchesTheReferenceOverOpaqueForEveryChannelPair) {
    std::vector<uint32_t> src, dest;
    for (uint32_t as = 0; as < 256; ++as)
        for (uint32_t c = 0; c < 256; ++c) {
            src.push_back(as << 24 | c << 16 | (255 - c) << 8 | (c * 7 & 0xFF));
            dest.push_back(0xFF000000u | (c * 3 & 0xFF) << 16 | c << 8 | (255 - c));
        }
    ExpectSame(dest, src);
}

TEST(OverRow, MatchesTheReferenceOnRandomRowsOfEveryLength) {
    kittest::Rng rng(7);
    for (int len = 0; len < 70; ++len)
        for (int rep = 0; rep < 40; ++rep) {
            std::vector<uint32_t> src(static_cast<size_t>(len)), dest(static_cast<size_t>(len));
            for (int i = 0; i < len; ++i) {
                uint32_t r = rng.Next();
                // Mostly clear or opaque with partial edges, like layers with feathered masks.
                uint32_t a = (r & 3) == 0 ? 0 : (r & 3) == 1 ? 255 : (r >> 8) & 0xFF;
                src[size_t(i)] = a << 24 | (rng.Next() & 0xFFFFFF);
                dest[size_t(i)] =
                    (rep & 1 ? 0xFF000000u : rng.Next() & 0xFF000000u) | (rng.Next() & 0xFFFFFF);
            }
            ExpectSame(dest, src);
        }
}

TEST(OverPixel, DividesAlphaThroughTheTable) {
    const uint8_t* t = picturekit::Div255Table();
    EXPECT_EQ(t[254], 0);
    EXPECT_EQ(t[255], 1);
    EXPECT_EQ(t[65025], 255);
    EXPECT_EQ(t[65535], 257 & 0xFF);
    EXPECT_EQ(OverPixel(0x000000FF, 0x80FF0000), 0x80FF0000u);
}

} // namespace
