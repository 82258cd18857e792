/*
 * Runs the real overlay inside a started title and moves the headless clock by hand, so no test
 * waits. Load plays a whole load from a list of finishing times; the tests that must look at the
 * cursor, the bar or the scene order in between make the same calls step by step. The fixture sets
 * the cursor level to 1, which lets a test tell hidden (0) from restored (1).
 */
#include "app/preload_scene.h"

#include "app/glimora_app.h"
#include "app/title_test_support.h"
#include "app/translucent_picture.h"
#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/core/test_support.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/stage.h"
#include "engine/elements/progress_bar.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "picturekit/gbuffer.h"
#include "picturekit/planar_export.h"
#include "picturekit/test_pixels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace headless = host::headless;

using titletest::StartableApp;

// The title started on the headless backend over a scratch program folder whose media hold the
// overlay's plate: 280 x 110, clear where the bar shows through.
class PreloadTest : public titletest::TitleFixture {
protected:
    PreloadTest() : TitleFixture("corvella-preload") {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TitleFixture::SetUp());
        // The folder has to exist before the plate is written into it further down.
        fs::create_directories(fRoot + "Media/Progress");
        fApp = new StartableApp;
        gApplication = fApp;
        SetBasePath(fRoot.c_str());
        fApp->PreInit();
        SetDiagnosticsSwitch(true);
        ASSERT_TRUE(fApp->StartEngine());
        fApp->PostInit();
        fApp->GetStage()->ShowWindow();
        {
            GBuffer plate(TRect(0, 0, 280, 110), 32);
            kittest::Paint(plate, [](int32_t x, int32_t y) {
                // The clear window spans x 25 to 254 and y 67 to 86, which is the 230 x 20
                // rectangle the overlay gives its bar.
                return x >= 25 && x < 255 && y >= 67 && y < 87 ? 0x00FFFFFFu : 0xFF303030u;
            });
            TFile file((fRoot + "Media/Progress/progress.plr").c_str(), kLocationAsGiven, 1, FourCC("PLNR"),
                       FourCC("????"));
            ASSERT_EQ(file.Open(), 1);
            ASSERT_TRUE(PlanarExport().Export(&plate, &file, nullptr));
        }
        fOverlay = fApp->preloadScene;
        ASSERT_NE(fOverlay, nullptr);
        fStage = fApp->GetStage();
        fStage->SetCursorLevel(1);
    }
    bool Shown() const { return (fOverlay->GetState() & kScenePlaying) != 0; }
    // Walks the scene list from its end, so the first node met is the scene on top; null when the
    // list is empty.
    TScene* LastScene() const {
        TListIteratorBackward<TScene*> it(fApp->GetSceneList());
        auto* node = it.Next();
        return node ? node->data : nullptr;
    }
    // A load of total items, item i finishing at times[i] ms after the start; answers whether the
    // overlay showed, and with which bar value it first did.
    long Load(long total, const std::vector<uint32_t>& times) {
        const uint32_t start = host::Milliseconds();
        fOverlay->SetTotal(total);
        fOverlay->Play();
        long shownAt = 0;
        for (size_t i = 0; i < times.size(); ++i) {
            // The times count from the start of the load, not from the previous item, so the clock
            // is set and not advanced.
            headless::SetClock(start + times[i]);
            fOverlay->SetProgress(long(i + 1));
            // Reports start at 1, which leaves 0 free to mean that the overlay never showed. The
            // value read is the report that triggered it, as the bar is updated after the
            // decision.
            if (Shown() && !shownAt)
                shownAt = fOverlay->GetBar()->GetValue();
        }
        fOverlay->Stop();
        fApp->Idle(); // the stop of a shown overlay completes in the next idle pass
        return shownAt;
    }

    GMPreloadScene* fOverlay = nullptr;
    TStage* fStage = nullptr;
};

TEST_F(PreloadTest, AQuickLoadNeverShowsTheOverlayAndPutsTheCursorBack) {
    // The last report comes at 100 ms, well before the deadline at 500, so Stop drops a decision
    // that was never made.
    EXPECT_EQ(Load(10, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), 0);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(fStage->GetCursorLevel(), 1);
    EXPECT_FALSE(fOverlay->IsDecisionPending());
}

TEST_F(PreloadTest, ASlowFirstItemShowsTheOverlayOnTopWithTheBarAtItsCount) {
    fOverlay->SetTotal(4);
    fOverlay->Play();
    EXPECT_EQ(fStage->GetCursorLevel(), 0); // hidden while the load runs
    // Past the deadline of 500. The first report is judged on the bar's old value, 0 of 4, so the
    // overlay shows although that report itself makes a quarter.
    headless::AdvanceClock(600);
    fOverlay->SetProgress(1);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(LastScene(), fOverlay);
    EXPECT_TRUE(fOverlay->GetPlate()->IsVisible());
    EXPECT_TRUE(fOverlay->GetBar()->IsVisible());
    EXPECT_EQ(fOverlay->GetBar()->GetValue(), 1);
    EXPECT_EQ(fOverlay->GetBar()->GetMax(), 4);
    fOverlay->SetProgress(2);
    EXPECT_EQ(fOverlay->GetBar()->GetValue(), 2);
    fOverlay->Stop();
    fApp->Idle();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(fStage->GetCursorLevel(), 1);
}

TEST_F(PreloadTest, AQuarterDoneAtTheDecisionKeepsTheOverlayAwayForTheWholeLoad) {
    // The third report, at 700, is the first past the deadline and finds the bar at 2 of 8,
    // exactly a quarter. The slow items after it cannot reopen the decision.
    EXPECT_EQ(Load(8, {100, 200, 700, 2000, 3000, 4000, 5000, 6000}), 0);
    EXPECT_EQ(fStage->GetCursorLevel(), 1);
    // Less than a quarter at the decision shows it: 1 of 8.
    EXPECT_EQ(Load(8, {100, 700, 800}), 2);
}

TEST_F(PreloadTest, PlayingTwiceKeepsTheFirstDeadlineAndTheFirstCursorLevel) {
    fOverlay->SetTotal(4);
    fOverlay->Play();
    headless::AdvanceClock(300);
    fOverlay->Play();
    EXPECT_EQ(fStage->GetCursorLevel(), 0);
    // Had the second Play counted, the deadline would be at 800 and nothing would show yet; the
    // cursor would also come back at the hidden level 0.
    headless::AdvanceClock(250); // 550 after the first
    fOverlay->SetProgress(1);
    EXPECT_TRUE(Shown());
    fOverlay->Stop();
    fApp->Idle();
    EXPECT_EQ(fStage->GetCursorLevel(), 1);
}

TEST_F(PreloadTest, TheDecisionHoldsAcrossTheClocksWrapAndADeadlineAtTimeZero) {
    // The first start is 256 ms before the wrap, so its deadline falls at 244 after it. The second
    // is 500 ms before, which puts the deadline at exactly 0. The third is the plain case with the
    // deadline at 500.
    for (uint32_t start : {0xFFFFFF00u, 0xFFFFFE0Cu, 0u}) {
        headless::SetClock(start);
        fOverlay->SetTotal(4);
        fOverlay->Play();
        headless::AdvanceClock(499);
        // One millisecond early, a report must leave the decision open. The next millisecond
        // brings the difference to 0, which already counts as reached.
        fOverlay->SetProgress(0);
        EXPECT_FALSE(Shown()) << std::hex << start;
        headless::AdvanceClock(1);
        fOverlay->SetProgress(1);
        EXPECT_TRUE(Shown()) << std::hex << start;
        fOverlay->Stop();
        fApp->Idle();
        EXPECT_FALSE(Shown());
    }
}

TEST_F(PreloadTest, TheOverlayIsCentredOnItsPlateAndAStrayStopLeavesTheCursorAlone) {
    fOverlay->SetTotal(3);
    TRect bounds;
    fOverlay->GetBounds(bounds);
    // Centred on a 640 x 480 stage: (640 - 280) / 2 = 180 and (480 - 110) / 2 = 185.
    EXPECT_EQ(bounds, TRect(180, 185, 280, 110));
    TRect bar;
    fOverlay->GetBar()->GetBounds(bar);
    EXPECT_EQ(bar, TRect(25, 67, 230, 20));
    // No Play came before this Stop, so no level was saved and the 3 must survive.
    fStage->SetCursorLevel(3);
    fOverlay->Stop();
    EXPECT_EQ(fStage->GetCursorLevel(), 3);
    // Uninitialised, it makes its media again before the next use.
    fOverlay->Uninit();
    EXPECT_EQ(fOverlay->GetBar(), nullptr);
    // SetTotal finds the scene uninitialised and runs Init, so the new bar exists before its
    // maximum is set.
    fOverlay->SetTotal(5);
    ASSERT_NE(fOverlay->GetBar(), nullptr);
    EXPECT_EQ(fOverlay->GetBar()->GetMax(), 5);
}

} // namespace
