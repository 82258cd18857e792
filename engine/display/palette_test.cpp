/*
 * Checks TPalette and the take-over of the system palette. The TPalette tests load tables of
 * four-byte quads and read them back through the entry array, the host's logical palette and the
 * quad form, which pins down the byte order and the handling of short, null and cut requests. The
 * system palette tests create a HeadlessScreenPalette first, because TakeOverSystemPalette and
 * RestoreSystemPalette take no argument and act on the screen that exists when they are called.
 */
#include "engine/display/palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/headless/headless_screen_palette.h"

namespace {

std::vector<uint8_t> Quads(int count, uint8_t fill) {
    std::vector<uint8_t> q(size_t(count) * 4, fill);
    for (int i = 0; i < count; ++i)
        q[i * 4 + 3] = 0;
    return q;
}

TEST(PaletteTest, EndsAreForcedBlackAndWhite) {
    TPalette palette;
    std::vector<uint8_t> q = Quads(256, 0x80);
    // The input ends are the opposite of what the palette must hold, so entries 0 and 255 pass
    // only if SetFromRGBQuads replaces them.
    std::fill(q.begin(), q.begin() + 4, 255); // first white
    std::fill(q.end() - 4, q.end(), 0);       // last black
    EXPECT_EQ(palette.SetFromRGBQuads(q.data(), 256), 1);
    const host::PaletteEntry* e = palette.GetPaletteEntries();
    // The four unsigned bytes are added as int, so the sum is 0 only when all four are.
    EXPECT_EQ(e[0].red + e[0].green + e[0].blue + e[0].flags, 0);
    EXPECT_EQ(e[255].red, 255);
    EXPECT_EQ(e[255].blue, 255);
    EXPECT_EQ(e[255].flags, 0);
    EXPECT_EQ(e[1].flags, host::kPaletteReserved);
    EXPECT_EQ(palette.GetVersion(), 0x300);
}

TEST(PaletteTest, ShortTableKeepsTheRest) {
    TPalette palette;
    palette.SetFromRGBQuads(Quads(256, 0x11).data(), 256);
    // Entries 0 to 15 take 0x22 while 16 to 254 keep 0x11 from the first load; entry 255 is still
    // white although this table does not reach it.
    EXPECT_EQ(palette.SetFromRGBQuads(Quads(16, 0x22).data(), 16), 1);
    const host::PaletteEntry* e = palette.GetPaletteEntries();
    EXPECT_EQ(e[15].green, 0x22);
    EXPECT_EQ(e[16].green, 0x11);
    EXPECT_EQ(e[254].green, 0x11);
    EXPECT_EQ(e[255].green, 255);
    EXPECT_EQ(palette.GetEntryCount(), 256);
}

TEST(PaletteTest, NullQuadsKeepTheOldSystemPalette) {
    TPalette palette;
    palette.SetFromRGBQuads(Quads(256, 0x11).data(), 256);
    host::LogicalPalette* before = palette.GetSystemPalette();
    ASSERT_NE(before, nullptr);
    // A null table returns 0 and must leave both the handle and the colours behind it unchanged.
    EXPECT_EQ(palette.SetFromRGBQuads(nullptr, 256), 0);
    EXPECT_EQ(palette.GetSystemPalette(), before);
    host::PaletteEntry e[2];
    EXPECT_EQ(host::GetLogicalPaletteEntries(before, 254, 2, e), 2);
    EXPECT_EQ(e[0].red, 0x11);
    EXPECT_EQ(e[1].red, 255);
}

TEST(PaletteTest, EntriesComeOutAsQuads) {
    TPalette palette;
    std::vector<uint8_t> q = Quads(256, 0);
    q[10 * 4 + 0] = 3; // blue
    q[10 * 4 + 1] = 2;
    q[10 * 4 + 2] = 1; // red
    palette.SetFromRGBQuads(q.data(), 256);
    uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    palette.GetEntries(out, 10, 1);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[4], 9);
    palette.GetEntries(out, 10, 0);
    // Only entry 255 is left to copy, so one quad fills the last four bytes of out; five quads
    // would need 20.
    palette.GetEntries(out + 4, 255, 5); // cut at the table's end
    EXPECT_EQ(out[4], 255);
    uint8_t* quads = palette.GetRGBQuads();
    ASSERT_NE(quads, nullptr);
    EXPECT_EQ(quads[10 * 4 + 2], 1);
}

TEST(SystemPaletteTest, TakeOverAndRestoreOnAPaletteDisplay) {
    host::headless::HeadlessScreenPalette screen(true, host::SystemPaletteUse::Static);
    screen.SetColor(host::kColorWindow, 0x123456);
    screen.SetColor(host::kColorWindowText, 0x654321);
    TakeOverSystemPalette();
    EXPECT_EQ(screen.GetSystemPaletteUse(), host::SystemPaletteUse::NoStatic);
    EXPECT_EQ(screen.GetSysColor(host::kColorWindow), 0xFFFFFFu);
    EXPECT_EQ(screen.GetSysColor(host::kColorWindowText), 0u);
    // The second take-over (from the full-screen switch) finds the use no longer static.
    TakeOverSystemPalette();
    // The second take-over must not save white and black as the colours to bring back, or this
    // restore would yield those instead of 0x123456 and 0x654321.
    RestoreSystemPalette();
    EXPECT_EQ(screen.GetSystemPaletteUse(), host::SystemPaletteUse::Static);
    EXPECT_EQ(screen.GetSysColor(host::kColorWindow), 0x123456u);
    EXPECT_EQ(screen.GetSysColor(host::kColorWindowText), 0x654321u);
    RestoreSystemPalette();
    EXPECT_EQ(screen.GetSysColor(host::kColorWindow), 0x123456u);
}

TEST(SystemPaletteTest, TrueColourDisplayAndNonStaticUseChangeNothing) {
    {
        host::headless::HeadlessScreenPalette screen(false);
        TakeOverSystemPalette();
        RestoreSystemPalette();
        EXPECT_EQ(screen.SetSysColorsCalls(), 0);
    }
    {
        host::headless::HeadlessScreenPalette screen(true, host::SystemPaletteUse::NoStatic);
        screen.SetColor(host::kColorMenu, 0x42);
        TakeOverSystemPalette();
        EXPECT_EQ(screen.GetSysColor(host::kColorMenu), 0x42u);
        EXPECT_EQ(screen.SetSysColorsCalls(), 0);
    }
}

TEST(SystemPaletteTest, ColoursAreSetEvenWhenTheUseCannotChange) {
    host::headless::HeadlessScreenPalette screen(true, host::SystemPaletteUse::Static);
    // With the change of use refused, the white button face shows that setting the colours does
    // not depend on that step.
    screen.FailPaletteUseChange(true);
    TakeOverSystemPalette();
    EXPECT_EQ(screen.GetSysColor(host::kColorBtnFace), 0xFFFFFFu);
    RestoreSystemPalette();
}

} // namespace
