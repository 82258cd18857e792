/*
 * Checks the lip panel by walking the whole mask road to it and then painting, filling, clearing
 * and leaving. Mouse points are given in the enlarged view and results are read from the lip
 * buffer, where one pixel covers four view pixels each way. The last tests look at what Done
 * leaves in the head menu, after an import and after a redefine, since the two treat the existing
 * look differently.
 */
#include "app/define_lips_scene.h"

#include <cmath>

#include "app/mask_road_test_support.h"

namespace {

using roadtest::RoadTest;
namespace headless = host::headless;

// The middle of the lip area, in the picture and in the lip buffer: a zoom about the layer's
// centre leaves it where it was.
constexpr long kMidX = 68 + 62, kMidY = 165 + 76;
// With the layer at 68, 165, buffer pixel 62, 76 lies at picture point 130, 241. The buffer is 124
// wide, so 62 is its half.
constexpr int32_t kLipX = 62, kLipY = 76;

class DefineLipsTest : public RoadTest {
protected:
    // Passes the earlier panels without painting, so the masks are the ones the road makes by
    // itself.
    void ReachLips() {
        Import();
        Click(position->nextButton);
        Click(defineFace->forwardButton);
        Click(maskNeck->forwardButton);
        ASSERT_TRUE(Playing(defineLips));
    }
    TintSizeLayer* Lips() const { return dynamic_cast<TintSizeLayer*>(Layer(kFaceLipAreaLayer)); }
    // The radius is in view pixels. At 40 the 96 steps lie about 2.6 apart, less than one lip
    // pixel at zoom 4, so the outline closes.
    void Ring(long radius) {
        Mouse(kEventMouseDown, defineLips, defineLips->view, kMidX + radius, kMidY);
        for (int i = 1; i <= 96; ++i) {
            const double t = i * 2 * 3.14159265 / 96;
            Mouse(kEventMouseMove, defineLips, defineLips->view, kMidX + long(radius * std::cos(t)),
                  kMidY + long(radius * std::sin(t)));
        }
        Mouse(kEventMouseUp, defineLips, defineLips->view, kMidX + radius, kMidY);
    }
};

TEST_F(DefineLipsTest, EntryShowsTheLipAreaFourTimesEnlargedAndTintedRed) {
    ReachLips();
    EXPECT_EQ(LipZoom(), 4.0);
    EXPECT_EQ(Lips()->GetTintColor(), 0xFF0000u);
    EXPECT_DOUBLE_EQ(Lips()->GetTintStrength(), 0.7);
    EXPECT_TRUE(Shown(kFaceLipAreaLayer));
    EXPECT_TRUE(Shown(kFaceBackdropLayer));
    for (long id :
         {kFacePhotoLayer, kFaceNeckLayer, kFaceHairLayer, kFaceHatLayer, kFaceGlassesLayer,
          kFaceJewelryLayer, kFaceBlushLayer, kFaceEyeShadowLayer, kFaceLipstickLayer, kFaceGuideLayer})
        EXPECT_FALSE(Shown(id)) << id;
    // Entering does not clear the undo state (the tint colour is one step).
    EXPECT_TRUE(defineLips->controller->CanUndo());
    Click(defineLips->cancelButton);
}

TEST_F(DefineLipsTest, PaintBringsTheLipsInAndEraseTakesThemOut) {
    ReachLips();
    ASSERT_EQ(Alpha(kFaceLipAreaLayer, kLipX, kLipY), 0);
    // Kept to show that painting changes alpha and leaves the colour under it.
    const uint32_t colour = Pixel(kFaceLipAreaLayer, kLipX, kLipY) & 0xFFFFFF;
    Press(defineLips, kMidX, kMidY);
    EXPECT_EQ(Alpha(kFaceLipAreaLayer, kLipX, kLipY), 255);
    EXPECT_EQ(Pixel(kFaceLipAreaLayer, kLipX, kLipY) & 0xFFFFFF, colour);
    EXPECT_EQ(Alpha(kFaceLipAreaLayer, kLipX + 10, kLipY), 0); // the lip brush is small on the buffer
    Choose(defineLips->eraseButton);
    // The medium brush is still chosen after the change of tool, so the cursor is the middle one
    // of the panel's three.
    EXPECT_STREQ(defineLips->view->GetCursor(), "brushlip_m");
    Press(defineLips, kMidX, kMidY);
    EXPECT_EQ(Alpha(kFaceLipAreaLayer, kLipX, kLipY), 0);
    Click(defineLips->cancelButton);
}

TEST_F(DefineLipsTest, FillSetsFullAlphaInsideAnOutlineAndNothingOnAFullPixel) {
    ReachLips();
    Ring(40); // ten lip pixels about the middle
    ASSERT_EQ(Alpha(kFaceLipAreaLayer, kLipX, kLipY), 0);
    Choose(defineLips->fillButton);
    defineLips->controller->ClearUndo();
    // A fill that starts on a pixel already at 255 finds nothing to raise, so it must not spill
    // into the middle.
    Press(defineLips, kMidX + 40, kMidY); // on the outline: already 255
    EXPECT_EQ(Alpha(kFaceLipAreaLayer, kLipX, kLipY), 0);
    Press(defineLips, kMidX, kMidY);
    EXPECT_EQ(Alpha(kFaceLipAreaLayer, kLipX, kLipY), 255);
    // Five pixels each way is about 7 from the middle, inside the radius of ten, so the fill has
    // spread beyond the pressed pixel.
    EXPECT_EQ(Alpha(kFaceLipAreaLayer, kLipX + 5, kLipY + 5), 255);
    EXPECT_EQ(Alpha(kFaceLipAreaLayer, 3, 3), 0); // outside the outline
    Click(defineLips->cancelButton);
}

TEST_F(DefineLipsTest, ClearEmptiesTheLipMaskAndKeepsTheEnlargedView) {
    ReachLips();
    Stroke(defineLips, kMidX - 20, kMidY, kMidX + 20, kMidY);
    const uint32_t colour = Pixel(kFaceLipAreaLayer, kLipX, kLipY) & 0xFFFFFF;
    // This takes the keyboard's way to Clear. The face mask test clicks the button instead.
    Key(defineLips, 8);
    EXPECT_EQ(Alpha(kFaceLipAreaLayer, kLipX, kLipY), 0);
    EXPECT_EQ(Pixel(kFaceLipAreaLayer, kLipX, kLipY) & 0xFFFFFF, colour);
    EXPECT_EQ(LipZoom(), 4.0);
    // The zoom enlarges what is shown and not the buffer, which keeps its 124 pixels across after
    // Clear sets the zoom to 1 and back.
    EXPECT_EQ(Buffer(kFaceLipAreaLayer)->GetBounds().width, 124);
    Click(defineLips->cancelButton);
}

TEST_F(DefineLipsTest, EveryWayOutSetsTheZoomBackAndHidesTheLips) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        ReachLips();
        // Back asks before it leaves. The answer is scripted in each pass, whichever button is
        // clicked.
        headless::ScriptMessageBoxAnswers({host::kIDOK});
        VLButton* buttons[] = {defineLips->forwardButton, defineLips->backButton, defineLips->cancelButton};
        Click(buttons[way]);
        EXPECT_FALSE(Playing(defineLips));
        EXPECT_EQ(LipZoom(), 1.0);
        EXPECT_FALSE(Shown(kFaceLipAreaLayer));
        // Back lands on the neck panel, which has its own layer and the green backdrop on show. It
        // must be cancelled before the next pass can import.
        if (way == 1) {
            EXPECT_TRUE(Playing(maskNeck));
            EXPECT_TRUE(Shown(kFaceNeckLayer));
            EXPECT_FALSE(Shown(kFacePhotoLayer));
            EXPECT_EQ(Pixel(kFaceBackdropLayer, 0, 0), 0xFF00FF00u);
            Click(maskNeck->cancelButton);
        }
    }
}

TEST_F(DefineLipsTest, DoneAfterAnImportClearsTheLookAndTheDocumentName) {
    menu->SetDocumentName("Scrapbook/look.cvb");
    // Any buffer will do as a hat. The backdrop's gives the look something that Done has to
    // remove.
    menu->controller->SetLayerBuffer(kFaceHatLayer, Buffer(kFaceBackdropLayer));
    menu->controller->ShowLayer(kFaceHatLayer);
    ReachLips();
    Press(defineLips, kMidX, kMidY);
    Click(defineLips->forwardButton);
    EXPECT_TRUE(menu->IsNotifyActive());
    EXPECT_TRUE(menu->controller->IsEnabled());
    EXPECT_EQ(std::string(menu->GetDocumentName() ? menu->GetDocumentName() : ""), "");
    // The hat is gone: its layer keeps its size and turns transparent.
    EXPECT_EQ(Alpha(kFaceHatLayer, 0, 0), 0);
    // The face buttons show, and the lipstick layer has the lips with their mask.
    EXPECT_TRUE(menu->saveButton->IsVisible());
    EXPECT_TRUE(menu->remaskButton->IsVisible());
    // The single press gave the middle full alpha, and the copy must carry that mask, with the
    // unpainted corner still at 0.
    EXPECT_EQ(Alpha(kFaceLipstickLayer, kLipX, kLipY), 255);
    EXPECT_EQ(Alpha(kFaceLipstickLayer, 3, 3), 0);
    // The lipstick lies where the lip layer is at normal size, not where the enlarged one was
    // drawn.
    EXPECT_EQ(Position(kFaceLipstickLayer).x, 68);
    EXPECT_EQ(Position(kFaceLipstickLayer).y, 165);
    EXPECT_EQ(menu->pendingFace, nullptr);
    EXPECT_TRUE(Shown(kFacePhotoLayer));
    EXPECT_EQ(Alpha(kFaceLipAreaLayer, kLipX, kLipY), 255); // the new lip mask stays
    EXPECT_TRUE(menu->controller->IsModified());
}

TEST_F(DefineLipsTest, DoneAfterARedefineKeepsTheLookAndTheDocumentNameAndMarksTheFaceChanged) {
    MakeFace();
    menu->SetDocumentName("Scrapbook/look.cvb");
    menu->controller->SetLayerBuffer(kFaceHatLayer, Buffer(kFaceBackdropLayer));
    menu->controller->ShowLayer(kFaceHatLayer);
    // Lowered first, so the flag found at the end was raised on the way through the road, although
    // nothing is painted.
    menu->controller->SetModified(false);
    Redefine();
    Click(position->nextButton);
    Click(defineFace->forwardButton);
    Click(maskNeck->forwardButton);
    // This is the flag by which Done leaves the look and the name alone.
    EXPECT_FALSE(defineLips->newFace);
    Click(defineLips->forwardButton); // nothing painted
    // The name is read back without its folder.
    EXPECT_STREQ(menu->GetDocumentName(), "look.cvb");
    EXPECT_TRUE(Shown(kFaceHatLayer));
    // The hat still has the backdrop's buffer, 264 wide.
    EXPECT_EQ(Buffer(kFaceHatLayer)->GetBounds().width, 264);
    EXPECT_TRUE(menu->controller->IsModified());
    EXPECT_TRUE(menu->IsNotifyActive());
    EXPECT_TRUE(menu->saveButton->IsVisible());
}

} // namespace
