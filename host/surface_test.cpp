/*
 * Checks in-memory surfaces through their public calls: making, locking, filling, blitting, losing
 * and restoring them, and making them through a device. Make hands each surface to a unique_ptr,
 * while Get and Set reach one 16-bit pixel by locking, copying two bytes and unlocking. A locked
 * surface refuses another lock, so a test must give back its own lock before it uses those
 * helpers. The blit tests write known pixels, copy them and read the result back pixel by pixel.
 */
#include "host/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace host {
namespace {

std::unique_ptr<Surface> Make(int32_t w, int32_t h, PixelFormat f = PixelFormat::Rgb565()) {
    SurfaceResult r;
    std::unique_ptr<Surface> s(Surface::Create(w, h, f, &r));
    EXPECT_EQ(r, SurfaceResult::Ok);
    return s;
}

// The byte offset is y * pitch + x * 2, which holds only for formats of two bytes a pixel. Rows
// are pitch bytes apart, not width * 2, since a row may end in padding.
uint16_t Get(Surface& s, int32_t x, int32_t y) {
    void* bits;
    int32_t pitch;
    EXPECT_EQ(s.Lock(&bits, &pitch), SurfaceResult::Ok);
    uint16_t v;
    std::memcpy(&v, static_cast<uint8_t*>(bits) + y * pitch + x * 2, 2);
    s.Unlock();
    return v;
}

void Set(Surface& s, int32_t x, int32_t y, uint16_t v) {
    void* bits;
    int32_t pitch;
    // ASSERT leaves the function at once when the lock is refused, so nothing is written through
    // an unset pointer.
    ASSERT_EQ(s.Lock(&bits, &pitch), SurfaceResult::Ok);
    std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * 2, &v, 2);
    s.Unlock();
}

TEST(SurfaceTest, StartsZeroedWithAPitchOfAtLeastARow) {
    auto s = Make(5, 3);
    void* bits;
    int32_t pitch;
    ASSERT_EQ(s->Lock(&bits, &pitch), SurfaceResult::Ok);
    // Five pixels of two bytes need 10 bytes, and the multiple of four asked for next makes the
    // smallest pitch that passes 12.
    EXPECT_GE(pitch, 10);
    EXPECT_EQ(pitch % 4, 0);
    // Runs over pitch * 3 bytes, so the padding at the end of each row must be zero too.
    for (int i = 0; i < pitch * 3; ++i)
        EXPECT_EQ(static_cast<uint8_t*>(bits)[i], 0);
    // The refused second lock leaves the first in force, which is why the Unlock after it still
    // succeeds and only the one after that answers NotLocked.
    EXPECT_EQ(s->Lock(&bits, &pitch), SurfaceResult::SurfaceBusy);
    EXPECT_EQ(s->Unlock(), SurfaceResult::Ok);
    EXPECT_EQ(s->Unlock(), SurfaceResult::NotLocked);
    SurfaceResult r;
    EXPECT_EQ(Surface::Create(0, 3, PixelFormat::Rgb565(), &r), nullptr);
    EXPECT_EQ(r, SurfaceResult::InvalidParams);
}

TEST(SurfaceTest, InvalidRectanglesAreRefusedAndWriteNothing) {
    auto dst = Make(8, 8);
    auto src = Make(4, 4);
    ASSERT_EQ(src->ColorFill(nullptr, 0x1234), SurfaceResult::Ok);
    // In order: left of the surface, past its right edge (10 > 8), past its bottom (9 > 8), zero
    // width, and right and bottom before left and top.
    const SurfaceRect bad[] = {
        {-1, 0, 3, 4}, {6, 0, 10, 4}, {0, 5, 4, 9}, {2, 2, 2, 5}, {3, 3, 1, 1},
    };
    SurfaceRect s4{0, 0, 4, 4};
    // The last two rectangles also differ in size from the 4 by 4 source, yet InvalidRect is
    // expected, so validity counts before the size comparison.
    for (const SurfaceRect& d : bad) {
        EXPECT_EQ(dst->Blt(&d, src.get(), nullptr, 0), SurfaceResult::InvalidRect);
        EXPECT_EQ(dst->ColorFill(&d, 0xFFFF), SurfaceResult::InvalidRect);
    }
    // The source rectangle has the right size, 4 by 4, but ends at 5 in a surface of 4, so only
    // its place can cause the refusal.
    SurfaceRect srcOut{1, 1, 5, 5}, dst4{0, 0, 4, 4};
    EXPECT_EQ(dst->Blt(&dst4, src.get(), &srcOut, 0), SurfaceResult::InvalidRect);
    // Both rectangles lie inside their surfaces here; only 8 by 8 against 4 by 4 is wrong, which
    // gives the other error.
    SurfaceRect stretched{0, 0, 8, 8};
    EXPECT_EQ(dst->Blt(&stretched, src.get(), &s4, 0), SurfaceResult::Unsupported);
    // The target started zeroed and each refused call carried a nonzero colour, so a single
    // written pixel would show.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Get(*dst, x, y), 0);
}

TEST(SurfaceTest, KeyedAndMirroredBlits) {
    auto src = Make(3, 2);
    auto dst = Make(4, 3);
    // Source rows: 1 key 3 / 4 5 key
    const uint16_t key = 0x7E0;
    uint16_t values[2][3] = {{1, key, 3}, {4, 5, key}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            Set(*src, x, y, values[y][x]);
    // The background 9 is neither the key nor a source value, so a skipped pixel can be told from
    // a copied one.
    dst->ColorFill(nullptr, 9);
    src->SetSourceColorKey(key, key);
    SurfaceRect d{1, 1, 4, 3};
    ASSERT_EQ(dst->Blt(&d, src.get(), nullptr, kBltKeySource | kBltMirrorLeftRight | kBltMirrorUpDown),
              SurfaceResult::Ok);
    // Mirrored both ways: row 0 = key 5 4, row 1 = 3 key 1.
    EXPECT_EQ(Get(*dst, 1, 1), 9);
    // Target column 2 is column 1 of the rectangle; mirrored it reads source column 2 - 1 = 1 and
    // row 1 - 0 = 1, which holds 5.
    EXPECT_EQ(Get(*dst, 2, 1), 5);
    EXPECT_EQ(Get(*dst, 3, 1), 4);
    EXPECT_EQ(Get(*dst, 1, 2), 3);
    EXPECT_EQ(Get(*dst, 2, 2), 9);
    EXPECT_EQ(Get(*dst, 3, 2), 1);
    EXPECT_EQ(Get(*dst, 0, 0), 9);
    // A keyed blit needs a key on the source.
    auto plain = Make(3, 2);
    EXPECT_EQ(dst->Blt(&d, plain.get(), nullptr, kBltKeySource), SurfaceResult::InvalidParams);
}

TEST(SurfaceTest, OverlappingBlitWithinOneSurface) {
    auto s = Make(6, 1);
    for (int x = 0; x < 6; ++x)
        Set(*s, x, 0, uint16_t(x + 1));
    // Columns 0 to 3 move to 2 to 5. A plain left-to-right copy would read columns 2 and 3 after
    // overwriting them and end as 1 2 1 2 1 2.
    SurfaceRect src{0, 0, 4, 1}, dst{2, 0, 6, 1};
    ASSERT_EQ(s->Blt(&dst, s.get(), &src, 0), SurfaceResult::Ok);
    const uint16_t expected[6] = {1, 2, 1, 2, 3, 4};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(Get(*s, x, 0), expected[x]);
}

TEST(SurfaceTest, KeyedMirroredBlitWithinOneSurfaceReadsTheSourceAsItWas) {
    // Every combination of key and mirrors over a rectangle that overlaps its source by one pixel
    // each way equals the same blit from a separate copy of the surface.
    for (uint32_t flags = 0; flags < 8; ++flags) {
        // The values 0 to 7 run through all combinations of the three flag bits; each round needs
        // new surfaces because the blit changes s.
        auto s = Make(9, 7), copy = Make(9, 7);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                // Pixels off the key diagonals get 100 + x + 10 * y, at most 168 and different for
                // each place, so a pixel taken from the wrong place is noticed.
                uint16_t v = (x + y) % 3 == 0 ? 0x7E0 : uint16_t(100 + x + 10 * y);
                Set(*s, x, y, v);
                Set(*copy, x, y, v);
            }
        s->SetSourceColorKey(0x7E0, 0x7E0);
        copy->SetSourceColorKey(0x7E0, 0x7E0);
        auto expected = Make(9, 7);
        SurfaceRect all{0, 0, 9, 7}, src{1, 1, 7, 6}, dst{2, 2, 8, 7};
        // Without flags the key pixels are copied as well, so expected starts as an exact picture
        // of s; this must come before s is blitted onto itself.
        ASSERT_EQ(expected->Blt(&all, s.get(), &all, 0), SurfaceResult::Ok);
        ASSERT_EQ(expected->Blt(&dst, copy.get(), &src, flags), SurfaceResult::Ok);
        ASSERT_EQ(s->Blt(&dst, s.get(), &src, flags), SurfaceResult::Ok);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(Get(*s, x, y), Get(*expected, x, y)) << flags << " at " << x << "," << y;
    }
}

TEST(SurfaceTest, LostSurfaceRefusesUntilRestored) {
    auto a = Make(4, 4), b = Make(4, 4);
    a->MarkLost();
    void* bits;
    int32_t pitch;
    EXPECT_EQ(a->Lock(&bits, &pitch), SurfaceResult::SurfaceLost);
    EXPECT_EQ(b->Blt(nullptr, a.get(), nullptr, 0), SurfaceResult::SurfaceLost);
    // Only the result is checked, since the contents after Restore are undefined.
    EXPECT_EQ(a->Restore(), SurfaceResult::Ok);
    EXPECT_EQ(b->Blt(nullptr, a.get(), nullptr, 0), SurfaceResult::Ok);
    // A locked surface is busy for blits.
    ASSERT_EQ(a->Lock(&bits, &pitch), SurfaceResult::Ok);
    EXPECT_EQ(b->Blt(nullptr, a.get(), nullptr, 0), SurfaceResult::SurfaceBusy);
    a->Unlock();
    // Formats must match.
    auto c = Make(4, 4, PixelFormat::Bgrx32());
    EXPECT_EQ(b->Blt(nullptr, c.get(), nullptr, 0), SurfaceResult::Unsupported);
}

TEST(SurfaceTest, DeviceMakesSurfacesInTheDisplayFormat) {
    DrawDevice device(640, 480, PixelFormat::Rgb555());
    SurfaceResult r;
    std::unique_ptr<Surface> s(device.CreateSurface(8, 2, &r));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Format().greenMask, 0x3E0u);
    // Asking for 16 bits replaces the 5-5-5 format given to the constructor with 5-6-5, seen in
    // the green mask going from 0x3E0 to 0x7E0.
    EXPECT_EQ(device.SetDisplayMode(640, 480, 16), SurfaceResult::Ok);
    int32_t w, h;
    PixelFormat f;
    device.GetDisplayMode(&w, &h, &f);
    EXPECT_EQ(f.greenMask, 0x7E0u);
    EXPECT_EQ(device.SetDisplayMode(640, 480, 12), SurfaceResult::Unsupported);
}

} // namespace
} // namespace host
