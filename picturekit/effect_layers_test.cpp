/*
 * Tests four kinds of effect layer by painting known pixels into a source picture, drawing the
 * layer into a 32-bit destination and reading single pixels back. The sized layers are checked for
 * their geometry under zoom, the tinting and HSL layers for their colours. The rebuild counter
 * shows that a derived picture is kept while nothing changes and made again after a change. Direct
 * calls of Draw are bracketed by BeginDraw and EndDraw on the destination, and pixels are read
 * after EndDraw.
 */
#include "picturekit/effect_layers.h"

#include <gtest/gtest.h>

#include <memory>

#include "picturekit/tools_test_support.h"

using kittest::Get;
using kittest::Paint;
using kittest::Pattern;
using tooltest::Solid;

namespace {

struct EffectFixture : ::testing::Test {
    LayerManager manager;
    // The id doubles as the depth, so layers made with rising ids also get rising depths.
    template <class L> L* Make(long id, uint32_t blend = kBlendCopy) {
        auto* layer = new L(&manager, "effect", id, blend, false);
        layer->SetDepth(id);
        manager.AddLayer(layer);
        return layer;
    }
    void Give(GMBufferLayer* layer, int32_t w, int32_t h) {
        GBuffer b(TRect(0, 0, w, h), 32);
        Paint(b, Pattern);
        layer->SetBuffer(&b);
    }
};

// Zooming moves the corner out by half of the growth, in whole pixels: x is 68 - (496 - 124) / 2 =
// -118 and y is 165 - (612 - 153) / 2 = 165 - 229 = -64.
TEST_F(EffectFixture, AZoomedSizeLayerKeepsItsCentreAndMapsPoints) {
    auto* lips = Make<TintSizeLayer>(1);
    lips->SetPosition(TPoint{68, 165});
    Give(lips, 124, 153);
    lips->SetZoom(4.0);
    GBuffer* shown = lips->GetShownBuffer();
    EXPECT_EQ(shown->GetWidth(), 496);
    EXPECT_EQ(shown->GetHeight(), 612);
    TPoint at;
    lips->GetPosition(at);
    EXPECT_EQ(at.x, -118);
    EXPECT_EQ(at.y, -64);
    // From picture to source: (70 + 118) / 4 = 47 and (100 + 64) / 4 = 41.
    TPoint p{70, 100};
    lips->PictureToLocal(p);
    EXPECT_EQ(p.x, 47);
    EXPECT_EQ(p.y, 41);
    TRect bounds;
    EXPECT_EQ(lips->GetBounds(bounds), TRect(-118, -64, 496, 612));
    EXPECT_EQ(lips->GetDrawBuffer()->GetWidth(), 124); // the tools paint into the source

    // Ignored: too small a zoom.
    lips->SetZoom(0.05);
    // The refused value must leave the old zoom and the very same shown buffer, hence the
    // comparison of pointers.
    EXPECT_EQ(lips->GetZoom(), 4.0);
    EXPECT_EQ(lips->GetShownBuffer(), shown);
    // A new picture of the same size at the same zoom does not move the layer.
    Give(lips, 124, 153);
    lips->GetPosition(at);
    EXPECT_EQ(at.x, -118);
    EXPECT_EQ(at.y, -64);
    // Back to 1: the centre stays.
    lips->SetZoom(1.0);
    // The height difference of 459 is odd. The same 229 that was taken off is added back, so the
    // layer does not drift by a pixel.
    lips->GetPosition(at);
    EXPECT_EQ(at.x, 68);
    EXPECT_EQ(at.y, 165);
}

TEST_F(EffectFixture, SizeLayerStretchesItsSourceAndRebuildsOnlyWhenChanged) {
    auto* layer = Make<SizeLayer>(1);
    Give(layer, 10, 8);
    layer->SetZoom(2.0); // 20 x 16 at (-5, -4)
    GBuffer dest(TRect(0, 0, 30, 30), 32);
    // Read after the picture and the zoom are set, so that only rebuilds caused by drawing are
    // counted.
    const int before = layer->GetRebuildCount();
    dest.BeginDraw();
    layer->Draw(&dest, TRect(0, 0, 30, 30));
    layer->Draw(&dest, TRect(0, 0, 30, 30));
    dest.EndDraw();
    EXPECT_EQ(layer->GetRebuildCount(), before);
    // Picture (x, y) shows source ((x + 5) / 2, (y + 4) / 2).
    EXPECT_EQ(Get(dest, 0, 0), Pattern(2, 2));
    // (14 + 5) / 2 = 9 and (11 + 4) / 2 = 7 give the last source pixel; (14, 11) is also the last
    // picture point the 20 x 16 layer covers.
    EXPECT_EQ(Get(dest, 14, 11), Pattern(9, 7));
    EXPECT_EQ(Get(dest, 6, 3), Pattern(5, 3));
    layer->MarkModified();
    dest.BeginDraw();
    layer->Draw(&dest, TRect(0, 0, 30, 30));
    layer->Draw(&dest, TRect(0, 0, 30, 30));
    dest.EndDraw();
    EXPECT_EQ(layer->GetRebuildCount(), before + 1);
}

TEST_F(EffectFixture, TintSizeLayerTintsWhatItShowsAndSavesUndoForTheColour) {
    auto* lips = Make<TintSizeLayer>(1);
    GBuffer mask(TRect(0, 0, 4, 4), 32);
    Paint(mask, [](int32_t x, int32_t) { return x < 2 ? 0xFF0000FFu : 0x00000000u; });
    lips->SetBuffer(&mask);
    lips->SetTintStrength(1.0);
    lips->SetTintColor(0x00FF0000);
    EXPECT_TRUE(manager.fCanUndo);
    GBuffer dest(TRect(0, 0, 4, 4), 32);
    Paint(dest, [](int32_t, int32_t) { return 0xFF00FF00u; });
    // The manager passes over the layer, so the green stays. Draw called directly, as below,
    // paints it all the same.
    manager.DrawVisibleLayers(&dest, TRect(0, 0, 4, 4)); // hidden: nothing
    EXPECT_EQ(Get(dest, 0, 0), 0xFF00FF00u);
    dest.BeginDraw();
    lips->Draw(&dest, TRect(0, 0, 4, 4));
    dest.EndDraw();
    const uint32_t tinted = Get(dest, 0, 0);
    EXPECT_EQ(tinted & 0xFF00FFFF, 0xFF000000u); // towards red at full strength, opaque
    // Red may end one short of 0xFF, which leaves room for rounding.
    EXPECT_GE((tinted >> 16) & 0xFF, 0xFEu);
    EXPECT_EQ(Get(dest, 3, 3), 0x00000000u); // copy mode: the clear part is copied too
}

// Under the left half of the mask (opaque) the picture goes grey; the right half stays.
struct TintFixture : EffectFixture {
    TintLayer* lipstick = nullptr;
    // Two columns wider than the mask, so x = 4 and x = 5 lie outside the layer.
    GBuffer dest{TRect(0, 0, 6, 4), 32};
    void SetUp() override {
        lipstick = Make<TintLayer>(1, kBlendOver);
        GBuffer mask(TRect(0, 0, 4, 4), 32);
        Paint(mask, [](int32_t x, int32_t) { return x < 2 ? 0xFFFFFFFFu : 0x00FFFFFFu; });
        lipstick->SetBuffer(&mask);
        Reset();
    }
    // Red rises with x from 40 to 240 while green and blue stay at 0x30 and 0x20, so no column
    // starts out grey.
    void Reset() {
        Paint(dest, [](int32_t x, int32_t) { return 0xFF000000u | uint32_t(40 + 40 * x) << 16 | 0x3020; });
    }
    void Draw() {
        dest.BeginDraw();
        lipstick->Draw(&dest, TRect(0, 0, 6, 4));
        dest.EndDraw();
    }
};

TEST_F(TintFixture, RebuildsOncePerChangeButDesaturatesEveryDrawing) {
    lipstick->SetIntensity(0.0); // the colour adds nothing: what is seen is the grey picture
    Draw();
    EXPECT_EQ(lipstick->GetRebuildCount(), 1);
    for (int x = 0; x < 2; ++x) {
        uint32_t p = Get(dest, x, 1);
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_EQ((p >> 16) & 0xFF, (p >> 8) & 0xFF) << x;
        EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF) << x;
    }
    // Column 3 lies under the clear half of the mask (40 + 40 * 3 = 160) and column 5 beyond the
    // layer (240), so both keep their colours.
    EXPECT_EQ(Get(dest, 3, 1), 0xFF000000u | 160u << 16 | 0x3020);
    EXPECT_EQ(Get(dest, 5, 1), 0xFF000000u | 240u << 16 | 0x3020);
    const uint32_t grey = Get(dest, 0, 1);
    // Brings the colours back. Without it the second drawing would start from grey and could not
    // show that desaturating happened again.
    Reset();
    Draw(); // no change: no rebuild, the same picture
    EXPECT_EQ(lipstick->GetRebuildCount(), 1);
    EXPECT_EQ(Get(dest, 0, 1), grey);
    lipstick->SetIntensity(1.0);
    Draw();
    Draw();
    EXPECT_EQ(lipstick->GetRebuildCount(), 2);
    EXPECT_EQ(Get(dest, 0, 1) & 0x00FFFFFF, 0x00FF1010u); // the colour, fully through the mask

    // The clone is not added to the manager, so the test owns it. Its count of 1, where the
    // original stands at 2, shows that the counter is not carried over.
    std::unique_ptr<TintLayer> copy(static_cast<TintLayer*>(lipstick->Clone()));
    dest.BeginDraw();
    copy->Draw(&dest, TRect(0, 0, 6, 4));
    dest.EndDraw();
    EXPECT_EQ(copy->GetRebuildCount(), 1); // a copy rebuilds when first drawn
}

TEST_F(TintFixture, ClearEmptiesTheSourceToo) {
    lipstick->Clear();
    // The pixel was 0xFFFFFFFF: its alpha is gone and its white is left, in the source as well as
    // in the buffer.
    EXPECT_EQ(Get(*lipstick->GetSource(), 0, 0), 0x00FFFFFFu);
    EXPECT_EQ(Get(*lipstick->GetBuffer(), 0, 0), 0x00FFFFFFu);
    EXPECT_TRUE(manager.fCanUndo);
}

TEST_F(EffectFixture, HSLLayerRebuildsOnlyWhenAValueChanges) {
    auto* scene = Make<HSLLayer>(1);
    GBuffer picture(TRect(0, 0, 3, 3), 32);
    Paint(picture, [](int32_t, int32_t) { return 0x80806040u; });
    scene->SetBuffer(&picture);
    // Leaves the layer unchanged after SetBuffer, so that IsChanged below tells only what
    // SetSaturation did.
    manager.Invalidate(false, TRect());
    scene->SetSaturation(0); // the current value: nothing marked
    EXPECT_FALSE(scene->IsChanged());
    GBuffer dest(TRect(0, 0, 3, 3), 32);
    auto draw = [&] {
        dest.BeginDraw();
        scene->Draw(&dest, TRect(0, 0, 3, 3));
        dest.EndDraw();
    };
    draw();
    draw();
    EXPECT_EQ(scene->GetRebuildCount(), 1);
    EXPECT_EQ(Get(dest, 1, 1) >> 24, 0xFFu); // the shown picture is opaque
    const uint32_t plain = Get(dest, 1, 1);
    scene->SetLightness(200);
    EXPECT_TRUE(scene->IsChanged());
    draw();
    draw();
    EXPECT_EQ(scene->GetRebuildCount(), 2);
    EXPECT_GT(Get(dest, 1, 1) & 0xFF, plain & 0xFF);
    // The adjustment lives only in the derived picture: the source keeps its half-transparent
    // 0x80806040 even after the lightness was raised.
    EXPECT_EQ(scene->GetBuffer(), scene->GetDrawBuffer()); // both the source
    EXPECT_EQ(Get(*scene->GetBuffer(), 1, 1), 0x80806040u);
}

TEST_F(EffectFixture, EffectLayersWithoutAPictureDrawNothing) {
    GBuffer dest(TRect(0, 0, 2, 2), 32);
    Paint(dest, [](int32_t, int32_t) { return 0xFF123456u; });
    auto* a = Make<TintSizeLayer>(1);
    auto* b = Make<TintLayer>(2);
    auto* c = Make<HSLLayer>(3);
    dest.BeginDraw();
    // The casts give the braced list one element type; three different pointer types would not
    // deduce.
    for (LayerInterface* l :
         {static_cast<LayerInterface*>(a), static_cast<LayerInterface*>(b), static_cast<LayerInterface*>(c)})
        l->Draw(&dest, TRect(0, 0, 2, 2));
    dest.EndDraw();
    // Zooming and clearing must also cope with a layer that has no picture, and its bounds stay
    // empty.
    a->SetZoom(3.0);
    a->Clear();
    b->Clear();
    TRect r;
    EXPECT_EQ(a->GetBounds(r), TRect());
    EXPECT_EQ(Get(dest, 1, 1), 0xFF123456u);
}

} // namespace
