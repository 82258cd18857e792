/*
 * Drives boxes on a test stage with simulated mouse input and checks the click, hover, drag and
 * redraw rules of graphics. A typical test builds its boxes, empties the script log, acts, and
 * compares the exact sequence of lines, so order counts as much as content. Redraw tests do the
 * same with the stage's list of invalidated rectangles. The hover lives in the global
 * gMouseOverGraphic, which showing, hiding and deleting a graphic change as well as mouse moves.
 */
#include "engine/elements/graphic.h"

#include "engine/elements/element_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace elementtest;

class GraphicTest : public ElementTest {
protected:
    // A shown box with its scripts logged under name.
    BoxGraphic* Box(TScene* scene, const std::string& name, const TRect& bounds, uint32_t flags = 0) {
        auto* box = new BoxGraphic(scene, bounds, flags);
        box->SetScriptName(name.c_str());
        // Bound before Show, so the "show" line lands in the log; tests that compare the log call
        // TakeLog first to drop it.
        fScripts.Bind(box, name);
        box->Show();
        return box;
    }
    // Looks in the list itself rather than at the visible bit, so a test can tell when the two
    // disagree.
    static bool InVisible(TScene* scene, TMedium* medium) {
        return scene->GetVisibleList()->FindNode(medium) != nullptr;
    }
};

TEST_F(GraphicTest, ConstructorsMarkGraphicalAndTypeTagsChain) {
    TScene* scene = NewScene();
    BoxGraphic box(nullptr, TRect(0, 0, 4, 4), k_Opaque);
    EXPECT_EQ(box.GetFlags(), uint32_t(k_Opaque | k_Graphical));
    EXPECT_TRUE(box.IsType(FourCC("GRPC")));
    EXPECT_TRUE(box.IsType(FourCC("MEDM")));
    EXPECT_FALSE(box.IsType(FourCC("PICT")));
    EXPECT_EQ(box.GetTypeTag(), FourCC("GRPC"));
    auto* owned = new BoxGraphic(scene, TRect(0, 0, 4, 4));
    EXPECT_TRUE(scene->GetMediaList()->FindNode(owned));
    // Construction files a graphic with its scene's media only; the VISIBLE list waits for Show.
    EXPECT_FALSE(InVisible(scene, owned));
}

// A click is a press and a release on the same graphic: "mouse down", then "user" and "mouse
// up", with k_WantsNotify carried for the length of the press only.
TEST_F(GraphicTest, PressAndReleaseOnOneGraphicMakeAClick) {
    TScene* scene = NewScene();
    BoxGraphic* a = Box(scene, "A", TRect(10, 10, 20, 20));
    NotifyLog target("target");
    a->SetNotifyTarget(&target);
    TakeLog();

    Press(15, 15);
    EXPECT_TRUE(a->IsPressed());
    EXPECT_TRUE(a->GetFlags() & k_WantsNotify);
    EXPECT_TRUE(scene->GetNotifyList()->FindNode(a));
    EXPECT_EQ(a->GetLastMousePoint().x, 15);
    Release(16, 17);
    EXPECT_FALSE(a->IsPressed());
    EXPECT_FALSE(a->GetFlags() & k_WantsNotify);
    EXPECT_FALSE(scene->GetNotifyList()->FindNode(a));
    // The target has heard both events before A's "user" and "mouse up" scripts run.
    EXPECT_EQ(TakeLog(), (Strings{"A mouse down", "target event 101 self", "target event 102 self", "A user",
                                  "A mouse up"}));
}

// Press on A, release on B: A ends its press silently, B runs "mouse up" and no click.
TEST_F(GraphicTest, PressAndReleaseOnDifferentGraphicsMakeNoClick) {
    TScene* scene = NewScene();
    BoxGraphic* a = Box(scene, "A", TRect(0, 0, 10, 10));
    BoxGraphic* b = Box(scene, "B", TRect(20, 0, 10, 10));
    TakeLog();

    Press(5, 5);
    MoveMouse(25, 5);
    Release(25, 5);
    // A ends its press although the release hit B, so a graphic must not count on being the hit to
    // see the release.
    EXPECT_FALSE(a->IsPressed());
    EXPECT_FALSE(a->GetFlags() & k_WantsNotify);
    EXPECT_FALSE(b->IsPressed());
    EXPECT_EQ(TakeLog(), (Strings{"A mouse down", "B mouse enter", "B mouse up"}));

    // A release over nothing after a press only ends the press.
    Press(5, 5);
    Release(100, 100);
    EXPECT_FALSE(a->IsPressed());
    EXPECT_EQ(TakeLog(), (Strings{"A mouse down"}));
}

// The release takes k_WantsNotify back only when the press added it. Here the flag was given at
// construction, so the flag and the entry in the notify list must both outlive the click.
TEST_F(GraphicTest, AMediumMadeWithWantsNotifyKeepsItAfterAPress) {
    TScene* scene = NewScene();
    BoxGraphic* a = Box(scene, "A", TRect(0, 0, 10, 10), k_WantsNotify);
    TakeLog();
    Press(1, 1);
    Release(1, 1);
    EXPECT_TRUE(a->GetFlags() & k_WantsNotify);
    EXPECT_TRUE(scene->GetNotifyList()->FindNode(a));
    EXPECT_EQ(TakeLog(), (Strings{"A mouse down", "A user", "A mouse up"}));
}

// Entering B from A runs B's "mouse enter" before A's "mouse leave" (script, then notify
// target); leaving onto the background sends nothing.
TEST_F(GraphicTest, HoverEntersTheNewGraphicBeforeLeavingTheOld) {
    TScene* scene = NewScene();
    BoxGraphic* a = Box(scene, "A", TRect(0, 0, 10, 10));
    BoxGraphic* b = Box(scene, "B", TRect(20, 0, 10, 10));
    NotifyLog target("A-target");
    a->SetNotifyTarget(&target);
    TakeLog();

    MoveMouse(5, 5);
    // A second move inside A adds no line to the log: "mouse enter" runs on entry, not on each
    // move.
    MoveMouse(6, 6);
    EXPECT_EQ(gMouseOverGraphic, a);
    MoveMouse(25, 5);
    EXPECT_EQ(gMouseOverGraphic, b);
    MoveMouse(100, 100);
    // Over bare background the global still names B, so a non-null value does not prove that the
    // mouse is over that graphic.
    EXPECT_EQ(gMouseOverGraphic, b);
    EXPECT_EQ(TakeLog(),
              (Strings{"A mouse enter", "B mouse enter", "A mouse leave", "A-target mouse leave"}));
}

TEST_F(GraphicTest, HidingTheMouseOverGraphicHandsTheHoverOnWithoutEnter) {
    TScene* scene = NewScene();
    BoxGraphic* back = Box(scene, "back", TRect(0, 0, 50, 50));
    BoxGraphic* front = Box(scene, "front", TRect(10, 10, 10, 10));
    BoxGraphic* lone = Box(scene, "lone", TRect(100, 100, 10, 10));
    // (15, 15) lies in both back and front; the one shown later is in front and wins.
    MoveMouse(15, 15);
    EXPECT_EQ(gMouseOverGraphic, front);
    TakeLog();

    front->Hide();
    EXPECT_EQ(gMouseOverGraphic, back);
    EXPECT_FALSE(InVisible(scene, front));
    // The hover moves on while the graphic is being hidden, so "mouse leave" runs before "hide",
    // and back gets no "mouse enter".
    EXPECT_EQ(TakeLog(), (Strings{"front mouse leave", "front hide"}));

    MoveMouse(105, 105);
    TakeLog();
    lone->Hide();
    // Nothing else lies under (105, 105), so the hover becomes null instead of staying on the
    // hidden graphic.
    EXPECT_EQ(gMouseOverGraphic, nullptr);
    EXPECT_EQ(TakeLog(), (Strings{"lone mouse leave", "lone hide"}));

    // Showing a graphic under the still mouse makes it the mouse-over graphic, without "mouse enter".
    lone->Show();
    EXPECT_EQ(gMouseOverGraphic, lone);
    EXPECT_EQ(TakeLog(), (Strings{"lone show"}));
}

// The front-most graphic of the front-most scene (the last made) under the mouse wins, in the scene's
// coordinates.
TEST_F(GraphicTest, MouseOverWalksScenesFrontToBackInTheirCoordinates) {
    TScene* under = NewScene();
    TScene* panel = NewScene(TRect(100, 100, 50, 50));
    BoxGraphic* wide = Box(under, "wide", TRect(0, 0, 640, 480));
    BoxGraphic* inPanel = Box(panel, "inPanel", TRect(0, 0, 10, 10));
    // Stage (105, 105) is (5, 5) in the panel, whose origin is (100, 100), and so inside the 10 by
    // 10 box.
    PlaceMouse(105, 105);
    VLGraphic::RecomputeMouseOver();
    EXPECT_EQ(gMouseOverGraphic, inPanel);
    // The panel's graphic at its local (0, 0) is not under stage (5, 5).
    PlaceMouse(5, 5);
    VLGraphic::RecomputeMouseOver();
    EXPECT_EQ(gMouseOverGraphic, wide);
    // Still inside the panel, but at its local (25, 25), where it has no graphic. The search goes
    // on to the scene behind instead of stopping at the first scene that contains the point.
    PlaceMouse(125, 125);
    VLGraphic::RecomputeMouseOver();
    EXPECT_EQ(gMouseOverGraphic, wide);
}

TEST_F(GraphicTest, DeletingTheMouseOverGraphicLeavesNoReference) {
    TScene* scene = NewScene();
    BoxGraphic* back = Box(scene, "back", TRect(0, 0, 50, 50));
    BoxGraphic* front = Box(scene, "front", TRect(0, 0, 10, 10));
    MoveMouse(5, 5);
    // Fatal on failure, since deleting a graphic without the hover would prove nothing about the
    // reference.
    ASSERT_EQ(gMouseOverGraphic, front);
    TakeLog();
    delete front;
    EXPECT_EQ(gMouseOverGraphic, back);
    EXPECT_FALSE(InVisible(scene, front));
    EXPECT_EQ(scene->GetVisibleList()->GetCount(), 1);

    delete back;
    EXPECT_EQ(gMouseOverGraphic, nullptr);
    EXPECT_EQ(scene->GetVisibleList()->GetCount(), 0);
}

TEST_F(GraphicTest, MoveToInvalidatesOldAndNewBoundsOnlyWhenShown) {
    TScene* scene = NewScene();
    BoxGraphic hidden(scene, TRect(1, 2, 3, 4));
    fStage.fInvalid.clear();
    // Moving a hidden graphic changes its bounds and nothing else; its size stays 3 by 4.
    hidden.MoveTo(7, 8);
    EXPECT_TRUE(fStage.fInvalid.empty());
    TRect bounds;
    hidden.GetBounds(bounds);
    EXPECT_EQ(bounds, TRect(7, 8, 3, 4));

    BoxGraphic* shown = Box(scene, "shown", TRect(1, 2, 3, 4));
    fStage.fInvalid.clear();
    // A move to the present position counts as no change and redraws nothing.
    shown->MoveTo(1, 2);
    EXPECT_TRUE(fStage.fInvalid.empty());
    shown->MoveBy(10, 0);
    // The old place comes first, then the new one, as two rectangles rather than one that spans
    // both.
    EXPECT_EQ(fStage.fInvalid, (std::vector<TRect>{TRect(1, 2, 3, 4), TRect(11, 2, 3, 4)}));
    shown->GetBounds(bounds);
    EXPECT_EQ(bounds, TRect(11, 2, 3, 4));
    delete shown;
}

TEST_F(GraphicTest, HotRectRedrawsWhenSetOnAShownGraphicAndClearsQuietly) {
    TScene* scene = NewScene();
    BoxGraphic* box = Box(scene, "box", TRect(10, 10, 20, 20));
    fStage.fInvalid.clear();
    box->SetHotRect(TRect(0, 0, 5, 5));
    EXPECT_TRUE(box->HasHotRect());
    // The whole bounds are redrawn, not just the hot part, because what was drawn outside the hot
    // rectangle has to disappear.
    EXPECT_EQ(fStage.fInvalid, (std::vector<TRect>{TRect(10, 10, 20, 20)}));
    fStage.fInvalid.clear();
    box->ClearHotRect();
    EXPECT_FALSE(box->HasHotRect());
    EXPECT_TRUE(fStage.fInvalid.empty());
    box->Hide();
    fStage.fInvalid.clear();
    box->SetHotRect(TRect(0, 0, 5, 5));
    EXPECT_TRUE(fStage.fInvalid.empty());
}

TEST_F(GraphicTest, ScriptActionsAndSetCursor) {
    TScene* scene = NewScene();
    auto* box = new BoxGraphic(scene, TRect(0, 0, 10, 10));
    fScripts.Bind(box, "box");
    // The box is not loaded yet, so this one action logs "box load" and then "box show".
    EXPECT_EQ(box->DoAction("show", nullptr), 1);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(box->DoAction("hide", nullptr), 1);
    EXPECT_FALSE(box->IsVisible());
    EXPECT_EQ(box->DoAction("unload", nullptr), 1);
    EXPECT_FALSE(box->IsLoaded());
    EXPECT_EQ(box->DoAction("load", nullptr), 1);
    EXPECT_TRUE(box->IsLoaded());
    // Keywords are case-sensitive: "Show" is no action, returns 0 and logs nothing.
    EXPECT_EQ(box->DoAction("Show", nullptr), 0);
    EXPECT_EQ(TakeLog(), (Strings{"box load", "box show", "box hide", "box unload", "box load"}));

    EXPECT_EQ(box->DoAction("set cursor", nullptr), 0);
    EXPECT_EQ(box->GetCursor(), nullptr);
    // Static because the graphic keeps the pointer, not the text, and the box is not deleted in
    // this test.
    static const char kHand[] = "hand";
    uintptr_t word = reinterpret_cast<uintptr_t>(kHand);
    box->Show();
    MoveMouse(5, 5); // the scene makes it the cursor graphic
    fStage.fShown.clear();
    EXPECT_EQ(box->DoAction("set cursor", &word), 1);
    EXPECT_STREQ(box->GetCursor(), "hand");
    // The stage changes its cursor at once, without waiting for another mouse move.
    EXPECT_EQ(fStage.fShown, (std::vector<std::string>{"hand"}));
}

TEST_F(GraphicTest, ADraggableGraphicFollowsThePressedMouse) {
    TScene* scene = NewScene();
    BoxGraphic* box = Box(scene, "box", TRect(10, 10, 10, 10), k_Draggable);
    BoxGraphic* still = Box(scene, "still", TRect(100, 10, 10, 10));
    Press(12, 12);
    MoveMouse(20, 15);
    MoveMouse(22, 15);
    Release(22, 15);
    MoveMouse(40, 40);
    TRect bounds;
    box->GetBounds(bounds);
    // The box follows the steps between mouse positions: (12, 12) to (20, 15) adds (8, 3), and on
    // to (22, 15) adds (2, 0), so (10, 10) becomes (20, 13). The move to (40, 40) comes after the
    // release and adds nothing.
    EXPECT_EQ(bounds, TRect(20, 13, 10, 10));
    Press(105, 15);
    MoveMouse(120, 15);
    still->GetBounds(bounds);
    // Without k_Draggable the same press and move leave the box where it was.
    EXPECT_EQ(bounds, TRect(100, 10, 10, 10));
}

} // namespace
