#include "engine/display/palette_fader.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/display/palette.h"
#include "engine/display/stage_test_support.h"
#include "host/clock.h"
#include "host/headless/headless.h"

namespace {

// A stage on the headless 256-colour screen, made as the application makes it at 1 byte a pixel
// (the fixture's own stage is a 16-bit one, without a fader).
class PaletteFaderTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        delete stage;
        host::headless::SetDesktopMode(640, 480, host::PixelFormat::Indexed8());
        gScreenDepth = 1;
        stage = new TWinStage("Stage", 0);
        gStage = stage;
        stage->CreateDirectDraw(stage->GetWindow());
        stage->ShowWindow();
        // Entry i: red 200, green i, blue 255 - i (0 and 255 stay black and white).
        std::vector<uint8_t> quads(1024, 0);
        for (int i = 0; i < 256; ++i) {
            quads[i * 4 + 0] = uint8_t(255 - i);
            quads[i * 4 + 1] = uint8_t(i);
            quads[i * 4 + 2] = 200;
        }
        TPalette palette;
        palette.SetFromRGBQuads(quads.data(), 256);
        stage->SetPalette(&palette);
        fader = stage->GetFader();
        ASSERT_NE(fader, nullptr);
    }
    void TearDown() override {
        if (fader)
            fader->Restore(); // the fade state is the process's
        StageFixture::TearDown();
    }
    // Moves the clock on and runs one frame.
    void FrameAfter(uint32_t ms) {
        host::headless::AdvanceClock(ms);
        stage->Refresh();
    }
    const host::PaletteEntry& Shown(int i) { return stage->GetSecondPalette()->GetPaletteEntries()[i]; }
    bool Faded() { return (stage->GetState() & TPaletteFader::kStageFadedOut) != 0; }

    TPaletteFader* fader = nullptr;
};

TEST_F(PaletteFaderTest, AFadeOutShowsEachStepAtItsIntervalThenTurnsBlack) {
    stage->FadeOut(30); // interval 20
    EXPECT_TRUE(fader->IsFadingOut());
    EXPECT_EQ(stage->GetUseSecondPalette(), 1);
    ASSERT_NE(fader->GetSavedPalette(), nullptr);
    EXPECT_EQ(fader->GetSavedPalette()->GetPaletteEntries()[9].green, 9);
    std::vector<int> reds;
    for (int due = 1; due <= 31; ++due) {
        FrameAfter(19); // not yet due: nothing changes
        EXPECT_EQ(fader->GetStepCounter(), due - 1);
        FrameAfter(1);
        reds.push_back(Shown(100).red);
        EXPECT_EQ(Shown(0).red + Shown(0).green + Shown(0).blue, 0);
        EXPECT_EQ(Shown(255).red + Shown(255).green + Shown(255).blue, 3 * 255) << due;
    }
    EXPECT_EQ(reds.front(), 200); // step 0: the full colours
    EXPECT_EQ(reds[15], 100);     // 200 - 15 * 200 / 30
    EXPECT_EQ(reds[10], 200 - 10 * 200 / 30);
    EXPECT_EQ(reds.back(), 0);
    EXPECT_EQ(Shown(100).green, 0);
    EXPECT_TRUE(fader->IsFading());
    EXPECT_FALSE(Faded());
    FrameAfter(20); // the 32nd due time
    EXPECT_FALSE(fader->IsFading());
    EXPECT_TRUE(fader->IsFaded());
    EXPECT_TRUE(Faded());
    EXPECT_EQ(Shown(100).red, 0);
    // A faded stage takes no second fade-out; a fade-in brings it back.
    stage->FadeOut(30);
    EXPECT_FALSE(fader->IsFading());
}

TEST_F(PaletteFaderTest, AFadeInLeadsFromBlackToTheStagePalette) {
    fader->BlackOut();
    ASSERT_TRUE(Faded());
    stage->DoAction("fade in", nullptr); // 30 steps
    EXPECT_TRUE(fader->IsFadingIn());
    std::vector<int> greens;
    for (int due = 0; due < 30; ++due) {
        FrameAfter(20);
        greens.push_back(Shown(150).green);
        EXPECT_TRUE(Faded()); // kept until the fade ends
    }
    EXPECT_EQ(greens.front(), 150 - 29 * 150 / 30);
    EXPECT_EQ(greens.back(), 150);
    FrameAfter(20);
    EXPECT_FALSE(fader->IsFading());
    EXPECT_FALSE(fader->IsFaded());
    EXPECT_FALSE(Faded());
    EXPECT_EQ(stage->GetUseSecondPalette(), 0);
    EXPECT_EQ(stage->GetPalette()->GetPaletteEntries()[150].green, 150);
    stage->FadeIn(30); // a lit stage takes no fade-in
    EXPECT_FALSE(fader->IsFading());
}

TEST_F(PaletteFaderTest, ZeroStepsAndTakeOvers) {
    // With steps 0 a fade-out shows the full colours once and turns black at the next due step.
    fader->FadeOut(0, 20);
    FrameAfter(20);
    EXPECT_EQ(Shown(100).red, 200);
    FrameAfter(20);
    EXPECT_TRUE(Faded());
    // With steps 0 a fade-in restores on its first due step.
    fader->FadeIn(0, 20);
    FrameAfter(20);
    EXPECT_FALSE(Faded());
    EXPECT_FALSE(fader->IsFading());

    // A second fade-out while one runs changes nothing; a fade-in takes over.
    fader->FadeOut(10, 20);
    FrameAfter(20);
    FrameAfter(20);
    fader->FadeOut(4, 5);
    EXPECT_EQ(fader->GetSteps(), 10);
    EXPECT_EQ(fader->GetStepCounter(), 2);
    fader->FadeIn(10, 20);
    EXPECT_FALSE(fader->IsFadingOut());
    EXPECT_TRUE(fader->IsFadingIn());
    EXPECT_EQ(fader->GetStepCounter(), 9);

    // A fade-in from a source palette leads to it and forgets it.
    TPalette source;
    std::vector<uint8_t> quads(1024, 0);
    quads[50 * 4 + 0] = 90;
    source.SetFromRGBQuads(quads.data(), 256);
    fader->Restore();
    fader->BlackOut();
    fader->FadeInFrom(&source, 2, 20);
    EXPECT_EQ(fader->GetSourcePalette(), nullptr);
    FrameAfter(20);
    FrameAfter(20);
    EXPECT_EQ(Shown(50).blue, 90);
}

TEST_F(PaletteFaderTest, OnlyScreensOfMoreThan256ColoursRecopyTheWholeStage) {
    TList<TRect> updates;
    TRect area(0, 0, 640, 480);
    updates.append(TRect(8, 8, 4, 4));
    fader->FadeOut(4, 20);
    fader->ForceFullUpdate(&updates, area); // a palette screen shows the change without a copy
    ASSERT_EQ(updates.GetCount(), 1);
    EXPECT_EQ(updates.Head()->data, TRect(8, 8, 4, 4));

    host::headless::SetDesktopMode(640, 480, host::PixelFormat::Rgb565());
    fader->ForceFullUpdate(&updates, area);
    ASSERT_EQ(updates.GetCount(), 1);
    EXPECT_EQ(updates.Head()->data, area);
    fader->Restore();
    updates.Head()->data = TRect(1, 1, 4, 4);
    fader->ForceFullUpdate(&updates, area); // no fade: left alone
    EXPECT_EQ(updates.Head()->data, TRect(1, 1, 4, 4));
    fader->ForceFullUpdate(nullptr, area);
}

TEST(PaletteFaderAloneTest, WithoutAStageNothingHappensAndSixteenBitStagesHaveNone) {
    TPaletteFader fader(nullptr);
    fader.FadeOut(5, 20);
    fader.FadeIn(5, 20);
    fader.BlackOut();
    fader.Restore();
    fader.StepColors();
    EXPECT_FALSE(fader.IsFading());
    EXPECT_TRUE(fader.IsNotFaded());
    EXPECT_EQ(fader.SetInterval(7), 7);
    EXPECT_EQ(fader.GetInterval(), 7);
}

class SixteenBitStageTest : public StageFixture {};

TEST_F(SixteenBitStageTest, HasNoFaderAndItsFadeActionsDoNothing) {
    EXPECT_EQ(stage->GetFader(), nullptr);
    EXPECT_EQ(stage->DoAction("fade out", nullptr), 1);
    EXPECT_EQ(stage->GetUseSecondPalette(), 0);
}

} // namespace
