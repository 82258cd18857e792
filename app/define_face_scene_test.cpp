/*
 * Checks the face mask by driving the panel with mouse events and clicks and then reading layer
 * pixels back. The first tests cover the tools: brush, eraser, fill and Clear, with alpha as the
 * measure. The last two follow the mask into the neck panel, where a changed face mask must
 * replace the neck and an untouched one must leave it alone.
 */
#include "app/define_face_scene.h"

#include <cmath>

#include "app/mask_road_test_support.h"
#include "picturekit/filters.h"

namespace {

using roadtest::RoadTest;

class DefineFaceTest : public RoadTest {
protected:
    // On define face after an import, the face layer's alpha set to a everywhere.
    void EnterWithAlpha(uint8_t a) {
        Import();
        Click(position->nextButton);
        GBuffer face;
        ASSERT_TRUE(CopyLayerBuffer(&face, Picture(), kFacePhotoLayer, false));
        GFillFilter fill;
        // The alpha goes into the top byte: 200 becomes 0xC8000000.
        fill.SetAlpha(uint32_t(a) << 24);
        fill.Apply(&face, face.GetBounds());
        defineFace->controller->SetLayer11Buffer(&face);
        // Setting the buffer is itself undoable. Without this, the preparation would pass for an
        // edit by the user.
        defineFace->controller->ClearUndo();
    }
};

// One stamp of the medium brush at a point changes only alpha, by the brush's own alpha m:
// paint a * (255 - m) / 255, erase 255 - (255 - a) * (255 - m) / 255.
TEST_F(DefineFaceTest, PaintLowersAndEraseRaisesTheFaceLayersAlphaByTheBrush) {
    GBuffer brush;
    ASSERT_TRUE(roadtest::ReadMedia("Brushes\\brushm.plr", brush));
    const TRect bb = brush.GetBounds();
    for (bool erase : {false, true}) {
        SCOPED_TRACE(erase);
        EnterWithAlpha(200);
        // The panel starts with the paint tool, so just the eraser has to be chosen.
        if (erase)
            Choose(defineFace->eraseButton);
        const TPoint at = Position(kFacePhotoLayer);
        GBuffer before;
        ASSERT_TRUE(CopyLayerBuffer(&before, Picture(), kFacePhotoLayer, false));
        Press(defineFace, 132, 150);
        // The panel shows the face unscaled, so taking off the layer's position turns the mouse
        // point into a buffer pixel.
        const int32_t cx = 132 - at.x, cy = 150 - at.y;
        int changed = 0;
        for (int32_t y = 0; y < bb.height; ++y)
            for (int32_t x = 0; x < bb.width; ++x) {
                const uint32_t m = kittest::Get(brush, x, y) >> 24;
                const int32_t lx = cx - bb.width / 2 + x, ly = cy - bb.height / 2 + y;
                // From 200, a brush alpha of 128 gives 200 * 127 / 255 = 99 when painting and 255
                // - 55 * 127 / 255 = 228 when erasing. At 0 both leave 200, and at 255 they give 0
                // and 255.
                const uint32_t want = erase ? 255 - (255 - 200) * (255 - m) / 255 : 200 * (255 - m) / 255;
                const uint32_t got = Pixel(kFacePhotoLayer, lx, ly);
                ASSERT_EQ(got >> 24, want) << x << "," << y;
                EXPECT_EQ(got & 0xFFFFFF, kittest::Get(before, lx, ly) & 0xFFFFFF);
                changed += want != 200;
            }
        // An empty brush would pass the comparisons above, so a real number of pixels must have
        // been due to change.
        EXPECT_GT(changed, 50);
        EXPECT_EQ(Alpha(kFacePhotoLayer, 2, 2), 200); // outside the stamp
        EXPECT_TRUE(defineFace->controller->CanUndo());
        EXPECT_FALSE(Shown(kFaceNeckLayer));
        // Leaves the road, so the next pass can import and enter again.
        Click(defineFace->cancelButton);
    }
}

TEST_F(DefineFaceTest, FillClearsTheConnectedAlphaUpToAPaintedOutline) {
    EnterWithAlpha(255);
    // A closed painted ring around the middle of the face.
    const long cx = 132, cy = 150;
    Mouse(kEventMouseDown, defineFace, defineFace->view, cx + 30, cy);
    // 64 steps round a radius of 30 lie about 3 pixels apart, close enough for the brush to leave
    // no gap through which the fill could leak.
    for (int i = 1; i <= 64; ++i) {
        const double t = i * 2 * 3.14159265 / 64;
        Mouse(kEventMouseMove, defineFace, defineFace->view, cx + long(30 * std::cos(t)),
              cy + long(30 * std::sin(t)));
    }
    Mouse(kEventMouseUp, defineFace, defineFace->view, cx + 30, cy);
    const TPoint at = Position(kFacePhotoLayer);
    Choose(defineFace->fillButton);
    Press(defineFace, cx, cy); // inside the ring
    EXPECT_EQ(Alpha(kFacePhotoLayer, int32_t(cx - at.x), int32_t(cy - at.y)), 0);
    EXPECT_EQ(Alpha(kFacePhotoLayer, 5, 5), 255); // outside stays
    // The area outside the ring is connected as well, so a press at one place in it clears the far
    // corner too.
    Press(defineFace, 40, 60);                    // outside the ring
    EXPECT_EQ(Alpha(kFacePhotoLayer, 5, 5), 0);
    Click(defineFace->cancelButton);
}

TEST_F(DefineFaceTest, ClearMakesTheWholePhotographVisibleAndNextRebuildsTheNeckFromIt) {
    // Starting from alpha 0 means that the 255 found below can come from Clear alone.
    EnterWithAlpha(0);
    Click(defineFace->clearButton);
    EXPECT_EQ(Alpha(kFacePhotoLayer, 0, 0), 255);
    EXPECT_EQ(Alpha(kFacePhotoLayer, 150, 200), 255);
    EXPECT_EQ(Pixel(kFacePhotoLayer, 7, 9), roadtest::PhotoPixel(7, 9));
    EXPECT_TRUE(defineFace->controller->CanUndo());
    const TPoint at = Position(kFacePhotoLayer);
    Click(defineFace->forwardButton);
    EXPECT_TRUE(maskNeck->maskIsNew);
    EXPECT_TRUE(roadtest::SamePixels(*Buffer(kFaceNeckLayer), *Buffer(kFacePhotoLayer)));
    EXPECT_EQ(Position(kFaceNeckLayer).x, at.x);
    EXPECT_EQ(Position(kFaceNeckLayer).y, at.y);
    Click(maskNeck->cancelButton);
}

TEST_F(DefineFaceTest, AnUntouchedFaceMaskKeepsTheNeckAndOneStrokeReplacesIt) {
    Import();
    Click(position->nextButton);
    Click(defineFace->forwardButton);
    // A neck mask of its own.
    Stroke(maskNeck, 60, 60, 200, 60);
    GBuffer neck;
    ASSERT_TRUE(CopyLayerBuffer(&neck, Picture(), kFaceNeckLayer, false));
    // Going back from the neck panel asks first, and the scripted OK lets it go on.
    host::headless::ScriptMessageBoxAnswers({host::kIDOK});
    Click(maskNeck->backButton);
    Click(defineFace->forwardButton); // no stroke: the neck stays
    EXPECT_FALSE(maskNeck->maskIsNew);
    EXPECT_TRUE(roadtest::SamePixels(*Buffer(kFaceNeckLayer), neck));
    host::headless::ScriptMessageBoxAnswers({host::kIDOK});
    Click(maskNeck->backButton);
    // One short stroke leaves something to undo, which is enough for Next to copy the face over
    // the neck and drop the stroke painted there.
    Stroke(defineFace, 100, 100, 120, 100);
    Click(defineFace->forwardButton);
    EXPECT_TRUE(maskNeck->maskIsNew);
    EXPECT_FALSE(roadtest::SamePixels(*Buffer(kFaceNeckLayer), neck));
    EXPECT_TRUE(roadtest::SamePixels(*Buffer(kFaceNeckLayer), *Buffer(kFacePhotoLayer)));
    Click(maskNeck->cancelButton);
}

} // namespace
