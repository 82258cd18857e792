/*
 * Checks a buffer layer by itself and through a manager: state changes, the changed and
 * accumulated rectangles, drawing, cloning and clearing. The fixture's layer sits in the manager,
 * which owns it, so the tests do not delete it and can count the callbacks its methods cause.
 * Tests that need pixels call GiveBuffer first. After an undo the layer has to be looked up again
 * by id, since another object has taken its place.
 */
#include "picturekit/layer.h"

#include <gtest/gtest.h>

#include <memory>

#include "picturekit/gbuffer.h"
#include "picturekit/layer_manager.h"
#include "picturekit/test_pixels.h"

using kittest::Get;
using kittest::Paint;
using kittest::Pattern;

namespace {

using kittest::Counter;

struct LayerFixture : ::testing::Test {
    Counter counter; // outlives the manager, whose destruction still calls back
    LayerManager manager;
    GMBufferLayer* layer = new GMBufferLayer(&manager, "hair", 14, kBlendCopy, false);
    void SetUp() override {
        // Depth comes before AddLayer, because the set places the layer by it.
        layer->SetDepth(5);
        manager.AddLayer(layer);
        manager.SetUpdatedCallback(&counter);
    }
    void GiveBuffer(int32_t w, int32_t h) {
        GBuffer b(TRect(0, 0, w, h), 32);
        Paint(b, Pattern);
        layer->SetBuffer(&b);
    }
};

TEST_F(LayerFixture, ShowAndHideInvalidateOnlyOnChange) {
    GiveBuffer(4, 4);
    // Anything GiveBuffer caused is dropped from the count.
    counter.calls = 0;
    // The layer starts hidden, so hiding it changes nothing and does not call back.
    layer->Hide();
    EXPECT_EQ(counter.calls, 0);
    layer->Show();
    EXPECT_TRUE(layer->IsVisible());
    EXPECT_EQ(counter.calls, 1);
    layer->Show();
    EXPECT_EQ(counter.calls, 1);
    layer->Select();
    layer->Select();
    EXPECT_TRUE(layer->IsSelected());
    EXPECT_EQ(counter.calls, 2);
    layer->Deselect();
    layer->Hide();
    // Deselect and Hide each change a state, which adds two to the two before.
    EXPECT_EQ(counter.calls, 4);
    EXPECT_FALSE(layer->IsVisible());
}

TEST_F(LayerFixture, SetChangedGrowsAndClears) {
    // There is no manager here: marking works on the layer alone.
    GMBufferLayer l(nullptr, "x", 1, kBlendOver, false);
    l.SetChanged(true, TRect(0, 0, 0, 0), false);
    // An empty rectangle still sets the changed mark, though it adds no area.
    EXPECT_TRUE(l.IsChanged());
    EXPECT_EQ(l.ChangedRect(), TRect());
    l.SetChanged(true, TRect(0, 0, 4, 4), false);
    l.SetChanged(true, TRect(0, 0, 0, 0), false);
    EXPECT_EQ(l.ChangedRect(), TRect(0, 0, 4, 4));
    l.SetChanged(true, TRect(10, 10, 5, 5), false);
    // The box over both rectangles reaches 10 + 5 = 15.
    EXPECT_EQ(l.ChangedRect(), TRect(0, 0, 15, 15));
    l.SetChanged(false, TRect(3, 3, 2, 2), false);
    EXPECT_FALSE(l.IsChanged());
    // Clearing replaces the rectangle with the given one instead of emptying it, so (3, 3, 2, 2)
    // takes part in the growth further down.
    EXPECT_EQ(l.ChangedRect(), TRect(3, 3, 2, 2));
    TRect acc;
    // The accumulated rectangle outlives the clearing and needs its own reset.
    EXPECT_EQ(l.GetAccumulatedRect(acc), TRect(0, 0, 15, 15));
    l.ResetAccumulatedRect();
    EXPECT_EQ(l.GetAccumulatedRect(acc), TRect());
    // In picture coordinates the position is taken off first.
    l.SetPosition(TPoint{100, 50});
    l.SetChanged(true, TRect(110, 60, 1, 1), true);
    // (110, 60) less (100, 50) is (10, 10); joined with the left-over (3, 3, 2, 2) the box runs
    // from 3 to 11, a side of 8.
    EXPECT_EQ(l.ChangedRect(), TRect(3, 3, 8, 8));
    TRect changed;
    EXPECT_EQ(l.GetChangedBounds(changed), TRect(103, 53, 8, 8));
}

TEST_F(LayerFixture, PositionBoundsAndDrawing) {
    GiveBuffer(20, 10);
    layer->SetPosition(TPoint{100, 50});
    TRect b;
    EXPECT_EQ(layer->GetBounds(b), TRect(100, 50, 20, 10));
    TPoint p{105, 55};
    EXPECT_EQ(layer->PictureToLocal(p).x, 5);
    EXPECT_EQ(layer->LocalToPicture(p).x, 105);

    GBuffer dest(TRect(0, 0, 200, 100), 32);
    // The area ends at (110, 60), so only the left 10 columns of the 20 by 10 layer are drawn. The
    // layer was never shown: Draw itself does not ask for visibility.
    layer->Draw(&dest, TRect(90, 40, 20, 20));
    EXPECT_EQ(Get(dest, 100, 50), Pattern(0, 0));
    EXPECT_EQ(Get(dest, 109, 59), Pattern(9, 9));
    EXPECT_EQ(Get(dest, 110, 50), 0u);
    EXPECT_EQ(Get(dest, 99, 50), 0u);
    // An area that misses the layer draws nothing; other blend modes draw nothing.
    layer->Draw(&dest, TRect(0, 0, 50, 50));
    layer->SetBlendMode(7);
    layer->Draw(&dest, TRect(0, 0, 200, 100));
    // (115, 55) lies inside the layer, so a draw in mode 7 would have shown here.
    EXPECT_EQ(Get(dest, 115, 55), 0u);
}

TEST_F(LayerFixture, OverModeBlendsAndCopyModeCopiesAlpha) {
    GBuffer src(TRect(0, 0, 1, 1), 32);
    Paint(src, [](int32_t, int32_t) { return 0x80FF0000u; });
    layer->SetBuffer(&src);
    GBuffer dest(TRect(0, 0, 1, 1), 32);
    Paint(dest, [](int32_t, int32_t) { return 0xFF0000FFu; });
    layer->Draw(&dest, TRect(0, 0, 1, 1));
    // Copy mode replaces the opaque pixel with the source as it is, alpha included.
    EXPECT_EQ(Get(dest, 0, 0), 0x80FF0000u);
    Paint(dest, [](int32_t, int32_t) { return 0xFF0000FFu; });
    layer->SetBlendMode(kBlendOver);
    layer->Draw(&dest, TRect(0, 0, 1, 1));
    // Alpha 0x80 is 128 of 255: red becomes 128 (0x80), blue keeps 127 (0x7F), and the opaque
    // destination stays opaque.
    EXPECT_EQ(Get(dest, 0, 0), 0xFF80007Fu);
}

TEST_F(LayerFixture, CloneIsEqualButSeparate) {
    GiveBuffer(3, 3);
    layer->SetPosition(TPoint{7, 8});
    layer->SetUserData(42);
    layer->Show();
    // The clone joins no manager, so the test owns it.
    std::unique_ptr<LayerInterface> copy(layer->Clone());
    auto* c = dynamic_cast<GMBufferLayer*>(copy.get());
    ASSERT_NE(c, nullptr);
    TPoint pos;
    EXPECT_EQ(c->GetId(), 14);
    EXPECT_EQ(c->GetDepth(), 5);
    EXPECT_EQ(c->GetName(), "hair");
    EXPECT_EQ(c->GetPosition(pos).x, 7);
    EXPECT_EQ(c->GetBlendMode(), kBlendCopy);
    EXPECT_EQ(c->GetUserData(), 42);
    EXPECT_EQ(c->States(), layer->States());
    ASSERT_NE(c->GetBuffer(), layer->GetBuffer());
    EXPECT_EQ(Get(*c->GetBuffer(), 2, 2), Pattern(2, 2));
    // A write to the copy must not reach the original's pixels.
    kittest::Set(*c->GetBuffer(), 2, 2, 0);
    EXPECT_EQ(Get(*layer->GetBuffer(), 2, 2), Pattern(2, 2));
}

TEST_F(LayerFixture, ClearMakesTransparentWhiteWithUndo) {
    GiveBuffer(3, 3);
    layer->Select();
    // Clear saves the undo step itself: the test makes no SaveUndo call, yet can undo below.
    layer->Clear();
    EXPECT_EQ(Get(*layer->GetBuffer(), 1, 1), 0x00FFFFFFu);
    EXPECT_TRUE(layer->IsModified());
    EXPECT_FALSE(layer->IsSelected());
    EXPECT_TRUE(manager.fCanUndo);
    EXPECT_EQ(manager.UndoRedo(), 14);
    // Looked up afresh, because layer now points to the cleared object kept as the undo copy.
    auto* back = dynamic_cast<GMBufferLayer*>(manager.FindLayerById(14));
    EXPECT_EQ(Get(*back->GetBuffer(), 1, 1), Pattern(1, 1));
}

TEST(LayerKinds, IsKindOf) {
    GMBufferLayer l(nullptr, "", 0, 0, true);
    EXPECT_TRUE(l.IsVisible());
    EXPECT_TRUE(l.IsKindOf(long(FourCC("bufl"))));
    EXPECT_TRUE(l.IsKindOf(long(FourCC("layi"))));
    EXPECT_FALSE(l.IsKindOf(long(FourCC("size"))));
    // Starts non-empty, so a GetBounds that left it alone would be noticed.
    TRect b(1, 1, 1, 1);
    EXPECT_EQ(l.GetBounds(b), TRect());
    GBuffer dest(TRect(0, 0, 2, 2), 32);
    l.Draw(&dest, TRect(0, 0, 2, 2)); // no buffer: nothing
}

} // namespace
