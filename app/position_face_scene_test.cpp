/*
 * Drives the position panel through its own controls on the headless host: pad and rocker scripts,
 * clicks, keys and mouse events go in, and layer positions, alpha values, the scale and the
 * message boxes are read back. A test brings the panel up either with Import, for a new photograph
 * that has no masks to lose, or with MakeFace and then Redefine, for a finished face that still
 * carries them. The scale and the imported photograph are kept by the menu, so they are read
 * there, while place and pixels are read from the picture's layers.
 */
#include "app/position_face_scene.h"

#include "app/dpad.h"
#include "app/mask_road_test_support.h"
#include "host/input.h"

namespace {

using roadtest::RoadTest;
namespace headless = host::headless;

class PositionFaceTest : public RoadTest {};

TEST_F(PositionFaceTest, AnImportShowsThePhotographUnderTheGuideWithTheMoveTool) {
    Import();
    EXPECT_TRUE(Playing(position));
    EXPECT_NE(position->controller, nullptr);
    EXPECT_TRUE(position->view->IsVisible());
    EXPECT_STREQ(position->view->GetCursor(), "hand");
    EXPECT_TRUE(position->newFace);
    EXPECT_TRUE(position->maskIsNew);
    // The guide is on layer 21 and shown; the item and make-up layers are hidden.
    EXPECT_TRUE(Shown(kFaceGuideLayer));
    EXPECT_EQ(Buffer(kFaceGuideLayer)->GetBounds().width, 264);
    EXPECT_TRUE(Shown(kFacePhotoLayer));
    for (long id : {kFaceHatLayer, kFaceHairLayer, kFaceGlassesLayer, kFaceEyeShadowLayer, kFaceBlushLayer,
                    kFaceLipAreaLayer, kFaceLipstickLayer, kFaceJewelryLayer})
        EXPECT_FALSE(Shown(id)) << id;
    // Dragging in the view moves layer 11.
    const TPoint before = Position(kFacePhotoLayer);
    // The pointer goes from (100, 100) to (110, 95), so the layer has to follow by +10 and -5. The
    // release is at the point of the last move and must add nothing.
    Mouse(kEventMouseDown, position, position->view, 100, 100);
    Mouse(kEventMouseMove, position, position->view, 110, 95);
    Mouse(kEventMouseUp, position, position->view, 110, 95);
    EXPECT_EQ(Position(kFacePhotoLayer).x, before.x + 10);
    EXPECT_EQ(Position(kFacePhotoLayer).y, before.y - 5);
}

TEST_F(PositionFaceTest, ThePadMovesThePhotographOnePixelPerDirection) {
    Import();
    struct Case {
        const TAction* action;
        int32_t dx, dy;
    };
    // y grows downwards, so up is -1. A diagonal moves both axes in a single action.
    const Case cases[] = {{&kDLeftAction, -1, 0},     {&kDUpAction, 0, -1},      {&kDRightAction, 1, 0},
                          {&kDDownAction, 0, 1},      {&kDUpLeftAction, -1, -1}, {&kDUpRightAction, 1, -1},
                          {&kDDownLeftAction, -1, 1}, {&kDDownRightAction, 1, 1}};
    for (const Case& c : cases) {
        // Read again for each case, because the photograph stays where the previous direction left
        // it.
        const TPoint before = Position(kFacePhotoLayer);
        position->movePad->RunScript(*c.action);
        EXPECT_EQ(Position(kFacePhotoLayer).x, before.x + c.dx) << c.action->GetName();
        EXPECT_EQ(Position(kFacePhotoLayer).y, before.y + c.dy) << c.action->GetName();
    }
}

TEST_F(PositionFaceTest, ScaleStepsStopExactlyAtBothEndsWithoutAQuestionAfterAnImport) {
    Import();
    // Forty steps of 0.05 from 1.0 would make 3.0 on paper, but the rounding of the additions
    // leaves the sum just below it. The next step is therefore cut short at exactly 3.0, and the
    // one after it changes nothing.
    for (int i = 0; i < 40; ++i)
        position->scaleRocker->RunScript(kRock1Action);
    EXPECT_LT(menu->faceScale, 3.0);
    EXPECT_GT(menu->faceScale, 2.99);
    position->scaleRocker->RunScript(kRock1Action);
    EXPECT_EQ(menu->faceScale, 3.0);
    position->scaleRocker->RunScript(kRock1Action);
    EXPECT_EQ(menu->faceScale, 3.0);
    // The layer is drawn at photograph width times scale: 200 x 3.0 = 600.
    EXPECT_EQ(Buffer(kFacePhotoLayer)->GetBounds().width, 600);

    // Set directly to start the way down from a round value: 1.0 - 19 x 0.05 = 0.05, the lower
    // end. The comparison is exact, so no rounding from the nineteen subtractions may remain.
    menu->faceScale = 1.0;
    for (int i = 0; i < 19; ++i)
        position->scaleRocker->RunScript(kRock2Action);
    EXPECT_EQ(menu->faceScale, 0.05);
    position->scaleRocker->RunScript(kRock2Action);
    EXPECT_EQ(menu->faceScale, 0.05);
    // 62 steps were made in all and none asked, since an import has no masks that scaling could
    // destroy.
    EXPECT_TRUE(headless::MessageBoxCalls().empty());
}

TEST_F(PositionFaceTest, TheRockerAnswersItsKeysIncludingTheMainKeyboardsPlusAndMinus) {
    Import();
    for (long key : {107L, 61L, 187L}) {
        // Each key is released before the next is pressed, so the half that is read belongs to
        // this code alone.
        headless::PressKey(int(key));
        EXPECT_EQ(position->scaleRocker->KeyHalf(), 1) << key;
        headless::ReleaseKey(int(key));
    }
    for (long key : {109L, 45L, 189L}) {
        headless::PressKey(int(key));
        EXPECT_EQ(position->scaleRocker->KeyHalf(), 2) << key;
        headless::ReleaseKey(int(key));
    }
    headless::PressKey(37);
    EXPECT_EQ(position->movePad->KeyDirection(), GMDPad::kLeft);
    headless::ReleaseKey(37);
}

TEST_F(PositionFaceTest, WithMasksTheFirstScaleOrTurnAsksOnceAndCancelChangesNothing) {
    MakeFace();
    const double scale = menu->faceScale;
    Redefine();
    ASSERT_TRUE(position->masksPresent);
    // The answer has to be queued before the action runs, because the question is asked and
    // answered inside the script call.
    headless::ScriptMessageBoxAnswers({host::kIDCANCEL});
    position->scaleRocker->RunScript(kRock1Action);
    ASSERT_EQ(headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(headless::MessageBoxCalls()[0].text,
              "Scaling will remove your masks.  Are you sure you wish to continue?");
    EXPECT_EQ(menu->faceScale, scale);
    EXPECT_TRUE(position->masksPresent);

    // The refusal left the masks in place, so the next action asks again, this time with the
    // wording for a turn.
    headless::ScriptMessageBoxAnswers({host::kIDCANCEL});
    position->rotateRightButton->RunScript(kUserAction);
    ASSERT_EQ(headless::MessageBoxCalls().size(), 2u);
    EXPECT_EQ(headless::MessageBoxCalls()[1].text,
              "Rotating will remove your masks.  Are you sure you wish to continue?");
    EXPECT_TRUE(position->masksPresent);

    // OK gives the masks up and clears masksPresent. The step down and the turn that follow run
    // without a question, so the count stays at three: two refusals and one consent.
    headless::ScriptMessageBoxAnswers({host::kIDOK});
    position->scaleRocker->RunScript(kRock1Action);
    EXPECT_FALSE(position->masksPresent);
    // One step above the scale at the start: the refused attempt must not have added a step of its
    // own.
    EXPECT_DOUBLE_EQ(menu->faceScale, scale + 0.05);
    position->scaleRocker->RunScript(kRock2Action);
    position->rotateLeftButton->RunScript(kUserAction);
    EXPECT_EQ(headless::MessageBoxCalls().size(), 3u);
}

TEST_F(PositionFaceTest, TurnsKeepTheScaleAndFourClockwiseTurnsGiveThePhotographBack) {
    Import(200, 240);
    // Moves the scale away from 1.0 first, so that a turn which reset it would be noticed.
    position->scaleRocker->RunScript(kRock2Action);
    position->scaleRocker->RunScript(kRock2Action);
    const double scale = menu->faceScale;
    // A copy is needed for the comparison, since the turns change the menu's imported photograph
    // itself.
    GBuffer original(menu->importedPhoto->GetBounds(), 32);
    original.CopyFrom(*menu->importedPhoto, original.GetBounds(), original.GetBounds(), 0);
    Click(position->rotateRightButton);
    EXPECT_EQ(menu->importedPhoto->GetBounds().width, 240);
    // A 200 x 240 photograph is 240 wide after a quarter turn. The layer takes that width times
    // the unchanged scale, with the fraction dropped.
    EXPECT_EQ(Buffer(kFacePhotoLayer)->GetBounds().width, int32_t(240 * scale));
    EXPECT_EQ(menu->faceScale, scale);
    for (int i = 0; i < 3; ++i)
        Click(position->rotateRightButton);
    // Pixel equality holds only if each turn works on the unscaled photograph without resampling
    // it.
    EXPECT_TRUE(roadtest::SamePixels(*menu->importedPhoto, original));
    Click(position->rotateLeftButton);
    EXPECT_EQ(menu->importedPhoto->GetBounds().width, 240);
}

TEST_F(PositionFaceTest, NextSeedsTheFaceMaskAtThePicturesOriginUnlessCtrlAndAltAreHeld) {
    // The first round seeds the mask, the second holds both keys and must not.
    for (bool held : {false, true}) {
        Import();
        if (held) {
            headless::PressKey(host::kVK_CONTROL);
            headless::PressKey(host::kVK_MENU);
        }
        // Taken before the click, as the stage point below has to be converted with the place the
        // photograph had under the guide.
        const TPoint at = Position(kFacePhotoLayer);
        Click(position->nextButton);
        // Released in both rounds, so that no held key reaches the next import or a later test.
        headless::ReleaseKey(host::kVK_CONTROL);
        headless::ReleaseKey(host::kVK_MENU);
        // Either sign of leaving is enough: the scene no longer plays, or its controller is gone.
        EXPECT_FALSE(Playing(position) && position->controller);
        EXPECT_TRUE(Playing(defineFace));
        EXPECT_TRUE(defineFace->newFace);
        EXPECT_TRUE(defineFace->maskIsNew);
        EXPECT_FALSE(Shown(kFaceGuideLayer));
        // The sample mask keeps the oval of the face, its top-left corner on the picture's origin.
        ASSERT_EQ(at.x, 32);
        const uint8_t corner = Alpha(kFacePhotoLayer, 2, 2);
        // Alpha reads in the layer's own coordinates, so the picture's origin is taken off the
        // stage point: 132 - 32 = 100 across. This point lies inside the oval and stays opaque in
        // both rounds, while (2, 2) lies outside it and is cleared only when the mask is seeded.
        const uint8_t middle = Alpha(kFacePhotoLayer, 132 - at.x, 150 - at.y);
        EXPECT_EQ(middle, 255);
        EXPECT_EQ(corner, held ? 255 : 0) << held;
        // Leaves define face, so that the second round can import from the menu again.
        Click(defineFace->cancelButton);
    }
}

TEST_F(PositionFaceTest, NextWithMasksPresentCarriesTheNeckToTheFacesNewPlace) {
    MakeFace();
    Redefine();
    // One pixel right and one down, so a neck left at its old place would fail on both axes.
    position->movePad->RunScript(kDRightAction);
    position->movePad->RunScript(kDDownAction);
    const TPoint face = Position(kFacePhotoLayer);
    // Compared only with itself after Next, so the test does not depend on the alpha a finished
    // face has in its corner.
    const uint8_t cornerBefore = Alpha(kFacePhotoLayer, 0, 0);
    Click(position->nextButton);
    EXPECT_EQ(Position(kFaceNeckLayer).x, face.x);
    EXPECT_EQ(Position(kFaceNeckLayer).y, face.y);
    EXPECT_EQ(Alpha(kFacePhotoLayer, 0, 0), cornerBefore); // no mask seeded
    EXPECT_FALSE(defineFace->newFace);
    EXPECT_FALSE(defineFace->maskIsNew);
}

TEST_F(PositionFaceTest, EscAndEnterPressCancelAndNextOnlyWhileTheNotifySwitchIsOn) {
    Import();
    position->DeactivateNotify();
    // 0 means the key was not handled: with the switch off, Enter must leave the panel playing
    // with its controller.
    EXPECT_EQ(Key(position, 13), 0);
    EXPECT_TRUE(Playing(position) && position->controller);
    position->ActivateNotify();
    EXPECT_EQ(Key(position, 13), 1);
    EXPECT_TRUE(Playing(defineFace));
    EXPECT_EQ(position->controller, nullptr);
}

TEST_F(PositionFaceTest, CancelPutsTheEarlierFaceBackAndReactivatesTheMenu) {
    MakeFace();
    // Keeps the finished pixels, because the scale step below redraws the layer.
    GBuffer face;
    ASSERT_TRUE(CopyLayerBuffer(&face, Picture(), kFacePhotoLayer, false));
    const TPoint at = Position(kFacePhotoLayer);
    const double scale = menu->faceScale;
    Redefine();
    // Consent is needed here: with a refusal nothing would be scaled, and Cancel would have only
    // the move to take back.
    headless::ScriptMessageBoxAnswers({host::kIDOK});
    position->scaleRocker->RunScript(kRock1Action);
    position->movePad->RunScript(kDLeftAction);
    // Key 27 takes the same way out as the Cancel button.
    Key(position, 27);
    EXPECT_TRUE(roadtest::SamePixels(*Buffer(kFacePhotoLayer), face));
    EXPECT_EQ(Position(kFacePhotoLayer).x, at.x);
    EXPECT_EQ(menu->faceScale, scale);
    EXPECT_FALSE(Shown(kFaceGuideLayer));
    // The guide layer is emptied as well as hidden.
    EXPECT_EQ(Alpha(kFaceGuideLayer, 10, 10), 0);
    EXPECT_TRUE(menu->IsNotifyActive());
    EXPECT_TRUE(menu->controller->IsEnabled());
    // The face kept aside has been handed back, and the abandoned scale and move leave no undo
    // step in the menu.
    EXPECT_EQ(menu->pendingFace, nullptr);
    EXPECT_FALSE(menu->controller->CanUndo());
}

} // namespace
