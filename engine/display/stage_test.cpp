/*
 * Drives the stage's drawing cycle on the headless screen and checks what comes out. Rectangles
 * enter the render list through Invalidate, RenderDirty asks the playing scenes to draw them, and
 * Flip or Refresh carries the update list to the window. Results are read from the stage's lists,
 * composition and screen pixels, recorded window copies and presented frames. The copy record
 * builds up between steps, so a test clears it before measuring a later step by itself.
 */
#include "engine/display/stage.h"

#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "engine/display/stage_test_support.h"

namespace {

using Rects = std::vector<TRect>;

class StageTest : public StageFixture {};

TEST_F(StageTest, InvalidationClipsAlignsAndMerges) {
    struct Case {
        const char* what;
        std::vector<TRect> in;
        Rects out;
    };
    // Left and right edges widen outward to multiples of four, while top and bottom keep their
    // clipped values. In the merge case x 10 to 20 becomes 8 to 20 and x 15 to 25 becomes 12 to
    // 28, so the union is 8 to 28, or {8, 10, 20, 15}. In the last case the third rectangle grows
    // the first to x 20, yet the second, starting at 16, stays separate.
    const Case cases[] = {
        {"zero width", {{10, 10, 0, 50}}, {}},
        {"negative extents", {{50, 50, -20, -10}}, {{28, 40, 24, 10}}},
        {"clipped at the right, then aligned", {{638, 0, 10, 10}}, {{636, 0, 4, 10}}},
        {"clipped at the top left", {{-5, -5, 10, 10}}, {{0, 0, 8, 5}}},
        {"wholly outside", {{700, 10, 10, 10}, {10, -30, 5, 20}}, {}},
        {"overlapping merge aligned", {{10, 10, 10, 10}, {15, 15, 10, 10}}, {{8, 10, 20, 15}}},
        {"touching stay two", {{0, 0, 8, 8}, {8, 0, 8, 8}}, {{0, 0, 8, 8}, {8, 0, 8, 8}}},
        {"a third merges only into the first",
         {{0, 0, 8, 8}, {16, 0, 8, 8}, {4, 4, 16, 2}},
         {{0, 0, 20, 8}, {16, 0, 8, 8}}},
    };
    for (const auto& c : cases) {
        for (TRect r : c.in)
            stage->Invalidate(&r);
        EXPECT_EQ(ListOf(stage->GetRenderList()), c.out) << c.what;
        stage->RenderDirty(); // no application: the list is left as it is
        // The cases share one stage, so leftovers would merge with the next case's rectangles.
        while (auto* n = stage->GetRenderList()->Head())
            stage->GetRenderList()->RemoveNode(n);
    }
}

TEST_F(StageTest, ProtectedRectangleSplitsUpdatesAndHoldsTheInsideUntilCommit) {
    FillComposition(0x1234);
    stage->SetProtectedRect(TRect(100, 100, 200, 100));
    TRect r(50, 50, 400, 300);
    stage->AddUpdateRect(&r);
    stage->Flip();
    // An update across the protected area becomes four strips: left and right at the full height
    // of 300, and between them the parts above (y 50 to 100) and below (y 200 to 350).
    EXPECT_EQ(WindowCopies(),
              (Rects{{50, 50, 50, 300}, {100, 50, 200, 50}, {300, 50, 150, 300}, {100, 200, 200, 150}}));
    EXPECT_EQ(ListOf(stage->GetHeldList()), (Rects{{100, 100, 200, 100}}));
    EXPECT_EQ(Screen(150, 150), 0); // the movie's pixels are left alone
    EXPECT_EQ(Screen(60, 60), 0x1234);

    host::headless::ClearScreenRecord();
    TRect second(120, 120, 5, 5), third(10, 10, 4, 4);
    stage->AddUpdateRect(&third);
    stage->AddUpdateRect(&second);
    stage->Flip(); // merges into the held rectangle, aligned
    EXPECT_EQ(WindowCopies(), (Rects{{10, 10, 4, 4}}));
    stage->CommitUpdates();
    EXPECT_FALSE(stage->IsProtected());
    EXPECT_TRUE(ListOf(stage->GetHeldList()).empty());
    // Committing moves the held area to the update list; its pixels reach the screen with the next
    // Flip.
    EXPECT_EQ(ListOf(stage->GetUpdateList()), (Rects{{100, 100, 200, 100}}));
    stage->Flip();
    EXPECT_EQ(Screen(150, 150), 0x1234);
}

TEST_F(StageTest, CopiesClipToTheStageAndMirroredCopiesLoseTheFarSide) {
    // Source columns carry their own index, so the clipped part shows which ones came.
    PatternImage picture(8, 4, [](int32_t x, int32_t y) { return uint16_t(0x100 * (y + 1) + x); });
    TCommonBuffer source;
    source.LoadFromImage(&picture);
    stage->CopyFrom(&source, -3, 0, 0, 0, 8, 4, false, &gZeroPixel, true, false);
    // Mirrored left-right and clipped by 3 at the left: columns 4..0 of the source remain.
    EXPECT_EQ(Composition(0, 0), 0x104);
    EXPECT_EQ(Composition(4, 0), 0x100);
    EXPECT_EQ(ListOf(stage->GetUpdateList()), (Rects{{0, 0, 5, 4}}));

    stage->CopyFrom(&source, 100, -2, 0, 0, 8, 4, false, &gZeroPixel, false, true);
    // Mirrored top-bottom and clipped by 2 at the top: the bottom two source rows are left out.
    EXPECT_EQ(Composition(100, 0), 0x200);
    EXPECT_EQ(Composition(100, 1), 0x100);

    TPixel key = stage->GetBackgroundPixel();
    // x 700 lies beyond the 640-pixel stage, so this copy adds no update rectangle to the two
    // already there.
    stage->CopyFrom(&source, 700, 0, 0, 0, 8, 4, true, &key, false, false);
    EXPECT_EQ(stage->GetUpdateList()->GetCount(), 2);
}

// Scenes that record what the stage asks them to draw.
std::vector<std::pair<TScene*, TRect>> sDrawn;
// A plain function fits the road's draw hook, so its log is a namespace variable that the test
// clears first.
void RecordDraw(TScene* scene, TBuffer*, const TRect& area, const TPixel&) {
    sDrawn.emplace_back(scene, area);
}

TEST_F(StageTest, RenderDirtyAsksThePlayingScenesBackToFrontPerRectangle) {
    TestApp app;
    gApplication = &app;
    TStageSceneRoad road;
    road.draw = RecordDraw;
    SetStageSceneRoad(road);
    sDrawn.clear();
    {
        TScene back, idle, front;
        back.SetState(kScenePlaying);
        front.SetState(kScenePlaying);
        TRect a(0, 0, 8, 8), b(100, 100, 8, 8);
        stage->Invalidate(&a);
        stage->Invalidate(&b);
        stage->RenderDirty();
        // Two playing scenes times two rectangles; the idle scene is not asked. The back scene
        // gets both rectangles before the front scene gets its first.
        ASSERT_EQ(sDrawn.size(), 4u);
        EXPECT_EQ(sDrawn[0].first, &back);
        EXPECT_EQ(sDrawn[1].first, &back);
        EXPECT_EQ(sDrawn[1].second, b);
        EXPECT_EQ(sDrawn[2].first, &front);
        EXPECT_EQ(stage->GetRenderList()->GetCount(), 0);
        back.ClearState(kScenePlaying);
        front.ClearState(kScenePlaying);
    }
    // The scenes have ended with their scope by now, while the road and the application were still
    // in place.
    ResetStageSceneRoad();
    gApplication = nullptr;
}

TEST_F(StageTest, RefreshPresentsOnlyWhatChanged) {
    stage->Refresh();
    EXPECT_TRUE(host::headless::PresentedFrames().empty());
    PatternImage red(4, 4, [](int32_t, int32_t) { return uint16_t(0xF800); });
    TCommonBuffer picture;
    picture.LoadFromImage(&red);
    stage->CopyAllFrom(&picture, 20, 30, false, &gZeroPixel, false, false);
    stage->Refresh();
    ASSERT_EQ(host::headless::PresentedFrames().size(), 1u);
    const auto& frame = host::headless::PresentedFrames().back();
    EXPECT_EQ(frame.Pixel(20, 30), 0xF800u);
    EXPECT_EQ(frame.Pixel(19, 30), 0u); // never painted
    // The picture's four rows are what changed: top is inclusive and bottom exclusive, 30 + 4 =
    // 34.
    EXPECT_EQ(frame.top, 30);
    EXPECT_EQ(frame.bottom, 34);
}

TEST_F(StageTest, ActionsAnswerTheirNames) {
    EXPECT_EQ(stage->DoAction("set cursor", nullptr), 0);
    EXPECT_EQ(stage->DoAction("set default cursor", nullptr), 0);
    EXPECT_EQ(stage->DoAction("fade out", nullptr), 1); // no fader: nothing happens
    intptr_t level = stage->GetCursorLevel();
    EXPECT_EQ(stage->DoAction("show cursor", nullptr), 1);
    EXPECT_EQ(stage->GetCursorLevel(), level + 1);
    FillComposition(0x4321);
    EXPECT_EQ(stage->DoAction("refresh all", nullptr), 1);
    EXPECT_EQ(Screen(639, 479), 0); // nothing draws without scenes: only invalidated
    EXPECT_EQ(stage->DoAction("no such action", nullptr), 0);
}

TEST_F(StageTest, PaintCopiesTheUpdateRegionOnly) {
    FillComposition(0x5555);
    TEvent paint;
    paint.Set(kEventPaint, 0, 0, 0, 0);
    stage->HandleWindowEvent(&paint); // the show's region: the whole window
    EXPECT_EQ(WindowCopies(), (Rects{{0, 0, 640, 480}}));
    host::headless::ClearScreenRecord();
    stage->HandleWindowEvent(&paint); // no update region left
    EXPECT_TRUE(WindowCopies().empty());
    host::WindowRect part{10, 20, 30, 40};
    host::InvalidateRect(stage->GetWindow()->GetHandle(), &part);
    stage->HandleWindowEvent(&paint);
    EXPECT_EQ(WindowCopies(), (Rects{{10, 20, 30, 40}}));
    // The paint without a region presented nothing, so the one frame belongs to the partial paint.
    EXPECT_EQ(host::headless::PresentedFrames().size(), 1u);
}

} // namespace
