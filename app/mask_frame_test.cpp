/*
 * Drives the panels by clicks, keys and mouse strokes and checks the layers, shared tools, undo
 * state and change listener that result. Most tests walk the road from an import with Reach, act
 * on the panel they get and leave by a cancel button, so that the next walk starts from the menu.
 * The mask and fill tools belong to one table for all panels, so a test sees through them what the
 * last choice set. Answers for message boxes and file dialogs are scripted before the click that
 * needs them.
 */
#include "app/mask_frame.h"

#include <cmath>
#include <initializer_list>

#include "app/dpad.h"
#include "app/mask_road_test_support.h"
#include "engine/core/file.h"
#include "host/headless/headless_file_dialogs.h"
#include "picturekit/effect_layers.h"
#include "picturekit/fill_tool.h"
#include "picturekit/mask_tool.h"
#include "picturekit/move_tool.h"
#include "picturekit/type_manager.h"

namespace {

using roadtest::RoadTest;
using roadtest::SampleFolder;
namespace headless = host::headless;

// Looks the tool up in the same table the panels use, so a test reads the very object that a panel
// has set. The table must exist, as it is used without a null check.
template <class T> T* Shared(long type) {
    return dynamic_cast<T*>(TypeManager<long, ToolInterface>::Instance()->Lookup(type));
}

class MaskFrameTest : public RoadTest {
protected:
    // From an import up to the panel of the given step (1 define face, 2 mask neck, 3 define lips).
    GMMaskFrame* Reach(int step) {
        // Steps add up: step 3 clicks through positioning, define face and mask neck, so the
        // earlier panels have done their entry and forward work as well.
        Import();
        Click(position->nextButton);
        if (step >= 2)
            Click(defineFace->forwardButton);
        if (step >= 3)
            Click(maskNeck->forwardButton);
        // The null at index 0 lets the step number serve as the index; step must be 1 to 3.
        GMMaskFrame* panels[] = {nullptr, defineFace, maskNeck, defineLips};
        return panels[step];
    }
    static long Tag(VLRadioButton* radio) { return long(int32_t(radio->GetTag())); }
};

// What each panel shows on its first entry.
struct EntryCase {
    // Passed to Reach, which walks the road from a new import for each case.
    int step;
    // Expected colour of the backdrop layer, read at pixel 3, 3.
    uint32_t backdrop;
    // The layers that must be visible; any other id from the backdrop to the guide layer must be
    // hidden.
    std::vector<long> shown;
    const char* cursor;
    // The code the shared mask tool must hold, which differs from the tag of the brush button.
    long brush;
};

// Covers the defaults a panel starts with, before anything is chosen by hand. The cases differ in
// the layers shown, and the lip panel also in its backdrop, cursor and brush.
TEST_F(MaskFrameTest, EachPanelsFirstEntryShowsItsLayersWithPaintAndTheMediumBrush) {
    const EntryCase cases[] = {
        {1, 0xFF00FF00u, {kFaceBackdropLayer, kFacePhotoLayer}, "brush_m", long(FourCC("MBru"))},
        {2, 0xFF00FF00u, {kFaceBackdropLayer, kFaceNeckLayer}, "brush_m", long(FourCC("MBru"))},
        {3, 0xFFFFFFFFu, {kFaceBackdropLayer, kFaceLipAreaLayer}, "brushlip_m", long(FourCC("MLBr"))},
    };
    for (const EntryCase& c : cases) {
        GMMaskFrame* panel = Reach(c.step);
        SCOPED_TRACE(panel->GetSettings().folder);
        EXPECT_TRUE(Playing(panel));
        EXPECT_TRUE(panel->view->IsVisible());
        EXPECT_EQ(Pixel(kFaceBackdropLayer, 3, 3), c.backdrop);
        // Walks the ids as a run of numbers and compares visibility both ways, so a layer that is
        // wrongly left visible fails as well as a missing one.
        for (long id = kFaceBackdropLayer; id <= kFaceGuideLayer; ++id)
            EXPECT_EQ(Shown(id), std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end()) << id;
        EXPECT_EQ(panel->toolGroup->GetSelected(), panel->paintButton);
        EXPECT_EQ(panel->brushGroup->GetSelected(), panel->mediumBrush);
        EXPECT_TRUE(panel->mediumBrush->IsVisible() && panel->smallBrush->IsVisible());
        EXPECT_STREQ(panel->view->GetCursor(), c.cursor);
        auto* mask = Shared<MaskTool>(MaskTool::GetClassType());
        EXPECT_EQ(mask->GetBrush(), c.brush);
        EXPECT_EQ(mask->GetLayerId(), panel->GetSettings().layerId);
        // Paint is selected here, and for paint the panel sets fInvert to the value of
        // paintErases.
        EXPECT_EQ(mask->fInvert, panel->GetSettings().paintErases);
        EXPECT_EQ(panel->controller->GetTool(), mask);
        // Define face and mask neck start without an undo step; Next reads that.
        if (c.step < 3) {
            EXPECT_FALSE(panel->controller->CanUndo());
        }
        // Leaves the road so that the next case can import again; stopping the panel is also what
        // sets its controller to null.
        Click(panel->cancelButton);
        EXPECT_FALSE(Playing(panel));
        EXPECT_EQ(panel->controller, nullptr);
    }
}

// The radio groups survive a stop and are made anew just in BuildMedia, so a panel played a second
// time finds its earlier selection.
TEST_F(MaskFrameTest, APanelEnteredAgainKeepsTheLastToolAndBrush) {
    GMMaskFrame* panel = Reach(1);
    Choose(panel->largeBrush);
    EXPECT_STREQ(panel->view->GetCursor(), "brush_l");
    EXPECT_EQ(Shared<MaskTool>(MaskTool::GetClassType())->GetBrush(), long(FourCC("LBru")));
    Choose(panel->eraseButton);
    // On define face paint erases, so paint sets fInvert and erase must leave it false.
    EXPECT_FALSE(Shared<MaskTool>(MaskTool::GetClassType())->fInvert);
    Choose(panel->fillButton);
    EXPECT_FALSE(panel->largeBrush->IsVisible());
    EXPECT_STREQ(panel->view->GetCursor(), "fill");
    // Cancel is pressed with the fill tool chosen and the large brush still selected but hidden.
    Click(panel->cancelButton);

    // The same panel object is entered again, so the pointer from the first visit is still good.
    Reach(1);
    EXPECT_EQ(panel->toolGroup->GetSelected(), panel->fillButton);
    EXPECT_EQ(panel->brushGroup->GetSelected(), panel->largeBrush);
    // The entry has to apply the kept tool and not just keep it: the brushes are hidden again, and
    // the cursor and controller have the fill tool.
    EXPECT_FALSE(panel->largeBrush->IsVisible());
    EXPECT_STREQ(panel->view->GetCursor(), "fill");
    EXPECT_EQ(panel->controller->GetTool(), Shared<FillTool>(FillTool::GetClassType()));
    // Going back to paint brings out the large brush that was chosen before the fill.
    Choose(panel->paintButton);
    EXPECT_TRUE(panel->largeBrush->IsVisible());
    EXPECT_STREQ(panel->view->GetCursor(), "brush_l");
}

// The photograph lies wholly inside the 264 x 314 view, since 32 + 200 is 232 and 37 + 240 is 277,
// so its clip is the full 200 x 240. The lip panel does not clip and must reset the rectangle that
// define face left in the shared tool.
TEST_F(MaskFrameTest, TheFillValueAndClippingFollowThePanel) {
    GMMaskFrame* face = Reach(1);
    Choose(face->fillButton);
    auto* fill = Shared<FillTool>(FillTool::GetClassType());
    // Zero in the alpha channel makes the filled part of the photograph transparent.
    EXPECT_EQ(fill->fFillValue, 0u);
    EXPECT_EQ(fill->fChannelMask, 0xFF000000u);
    EXPECT_EQ(fill->GetLayerId(), kFacePhotoLayer);
    // The visible part of the photograph (200 x 240 at 32, 37) in its own coordinates.
    EXPECT_EQ(fill->fClip, TRect(0, 0, 200, 240));
    Click(face->forwardButton);
    Click(maskNeck->forwardButton);
    Choose(defineLips->fillButton);
    // The same tool object, now set by the lip panel: full alpha marks the filled part as lips.
    EXPECT_EQ(fill->fFillValue, 0xFF000000u);
    EXPECT_EQ(fill->fChannelMask, 0xFF000000u);
    EXPECT_EQ(fill->GetLayerId(), kFaceLipAreaLayer);
    // An empty rectangle stands for no clipping.
    EXPECT_EQ(fill->fClip.width, 0); // the whole lip buffer
    EXPECT_EQ(fill->fClip.height, 0);
    Click(defineLips->cancelButton);
}

// Key returns what the panel's HandleEvent gives: 1 for a key it took, 0 for one that fell through
// to the base class unhandled.
TEST_F(MaskFrameTest, TheFourKeysPressTheirButtonsAndAreTakenOnlyWhileNotifyIsOn) {
    GMMaskFrame* panel = Reach(1);
    Choose(panel->fillButton);
    // Clear by Backspace and by Delete: each is one undo step.
    panel->controller->ClearUndo();
    EXPECT_EQ(Key(panel, 8), 1);
    EXPECT_TRUE(panel->controller->CanUndo());
    // Cleared between the two keys, so the undo step seen next can come from Delete alone.
    panel->controller->ClearUndo();
    EXPECT_EQ(Key(panel, 46), 1);
    EXPECT_TRUE(panel->controller->CanUndo());
    // A hidden button ignores the press; the key is taken all the same.
    panel->clearButton->Hide();
    panel->controller->ClearUndo();
    EXPECT_EQ(Key(panel, 8), 1);
    EXPECT_FALSE(panel->controller->CanUndo());
    // With notify off even Enter falls through, and the panel must still be playing afterwards.
    panel->DeactivateNotify();
    EXPECT_EQ(Key(panel, 13), 0);
    EXPECT_TRUE(Playing(panel));
    panel->ActivateNotify();
    // 65 is not one of the four keys, so it falls through although notify is on again.
    EXPECT_EQ(Key(panel, 65), 0);
    // Enter presses forward, which plays the neck panel. Escape there cancels the road and must
    // leave the menu taking input again.
    EXPECT_EQ(Key(panel, 13), 1);
    EXPECT_TRUE(Playing(maskNeck));
    EXPECT_EQ(Key(maskNeck, 27), 1);
    EXPECT_FALSE(Playing(maskNeck));
    EXPECT_TRUE(menu->IsNotifyActive());
}

// Uses a move tool and the neck layer, neither of which define face sets up itself, so what is
// found in the tool must come from this call.
TEST_F(MaskFrameTest, ActivateMaskToolBindsTheToolToTheLayerAtTheViewsCorner) {
    GMMaskFrame* panel = Reach(1);
    auto* move = Shared<MoveTool>(MoveTool::GetClassType());
    ActivateMaskTool(panel->controller, move, kFaceNeckLayer);
    EXPECT_EQ(panel->controller->GetTool(), move);
    EXPECT_EQ(move->GetLayerId(), kFaceNeckLayer);
    EXPECT_EQ(move->GetLayerManager(), &Picture()->GetLayerManager());
    // A drag at the view's corner moves the neck layer by the drag.
    const TPoint before = Position(kFaceNeckLayer);
    // The drag runs from 5, 5 to 8, 9, so the layer must move by 3 and 4. Moving it also needs the
    // tool's layer and manager to be bound.
    Mouse(kEventMouseDown, panel, panel->view, 5, 5);
    Mouse(kEventMouseMove, panel, panel->view, 8, 9);
    Mouse(kEventMouseUp, panel, panel->view, 8, 9);
    EXPECT_EQ(Position(kFaceNeckLayer).x, before.x + 3);
    EXPECT_EQ(Position(kFaceNeckLayer).y, before.y + 4);
    ActivateMaskTool(nullptr, move, kFacePhotoLayer); // nothing to bind to
    Click(panel->cancelButton);
}

// Walks forward, back to positioning and forward again. newFace stays true on the way back, while
// maskIsNew turns false wherever the masks already exist.
TEST_F(MaskFrameTest, TheRoadHandsBothFlagsOnForwardAndBack) {
    Import();
    Click(position->nextButton);
    EXPECT_TRUE(defineFace->newFace && defineFace->maskIsNew);
    Click(defineFace->forwardButton);
    EXPECT_TRUE(maskNeck->newFace && maskNeck->maskIsNew); // the neck was rebuilt
    Click(maskNeck->forwardButton);
    EXPECT_TRUE(defineLips->newFace);
    // The answer must be waiting before the click, since the back button asks at once.
    headless::ScriptMessageBoxAnswers({host::kIDOK});
    Click(defineLips->backButton);
    EXPECT_TRUE(Playing(maskNeck));
    EXPECT_TRUE(maskNeck->newFace);
    EXPECT_FALSE(maskNeck->maskIsNew);
    // Going back shows the neck panel's layers again and hides the lip area, and its green
    // backdrop returns.
    EXPECT_FALSE(Shown(kFaceLipAreaLayer));
    EXPECT_TRUE(Shown(kFaceNeckLayer));
    EXPECT_FALSE(Shown(kFacePhotoLayer));
    EXPECT_EQ(Pixel(kFaceBackdropLayer, 0, 0), 0xFF00FF00u);
    headless::ScriptMessageBoxAnswers({host::kIDOK});
    Click(maskNeck->backButton);
    EXPECT_TRUE(Playing(defineFace));
    EXPECT_FALSE(defineFace->maskIsNew);
    EXPECT_TRUE(defineFace->newFace);
    // Define face goes back without asking, so no answer is scripted here.
    Click(defineFace->backButton);
    EXPECT_TRUE(Playing(position));
    EXPECT_TRUE(position->masksPresent);
    EXPECT_TRUE(position->newFace);
    EXPECT_FALSE(position->maskIsNew);
    // The positioning panel uses a white backdrop, where the face and neck panels use green.
    EXPECT_EQ(Pixel(kFaceBackdropLayer, 0, 0), 0xFFFFFFFFu);
    // Forward again without a scale or turn: the masks stay, nothing is new.
    Click(position->nextButton);
    EXPECT_FALSE(defineFace->maskIsNew);
    Click(defineFace->forwardButton);
    EXPECT_FALSE(maskNeck->maskIsNew);
    // The two boxes are the back buttons of lips and neck; the rest of the walk asks nothing.
    EXPECT_EQ(headless::MessageBoxCalls().size(), 2u);
    Click(maskNeck->cancelButton);
}

// Answers the question with cancel and checks that the panel is left just as it was: playing, with
// its controller, its undo state and its layer.
TEST_F(MaskFrameTest, BackConfirmationsAskEvenWhenNothingWillGoAndCancelStays) {
    struct Case {
        int step;
        const char* text;
    };
    const Case cases[] = {
        {2,
         "If you change the face mask, the neck mask will be removed.  Are you sure you wish to continue?"},
        {3, "If you change the neck mask, the lip mask will be removed.  Are you sure you wish to continue?"},
    };
    for (const Case& c : cases) {
        GMMaskFrame* panel = Reach(c.step);
        // Reset after the walk, so that the count below covers the back click alone.
        headless::ResetMessageBoxes();
        headless::ScriptMessageBoxAnswers({host::kIDCANCEL});
        // Taken before the click, as the panels may differ in whether an undo step is there on
        // entry.
        const bool undo = panel->controller->CanUndo();
        Click(panel->backButton);
        // Stops the test if no box came up, because the next line reads the first call.
        ASSERT_EQ(headless::MessageBoxCalls().size(), 1u);
        EXPECT_EQ(headless::MessageBoxCalls()[0].text, c.text);
        EXPECT_TRUE(Playing(panel));
        EXPECT_NE(panel->controller, nullptr);
        EXPECT_EQ(panel->controller->CanUndo(), undo);
        EXPECT_TRUE(Shown(panel->GetSettings().layerId));
        Click(panel->cancelButton);
    }
    // Define face goes back without a question.
    headless::ResetMessageBoxes();
    // This walk checks the opposite: with no answer scripted, the click must reach the positioning
    // panel and record no box.
    Reach(1);
    Click(defineFace->backButton);
    EXPECT_TRUE(headless::MessageBoxCalls().empty());
    EXPECT_TRUE(Playing(position));
    Click(position->cancelButton);
}

// Starts from a finished face, redefines it, changes something on the way and cancels from each of
// the four panels in turn. Afterwards pixels, position, visibility and menu state must equal those
// noted at the start.
TEST_F(MaskFrameTest, CancelFromEveryPanelPutsTheNotedFaceBack) {
    MakeFace();
    GBuffer face, neck, lips;
    // Copies of the pixels, taken before any redefine, so later strokes on the layers cannot
    // change what is compared.
    ASSERT_TRUE(CopyLayerBuffer(&face, Picture(), kFacePhotoLayer, true));
    ASSERT_TRUE(CopyLayerBuffer(&neck, Picture(), kFaceNeckLayer, true));
    ASSERT_TRUE(CopyLayerBuffer(&lips, Picture(), kFaceLipAreaLayer, true));
    const TPoint facePosition = Position(kFacePhotoLayer);
    // Set to unmodified first, so the check after cancel shows that a cancelled redefine does not
    // mark the face as changed.
    menu->controller->SetModified(false);
    // Step 0 cancels from positioning; 1, 2 and 3 cancel from define face, mask neck and define
    // lips.
    for (int step = 0; step <= 3; ++step) {
        SCOPED_TRACE(step);
        Redefine();
        // Paint something on every panel on the way.
        Click(position->nextButton);
        GMMaskFrame* panel = defineFace;
        GMMaskFrame* road[] = {defineFace, maskNeck, defineLips};
        VLButton* cancel = position->cancelButton;
        // Goes back to positioning and moves the face, so that cancel has a changed position to
        // restore.
        if (step == 0) {
            // Back to the positioning panel, moved.
            Click(defineFace->backButton);
            position->movePad->RunScript(kDRightAction);
        } else {
            // With step 3 the loop paints on face, neck and lips and goes forward twice; the test
            // on i + 1 keeps it on the lip panel, whose cancel is then used.
            for (int i = 0; i < step; ++i) {
                panel = road[i];
                Stroke(panel, 100, 120, 160, 200);
                Choose(panel->fillButton);
                Press(panel, 132, 150);
                // A panel keeps its tool between visits, so paint is chosen again; otherwise the
                // stroke in the next round would be made with the fill tool.
                Choose(panel->paintButton);
                if (i + 1 < step)
                    Click(panel->forwardButton);
            }
            cancel = panel->cancelButton;
        }
        Click(cancel);
        EXPECT_TRUE(roadtest::SamePixels(*Buffer(kFacePhotoLayer), face));
        EXPECT_TRUE(roadtest::SamePixels(*Buffer(kFaceNeckLayer), neck));
        EXPECT_TRUE(roadtest::SamePixels(*Buffer(kFaceLipAreaLayer), lips));
        EXPECT_EQ(Position(kFacePhotoLayer).x, facePosition.x);
        EXPECT_EQ(Pixel(kFaceBackdropLayer, 0, 0), 0xFFFFFFFFu);
        EXPECT_TRUE(Shown(kFacePhotoLayer));
        EXPECT_FALSE(Shown(kFaceNeckLayer));
        EXPECT_FALSE(Shown(kFaceLipAreaLayer));
        EXPECT_FALSE(Shown(kFaceGuideLayer));
        EXPECT_TRUE(menu->IsNotifyActive());
        EXPECT_TRUE(menu->controller->IsEnabled());
        EXPECT_FALSE(menu->controller->IsModified());
        EXPECT_FALSE(menu->controller->CanUndo());
        // No copy of the old face may stay behind once it has been put back.
        EXPECT_EQ(menu->pendingFace, nullptr);
        for (GMMaskFrame* p : road)
            EXPECT_FALSE(Playing(p));
        EXPECT_FALSE(Playing(position));
        EXPECT_EQ(LipZoom(), 1.0);
    }
}

} // namespace

namespace {

// The whole road as a user goes it, over the sample media: import, position, the three masks with
// strokes and fills, Done, a look on the new face, saved through the save dialog and reopened in a
// fresh beauty menu.
TEST_F(MaskFrameTest, AScriptedMakeoverFromImportToALook) {
    Import(220, 260);
    // Moves right and down, scales one step and turns right and then left. The scale expected
    // after it is 0.95, and the two turns do not change it.
    position->movePad->RunScript(kDRightAction);
    position->movePad->RunScript(kDDownAction);
    position->scaleRocker->RunScript(kRock2Action);
    Click(position->rotateRightButton);
    Click(position->rotateLeftButton);
    EXPECT_DOUBLE_EQ(menu->faceScale, 0.95);
    EXPECT_TRUE(headless::MessageBoxCalls().empty());
    Click(position->nextButton);

    // The face mask: the seeded oval, trimmed by a stroke and a fill beside the face.
    const long faceAlpha = [&] {
        // Adds up the top byte, the alpha, of every pixel, which gives one number for how much of
        // the photograph the mask lets through.
        long sum = 0;
        GBuffer* b = Buffer(kFacePhotoLayer);
        for (int32_t y = 0; y < b->GetBounds().height; ++y)
            for (int32_t x = 0; x < b->GetBounds().width; ++x)
                sum += kittest::Get(*b, x, y) >> 24;
        return sum;
    }();
    Stroke(defineFace, 60, 80, 200, 80);
    Choose(defineFace->fillButton);
    Press(defineFace, 132, 150);
    Choose(defineFace->paintButton);
    long after = 0;
    for (int32_t y = 0; y < Buffer(kFacePhotoLayer)->GetBounds().height; ++y)
        for (int32_t x = 0; x < Buffer(kFacePhotoLayer)->GetBounds().width; ++x)
            after += Pixel(kFacePhotoLayer, x, y) >> 24;
    // On define face both paint and fill take alpha away, so the sum must have dropped.
    EXPECT_LT(after, faceAlpha);
    Click(defineFace->forwardButton);

    // The neck: erase brings the photograph back below the chin.
    Choose(maskNeck->eraseButton);
    Choose(maskNeck->largeBrush);
    Stroke(maskNeck, 110, 280, 150, 300);
    Click(maskNeck->forwardButton);

    // The lips: an outline and a fill inside it.
    Mouse(kEventMouseDown, defineLips, defineLips->view, 130 + 32, 241);
    // Draws an ellipse round 130, 241 with radii 32 and 16 in 64 steps. It starts at 162, 241,
    // reaches 98, 241 at step 32 and ends at the start, so the outline is closed before the fill.
    for (int i = 1; i <= 64; ++i) {
        const double t = i * 2 * 3.14159265 / 64;
        Mouse(kEventMouseMove, defineLips, defineLips->view, 130 + long(32 * std::cos(t)),
              241 + long(16 * std::sin(t)));
    }
    Mouse(kEventMouseUp, defineLips, defineLips->view, 162, 241);
    Choose(defineLips->fillButton);
    Press(defineLips, 130, 241);
    // The lip layer lies at 68, 165, so the fill point 130, 241 is pixel 62, 76 in its buffer.
    // Full alpha there shows that the fill reached the inside of the outline.
    EXPECT_EQ(Alpha(kFaceLipAreaLayer, 62, 76), 255);
    Click(defineLips->forwardButton);

    // Back on the beauty menu with the new face and its masks.
    EXPECT_TRUE(menu->IsNotifyActive());
    EXPECT_TRUE(menu->controller->IsModified());
    EXPECT_EQ(menu->pendingFace, nullptr);
    EXPECT_EQ(LipZoom(), 1.0);
    EXPECT_TRUE(Shown(kFacePhotoLayer));
    EXPECT_FALSE(Shown(kFaceNeckLayer));
    EXPECT_FALSE(Shown(kFaceLipAreaLayer));
    EXPECT_EQ(Position(kFaceLipAreaLayer).x, 68);
    EXPECT_EQ(Position(kFaceLipAreaLayer).y, 165);
    EXPECT_EQ(Alpha(kFaceLipAreaLayer, 62, 76), 255);
    // The list type is spelled out because the panel pointers have different classes and a bare
    // braced list would not deduce one.
    for (GMScene* panel : std::initializer_list<GMScene*>{position, defineFace, maskNeck, defineLips})
        EXPECT_FALSE(Playing(panel));

    // A look on it: hat, hair, eye shadow, blush and a lipstick.
    menu->hatsRadio->SetOn(true);
    menu->hatsView->SelectItem(1, true);
    menu->hairRadio->SetOn(true);
    menu->hairView->SelectItem(1, true);
    menu->eyesRadio->SetOn(true);
    menu->eyeshadowView->SelectItem(1, true);
    menu->blushRadio->SetOn(true);
    menu->blushView->SelectItem(1, true);
    menu->lipsRadio->SetOn(true);
    menu->lipstickView->SelectItem(1, true);
    // A buffer wider than one pixel shows that a real picture is in the layer.
    EXPECT_GT(Buffer(kFaceHatLayer)->GetBounds().width, 1);
    EXPECT_GT(Buffer(kFaceHairLayer)->GetBounds().width, 1);
    EXPECT_TRUE(Shown(kFaceLipstickLayer));
    EXPECT_TRUE(menu->lipsColored);
    // The lip layer's mask is untouched by the look.
    EXPECT_EQ(Alpha(kFaceLipAreaLayer, 62, 76), 255);

    const std::string path = SampleFolder() + "road-look.cvb";
    headless::ResetFileDialogs();
    // Makes the save dialog answer with this path. It must be in place before SaveFaceDocument
    // opens the dialog.
    headless::FileDialogScript save;
    save.outcome = host::DialogOutcome::kConfirmed;
    save.paths = {path};
    headless::ScriptFileDialog(save);
    ASSERT_TRUE(menu->SaveFaceDocument());
    // A second menu with its own face picture, so what is compared below comes from the saved
    // document and not from the live one.
    GMHeadMenu fresh(0);
    fresh.Play();
    fresh.Idle();
    fresh.OpenFaceDocument(path);
    LayerManager& reopened = fresh.facePicture->GetLayerManager();
    for (long id : {kFacePhotoLayer, kFaceNeckLayer, kFaceLipAreaLayer, kFaceHatLayer, kFaceHairLayer,
                    kFaceEyeShadowLayer, kFaceBlushLayer}) {
        SCOPED_TRACE(id);
        LayerImp* mine = Layer(id);
        LayerImp* theirs = reopened.FindLayerById(id);
        // Must stop here on a missing layer, as the lines below use the pointer.
        ASSERT_NE(theirs, nullptr);
        EXPECT_TRUE(roadtest::SamePixels(*mine->GetDrawBuffer(), *theirs->GetDrawBuffer()));
        // Both start at 0, 0 so that the comparison has set values whatever GetPosition does with
        // them.
        TPoint a{0, 0}, b{0, 0};
        mine->GetPosition(a);
        theirs->GetPosition(b);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
    }
    // The choices in the lists must come back too, not just the pixels they produced.
    EXPECT_EQ(fresh.hatsView->GetSelectedId(), menu->hatsView->GetSelectedId());
    EXPECT_EQ(fresh.hairView->GetSelectedId(), menu->hairView->GetSelectedId());
    EXPECT_EQ(fresh.eyeshadowView->GetSelectedId(), menu->eyeshadowView->GetSelectedId());
    EXPECT_EQ(fresh.blushView->GetSelectedId(), menu->blushView->GetSelectedId());
    EXPECT_EQ(fresh.lipstickView->GetSelectedId(), menu->lipstickView->GetSelectedId());
    EXPECT_EQ(fresh.controller->GetLipstickColor(), menu->controller->GetLipstickColor());
    EXPECT_DOUBLE_EQ(fresh.faceScale, menu->faceScale);
    std::error_code ec;
    // The overload with an error code reports a failed removal instead of throwing, so cleaning up
    // cannot fail the test.
    std::filesystem::remove(path, ec);
}

} // namespace

namespace {

// Setting a listener returns the one before it, so the current one is read by a swap and put back
// at once. Nothing may change the picture between the two calls, as it has no listener then.
LayerManager::UpdatedCallback* Listener(GMPicture* picture) {
    LayerManager& manager = picture->GetLayerManager();
    LayerManager::UpdatedCallback* current = manager.SetUpdatedCallback(nullptr);
    manager.SetUpdatedCallback(current);
    return current;
}

// The picture tells one listener of its changes. While a panel is up it is that panel's controller,
// also though the next panel is entered before the earlier one stops; every way out of the road
// gives the picture back to the beauty menu's controller.
TEST_F(MaskFrameTest, TheBeautyMenuListensToItsPictureAgainAfterEveryWayOut) {
    // Noted before the first import as the value each way out must bring back.
    LayerManager::UpdatedCallback* menuListener = Listener(Picture());
    ASSERT_NE(menuListener, nullptr);
    // Steps 0 to 3 leave by the cancel button of positioning, define face, mask neck and define
    // lips; step 4 finishes through the lip panel's forward button.
    for (int step = 0; step <= 4; ++step) {
        SCOPED_TRACE(step);
        Import();
        EXPECT_NE(Listener(Picture()), menuListener);
        VLButton* out = position->cancelButton;
        if (step >= 1) {
            Click(position->nextButton);
            EXPECT_NE(Listener(Picture()), menuListener);
            // Next enters define face while the positioning panel still has its controller, and
            // that one's removal must not leave the picture without a listener.
            EXPECT_NE(Listener(Picture()), nullptr);
            out = defineFace->cancelButton;
        }
        if (step >= 2) {
            Click(defineFace->forwardButton);
            out = maskNeck->cancelButton;
        }
        if (step >= 3) {
            Click(maskNeck->forwardButton);
            out = step == 3 ? defineLips->cancelButton : defineLips->forwardButton;
        }
        Click(out);
        // Compared by pointer: the menu's own listener must be back, not just some listener. The
        // next round then starts from the same state.
        EXPECT_EQ(Listener(Picture()), menuListener);
    }
}

} // namespace
