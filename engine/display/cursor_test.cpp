/*
 * Checks cursors through a headless stage by comparing what reaches the screen, which rectangles
 * are copied to the window and what stays in the composition. Most tests call ShowAt first, which
 * puts a cursor up and clears the record, so that only the copies of the step under test are
 * counted. A second fixture writes a real picture into a temporary media folder and loads a cursor
 * from it.
 */
#include "engine/display/cursor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/core/scene.h"
#include "engine/display/stage_test_support.h"
#include "picturekit/gbuffer.h"
#include "picturekit/planar_export.h"
#include "picturekit/source_set.h"

#include <filesystem>

namespace {

using Rects = std::vector<TRect>;

constexpr uint16_t kInk = 0x001F;
constexpr uint16_t kScene = 0x4208;

// A square of ink with a key-coloured hole at its centre pixel.
TCursor* NewSquareCursor(int32_t w, int32_t h, long hotX = 0, long hotY = 0) {
    // The hole sits at (1, 1) whatever the size, so a cursor at (13, 10) shows the scene at (14,
    // 11).
    PatternImage image(w, h, [](int32_t x, int32_t y) { return x == 1 && y == 1 ? kGreen : kInk; });
    return new TCursor(&image, hotX, hotY);
}

long sDraws = 0;
void CountDraw(TScene*, TBuffer*, const TRect&, const TPixel&) {
    ++sDraws;
}

class CursorTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        FillComposition(kScene);
        gApplication = &fApp;
        TStageSceneRoad road;
        road.draw = CountDraw;
        SetStageSceneRoad(road);
        fScene = std::make_unique<TScene>();
        fScene->SetState(kScenePlaying);
        sDraws = 0;
    }
    void TearDown() override {
        // The scene goes first, while the stage is still up; gApplication is cleared last so that
        // the base TearDown can still reach it.
        fScene->ClearState(kScenePlaying);
        fScene.reset();
        ResetStageSceneRoad();
        StageFixture::TearDown();
        gApplication = nullptr;
    }
    // A shown cursor at (x, y), with the frames that put it there forgotten.
    void ShowAt(TCursor* cursor, int32_t x, int32_t y) {
        stage->AddCursor("square", cursor);
        stage->SetCursor(cursor);
        stage->SetCursorLevel(1);
        host::headless::MoveMouse(x, y);
        stage->Refresh();
        // Cleared only after the Refresh that draws the cursor, otherwise its window copy would
        // appear in the lists the tests compare.
        host::headless::ClearScreenRecord();
        sDraws = 0;
    }
    bool Warned(long level) {
        std::string text = "Warning: cursor level is " + std::to_string(level);
        for (const auto& line : testsupport::DiagnosticLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    TestApp fApp;
    std::unique_ptr<TScene> fScene;
};

TEST_F(CursorTest, AMoveIsOneKeyedCopyAndOneWindowCopyWithNothingRedrawn) {
    ShowAt(NewSquareCursor(16, 16), 10, 10);
    EXPECT_EQ(Screen(10, 10), kInk);
    host::headless::MoveMouse(13, 10);
    stage->Refresh();
    // The old place spans x 10 to 26 and the new one 13 to 29. Together that is 10 to 29, widened
    // to multiples of 4 as 8 to 32, hence a width of 24.
    EXPECT_EQ(WindowCopies(), (Rects{{8, 10, 24, 16}}));
    EXPECT_EQ(sDraws, 0);
    EXPECT_EQ(Screen(13, 10), kInk);
    EXPECT_EQ(Screen(14, 11), kScene); // the key colour lets the scene through
    EXPECT_EQ(Screen(10, 10), kScene); // the old place is clean again
    EXPECT_EQ(Screen(12, 10), kScene);
    // Between frames the composition never holds the cursor.
    for (int32_t x = 8; x < 32; ++x)
        ASSERT_EQ(Composition(x, 12), kScene) << x;
    ASSERT_EQ(host::headless::PresentedFrames().size(), 1u);
    host::headless::ClearScreenRecord();
    stage->Refresh(); // the mouse stayed: nothing at all
    EXPECT_TRUE(WindowCopies().empty());
    EXPECT_TRUE(host::headless::PresentedFrames().empty());
}

TEST_F(CursorTest, FlipDrawsTheCursorOverUpdatesThatTouchIt) {
    ShowAt(NewSquareCursor(8, 8), 100, 100);
    // The first rectangle ends at 104 and so overlaps the cursor, which covers 100 to 108; the
    // second is far from it and must be copied without the cursor being touched.
    TRect under(96, 96, 8, 8), away(300, 300, 8, 8);
    stage->AddUpdateRect(&away);
    stage->Flip();
    EXPECT_EQ(WindowCopies(), (Rects{{300, 300, 8, 8}}));
    // A colour other than kScene shows that the next Flip really brought new pixels to the screen.
    FillComposition(0x3333);
    stage->AddUpdateRect(&under);
    stage->Flip();
    EXPECT_EQ(Screen(100, 100), kInk); // drawn over the update
    EXPECT_EQ(Screen(99, 99), 0x3333);
    EXPECT_EQ(Composition(100, 100), 0x3333); // and taken out again
}

TEST_F(CursorTest, LevelsWarnOutsideZeroAndOneAndOnlyTheStepToZeroErases) {
    // ShowCursor and HideCursor return the new level, which runs here from 1 through 2, 1, 0 and
    // -1 back to 0. Levels outside the pair are kept, not clamped, and only add a warning.
    ShowAt(NewSquareCursor(8, 8), 50, 50);
    EXPECT_EQ(stage->ShowCursor(), 2);
    EXPECT_TRUE(Warned(2));
    EXPECT_EQ(stage->HideCursor(), 1);
    EXPECT_TRUE(WindowCopies().empty()); // still shown
    EXPECT_EQ(stage->HideCursor(), 0);
    // Erasing copies the exact cursor rectangle: 50 is no multiple of 4, yet the left edge is not
    // widened as it is for a move.
    EXPECT_EQ(WindowCopies(), (Rects{{50, 50, 8, 8}})); // erased
    EXPECT_EQ(Screen(50, 50), kScene);
    EXPECT_EQ(stage->HideCursor(), -1);
    EXPECT_TRUE(Warned(-1));
    EXPECT_EQ(stage->ShowCursor(), 0);
    host::headless::ClearScreenRecord();
    host::headless::MoveMouse(60, 60);
    stage->Refresh(); // hidden: a move copies nothing
    EXPECT_TRUE(WindowCopies().empty());
    stage->SetCursorLevel(1);
    EXPECT_EQ(stage->GetCursorLevel(), 1);
}

TEST_F(CursorTest, WindowAreaKeepsWholeGroupsInsideTheBuffer) {
    ShowAt(NewSquareCursor(10, 4), 637, 20);
    stage->DrawCursor();
    // The cursor covers x 637 to 647; the buffer cuts that at 640 and the left edge goes down to
    // 636, leaving one group of 4.
    EXPECT_EQ(WindowCopies(), (Rects{{636, 20, 4, 4}}));
    EXPECT_EQ(Screen(637, 20), kInk);
    host::headless::ClearScreenRecord();
    stage->SetCursorLevel(0);
    // The erase is cut at the buffer edge but not widened: 637 to 640 is 3 pixels.
    EXPECT_EQ(WindowCopies(), (Rects{{637, 20, 3, 4}}));
}

TEST_F(CursorTest, TableKeepsTheFirstOfANameAndCutsLongNames) {
    TCursor* first = NewSquareCursor(4, 4);
    TCursor* second = NewSquareCursor(4, 4);
    EXPECT_EQ(stage->AddCursor("hand", first), 1);
    EXPECT_EQ(stage->AddCursor("hand", second), 0);
    // A result of 0 means the table refused the cursor, so it still belongs to the test; the
    // accepted ones are left to the stage.
    delete second; // not taken
    EXPECT_EQ(stage->FindCursor("hand"), first);
    EXPECT_EQ(stage->FindCursor("Hand"), nullptr);
    EXPECT_EQ(stage->AddCursor(nullptr, first), -2);
    const std::string longName(40, 'c');
    TCursor* third = NewSquareCursor(4, 4);
    EXPECT_EQ(stage->AddCursor(longName.c_str(), third), 1);
    // Names are kept to 31 characters, so the 40-character name is found under its first 31. The
    // default cursor's name is cut the same way.
    EXPECT_EQ(stage->FindCursor(longName.substr(0, 31).c_str()), third);
    stage->SetDefaultCursor(longName.c_str());
    EXPECT_EQ(std::string(stage->GetDefaultCursorName()), longName.substr(0, 31));
    stage->SetDefaultCursor(nullptr);
    EXPECT_STREQ(stage->GetDefaultCursorName(), "");
}

TEST_F(CursorTest, SetCursorInvalidatesTheOldAndTheNewPlace) {
    ShowAt(NewSquareCursor(8, 8, 2, 2), 40, 40);
    TCursor* other = NewSquareCursor(4, 4);
    stage->AddCursor("other", other);
    stage->SetCursor(other);
    // With hot spot (2, 2) the old cursor covers 38 to 46 both ways; x widens to 36 to 48, y
    // stays. The new one covers 40 to 44 and lies inside, so one rectangle is enough.
    EXPECT_EQ(ListOf(stage->GetRenderList()), (Rects{{36, 38, 12, 8}}));
    // The position is the mouse point, not the picture's top left corner at 38.
    EXPECT_EQ(stage->GetCursorPosition().x, 40);
}

TEST_F(CursorTest, ProtectedRectangleHidesTheCursorWhileOverIt) {
    ShowAt(NewSquareCursor(8, 8), 10, 10);
    stage->SetProtectedRect(TRect(200, 200, 100, 100));
    // Setting the rectangle changes nothing while the mouse is outside it; the level drops at the
    // next Refresh with the mouse inside.
    EXPECT_EQ(stage->GetCursorLevel(), 1);
    host::headless::MoveMouse(210, 210);
    stage->Refresh();
    EXPECT_EQ(stage->GetCursorLevel(), 0);
    EXPECT_EQ(Screen(210, 210), 0); // nothing drawn over the movie
    host::headless::MoveMouse(20, 20);
    stage->Refresh();
    EXPECT_EQ(stage->GetCursorLevel(), 1);
    host::headless::MoveMouse(250, 250);
    stage->Refresh();
    EXPECT_EQ(stage->GetCursorLevel(), 0);
    stage->CommitUpdates();
    // CommitUpdates brings the cursor back although the mouse is still at (250, 250).
    EXPECT_EQ(stage->GetCursorLevel(), 1);
}

TEST_F(CursorTest, ACursorWithoutAPictureDrawsNothing) {
    TCursor* empty = new TCursor("Cursors\\missing.plr", 2, 0, 0);
    // The path is kept even though no picture could be read from it.
    EXPECT_STREQ(empty->GetPath(), "Cursors\\missing.plr");
    ShowAt(empty, 30, 30);
    host::headless::MoveMouse(40, 40);
    stage->Refresh();
    EXPECT_TRUE(WindowCopies().empty());
}

} // namespace

namespace {

// The display as the stage makes it, with a media folder of its own.
class CursorFileTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-cursor-XXXXXX").string();
        // mkdtemp writes the folder's real name over the X's, so it needs the string's own buffer
        // and pattern names the folder afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern + "/";
        std::filesystem::create_directories(root + "Media/Cursors");
        SetMediaPath((root + "Media\\").c_str());
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form does not throw, so a failed removal cannot keep the rest of TearDown
        // from running.
        std::filesystem::remove_all(root, ec);
        SetMediaPath(nullptr);
        StageFixture::TearDown();
    }
    std::string root;
};

// Cursor pictures are planar files under the media path, imported through the picture sources.
TEST_F(CursorFileTest, APlanarCursorPictureGivesTheCursorItsSize) {
    GMSourceSet sources;
    GBuffer picture(TRect(0, 0, 12, 10), 32);
    {
        // The inner block destroys the TFile before the cursor opens the same picture for reading.
        TFile file((root + "Media/Cursors/pointer.plr").c_str(), kLocationAsGiven, 1, FourCC("PLNR"),
                   FourCC("????"));
        ASSERT_EQ(file.Open(), 1);
        ASSERT_TRUE(PlanarExport().Export(&picture, &file, nullptr));
    }
    TCursor cursor("Cursors\\pointer.plr", kLocationMedia, 6, 0);
    // Width and height differ on purpose, so swapped values would fail.
    EXPECT_EQ(cursor.GetWidth(), 12);
    EXPECT_EQ(cursor.GetHeight(), 10);
    EXPECT_EQ(cursor.GetHotSpot().x, 6);
    TCursor missing("Cursors\\none.plr", kLocationMedia, 0, 0);
    EXPECT_EQ(missing.GetWidth(), 0);
}

} // namespace
