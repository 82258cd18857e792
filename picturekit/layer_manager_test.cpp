/*
 * Exercises the layer manager with real buffers and a counting callback: depth order, the changed
 * area, the one-step undo, replacing the set and destruction. MakeLayer builds painted layers
 * without adding them, so each test decides whether the manager takes ownership. A counter
 * declared after the manager dies before it and has to be detached by the end of the test, since
 * the manager's destructor still calls back.
 */
#include "picturekit/layer_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "picturekit/gbuffer.h"
#include "picturekit/test_pixels.h"

using kittest::Get;
using kittest::Paint;

namespace {

using kittest::Counter;

// A layer of one colour, size and position.
GMBufferLayer* MakeLayer(LayerManager& m, long id, long depth, uint32_t colour,
                         TRect where = TRect(0, 0, 4, 4), long blend = kBlendCopy) {
    // The layer is told its manager but is no member until AddLayer; one that never joins must be
    // deleted by the test or queued for deletion.
    auto* l = new GMBufferLayer(&m, "layer", id, blend, false);
    l->SetDepth(depth);
    GBuffer b(TRect(0, 0, where.width, where.height), 32);
    Paint(b, [colour](int32_t, int32_t) { return colour; });
    l->SetBuffer(&b);
    l->SetPosition(TPoint{where.x, where.y});
    return l;
}

TEST(LayerManager, DrawsInAscendingDepthOneLayerPerDepth) {
    LayerManager m;
    // Added out of order, so the order found below can only come from the set.
    for (long depth : {24L, 0L, 11L}) {
        GMBufferLayer* l = MakeLayer(m, depth + 100, depth, 0xFF000000u | uint32_t(depth));
        m.AddLayer(l);
        l->Show();
    }
    std::vector<long> order;
    for (LayerInterface* l : m.GetLayers())
        order.push_back(l->GetDepth());
    EXPECT_EQ(order, (std::vector<long>{0, 11, 24}));
    GBuffer dest(TRect(0, 0, 4, 4), 32);
    m.DrawVisibleLayers(&dest, TRect(0, 0, 4, 4));
    EXPECT_EQ(Get(dest, 0, 0), 0xFF000018u); // depth 24 drawn last

    // Id 999 differs from the 111 of the layer already at depth 11, so the lookups tell which of
    // them the set kept.
    GMBufferLayer* twin = MakeLayer(m, 999, 11, 0xFFFFFFFF);
    m.AddLayer(twin);
    EXPECT_EQ(m.FindLayerByDepth(11)->GetId(), 111);
    EXPECT_EQ(m.FindLayerById(999), nullptr);
    EXPECT_TRUE(twin->IsChanged()); // marked even though refused
    // Removing the refused twin removes nothing: only that object may leave the set.
    m.RemoveLayer(twin);
    EXPECT_EQ(m.GetLayers().size(), 3u);
    // Refused by the set, so the manager will not delete it.
    delete twin;
    m.AddLayer(nullptr);
    m.RemoveLayer(nullptr);
    EXPECT_EQ(m.GetLayersWithState(kLayerVisible).size(), 3u);
}

TEST(LayerManager, DirtyRectangleAndCallback) {
    LayerManager m;
    Counter c;
    m.SetUpdatedCallback(&c);
    GMBufferLayer* a = MakeLayer(m, 1, 1, 0xFF000000, TRect(20, 20, 4, 4));
    m.AddLayer(a);
    // Counting starts here; calls made during setup are dropped.
    c.calls = 0;
    TRect r;
    m.Invalidate(false, TRect());
    EXPECT_EQ(m.GetChangedBounds(r), TRect());
    m.Invalidate(true, TRect(5, 5, 10, 10));
    m.Invalidate(true, TRect(0, 0, 2, 2));
    // The two rectangles join to their covering box, from 0 to 5 + 10 = 15 on both axes.
    EXPECT_EQ(m.GetDirtyRect(), TRect(0, 0, 15, 15));
    EXPECT_EQ(c.calls, 2);
    // The layer now holds (0, 0, 15, 15) as its own changed rectangle; shifted by its position
    // (20, 20) it ends at 35, which the joined area below shows.
    EXPECT_TRUE(a->IsChanged());
    // The manager hands layers picture rectangles as they are, and a layer's changed bounds add
    // its position: a moved layer widens the area, the dirty rectangle keeps it whole.
    EXPECT_EQ(m.GetChangedBounds(r), TRect(0, 0, 35, 35));
    m.Invalidate(true, TRect());
    EXPECT_EQ(c.calls, 3); // called even for an empty rectangle
    m.Invalidate(false, TRect());
    EXPECT_EQ(m.GetDirtyRect(), TRect());
    EXPECT_FALSE(a->IsChanged());
    EXPECT_EQ(c.calls, 3);
    EXPECT_FALSE(m.HasChangedVisibleLayer());
    a->Show();
    EXPECT_TRUE(m.HasChangedVisibleLayer());
    // Show dirties (20, 20, 4, 4). The layer takes the same numbers as local ones, so its area
    // ends at 20 + 20 + 4 = 44, hence a side of 24 from 20.
    EXPECT_EQ(m.GetChangedBounds(r), TRect(20, 20, 24, 24));
    EXPECT_EQ(m.SetUpdatedCallback(nullptr), &c);
}

TEST(LayerManager, OneStepUndoAndRedo) {
    LayerManager m;
    EXPECT_EQ(m.UndoRedo(), 0); // nothing saved
    GMBufferLayer* l11 = MakeLayer(m, 11, 11, 0xFF111111);
    GMBufferLayer* l13 = MakeLayer(m, 13, 13, 0xFF131313);
    m.AddLayer(l11);
    m.AddLayer(l13);
    const long before = m.fCurrentEditId;
    m.SaveUndo(l11);
    EXPECT_TRUE(m.fCanUndo);
    EXPECT_TRUE(m.fModified);
    EXPECT_EQ(m.fCurrentEditId, 1);
    // Edited after the save, so the copy keeps 0xFF111111 while the live layer shows 0xFFEEEEEE.
    Paint(*l11->GetBuffer(), [](int32_t, int32_t) { return 0xFFEEEEEEu; });

    EXPECT_EQ(m.UndoRedo(), 11);
    auto* live = dynamic_cast<GMBufferLayer*>(m.FindLayerById(11));
    // The copy itself is now the member; l11 has become the undo copy and still belongs to the
    // manager.
    EXPECT_NE(live, l11);
    EXPECT_EQ(Get(*live->GetBuffer(), 0, 0), 0xFF111111u);
    EXPECT_TRUE(m.fCanRedo);
    EXPECT_FALSE(m.fCanUndo);
    // Undo swaps the ids 1 and 0; the redo below swaps them again.
    EXPECT_EQ(m.fCurrentEditId, before);
    EXPECT_EQ(m.UndoRedo(), 11);
    live = dynamic_cast<GMBufferLayer*>(m.FindLayerById(11));
    // The second swap puts the original object back, with its edit.
    EXPECT_EQ(live, l11);
    EXPECT_EQ(Get(*live->GetBuffer(), 0, 0), 0xFFEEEEEEu);
    EXPECT_TRUE(m.fCanUndo);
    EXPECT_EQ(m.fCurrentEditId, 1);

    // Saving before editing 13 forgets the copy of 11.
    m.SaveUndo(l11);
    m.SaveUndo(l13);
    Paint(*l13->GetBuffer(), [](int32_t, int32_t) { return 0u; });
    Paint(*l11->GetBuffer(), [](int32_t, int32_t) { return 0u; });
    EXPECT_EQ(m.UndoRedo(), 13);
    EXPECT_EQ(Get(*dynamic_cast<GMBufferLayer*>(m.FindLayerById(13))->GetBuffer(), 0, 0), 0xFF131313u);
    // Layer 11 keeps its edit: the second save dropped the only copy that could have restored it.
    EXPECT_EQ(Get(*dynamic_cast<GMBufferLayer*>(m.FindLayerById(11))->GetBuffer(), 0, 0), 0u);
}

TEST(LayerManager, UndoWithoutItsLiveLayerDoesNothing) {
    LayerManager m;
    GMBufferLayer* l = MakeLayer(m, 5, 5, 0xFF050505);
    m.AddLayer(l);
    m.SaveUndo(l);
    m.RemoveLayer(l);
    // No member has id 5 any more, so nothing is swapped and the undo step stays available.
    EXPECT_EQ(m.UndoRedo(), 0);
    EXPECT_TRUE(m.fCanUndo);
    // Out of the set, so the test owns it; the undo copy stays with the manager.
    delete l;
}

TEST(LayerManager, SetLayersDeletesTheDropped) {
    LayerManager m;
    Counter c;
    GMBufferLayer* keep = MakeLayer(m, 1, 1, 0);
    GMBufferLayer* drop = MakeLayer(m, 2, 2, 0, TRect(9, 9, 3, 3));
    m.AddLayer(keep);
    m.AddLayer(drop);
    m.SetUpdatedCallback(&c);
    // Emptied so that only the dropped layer's bounds can show up in the dirty rectangle.
    m.Invalidate(false, TRect());
    LayerSet only{keep};
    m.SetLayers(only);
    EXPECT_EQ(m.GetLayers().size(), 1u);
    EXPECT_EQ(m.GetDirtyRect(), TRect(9, 9, 3, 3));
    // One call for the one dropped layer: clearing does not call back, and the kept layer is not
    // invalidated on its own account.
    EXPECT_EQ(c.calls, 1);
    // Queued twice, deleted once.
    GMBufferLayer* extra = MakeLayer(m, 3, 3, 0);
    m.DeleteLayer(extra);
    m.DeleteLayer(extra);
    m.FlushPendingDeletes();
    m.SetUpdatedCallback(nullptr);
}

TEST(LayerManager, DestructionInvalidatesEveryLayer) {
    Counter c;
    {
        LayerManager m;
        m.AddLayer(MakeLayer(m, 1, 1, 0));
        m.AddLayer(MakeLayer(m, 2, 2, 0));
        m.SaveUndo(m.FindLayerById(1));
        // Attached last, so the count holds the destructor's calls alone: one per layer, none for
        // the undo copy.
        m.SetUpdatedCallback(&c);
    }
    EXPECT_EQ(c.calls, 2);
}

} // namespace
