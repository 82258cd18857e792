/*
 * Checks who owns the registered tools and how the event handler feeds the current one. The
 * registry tests count deletions or look at the registry after its owner is gone; the handler
 * tests send event codes with stage points and compare the ordered calls of a RecordingTool. The
 * registry instance and the handler maker are global to the process, so a test that sets one up
 * also takes it down.
 */
#include "picturekit/tools.h"

#include <gtest/gtest.h>

#include "picturekit/brush_tool.h"
#include "picturekit/mask_tool.h"
#include "picturekit/picture.h"
#include "picturekit/standard_tools.h"
#include "picturekit/tool_handler.h"
#include "picturekit/tools_test_support.h"

using tooltest::RecordingTool;

namespace {

using Calls = std::vector<std::string>;

TEST(StandardToolSet, RegistersSixToolsInCodeOrderAndDeletesThem) {
    {
        // The inner scope ends the set's life before the check that no registry is left.
        StandardToolSet tools;
        ToolRegistry* registry = ToolRegistry::Existing();
        ASSERT_NE(registry, nullptr);
        std::vector<long> order;
        for (auto& entry : registry->GetMap()) {
            order.push_back(entry.first);
            EXPECT_EQ(entry.second->GetType(), entry.first);
        }
        // The map iterates by ascending numeric code, here the alphabetical order of the letters:
        // draw, drop, fill, mask, move, selt.
        EXPECT_EQ(order, (std::vector<long>{kBrushToolType, kDropperToolType, kFillToolType, kMaskToolType,
                                            kMoveToolType, kSelectionToolType}));
        auto* mask = dynamic_cast<MaskTool*>(registry->Lookup(kMaskToolType));
        ASSERT_NE(mask, nullptr);
        EXPECT_FALSE(mask->fInvert);
        EXPECT_NE(dynamic_cast<BrushTool*>(registry->Lookup(kBrushToolType)), nullptr);
        // A look-up of a missing code finds nothing and adds nothing.
        EXPECT_EQ(registry->Lookup(kNullToolType), nullptr);
        EXPECT_EQ(registry->GetMap().size(), 6u);
    }
    // Every tool went with the registry (the sanitizer build checks each was deleted once).
    EXPECT_EQ(ToolRegistry::Existing(), nullptr);
    SetToolEventHandlerMaker(nullptr);
}

// Counts deletions in an int outside the object, which can still be read once the tool is gone.
// That int must outlive the tool.
struct CountedTool : RecordingTool {
    int* deleted;
    explicit CountedTool(int* d) : deleted(d) {}
    ~CountedTool() override { ++*deleted; }
};

TEST(ToolRegistry, SecondRegistrationDeletesTheReplacedTool) {
    int deleted = 0;
    auto* first = new CountedTool(&deleted);
    auto* second = new CountedTool(&deleted);
    ToolRegistry::Instance()->Register(kMoveToolType, first);
    // Register compares pointers first; deleting here would leave the map holding a dead tool.
    ToolRegistry::Instance()->Register(kMoveToolType, first); // the same object stays
    EXPECT_EQ(deleted, 0);
    ToolRegistry::Instance()->Register(kMoveToolType, second);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(ToolRegistry::Instance()->Lookup(kMoveToolType), second);
    // Deletes the remaining tool while the local counter still exists, and leaves the next test an
    // empty start.
    ToolRegistry::DeleteInstance();
    EXPECT_EQ(deleted, 2);
}

TEST(NullTool, IsOneInstanceWithItsCode) {
    EXPECT_EQ(NullTool::Instance(), NullTool::Instance());
    EXPECT_EQ(NullTool::Instance()->GetType(), long(FourCC("null")));
}

struct HandlerFixture : ::testing::Test {
    VistrelToolEventHandler handler;
    RecordingTool tool;
    const TRect element{100, 50, 200, 150}; // the picture element's stage bounds
    void SetUp() override {
        handler.SetOrigin(TPoint{100, 50});
        handler.SetTool(&tool);
        tool.calls.clear();
    }
    // With graphic false the bounds are null, which is how the handler learns that the element has
    // no area to track.
    void Send(long code, int32_t x, int32_t y, bool isSelf = true, bool graphic = true) {
        handler.HandleNotify(code, TPoint{x, y}, isSelf, graphic ? &element : nullptr);
    }
};

TEST_F(HandlerFixture, SetToolDeactivatesTheOldAndNullInstallsTheNullTool) {
    handler.SetTool(&tool);
    // Setting the same tool again is not skipped: it is deactivated, then activated.
    EXPECT_EQ(tool.calls, (Calls{"deactivate", "activate"}));
    handler.SetTool(nullptr);
    EXPECT_EQ(handler.GetTool(), NullTool::Instance());
    EXPECT_EQ(tool.calls.back(), "deactivate");
    Send(101, 120, 60); // reaches the null tool, harmlessly
    TPoint origin;
    handler.GetOrigin(&origin);
    // Changing tools leaves the origin as it was set.
    EXPECT_EQ(origin.x, 100);
    EXPECT_EQ(origin.y, 50);
}

TEST_F(HandlerFixture, PressOnlyOnTheElementReleaseAnywhere) {
    Send(101, 130, 70, false); // a press elsewhere
    EXPECT_TRUE(tool.calls.empty());
    Send(101, 130, 70);
    Send(102, 500, 400, false); // released off the element
    Send(201, 130, 70);         // a key: ignored
    EXPECT_EQ(tool.calls, (Calls{"down", "up"}));
    // Points are relative to the origin and not clamped to the element: the press gives 130 - 100
    // = 30, the release 500 - 100 = 400, beyond the width of 200.
    EXPECT_EQ(tool.points[0].x, 30);
    EXPECT_EQ(tool.points[0].y, 20);
    EXPECT_EQ(tool.points[1].x, 400);
    EXPECT_EQ(tool.points[1].y, 350);
}

TEST_F(HandlerFixture, MovesTrackEnterAndLeaveAgainstTheGraphicsBounds) {
    Send(103, 150, 100); // inside: enter first
    Send(103, 150, 100);
    Send(103, 300, 100);             // x - bounds.x == width: outside
    Send(103, 299, 199);             // the last pixel inside
    Send(103, 10, 10, false);        // over another medium: no tracking, the move still arrives
    Send(103, 120, 60, true, false); // the element is not a graphic: no tracking
    // By event: enter and move; move; leave and move, as 300 - 100 = 200 is not below the width;
    // enter and move, as 199 and 149 are below 200 and 150; then two bare moves. The enter or
    // leave comes before the move that caused it.
    EXPECT_EQ(tool.calls, (Calls{"enter", "move", "move", "leave", "move", "enter", "move", "move", "move"}));
    // The last two moves were untracked, so the state from (299, 199) stands, even though (10, 10)
    // is outside.
    EXPECT_TRUE(handler.IsInside());
}

TEST_F(HandlerFixture, EnterAndLeaveActionsReachTheToolAndEveryActionIsHandled) {
    EXPECT_EQ(handler.DoAction("mouse enter"), 1);
    EXPECT_TRUE(handler.IsInside());
    EXPECT_EQ(handler.DoAction("Mouse Leave"), 1); // names compare exactly
    EXPECT_TRUE(handler.IsInside());
    EXPECT_EQ(handler.DoAction("mouse leave"), 1);
    EXPECT_EQ(handler.DoAction(nullptr), 1);
    // The actions switch the inside state by themselves, with no move sent; the unknown and null
    // names changed nothing.
    EXPECT_FALSE(handler.IsInside());
    EXPECT_EQ(tool.calls, (Calls{"enter", "leave"}));
}

TEST(ToolHandler, PicturesMakeTheHandlerOnceInstalled) {
    // Goes before the picture is made, because a new picture gets its handler from the installed
    // maker.
    InstallToolEventHandler();
    GMPicture picture(TRect(0, 0, 8, 8));
    auto* handler = dynamic_cast<VistrelToolEventHandler*>(picture.GetToolEventHandler().GetHandler());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetTool(), NullTool::Instance());
    RecordingTool tool;
    GMPictureController controller(&picture, nullptr);
    controller.SetTool(&tool);
    EXPECT_EQ(controller.GetTool(), &tool);
    // The tool is declared after the picture and so is destroyed first; this takes it out of the
    // picture's handler while it is still alive.
    controller.SetTool(nullptr);
    SetToolEventHandlerMaker(nullptr);
}

} // namespace
