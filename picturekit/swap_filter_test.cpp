/*
 * Checks the byte reversal with its source offset, then the inputs GSwapFilter must refuse. Both
 * tests fill dest with a known value first, so a stray write shows up.
 */
#include "picturekit/swap_filter.h"

#include <gtest/gtest.h>

#include "picturekit/test_pixels.h"

namespace {

TEST(SwapFilterTest, EachPixelGetsItsBytesReversedFromTheSourceOffset) {
    GBuffer source(TRect(0, 0, 4, 3), 32);
    // The low byte numbers the pixels, y * 4 + x, so a result names its origin: source (1, 1) is
    // 0x11223305 and reversed 0x05332211.
    kittest::Paint(source, [](int32_t x, int32_t y) { return 0x11223300u + uint32_t(y * 4 + x); });
    GBuffer dest(TRect(0, 0, 3, 3), 32);
    kittest::Paint(dest, [](int32_t, int32_t) { return 0xDEADBEEFu; });
    GSwapFilter swap;
    swap.fSource = &source;
    swap.fSourceRect = TRect(1, 1, 2, 2);
    // The area starts at (0, 1) and the source at (1, 1), so dest (1, 2) takes source (2, 2),
    // number 10 or 0x0A.
    swap.Apply(&dest, TRect(0, 1, 2, 2));
    EXPECT_EQ(kittest::Get(dest, 0, 1), 0x05332211u); // source (1, 1)
    EXPECT_EQ(kittest::Get(dest, 1, 2), 0x0A332211u); // source (2, 2)
    EXPECT_EQ(kittest::Get(dest, 2, 1), 0xDEADBEEFu); // outside the rectangle
    EXPECT_EQ(kittest::Get(dest, 0, 0), 0xDEADBEEFu);
    // Apply must give back both locks when it returns.
    EXPECT_FALSE(source.IsLocked());
    EXPECT_FALSE(dest.IsLocked());
}

TEST(SwapFilterTest, OtherDepthsAndRectanglesOutsideEitherBufferDrawNothing) {
    GBuffer source(TRect(0, 0, 4, 4), 32);
    kittest::Paint(source, [](int32_t, int32_t) { return 0x01020304u; });
    GBuffer dest(TRect(0, 0, 4, 4), 32);
    GBuffer shallow(TRect(0, 0, 4, 4), 16);
    // Each entry breaks one condition. In the first, four columns from x = 1 would end at 5 in a
    // source 4 wide; in the last, the area has no width.
    const struct {
        GBuffer* from;
        GBuffer* to;
        TRect sourceRect, area;
    } cases[] = {
        {&source, &dest, TRect(1, 1, 4, 4), TRect(0, 0, 4, 4)},  // source too small from (1, 1)
        {&source, &dest, TRect(0, 0, 4, 4), TRect(1, 0, 4, 4)},  // past dest's edge
        {&source, &dest, TRect(-1, 0, 2, 2), TRect(0, 0, 2, 2)}, // before the source
        {&shallow, &dest, TRect(0, 0, 2, 2), TRect(0, 0, 2, 2)},
        {&source, &shallow, TRect(0, 0, 2, 2), TRect(0, 0, 2, 2)},
        {nullptr, &dest, TRect(0, 0, 2, 2), TRect(0, 0, 2, 2)},
        {&source, &dest, TRect(0, 0, 2, 2), TRect(0, 0, 0, 2)},
    };
    for (const auto& c : cases) {
        // Repainted per case, so a write in one case cannot affect the next.
        kittest::Paint(dest, [](int32_t, int32_t) { return 0xAAAAAAAAu; });
        GSwapFilter swap;
        swap.fSource = c.from;
        swap.fSourceRect = c.sourceRect;
        swap.Apply(c.to, c.area);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                ASSERT_EQ(kittest::Get(dest, x, y), 0xAAAAAAAAu);
    }
    GSwapFilter swap;
    swap.fSource = &source;
    // Passes if the call returns without touching the missing buffer.
    swap.Apply(nullptr, TRect(0, 0, 1, 1));
}

} // namespace
