/*
 * Checks the face controller on small pictures, through the manager's layers and a view that
 * records invalidations. The tests mostly follow one pattern: set up a layer, clear the undo step
 * or the recorded calls so that setup leaves no trace, perform one operation, then look at pixels,
 * position, undo and modified state. Expected ids, depths and sizes are written as plain numbers,
 * so a change to the enum or the layer table shows up as a failure.
 */
#include "app/face_picture.h"

#include <gtest/gtest.h>

#include "app/picture_test_support.h"
#include "picturekit/effect_layers.h"
#include "picturekit/test_pixels.h"

using apptest::RecordingView;
using kittest::Get;
using kittest::Paint;
using kittest::Pattern;

namespace {

// GoogleTest makes a new fixture for each test, so layers, undo state and recorded calls do not
// carry over. The controller is left to the tests because constructing it is itself under test.
struct FaceFixture : ::testing::Test {
    GMPicture picture{TRect(0, 0, 400, 300)};
    RecordingView view;
    LayerImp* Layer(long id) { return picture.GetLayerManager().FindLayerById(id); }
    LayerManager& Manager() { return picture.GetLayerManager(); }
};

struct Row {
    long id;
    long depth;
    long blend;
    const char* kind; // "buffer", "tintsize", "tint"
};

TEST_F(FaceFixture, FirstControllerBuildsTheLayerTable) {
    GMFacePictureController c(&picture, &view);
    // Listed in creation order with literal ids, which checks the enum values as well as the
    // table.
    const Row rows[] = {
        {10, 0, kBlendCopy, "buffer"},  {11, 1, kBlendOver, "buffer"},    {12, 2, kBlendOver, "buffer"},
        {17, 14, kBlendOver, "buffer"}, {18, 10, kBlendCopy, "tintsize"}, {19, 11, kBlendOver, "tint"},
        {20, 13, kBlendOver, "buffer"}, {13, 22, kBlendOver, "buffer"},   {14, 23, kBlendOver, "buffer"},
        {15, 21, kBlendOver, "buffer"}, {16, 20, kBlendOver, "buffer"},   {21, 24, kBlendOver, "buffer"}};
    ASSERT_EQ(Manager().GetLayers().size(), 12u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        LayerImp* layer = Layer(row.id);
        // A fatal assertion, since the lines below dereference the pointer.
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetDepth(), row.depth);
        EXPECT_EQ(layer->GetBlendMode(), row.blend);
        EXPECT_FALSE(layer->IsVisible());
        EXPECT_EQ(layer->GetName(), "");
        // Both casts are tried on each row, so a plain buffer row must fail the two of them and a
        // tint row must not pass as the other kind.
        EXPECT_EQ(dynamic_cast<TintSizeLayer*>(layer) != nullptr, std::string(row.kind) == "tintsize");
        EXPECT_EQ(dynamic_cast<TintLayer*>(layer) != nullptr, std::string(row.kind) == "tint");
        GBuffer* pixels = layer->GetDrawBuffer();
        ASSERT_NE(pixels, nullptr);
        // Ids 13 to 16 start as 1 x 1. The lip layers 18 and 19 fall on the other side and must
        // span the full 400 x 300.
        const bool item = row.id >= 13 && row.id <= 16;
        EXPECT_EQ(pixels->GetWidth(), item ? 1 : 400);
        EXPECT_EQ(pixels->GetHeight(), item ? 1 : 300);
        EXPECT_EQ(Get(*pixels, 0, 0), 0x00FFFFFFu);
    }
    // Back to front.
    std::vector<long> order;
    // The manager keeps layers sorted by depth, not by creation: 17 was made fourth but has depth
    // 14, so it comes after 20 with depth 13.
    for (LayerInterface* layer : Manager().GetLayers())
        order.push_back(layer->GetId());
    EXPECT_EQ(order, (std::vector<long>{10, 11, 12, 18, 19, 20, 17, 16, 15, 13, 14, 21}));
    EXPECT_FALSE(c.CanUndo());
    EXPECT_FALSE(c.CanRedo());
    EXPECT_FALSE(c.IsModified());
}

TEST_F(FaceFixture, SecondControllerKeepsTheLayersButForgetsUndoAndModified) {
    {
        GMFacePictureController first(&picture, &view);
        GBuffer photo(TRect(0, 0, 400, 300), 32);
        Paint(photo, Pattern);
        first.SetLayer11Buffer(&photo);
        // Makes sure there is an undo step and a modified mark to forget; without them the checks
        // at the end would prove nothing.
        ASSERT_TRUE(first.CanUndo());
        ASSERT_TRUE(first.IsModified());
    }
    LayerImp* photoLayer = Layer(11);
    GMFacePictureController second(&picture, &view);
    // The same pointer means the layer was kept and not rebuilt, which equal ids alone would not
    // show.
    EXPECT_EQ(Layer(11), photoLayer);
    EXPECT_EQ(Manager().GetLayers().size(), 12u);
    EXPECT_EQ(Get(*Layer(11)->GetBuffer(), 7, 3), Pattern(7, 3));
    EXPECT_FALSE(second.CanUndo());
    EXPECT_FALSE(second.IsModified());
}

TEST(GMFacePictureDefines, PlaceholderTable) {
    // Runs past both ends of the lookup table, 10 and 22, so ids without an entry are covered too.
    for (long id = -1; id <= 30; ++id)
        EXPECT_EQ(GMFacePictureDefines::IsPlaceholderLayer(id), id >= 13 && id <= 16) << id;
}

TEST_F(FaceFixture, NullBufferResetsAsOneUndoStep) {
    GMFacePictureController c(&picture, &view);
    GBuffer hat(TRect(0, 0, 30, 20), 32);
    Paint(hat, Pattern);
    c.SetLayerBuffer(14, &hat);
    // Drops the step taken by setting the hat, so the one found below can only come from the
    // reset.
    c.ClearUndo();
    c.SetLayerBuffer(14, nullptr);
    EXPECT_TRUE(c.CanUndo());
    EXPECT_EQ(Layer(14)->GetBuffer()->GetWidth(), 1);
    // Undo answers with the id of the layer it restored. The 30 pixel width shows that the hat
    // itself came back, and Redo returns to the 1 pixel blank.
    EXPECT_EQ(c.Undo(), 14);
    EXPECT_EQ(Layer(14)->GetBuffer()->GetWidth(), 30);
    EXPECT_EQ(c.Redo(), 14);
    EXPECT_EQ(Layer(14)->GetBuffer()->GetWidth(), 1);
    // A blank of its own for an ordinary layer spans the picture.
    GBuffer* blank = c.MakeEmptyBuffer(20);
    EXPECT_EQ(blank->GetBounds(), TRect(0, 0, 400, 300));
    delete blank;
    blank = c.MakeEmptyBuffer(13);
    EXPECT_EQ(blank->GetBounds(), TRect(0, 0, 1, 1));
    delete blank;
}

TEST_F(FaceFixture, UndoWithoutAStepAnswersZeroAndStillRefreshes) {
    GMFacePictureController c(&picture, &view);
    // A refresh reaches the view only while some layer is visible, and new layers start hidden.
    // With this one shown, the two calls below must give two invalidations although neither finds
    // a step.
    Layer(10)->Show();
    view.invalidated.clear();
    EXPECT_EQ(c.Undo(), 0);
    EXPECT_EQ(c.Redo(), 0);
    EXPECT_EQ(view.invalidated.size(), 2u);
}

struct ScaleCase {
    const char* name;
    bool withSource;
    double scale;
    int32_t width, height; // of layer 11 afterwards
    int32_t x, y;          // its position afterwards
};

TEST_F(FaceFixture, SetScaledFaceCases) {
    // The refused scales keep 200 x 300 at (10, 20). At 1.03125 the sides are 206.25 and 309.375,
    // cut to 206 and 309; x becomes 10 - 6/2 = 7 and y 20 - 9/2 = 16, as 9/2 drops to 4.
    const ScaleCase cases[] = {
        {"null source", false, 0.5, 200, 300, 10, 20}, {"zero", true, 0.0, 200, 300, 10, 20},
        {"negative", true, -1.0, 200, 300, 10, 20},    {"below one pixel", true, 0.001, 200, 300, 10, 20},
        {"past the cap", true, 1e9, 200, 300, 10, 20}, {"shrink", true, 0.5, 100, 150, 60, 95},
        {"copy", true, 1.0, 200, 300, 10, 20},         {"grow, odd height", true, 1.03125, 206, 309, 7, 16},
    };
    GBuffer source(TRect(0, 0, 200, 300), 32);
    // The left half is one flat colour; the right half alternates its lowest bit by row, so a copy
    // that shifts rows by one would be noticed.
    Paint(source, [](int32_t x, int32_t y) { return x < 100 ? 0xFF0000FFu : 0xFF00FF00u | uint32_t(y & 1); });
    for (const ScaleCase& k : cases) {
        SCOPED_TRACE(k.name);
        // A picture per case keeps the size, position and undo step of one case out of the next.
        GMPicture face(TRect(0, 0, 400, 300));
        GMFacePictureController c(&face, &view);
        GBuffer start(TRect(0, 0, 200, 300), 32);
        c.SetLayer11Buffer(&start);
        LayerImp* layer = face.GetLayerManager().FindLayerById(11);
        layer->SetPosition(TPoint(10, 20));
        c.ClearUndo();
        c.SetScaledFace(k.withSource ? &source : nullptr, k.scale);
        EXPECT_EQ(layer->GetBuffer()->GetWidth(), k.width);
        EXPECT_EQ(layer->GetBuffer()->GetHeight(), k.height);
        TPoint at;
        layer->GetPosition(at);
        EXPECT_EQ(at.x, k.x);
        EXPECT_EQ(at.y, k.y);
        // The plain copy leaves the size unchanged yet still replaces the buffer, so it has to be
        // named here; width alone would class it with the refused cases.
        const bool changed = k.width != 200 || std::string(k.name) == "copy";
        EXPECT_EQ(c.CanUndo(), changed);
    }
    // The copy keeps the pixels; the shrink averages them.
    GMPicture face(TRect(0, 0, 400, 300));
    GMFacePictureController c(&face, &view);
    c.SetScaledFace(&source, 1.0);
    GBuffer* copied = face.GetLayerManager().FindLayerById(11)->GetBuffer();
    EXPECT_EQ(Get(*copied, 5, 5), 0xFF0000FFu);
    // Row 7 is odd, so the low bit is set.
    EXPECT_EQ(Get(*copied, 150, 7), 0xFF00FF01u);
    // Scales from source again and not from the layer, so the result does not depend on the copy
    // made before.
    c.SetScaledFace(&source, 0.5);
    GBuffer* shrunk = face.GetLayerManager().FindLayerById(11)->GetBuffer();
    EXPECT_EQ(Get(*shrunk, 10, 10), 0xFF0000FFu);
    // Pixel (80, 10) averages source rows 20 and 21, whose low bytes are 0 and 1. The mask leaves
    // out that byte, where the result depends on rounding.
    EXPECT_EQ(Get(*shrunk, 80, 10) & 0xFFFFFF00u, 0xFF00FF00u);
}

TEST_F(FaceFixture, ShowLayerTakesNoUndoStepAndKeepsTheModifiedMark) {
    GMFacePictureController c(&picture, &view);
    GBuffer hat(TRect(0, 0, 30, 20), 32);
    c.SetLayerBuffer(14, &hat); // the user's step
    c.ShowLayer(14);
    EXPECT_TRUE(Layer(14)->IsVisible());
    EXPECT_TRUE(c.CanUndo());
    EXPECT_TRUE(c.IsModified());
    // An answer of 14 shows that the step survived the guard, which drops a step when something
    // was recorded inside its scope.
    EXPECT_EQ(c.Undo(), 14); // still the user's step

    // The opposite start: with no step and no mark, showing a layer must not create either.
    c.ClearUndo();
    c.SetModified(false);
    c.ShowLayer(10);
    EXPECT_FALSE(c.CanUndo());
    EXPECT_FALSE(c.IsModified());
}

TEST_F(FaceFixture, UndoGuardDropsAStepTakenInside) {
    GMFacePictureController c(&picture, &view);
    GBuffer photo(TRect(0, 0, 400, 300), 32);
    c.SetLayer11Buffer(&photo); // an undo step already offered
    c.SetModified(false);
    {
        GMUndoGuard guard(Manager());
        c.SetLayer12Buffer(&photo); // replaces the step: it can no longer be offered
    }
    EXPECT_FALSE(c.CanUndo());
    EXPECT_FALSE(c.CanRedo());
    EXPECT_FALSE(c.IsModified());
    // Nothing taken inside: the flags stay.
    c.SetLayer11Buffer(&photo);
    {
        GMUndoGuard guard(Manager());
        // Showing a layer directly records no step, so the guard finds the edit id unchanged and
        // must leave undo and the modified mark alone.
        Layer(11)->Show();
    }
    EXPECT_TRUE(c.CanUndo());
    EXPECT_TRUE(c.IsModified());
}

TEST_F(FaceFixture, ShowLayerGivesAMissingBufferItsBlank) {
    GMFacePictureController c(&picture, &view);
    // A layer outside the table, added without pixels, since those made by the controller already
    // have a buffer and would not reach this branch of ShowLayer.
    auto* bare = new GMBufferLayer(&Manager(), "", 40, kBlendOver, false);
    bare->SetDepth(40);
    Manager().AddLayer(bare);
    c.ShowLayer(40);
    ASSERT_NE(bare->GetBuffer(), nullptr);
    // Id 40 is not a placeholder, so its blank is as wide as the picture and not 1 pixel.
    EXPECT_EQ(bare->GetBuffer()->GetWidth(), 400);
    EXPECT_TRUE(bare->IsVisible());
    EXPECT_FALSE(c.CanUndo());
    EXPECT_FALSE(c.IsModified());
}

TEST_F(FaceFixture, DisabledControllerRefreshesNothing) {
    GMFacePictureController c(&picture, &view);
    // One layer has to be visible beforehand; otherwise HasVisibleLayers would be false even
    // without disabling the controller.
    c.ShowLayer(10);
    view.invalidated.clear();
    c.SetEnabled(false);
    EXPECT_FALSE(c.HasVisibleLayers());
    GBuffer photo(TRect(0, 0, 400, 300), 32);
    // Three routes to a refresh are tried while disabled: a new buffer, showing a layer and a
    // direct call. None may reach the view.
    c.SetLayer10Buffer(&photo);
    c.ShowLayer(11);
    c.Refresh();
    EXPECT_TRUE(view.invalidated.empty());
    c.SetEnabled(true);
    EXPECT_TRUE(c.HasVisibleLayers());
    c.Refresh();
    EXPECT_FALSE(view.invalidated.empty());
}

TEST_F(FaceFixture, LipAndLipstickOperations) {
    GMFacePictureController c(&picture, &view);
    auto* lips = dynamic_cast<TintSizeLayer*>(Layer(18));
    auto* lipstick = dynamic_cast<TintLayer*>(Layer(19));
    // Both casts must succeed, because the pointers are used directly below.
    ASSERT_TRUE(lips && lipstick);
    c.SetLipTintStrength(0.6);
    c.SetLipZoom(2.0);
    c.SetLipZoom(0.05); // ignored by the layer
    c.SetLipstickIntensity(0.4);
    EXPECT_FALSE(c.CanUndo()); // none of these is a step
    EXPECT_DOUBLE_EQ(lips->GetTintStrength(), 0.6);
    EXPECT_DOUBLE_EQ(lips->GetZoom(), 2.0);
    EXPECT_DOUBLE_EQ(lipstick->GetIntensity(), 0.4);

    c.SetLipTintColor(0x00123456);
    EXPECT_EQ(lips->GetTintColor(), 0x00123456u);
    EXPECT_TRUE(c.CanUndo());
    c.SetLipstickColor(0x00ABCDEF);
    EXPECT_EQ(c.GetLipstickColor(), 0x00ABCDEFu);
    // Two colour steps were taken, on layer 18 and then 19, and Undo returns the later one. The
    // lipstick goes back to the colour its layer had at creation.
    EXPECT_EQ(c.Undo(), 19);
    EXPECT_EQ(c.GetLipstickColor(), 0x00FF1010u);
}

TEST_F(FaceFixture, ClearAndHide) {
    GMFacePictureController c(&picture, &view);
    GBuffer paint(TRect(0, 0, 400, 300), 32);
    Paint(paint, Pattern);
    c.SetLayerBuffer(17, &paint);
    c.ShowLayer(17);
    c.ClearUndo();
    c.ClearLayer(17);
    // Clearing leaves the same value as a fresh blank, while the layer keeps its buffer.
    EXPECT_EQ(Get(*Layer(17)->GetBuffer(), 9, 9), 0x00FFFFFFu);
    EXPECT_TRUE(c.CanUndo());
    c.HideLayer(17);
    EXPECT_FALSE(Layer(17)->IsVisible());
    c.RemoveAllLayers();
    EXPECT_TRUE(Manager().GetLayers().empty());
    // After removal the lookup has to answer null, which the controller's setters rely on to skip
    // a missing layer.
    EXPECT_EQ(c.GetBufferLayer(17), nullptr);
}

} // namespace
