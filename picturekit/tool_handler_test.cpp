/*
 * Runs a VistrelToolEventHandler against a real graphic and a RecordingTool, and reads the result
 * from the calls and points the tool noted. The first test sends mouse input through the stage, so
 * the notify target link is covered too; the others hand HandleNotify an event directly. Stage
 * points reach the tool with the origin subtracted and the zoom divided out.
 */
#include "picturekit/tool_handler.h"

#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "engine/elements/element_test_support.h"
#include "picturekit/tools_test_support.h"

namespace {

std::pair<int32_t, int32_t> XY(const TPoint& p) {
    return {p.x, p.y};
}

using Calls = std::vector<std::string>;
using tooltest::RecordingTool;

// The handler as the notify target of a graphic in a scene placed at (100, 50) on the stage.
class NotifyBridgeTest : public elementtest::ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        fScene = NewScene(TRect(100, 50, 200, 200));
        fBox = new elementtest::BoxGraphic(fScene, TRect(10, 10, 20, 20), k_WantsNotify);
        fBox->Show();
        fBox->SetNotifyTarget(&fHandler);
        // The scene's (100, 50) plus the box's (10, 10), so stage (115, 65) becomes picture (5,
        // 5).
        fHandler.SetOrigin(TPoint{110, 60});
        fHandler.SetTool(&fTool);
        // Setting the tool already recorded its activation; the tests compare the whole list, so
        // it starts empty.
        fTool.calls.clear();
    }

    elementtest::BoxGraphic* fBox = nullptr;
    TScene* fScene = nullptr;
    VistrelToolEventHandler fHandler;
    RecordingTool fTool;
};

TEST_F(NotifyBridgeTest, TheElementsEventsReachTheToolInPictureCoordinates) {
    MoveMouse(115, 65); // enters: the graphic's stage bounds are tracked
    Press(116, 66);
    (new elementtest::BoxGraphic(fScene, TRect(60, 60, 20, 20)))->Show(); // the scene owns it
    MoveMouse(165, 115); // onto the other graphic: the move still arrives, then "mouse leave"
    Release(165, 115);   // the drag ends off the graphic
    EXPECT_EQ(fTool.calls, (Calls{"enter", "move", "down", "move", "leave", "up"}));
    // Enter and leave note no point, so six calls give four points and index 3 is the release: 165
    // - 110 = 55 and 115 - 60 = 55.
    ASSERT_EQ(fTool.points.size(), 4u);
    EXPECT_EQ(XY(fTool.points[0]), std::pair(5, 5));
    EXPECT_EQ(XY(fTool.points[1]), std::pair(6, 6));
    EXPECT_EQ(XY(fTool.points[3]), std::pair(55, 55));
    EXPECT_FALSE(fHandler.IsInside());
    EXPECT_EQ(static_cast<TScriptable&>(fHandler).DoAction("some action", nullptr), 1);
}

TEST_F(NotifyBridgeTest, AZoomDividesThePointsRoundingDown) {
    fHandler.SetZoom(4.0f);
    fHandler.SetZoom(0.0f); // refused
    EXPECT_EQ(fHandler.GetZoom(), 4.0f);
    // At zoom 4, 113 - 110 = 3 gives 0 and 129 - 110 = 19 gives 4. The last case is left of and
    // above the origin: -1 and -3 both round down to -1, where truncation would give 0.
    for (auto [x, y, px, py] :
         {std::tuple{110, 60, 0, 0}, {113, 67, 0, 1}, {129, 60, 4, 0}, {109, 57, -1, -1}}) {
        TEvent event;
        event.Set(kEventMouseMove, x, y, 0, 0);
        fHandler.HandleNotify(&event, fBox, true);
        EXPECT_EQ(XY(fTool.points.back()), std::pair(px, py)) << x << "," << y;
    }
}

TEST_F(NotifyBridgeTest, AMediumThatIsNoGraphicIsNotTracked) {
    TMedium plain;
    TEvent event;
    event.Set(kEventMouseMove, 115, 65, 0, 0);
    fHandler.HandleNotify(&event, &plain, true);
    fHandler.HandleNotify(&event, nullptr, true);
    fHandler.HandleNotify(nullptr, fBox, true);
    // The null event adds no call. The other two arrive as plain moves without an enter, although
    // the point lies within the box.
    EXPECT_EQ(fTool.calls, (Calls{"move", "move"}));
    EXPECT_FALSE(fHandler.IsInside());
}

} // namespace
