/*
 * Checks the scrolling scene through its public calls, its named actions and simulated mouse
 * input. The fixture builds one viewport on a stage, fills it with boxes and records each run of
 * the "selected" script in a log. The scroll tests compare offsets and invalidated rectangles with
 * limits worked out from the box sizes plus the margin; the selection and hover tests turn stage
 * points into content points through the offset. Many expectations depend on the offset or log
 * left by the step before, so the order of statements within a test matters.
 */
#include "engine/elements/scroll_scene.h"

#include "engine/elements/canvas_element.h"
#include "engine/elements/canvas_element_test_support.h"

#include <algorithm>

namespace {

using namespace elementtest;

// A 200 x 100 viewport at (100, 50) on the stage.
class ScrollSceneTest : public CanvasElementTest {
protected:
    // The base SetUp runs first, then the scene joins fScenes, which owns it; fStrip only borrows
    // the pointer.
    void SetUp() override {
        CanvasElementTest::SetUp();
        fScenes.push_back(std::make_unique<VLScrollScene>(TRect(100, 50, 200, 100)));
        fStrip = static_cast<VLScrollScene*>(fScenes.back().get());
        fStrip->Init();
        fStrip->AddAction("selected", &fLog, "selected");
    }
    // The box is shown because hidden media do not count toward the content bounds. It is filed in
    // fStrip, which deletes it with its other media unless a test removes it first.
    BoxGraphic* Box(const TRect& bounds, uint32_t flags = 0, long tag = 0) {
        auto* box = new BoxGraphic(fStrip, bounds, flags, tag);
        box->Show();
        return box;
    }
    // Taking the log also empties it, so the result counts the runs since the last call here or to
    // TakeLog.
    long SelectedRuns() {
        Strings log = TakeLog();
        return long(std::count(log.begin(), log.end(), "log selected"));
    }
    // The hit list runs from back to front, so its tail is the frontmost graphic. The list belongs
    // to the caller and is deleted here.
    TMedium* FrontAt(long x, long y) {
        TList<TMedium*>* hits = fStrip->GetGraphicsAt(x, y);
        TMedium* front = hits->Tail() ? hits->Tail()->data : nullptr;
        delete hits;
        return front;
    }
    // DoAction expects a pointer to the word, so the address of the parameter is passed; it is
    // valid only during the call.
    long Do(const char* action, uintptr_t word) { return fStrip->DoAction(action, &word); }

    VLScrollScene* fStrip = nullptr;
    Recorder fLog{"log"};
};

TEST_F(ScrollSceneTest, VerticalScrollingStaysWithinTheContent) {
    // Content bounds: y -4, height 300 with the margin.
    Box(TRect(0, 0, 50, 146));
    // The boxes reach y 292, and the margin of 4 on both sides makes 300. Against a viewport of
    // 100 that leaves 200 to scroll.
    Box(TRect(0, 146, 50, 146));
    EXPECT_EQ(fStrip->GetContentBounds(), TRect(-4, -4, 58, 300));
    EXPECT_TRUE(fStrip->CanScrollVertical(0));
    fStage.fInvalid.clear();
    // A zero amount returns before the axis is built, so not even a redraw is requested.
    fStrip->ScrollVertical(0);
    EXPECT_TRUE(fStage.fInvalid.empty());

    struct Step {
        const char* what;
        long amount;
        int32_t offset;
    } steps[] = {
        {"by", 1000, -196}, {"by", -50, -146}, {"by", -1000, 4},
        {"to", 50, -100},   {"to", 0, 0},      {"to", 100, -196},
    };
    // The steps build on each other: -196 plus 50 gives -146, then plus 1000 gives 854, which is
    // limited to 4. Each step must invalidate the whole viewport exactly once.
    for (const Step& s : steps) {
        fStage.fInvalid.clear();
        if (std::string(s.what) == "by")
            fStrip->ScrollVertical(s.amount);
        else
            fStrip->ScrollVerticalTo(s.amount);
        EXPECT_EQ(fStrip->GetScrollOffset().y, s.offset) << s.what << " " << s.amount;
        EXPECT_EQ(fStage.fInvalid, (std::vector<TRect>{TRect(100, 50, 200, 100)}));
    }
    // The last step left the offset at -196, the end limit, so only the way back is open.
    EXPECT_FALSE(fStrip->CanScrollVertical(1));
    EXPECT_TRUE(fStrip->CanScrollVertical(-1));
    EXPECT_EQ(Do("scrollvert", uintptr_t(-50)), 1);
    EXPECT_EQ(fStrip->GetScrollOffset().y, -146);
    // A known keyword without a parameter word is answered with 0 and leaves the offset alone.
    EXPECT_EQ(fStrip->DoAction("scrollvert", nullptr), 0);
    fStrip->ScrollVertical(-1000);
    EXPECT_FALSE(fStrip->CanScrollVertical(-1));
    EXPECT_TRUE(fStrip->CanScrollVertical(1));
}

TEST_F(ScrollSceneTest, ContentThatFitsDoesNotScroll) {
    // 92 plus twice the margin of 4 is exactly the viewport's 100, the largest height that does
    // not scroll.
    Box(TRect(0, 0, 50, 92));
    fStage.fInvalid.clear();
    for (long d : {-1, 0, 1}) {
        EXPECT_FALSE(fStrip->CanScrollVertical(d));
        EXPECT_FALSE(fStrip->CanScrollHorizontal(d));
    }
    fStrip->ScrollVertical(10);
    fStrip->ScrollVerticalTo(50);
    fStrip->ScrollHorizontal(10);
    EXPECT_EQ(fStrip->GetScrollOffset().x, 0);
    EXPECT_EQ(fStrip->GetScrollOffset().y, 0);
    EXPECT_TRUE(fStage.fInvalid.empty());
}

TEST_F(ScrollSceneTest, HorizontalLimitsCountTheContentsStart) {
    Box(TRect(20, 0, 300, 40));
    // The boxes span x 20 to 520, so with the margin the content starts at 16 and is 508 wide, 308
    // more than the viewport.
    Box(TRect(320, 0, 200, 40));
    TRect r = fStrip->GetContentBounds();
    EXPECT_EQ(r, TRect(16, -4, 508, 48));
    fStrip->ScrollHorizontal(10000);
    // This comes to -320, the end limit; the content's start of 16 is part of the sum.
    EXPECT_EQ(fStrip->GetScrollOffset().x, 4 - 508 - 16 + 200);
    fStrip->ScrollHorizontal(-10000);
    EXPECT_EQ(fStrip->GetScrollOffset().x, -16);
    fStrip->ScrollHorizontalTo(50);
    // Half of the overflow of 308, counted from offset 0 and not from the start limit of -16.
    EXPECT_EQ(fStrip->GetScrollOffset().x, -154);
    EXPECT_EQ(Do("scrollhoriz", 6), 1);
    EXPECT_EQ(fStrip->GetScrollOffset().x, -160);

    // Home puts the grown content's corner at the viewport's; Stop puts the offset at (0, 0).
    fStrip->ScrollHome();
    EXPECT_EQ(fStrip->GetScrollOffset().x, -16);
    // The grown content begins at y -4, so home is y 4 although the content is too low to scroll
    // vertically.
    EXPECT_EQ(fStrip->GetScrollOffset().y, 4);
    fStrip->Play();
    fStrip->Stop();
    EXPECT_EQ(fStrip->GetScrollOffset().x, 0);
    EXPECT_EQ(fStrip->GetScrollOffset().y, 0);
}

TEST_F(ScrollSceneTest, AClickSelectsAndTheHighlightSitsRightBehind) {
    TPixel red = TPixel::From16(kRed16);
    fStrip->SetSelectionStyle(true, red, 3);
    BoxGraphic* first = Box(TRect(0, 0, 40, 40), 0, 1);
    BoxGraphic* second = Box(TRect(50, 0, 40, 40), 0, 2);
    Box(TRect(100, 0, 40, 40), 0, 3);
    Box(TRect(150, 0, 40, 40), 0, 4);
    // The fifth box makes the strip scroll: four would end at 190 and fit with their margin of 3.
    // Five make a width of 246 and an end limit of -40, which leaves room for the 30 below.
    Box(TRect(200, 0, 40, 40), 0, 5);
    fStrip->ScrollHorizontal(30);
    ASSERT_EQ(fStrip->GetScrollOffset().x, -30);
    // Empties the log so that the count after the click covers the click alone.
    TakeLog();

    // The second box shows at stage x 100 + 50 - 30.
    Press(100 + 25, 60);
    Release(100 + 25, 60);
    EXPECT_EQ(fStrip->GetSelection(), second);
    EXPECT_EQ(SelectedRuns(), 1);
    VLCanvas* highlight = fStrip->GetHighlight();
    ASSERT_NE(highlight, nullptr);
    EXPECT_TRUE(highlight->IsVisible());
    TRect hb;
    highlight->GetBounds(hb);
    // The box at (50, 0) measuring 40 x 40, grown by the margin of 3 on each side.
    EXPECT_EQ(hb, TRect(47, -3, 46, 46));
    EXPECT_EQ(PixelOf(highlight->GetBuffer(), 0, 0), kRed16);
    // Pixel 45 is the last of 46, so the two corners show that the fill reaches across the resized
    // canvas.
    EXPECT_EQ(PixelOf(highlight->GetBuffer(), 45, 45), kRed16);
    std::vector<TMedium*> order;
    TListIteratorForward<TMedium*> it(fStrip->GetVisibleList());
    while (auto* node = it.Next())
        order.push_back(node->data);
    auto at = std::find(order.begin(), order.end(), static_cast<TMedium*>(highlight));
    ASSERT_NE(at, order.end());
    ASSERT_NE(at + 1, order.end());
    // The visible list runs from back to front, so the node after the highlight is drawn directly
    // over it.
    EXPECT_EQ(*(at + 1), second);

    // Selecting it again runs nothing; a tag selects; an unknown tag clears.
    Press(100 + 25, 60);
    Release(100 + 25, 60);
    EXPECT_EQ(SelectedRuns(), 0);
    EXPECT_EQ(Do("tagselect", 1), 1);
    EXPECT_EQ(fStrip->GetSelection(), first);
    EXPECT_EQ(SelectedRuns(), 1);
    // The action still returns 1 for an unknown tag: the lookup finds nothing and Select receives
    // null.
    EXPECT_EQ(Do("tagselect", 99), 1);
    EXPECT_EQ(fStrip->GetSelection(), nullptr);
    EXPECT_FALSE(highlight->IsVisible());
    EXPECT_EQ(SelectedRuns(), 1);
    // Nothing is selected at this point, so null equals the current selection and no script runs.
    fStrip->Select(nullptr, true);
    EXPECT_EQ(SelectedRuns(), 0);
}

TEST_F(ScrollSceneTest, SomeMediaAreNeverSelected) {
    fStrip->SetSelectionStyle(true, TPixel::From16(kBlue16), 4);
    BoxGraphic* fixed = Box(TRect(0, 0, 40, 40), k_NotSelectable, 5);
    // An empty script shows that AddMedia bound no click; the direct actions below test the
    // refusal in Select itself.
    EXPECT_TRUE(fixed->GetScript()->GetHead() == nullptr);
    EXPECT_TRUE(fStrip->GetHighlight()->GetScript()->GetHead() == nullptr);
    Press(110, 60);
    Release(110, 60);
    Do("vpselect", reinterpret_cast<uintptr_t>(fixed));
    Do("tagselect", 5);
    Do("vpselect", reinterpret_cast<uintptr_t>(fStrip->GetHighlight()));
    EXPECT_EQ(fStrip->GetSelection(), nullptr);
    EXPECT_EQ(SelectedRuns(), 0);
    // A medium of another scene is no selection of this one.
    BoxGraphic other(NewScene(), TRect(0, 0, 5, 5));
    Do("vpselect", reinterpret_cast<uintptr_t>(&other));
    EXPECT_EQ(fStrip->GetSelection(), nullptr);
    // With selection off nothing is selected.
    fStrip->SetSelectionStyle(false, TPixel::From16(kBlue16), 4);
    BoxGraphic* plain = Box(TRect(50, 0, 40, 40));
    // This box is selectable and belongs to the scene, so only the switched-off style can refuse
    // it.
    Do("vpselect", reinterpret_cast<uintptr_t>(plain));
    EXPECT_EQ(fStrip->GetSelection(), nullptr);
}

TEST_F(ScrollSceneTest, RemovingOrSwitchingOffClearsTheSelection) {
    fStrip->SetSelectionStyle(true, TPixel::From16(kBlue16), 4);
    BoxGraphic* first = Box(TRect(0, 0, 40, 40));
    BoxGraphic* second = Box(TRect(50, 0, 40, 40));
    Do("vpselect", reinterpret_cast<uintptr_t>(first));
    TakeLog();
    fStrip->RemoveMedia(first);
    EXPECT_EQ(fStrip->GetSelection(), nullptr);
    EXPECT_EQ(SelectedRuns(), 1);
    // Removal hands the box back to the test, which must delete it.
    delete first;
    Do("vpselect", reinterpret_cast<uintptr_t>(second));
    EXPECT_EQ(fStrip->GetSelection(), second);
    TakeLog();
    // The selection is cleared while the style is still on, which is why one more run is logged.
    fStrip->SetSelectionStyle(false, TPixel::From16(kBlue16), 4);
    EXPECT_EQ(fStrip->GetSelection(), nullptr);
    EXPECT_EQ(SelectedRuns(), 1);
    // Switching on again brings nothing back.
    fStrip->SetSelectionStyle(true, TPixel::From16(kBlue16), 4);
    EXPECT_EQ(fStrip->GetSelection(), nullptr);
}

TEST_F(ScrollSceneTest, HoverPicksTheItemUnderTheMouseInAScrolledStrip) {
    BoxGraphic* items[8];
    for (int i = 0; i < 8; ++i)
        items[i] = Box(TRect(i * 50, 0, 50, 50));
    // Eight boxes with the margin make 408, so the end limit is -200 and the move by 120 is not
    // cut short.
    fStrip->ScrollHorizontal(120);
    ASSERT_EQ(fStrip->GetScrollOffset().x, -120);
    // Stage x 110 is content x 130: the third item.
    EXPECT_EQ(FrontAt(110, 60), items[2]);
    // 299 is the last column of the viewport; it shows content x 319, inside the item from 300 to
    // 350.
    EXPECT_EQ(FrontAt(299, 60), items[6]);
    // Outside the viewport nothing is hovered, though scrolled-out items lie there.
    EXPECT_EQ(FrontAt(99, 60), nullptr);
    EXPECT_EQ(FrontAt(110, 49), nullptr);
    PlaceMouse(160, 60);
    EXPECT_EQ(fStrip->UpdateHover(), 1);
    // Stage x 160 is content x 180, inside the item from 150 to 200.
    EXPECT_EQ(gCursorGraphic, items[3]);
    // A drawing is invalidated once at its scrolled place.
    auto* canvas = new VLCanvas(10, 10, 200, 0, 0, fStrip, 0);
    canvas->SetPenSize(0, kPenNone);
    fStage.fInvalid.clear();
    canvas->DrawRectangle(0, 0, 10, 10);
    ASSERT_FALSE(fStage.fInvalid.empty());
    // Content x 200 shows at stage x 180. Adding the offset twice would give 60.
    EXPECT_EQ(fStage.fInvalid.back(), TRect(100 + 200 - 120, 50, 10, 10));
}

} // namespace
