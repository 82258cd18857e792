/*
 * Exercises surfaces through their public functions: row layout and zero fill, refused sizes, what
 * a resize keeps, and the current port after disposal.
 */
#include "host/pixel_surface.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PixelSurface, CreatesZeroFilledAlignedRows) {
    host::PixelSurface* s = nullptr;
    // 5 pixels of 4 bytes are 20, rounded to 32 by the 16-byte row alignment; 3 rows make 96.
    ASSERT_EQ(host::CreatePixelSurface(&s, 5, 3, 32, 16), 0);
    EXPECT_EQ(s->rowBytes, 32);
    EXPECT_EQ(s->dataSize, 96u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s->bits) % host::kSurfaceAlignment, 0u);
    for (size_t i = 0; i < s->dataSize; ++i)
        ASSERT_EQ(s->bits[i], 0);
    host::DisposePixelSurface(s);
}

TEST(PixelSurface, RefusesWhatItCannotMake) {
    struct Case {
        int32_t w, h;
        int16_t depth;
    } cases[] = {{-1, 4, 32}, {4, -1, 32}, {4, 4, 12}, {40000, 1, 32}, {32767, 32767, 32}};
    for (const Case& c : cases) {
        // Starting from a non-null pointer proves that a refusal resets it.
        host::PixelSurface* s = reinterpret_cast<host::PixelSurface*>(1);
        EXPECT_EQ(host::CreatePixelSurface(&s, c.w, c.h, c.depth, 4), host::kSurfaceMemFull);
        EXPECT_EQ(s, nullptr);
    }
}

TEST(PixelSurface, ResizeKeepsTopLeftAtSameDepth) {
    host::PixelSurface* s = nullptr;
    ASSERT_EQ(host::CreatePixelSurface(&s, 4, 4, 32, 4), 0);
    // No value written is 0, so kept pixels cannot be mistaken for zero fill.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(s->bits + y * s->rowBytes)[x] = uint32_t(y * 10 + x + 1);
    // The pitch grows from 16 to 32 bytes, so a copy in one piece would misplace row 1.
    ASSERT_EQ(host::ResizePixelSurface(s, 6, 2, 32, 16), 0);
    EXPECT_EQ(s->rowBytes, 32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(reinterpret_cast<uint32_t*>(s->bits + y * s->rowBytes)[x],
                      x < 4 ? uint32_t(y * 10 + x + 1) : 0u);
    // A refused resize leaves the surface as it was.
    EXPECT_EQ(host::ResizePixelSurface(s, 6, -2, 32, 16), host::kSurfaceMemFull);
    EXPECT_EQ(s->width, 6);
    host::DisposePixelSurface(s);
}

TEST(PixelSurface, DisposingTheCurrentPortClearsIt) {
    host::PixelSurface* s = nullptr;
    ASSERT_EQ(host::CreatePixelSurface(&s, 1, 1, 32, 4), 0);
    host::SetCurrentPort(s);
    host::DisposePixelSurface(s);
    EXPECT_EQ(host::GetCurrentPort(), nullptr);
}

} // namespace
