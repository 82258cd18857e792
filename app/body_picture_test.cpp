/*
 * Runs the body picture controller on a real 300 by 200 picture and inspects the layers directly,
 * past the controller. The tests cover the layers a new picture gets, what counts as an undo step,
 * and how missing layers or unusable input are handled.
 */
#include "app/body_picture.h"

#include <gtest/gtest.h>

#include "app/picture_test_support.h"
#include "picturekit/effect_layers.h"
#include "picturekit/test_pixels.h"

using apptest::RecordingView;
using kittest::Get;
using kittest::Paint;
using kittest::Pattern;

namespace {

struct BodyFixture : ::testing::Test {
    // The picture and view are fixture members and the controllers are locals of the tests, so a
    // controller is gone before the picture it works on.
    GMPicture picture{TRect(0, 0, 300, 200)};
    RecordingView view;
    LayerImp* Layer(long id) { return picture.GetLayerManager().FindLayerById(id); }
};

TEST_F(BodyFixture, NewPictureHasThreeHiddenLayers) {
    GMBodyPictureController c(&picture, &view);
    ASSERT_EQ(picture.GetLayerManager().GetLayers().size(), 3u);
    for (long id : {0L, 1L, 2L}) {
        ASSERT_NE(Layer(id), nullptr);
        EXPECT_EQ(Layer(id)->GetDepth(), id);
        EXPECT_FALSE(Layer(id)->IsVisible());
    }
    EXPECT_EQ(Layer(0)->GetBlendMode(), kBlendCopy);
    EXPECT_EQ(Layer(1)->GetBlendMode(), kBlendCopy);
    EXPECT_EQ(Layer(2)->GetBlendMode(), kBlendOver);
    EXPECT_EQ(Layer(1)->GetName(), "layer name");
    EXPECT_NE(dynamic_cast<HSLLayer*>(Layer(1)), nullptr);
    // Only the scene gets a buffer at creation; backdrop and face stay null until one is set.
    EXPECT_EQ(Layer(0)->GetBuffer(), nullptr);
    EXPECT_EQ(Layer(2)->GetBuffer(), nullptr);
    ASSERT_NE(Layer(1)->GetBuffer(), nullptr);
    EXPECT_EQ(Layer(1)->GetBuffer()->GetBounds(), TRect(0, 0, 300, 200));
    EXPECT_EQ(Get(*Layer(1)->GetBuffer(), 4, 4), 0x00000000u);
    EXPECT_FALSE(c.CanUndo());
    EXPECT_FALSE(c.IsModified());
    // A twin over the same picture creates nothing.
    LayerImp* scene = Layer(1);
    // The layer list is no longer empty, so the constructor skips CreateLayers, whose
    // RemoveAllLayers would have replaced the scene layer.
    GMBodyPictureController twin(&picture, &view);
    EXPECT_EQ(Layer(1), scene);
}

TEST_F(BodyFixture, AdjustmentsAreNoUndoStep) {
    GMBodyPictureController c(&picture, &view);
    GBuffer face(TRect(0, 0, 40, 40), 32);
    // This step comes before the sliders on purpose: if a slider recorded a step, the Undo below
    // would take that one back first.
    c.SetLayer2Buffer(&face);
    c.SetLightness(30);
    c.SetSaturation(-20);
    EXPECT_EQ(c.GetLightness(), 30);
    EXPECT_EQ(c.GetSaturation(), -20);
    EXPECT_EQ(c.Undo(), 2); // the buffer change, not the sliders
    EXPECT_EQ(c.GetLightness(), 30);
}

TEST_F(BodyFixture, AdjustmentsWithoutAnHSLSceneLayer) {
    GMBodyPictureController c(&picture, &view);
    c.RemoveAllLayers();
    auto* plain = new GMBufferLayer(&picture.GetLayerManager(), "", 1, kBlendCopy, false);
    picture.GetLayerManager().AddLayer(plain);
    // With no HSLLayer to find, the cast gives null, so the 50 is dropped and the getters answer 0
    // instead of the value just set.
    c.SetLightness(50);
    c.SetSaturation(50);
    EXPECT_EQ(c.GetLightness(), 0);
    EXPECT_EQ(c.GetSaturation(), 0);
    EXPECT_FALSE(c.CanUndo());
}

TEST_F(BodyFixture, ScaledFaceKeepsThePosition) {
    GMBodyPictureController c(&picture, &view);
    GBuffer face(TRect(0, 0, 200, 300), 32);
    Paint(face, Pattern);
    Layer(2)->SetPosition(TPoint(7, 9));
    // Neither call yields a scaled copy, so the face layer must still have no buffer afterwards.
    c.SetScaledFace(nullptr, 0.5);
    c.SetScaledFace(&face, 0.0);
    EXPECT_EQ(Layer(2)->GetBuffer(), nullptr);
    c.SetScaledFace(&face, 0.5);
    ASSERT_NE(Layer(2)->GetBuffer(), nullptr);
    // 200 by 300 at 0.5 gives 100 by 150, while the position set before, 7 and 9, is not scaled.
    EXPECT_EQ(Layer(2)->GetBuffer()->GetWidth(), 100);
    EXPECT_EQ(Layer(2)->GetBuffer()->GetHeight(), 150);
    TPoint at;
    Layer(2)->GetPosition(at);
    EXPECT_EQ(at.x, 7);
    EXPECT_EQ(at.y, 9);
    EXPECT_TRUE(c.CanUndo());
}

TEST_F(BodyFixture, BlanksAlwaysSpanThePicture) {
    for (long id = -2; id <= 5; ++id)
        EXPECT_FALSE(GMBodyPictureDefines::IsPlaceholderLayer(id));
    GMBodyPictureController c(&picture, &view);
    c.SetLayer0Buffer(nullptr);
    // A null buffer becomes a blank of the full picture size, because IsPlaceholderLayer answers
    // false for the backdrop. The blank is 0x00FFFFFF, unlike the 0x00000000 that CreateLayers
    // fills the scene with.
    EXPECT_EQ(Layer(0)->GetBuffer()->GetBounds(), TRect(0, 0, 300, 200));
    EXPECT_EQ(Get(*Layer(0)->GetBuffer(), 1, 1), 0x00FFFFFFu);
    EXPECT_TRUE(c.CanUndo());
}

} // namespace
