/*
 * Drives the neck panel with clicks, keys and strokes and checks the pixels, alpha and visibility
 * of the layers afterwards. ReachNeck imports a photograph and walks to the panel. Tests that need
 * an existing lip mask go on to define lips, paint there and return through PaintLipsAndGoBack.
 * LipMask reduces that mask to one number, so a kept mask and an emptied one are easy to tell
 * apart.
 */
#include "app/mask_neck_scene.h"

#include "app/mask_road_test_support.h"

namespace {

using roadtest::RoadTest;
namespace headless = host::headless;

class MaskNeckTest : public RoadTest {
protected:
    // Click ends with an idle pass, so the panel being left has finished stopping before the next
    // button is used.
    void ReachNeck() {
        Import();
        Click(position->nextButton);
        Click(defineFace->forwardButton);
    }
    // The lip layer's alpha summed, a measure of the lip mask.
    long LipMask() const {
        GBuffer* lips = Buffer(kFaceLipAreaLayer);
        // The largest possible sum is 124 * 153 * 255 = 4837860, which fits a 32-bit long.
        long sum = 0;
        for (int32_t y = 0; y < lips->GetBounds().height; ++y)
            for (int32_t x = 0; x < lips->GetBounds().width; ++x)
                sum += kittest::Get(*lips, x, y) >> 24;
        return sum;
    }
    // A lip mask painted on define lips, then back to mask neck.
    void PaintLipsAndGoBack() {
        Stroke(defineLips, 110, 230, 150, 250);
        // A failed ASSERT here leaves only this helper; the calling test runs on.
        ASSERT_GT(LipMask(), 0);
        // The answer is queued before the click, because the question is asked while the click is
        // being handled.
        headless::ScriptMessageBoxAnswers({host::kIDOK});
        Click(defineLips->backButton);
        ASSERT_TRUE(Playing(maskNeck));
    }
};

TEST_F(MaskNeckTest, PaintLowersAndEraseRaisesTheNeckLayersAlpha) {
    ReachNeck();
    const TPoint at = Position(kFaceNeckLayer);
    // Turns view coordinates into layer coordinates. With the layer at (32, 37), the point (132,
    // 260) is pixel (100, 223).
    const int32_t x = 132 - at.x, y = 260 - at.y;
    Click(maskNeck->clearButton); // the neck is the face again: opaque inside the face mask
    // The pixel is opaque already, so erasing must leave it at 255; the paint press then has the
    // full way down to 0.
    Choose(maskNeck->eraseButton);
    Press(maskNeck, 132, 260);
    EXPECT_EQ(Alpha(kFaceNeckLayer, x, y), 255);
    Choose(maskNeck->paintButton);
    Press(maskNeck, 132, 260);
    EXPECT_EQ(Alpha(kFaceNeckLayer, x, y), 0);
    EXPECT_EQ(Pixel(kFaceNeckLayer, x, y) & 0xFFFFFF, roadtest::PhotoPixel(x, y) & 0xFFFFFF);
    // The face layer is not touched.
    EXPECT_FALSE(Shown(kFacePhotoLayer));
    Click(maskNeck->cancelButton);
}

TEST_F(MaskNeckTest, ClearGivesTheNeckTheFaceMaskAgain) {
    ReachNeck();
    Stroke(maskNeck, 60, 100, 200, 100);
    // Proves that the stroke changed something, as otherwise the comparison after the clear would
    // pass without any clearing.
    EXPECT_FALSE(roadtest::SamePixels(*Buffer(kFaceNeckLayer), *Buffer(kFacePhotoLayer)));
    // Sent as a key instead of a button click, so the keyboard way to the clear action is covered
    // too.
    Key(maskNeck, 46);
    EXPECT_TRUE(roadtest::SamePixels(*Buffer(kFaceNeckLayer), *Buffer(kFacePhotoLayer)));
    Click(maskNeck->cancelButton);
}

TEST_F(MaskNeckTest, NextCutsTheLipAreaOverWhiteWithAnEmptyMaskAfterANewNeck) {
    ReachNeck();
    // A new mask is enough to empty the lip mask, even though no stroke is made here.
    ASSERT_TRUE(maskNeck->maskIsNew);
    Click(maskNeck->forwardButton);
    ASSERT_TRUE(Playing(defineLips));
    GBuffer* lips = Buffer(kFaceLipAreaLayer);
    ASSERT_EQ(lips->GetBounds().width, 124);
    ASSERT_EQ(lips->GetBounds().height, 153);
    EXPECT_EQ(LipMask(), 0);
    const TPoint at = Position(kFacePhotoLayer);
    // Inside the face mask the photograph's colours; where the face mask cleared it, white.
    const int32_t px = 132, py = 200;
    // View point (132, 200) is lip pixel (64, 35). The alpha is masked off because it is 0 in an
    // empty lip mask.
    EXPECT_EQ(Pixel(kFaceLipAreaLayer, px - 68, py - 165) & 0xFFFFFF,
              roadtest::PhotoPixel(px - at.x, py - at.y) & 0xFFFFFF);
    EXPECT_EQ(Pixel(kFaceLipAreaLayer, 2, 105) & 0xFFFFFF, 0xFFFFFFu); // (70, 270): outside the face mask
    // The backdrop is white again and the neck hidden.
    EXPECT_EQ(Pixel(kFaceBackdropLayer, 0, 0), 0xFFFFFFFFu);
    EXPECT_FALSE(Shown(kFaceNeckLayer));
    Click(defineLips->cancelButton);
}

TEST_F(MaskNeckTest, BackFromTheLipsAndNextWithoutAStrokeKeepsTheLipMask) {
    ReachNeck();
    Click(maskNeck->forwardButton);
    PaintLipsAndGoBack();
    EXPECT_FALSE(maskNeck->maskIsNew);
    const long mask = LipMask();
    // Nothing was edited since the return, so there is nothing to undo and the old alpha is
    // carried over to the new cut.
    Click(maskNeck->forwardButton);
    EXPECT_EQ(LipMask(), mask);
    Click(defineLips->cancelButton);
}

TEST_F(MaskNeckTest, AStrokeAFillOrAClearBeforeNextEmptiesTheLipMask) {
    // The passes share one fixture, so each has to leave the road by Cancel before the next one
    // imports again.
    for (int edit = 0; edit < 3; ++edit) {
        SCOPED_TRACE(edit);
        ReachNeck();
        Click(maskNeck->forwardButton);
        PaintLipsAndGoBack();
        if (edit == 0) {
            // This stroke lies outside the lip area, which starts at column 68 and row 165: an
            // edit anywhere on the neck empties the lip mask.
            Stroke(maskNeck, 20, 20, 40, 40);
        } else if (edit == 1) {
            Choose(maskNeck->fillButton);
            Press(maskNeck, 132, 150);
            Choose(maskNeck->paintButton);
        } else {
            Click(maskNeck->clearButton);
        }
        Click(maskNeck->forwardButton);
        EXPECT_EQ(LipMask(), 0);
        Click(defineLips->cancelButton);
    }
}

TEST_F(MaskNeckTest, TheLipAreaIsTheSameRectangleWhereverThePhotographWasMoved) {
    Import();
    // Moves the photograph off its centred place, which must not shift the cut, as its rectangle
    // is fixed in picture coordinates.
    for (int i = 0; i < 15; ++i)
        position->OnMove(4); // down
    Click(position->nextButton);
    Click(defineFace->forwardButton);
    Click(maskNeck->forwardButton);
    EXPECT_EQ(Buffer(kFaceLipAreaLayer)->GetBounds().height, 153);
    // The position is read after define lips is left, since that panel presents the lips enlarged.
    Click(defineLips->forwardButton);
    EXPECT_EQ(Position(kFaceLipAreaLayer).x, 68);
    EXPECT_EQ(Position(kFaceLipAreaLayer).y, 165);
}

} // namespace
