// The beauty menu's face documents and photograph import, scripted on the headless backend.
#include <fstream>
#include <iterator>
#include <vector>

#include "app/extras/file_view.h"
#include "app/head_menu_test_support.h"
#include "app/position_face_scene.h"
#include "engine/elements/button.h"
#include "host/headless/headless.h"
#include "host/input.h"
#include "picturekit/effect_layers.h"
#include "picturekit/import_dialog.h"

namespace {

using namespace roadtest;
namespace hh = host::headless;

// Reads in binary mode, so line ends are not translated and two documents can be compared byte for
// byte. A file that cannot be opened gives an empty vector.
std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A look with items, free and catalog colours, lipstick and painted make-up.
void DressUp(GMHeadMenu* menu) {
    menu->hatsRadio->SetOn(true);
    menu->hatsView->SelectItem(2, true);
    // Pressed while the hat radio is on, so the look holds a hat that has been handled after its
    // choice, and the position check has something to compare.
    menu->OnDPadRight(0);
    menu->OnDPadDown(0);
    menu->hairRadio->SetOn(true);
    menu->hairView->SelectItem(1, true);
    menu->eyesRadio->SetOn(true);
    // Taking the selection away first makes 0x3060A0 a free colour, stored by value with the id -1
    // and not through a catalog item.
    menu->eyeshadowView->SelectItem(-1, false);
    menu->ApplyColorToLayer(0x3060A0, true);
    GBuffer painted(TRect(0, 0, 264, 314), 32);
    // Pixels whose x + y divides by 7 are half-transparent colour, the rest clear white: (0, 0)
    // and (3, 4) are painted, (1, 0) is not. A shifted or lost layer would not match such a
    // pattern.
    kittest::Paint(painted, [](int32_t x, int32_t y) { return (x + y) % 7 ? 0x00FFFFFFu : 0x803060A0u; });
    menu->controller->SetLayerBuffer(kFaceEyeShadowLayer, &painted);
    menu->lipsRadio->SetOn(true);
    menu->lipstickView->SelectItem(1, true);
    menu->hatsRadio->SetOn(true);
}

// Saves a full look through the button, saves it once more, and opens the first file in a second
// menu. The original menu stays alive as the reference for the comparison.
TEST_F(BeautyRoadTest, ALookSavedAndReopenedInAFreshMenuIsEqualLayerByLayer) {
    MakeFace();
    DressUp(fMenu);
    Idle();
    // Both must hold before the save; otherwise the later checks, that the undo step survives and
    // the mark goes, would show nothing.
    ASSERT_TRUE(fMenu->controller->CanUndo());
    ASSERT_TRUE(fMenu->controller->IsModified());
    const std::string path = fRoot + "look.cvb";
    ScriptSave(path);
    fMenu->saveButton->SimulateClick(true);
    ASSERT_EQ(hh::FileDialogCalls().size(), 1u);
    EXPECT_TRUE(hh::FileDialogCalls()[0].save);
    // The save took no undo step of the user's and only the written document cleared the mark.
    EXPECT_TRUE(fMenu->controller->CanUndo());
    EXPECT_FALSE(fMenu->controller->IsModified());
    EXPECT_STREQ(fMenu->GetDocumentName(), "look.cvb");
    EXPECT_TRUE(Layer(kFaceBackdropLayer)->IsVisible());
    EXPECT_TRUE(Layer(kFacePhotoLayer)->IsVisible());
    EXPECT_FALSE(Layer(kFaceNeckLayer)->IsVisible());
    EXPECT_EQ(kittest::Get(*Layer(kFaceBackdropLayer)->GetBuffer(), 0, 0), 0xFFFFFFFFu);

    // Saved twice, the same look gives the same bytes.
    ScriptSave(fRoot + "again.cvb");
    ASSERT_TRUE(fMenu->SaveFaceDocument());
    EXPECT_EQ(Bytes(path), Bytes(fRoot + "again.cvb"));

    // A menu that has never held a face, so whatever it shows after opening comes from the
    // document.
    GMHeadMenu fresh(0);
    fresh.Play();
    fresh.OpenFaceDocument(path);
    // Neither the saves nor the opening may bring up a message.
    EXPECT_TRUE(hh::MessageBoxCalls().empty());
    // Walks the layer ids as consecutive numbers from the backdrop to the eye shadow, so the range
    // depends on the order of those constants.
    for (long id = kFaceBackdropLayer; id <= kFaceEyeShadowLayer; ++id) {
        LayerImp* a = Layer(id);
        LayerImp* b = Layer(id, &fresh);
        // The lipstick layer keeps its lips as the source of its tint.
        auto* ta = dynamic_cast<TintLayer*>(a);
        auto* tb = dynamic_cast<TintLayer*>(b);
        EXPECT_TRUE(SamePixels(ta ? ta->GetSource() : a->GetBuffer(), tb ? tb->GetSource() : b->GetBuffer()))
            << "layer " << id;
        EXPECT_EQ(Position(id).x, Position(id, &fresh).x) << "layer " << id;
        EXPECT_EQ(Position(id).y, Position(id, &fresh).y) << "layer " << id;
        EXPECT_EQ(a->IsVisible(), b->IsVisible()) << "layer " << id;
    }
    auto* tint = dynamic_cast<TintLayer*>(Layer(kFaceLipstickLayer));
    auto* freshTint = dynamic_cast<TintLayer*>(Layer(kFaceLipstickLayer, &fresh));
    ASSERT_TRUE(tint && freshTint);
    // The loop compared only the untinted lips of this layer, so the colour and strength of the
    // tint need their own checks.
    EXPECT_EQ(tint->GetTintColor(), freshTint->GetTintColor());
    EXPECT_DOUBLE_EQ(tint->GetIntensity(), freshTint->GetIntensity());
    EXPECT_TRUE(fresh.lipsColored);
    EXPECT_EQ(fresh.hatsView->GetSelectedId(), 2);
    EXPECT_EQ(fresh.hairView->GetSelectedId(), 1);
    EXPECT_EQ(fresh.lipstickView->GetSelectedId(), 1);
    EXPECT_EQ(fresh.eyeshadowColor, 0x3060A0u);
    // The layer carries the id of its item, as ApplySavedItems notes it after putting the hat on.
    EXPECT_EQ(Layer(kFaceHatLayer, &fresh)->GetUserData(), 2);
    EXPECT_TRUE(SamePixels(fresh.importedPhoto, fMenu->importedPhoto));
    EXPECT_STREQ(fresh.GetDocumentName(), "look.cvb");
    EXPECT_TRUE(fresh.saveButton->IsVisible());
    // Opening goes through the same layer calls as editing, yet must end with no undo step and no
    // mark.
    EXPECT_FALSE(fresh.controller->CanUndo());
    EXPECT_FALSE(fresh.controller->IsModified());
    fresh.Stop();
    Idle();
}

// A cancelled save has already rendered and swapped layers before the dialog appears, so the test
// also looks at the backdrop and the neck afterwards.
TEST_F(BeautyRoadTest, ACancelledSaveKeepsTheNameTheMarkAndTheUndoStep) {
    MakeFace();
    fMenu->hatsRadio->SetOn(true);
    fMenu->hatsView->SelectItem(1, true);
    // Given a full path, the menu shows only the last part, before.cvb.
    fMenu->SetDocumentName("/old/place/before.cvb");
    ScriptCancel();
    EXPECT_FALSE(fMenu->SaveFaceDocument());
    EXPECT_TRUE(fMenu->controller->IsModified());
    EXPECT_TRUE(fMenu->controller->CanUndo());
    EXPECT_STREQ(fMenu->GetDocumentName(), "before.cvb");
    EXPECT_TRUE(Layer(kFaceBackdropLayer)->IsVisible());
    EXPECT_FALSE(Layer(kFaceNeckLayer)->IsVisible());
    // The dialog started in the scrapbook with the writer's name and type alone.
    ASSERT_EQ(hh::FileDialogCalls().size(), 1u);
    std::string scrapbook;
    // Without a scrapbook folder the save gives the dialog no starting folder, and the check below
    // would have no ground.
    ASSERT_TRUE(GetScrapbookFolder(scrapbook));
    EXPECT_NE(hh::FileDialogCalls()[0].options.startFolder.find("Scrapbook"), std::string::npos);
}

TEST_F(BeautyRoadTest, TheThumbnailIsTheVisibleLookOverWhiteAndTheFashionFaceHasTheViewsSize) {
    MakeFace();
    const std::string path = fRoot + "face.cvb";
    ScriptSave(path);
    ASSERT_TRUE(fMenu->SaveFaceDocument());
    // The document only points at the pictures on the stack and frees none of them. Nothing here
    // passes it to ApplyFaceDocument, which would take over the photograph.
    GMFaceDocument doc;
    GBuffer pictures[8];
    GBuffer** slots[8] = {&doc.thumbnail, &doc.fashionFace, &doc.faceLayer,      &doc.neckLayer,
                          &doc.lipsLayer, &doc.photograph,  &doc.eyeshadowLayer, &doc.blushLayer};
    for (int i = 0; i < 8; ++i)
        *slots[i] = &pictures[i];
    TFile file(path.c_str(), kLocationAsGiven, 0, 0, 0);
    // Reads the file without a menu, so the values are seen as stored, before any clamping or
    // repositioning.
    ASSERT_TRUE(GMFaceSource().Acquire(nullptr, &file, reinterpret_cast<long>(&doc)));
    // Only the face shows: the thumbnail is exactly its box.
    EXPECT_EQ(doc.thumbnail->GetWidth(), 200);
    EXPECT_EQ(doc.thumbnail->GetHeight(), 240);
    // The fashion face is not cropped: it keeps the view's 264 x 314, while the thumbnail has
    // shrunk to the face's 200 x 240.
    EXPECT_EQ(doc.fashionFace->GetWidth(), 264);
    EXPECT_EQ(doc.fashionFace->GetHeight(), 314);
    // A face 200 wide in the middle of a view 264 wide starts at (264 - 200) / 2 = 32.
    EXPECT_EQ(doc.facePosition.x, 32);
    EXPECT_EQ(doc.lipsPosition.y, 200);
    EXPECT_EQ(doc.hatId, -1);
}

TEST_F(BeautyRoadTest, AStoredScaleOutsideThePanelsRangeIsTakenAsItsNearestEnd) {
    struct Case {
        // One value below the range, one on each end, one inside and one above: 0.01 rises to
        // 0.05, 7.5 falls to 3.0, and the other three come through unchanged.
        double stored, applied;
    } cases[] = {{0.01, 0.05}, {0.05, 0.05}, {1.15, 1.15}, {3.0, 3.0}, {7.5, 3.0}};
    for (const Case& c : cases) {
        GBuffer pictures[8];
        GMFaceDocument doc;
        GBuffer** slots[8] = {&doc.thumbnail, &doc.fashionFace, &doc.faceLayer,      &doc.neckLayer,
                              &doc.lipsLayer, &doc.photograph,  &doc.eyeshadowLayer, &doc.blushLayer};
        for (int i = 0; i < 8; ++i) {
            pictures[i].Resize(TRect(0, 0, 4, 4), 32);
            *slots[i] = &pictures[i];
        }
        // The photograph must come from the heap, since the menu takes it over and deletes it on
        // the next round. The other slots can stay on the stack.
        doc.photograph = new GBuffer(TRect(0, 0, 4, 4), 32);
        doc.faceScale = c.stored;
        ASSERT_TRUE(fMenu->ApplyFaceDocument(&doc));
        EXPECT_EQ(doc.photograph, nullptr); // the menu's now
        EXPECT_DOUBLE_EQ(fMenu->faceScale, c.applied) << c.stored;
    }
}

// Three ways for a document to be unreadable: cut in half, foreign from its first bytes, and not
// there at all. Each has to give exactly one message and leave the empty face and the cleared
// marks.
TEST_F(BeautyRoadTest, DamagedDocumentsFromTheCommandLineChangeNothingAndSaySo) {
    MakeFace();
    ScriptSave(fRoot + "whole.cvb");
    ASSERT_TRUE(fMenu->SaveFaceDocument());
    const std::vector<char> whole = Bytes(fRoot + "whole.cvb");
    std::ofstream(fRoot + "cut.cvb", std::ios::binary).write(whole.data(), std::streamsize(whole.size() / 2));
    std::ofstream(fRoot + "foreign.cvb", std::ios::binary) << "ZqfF and then some";
    for (const std::string name : {"cut.cvb", "foreign.cvb", "missing.cvb"}) {
        fMenu->Play(); // the splash plays the menu first: an empty face
        // Emptied on each round, so the count of one below belongs to a single document.
        hh::ResetMessageBoxes();
        fMenu->OpenFaceDocument(fRoot + name);
        ASSERT_EQ(hh::MessageBoxCalls().size(), 1u) << name;
        EXPECT_EQ(hh::MessageBoxCalls()[0].text, "File Open failed in file " + fRoot + name);
        EXPECT_EQ(hh::MessageBoxCalls()[0].caption, "Could Not Open File");
        EXPECT_FALSE(Layer(kFacePhotoLayer)->IsVisible()) << name;
        EXPECT_FALSE(fMenu->saveButton->IsVisible());
        EXPECT_FALSE(fMenu->controller->CanUndo());
        EXPECT_FALSE(fMenu->controller->IsModified());
    }
}

TEST_F(BeautyRoadTest, TheOpenCommandKeepsTheLookOnCancelAndDamageButClearsTheMark) {
    MakeFace();
    ScriptSave(fRoot + "whole.cvb");
    ASSERT_TRUE(fMenu->SaveFaceDocument());
    const std::vector<char> whole = Bytes(fRoot + "whole.cvb");
    // Only the first 60 bytes of a valid document, so it begins correctly and then breaks off.
    std::ofstream(fRoot + "cut.cvb", std::ios::binary).write(whole.data(), 60);
    fMenu->hatsRadio->SetOn(true);
    fMenu->hatsView->SelectItem(1, true);
    ASSERT_TRUE(fMenu->controller->IsModified());

    // Discard, then cancel the file dialog: the look stays, unmarked and without its undo step.
    hh::ScriptMessageBoxAnswers({host::kIDNO});
    ScriptCancel();
    EXPECT_EQ(Key('O', kModCtrl), 1);
    ASSERT_EQ(hh::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(hh::MessageBoxCalls()[0].text,
              "Do you want to save changes to the document \"whole.cvb\" before closing it?");
    // The hat chosen after the save is still on the face, so cancelling did not bring the saved
    // look back.
    EXPECT_EQ(Layer(kFaceHatLayer)->GetUserData(), 1);
    EXPECT_FALSE(fMenu->controller->IsModified());
    EXPECT_FALSE(fMenu->controller->CanUndo());

    // A damaged document: the dialog's box, and the look stays.
    hh::ResetMessageBoxes();
    // The cancelled command before has cleared the mark, so no question about saving comes up and
    // the one box is about the damaged file.
    ScriptOpen(fRoot + "cut.cvb");
    fMenu->OnOpen(0);
    ASSERT_EQ(hh::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(hh::MessageBoxCalls()[0].caption, "Could Not Open File");
    EXPECT_EQ(Layer(kFaceHatLayer)->GetUserData(), 1);
    EXPECT_TRUE(Layer(kFaceHatLayer)->IsVisible());
    EXPECT_STREQ(fMenu->GetDocumentName(), "whole.cvb");

    // A whole one replaces the look.
    ScriptOpen(fRoot + "whole.cvb");
    fMenu->OnOpen(0);
    // The document was saved before the hat was chosen, so opening it must leave the hat layer
    // clear: the top byte of the pixel is its alpha.
    EXPECT_EQ(kittest::Get(*Layer(kFaceHatLayer)->GetBuffer(), 0, 0) >> 24, 0u);
    EXPECT_EQ(fMenu->hatsView->GetSelectedId(), -1);
    EXPECT_TRUE(Layer(kFacePhotoLayer)->IsVisible());
    ASSERT_GE(hh::FileDialogCalls().size(), 3u);
    EXPECT_NE(hh::FileDialogCalls().back().options.startFolder.find("Scrapbook"), std::string::npos);
}

struct ImportCase {
    int answer;   // to the size question
    bool ctrlAlt; // held while the photograph is taken
    long w, h;    // the face's picture afterwards
    int32_t x, y; // its place
};

// Runs one import for each answer to the size question, with and without the two keys, all on the
// same photograph of 1000 x 800.
class ImportTest : public BeautyRoadTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ImportTest, APhotographIsReducedOnRequestCentredAndHandedToThePositionPanel) {
    const ImportCase& c = GetParam();
    const std::string photo = WritePhoto("photo.plr", 1000, 800);
    // The command switches this shared setting on while its dialog runs; the value is kept to
    // check that it is put back.
    const bool onlineBefore = ImportDialog::GetOnlineService();
    hh::ScriptMessageBoxAnswers({c.answer});
    ScriptOpen(photo);
    if (c.ctrlAlt) {
        // Pressed before the command and released after it, because the keys are read while the
        // photograph is being taken, not when the command starts.
        hh::PressKey(host::kVK_CONTROL);
        hh::PressKey(host::kVK_MENU);
    }
    EXPECT_EQ(Key('I', kModCtrl), 1);
    if (c.ctrlAlt) {
        hh::ReleaseKey(host::kVK_CONTROL);
        hh::ReleaseKey(host::kVK_MENU);
    }
    // Just the size question: the menu has no changes yet, so it does not offer to save.
    ASSERT_EQ(hh::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(hh::MessageBoxCalls()[0].text,
              "This image is very large.  Large images may degrade performance.  "
              "Would you like to reduce it in size?");
    ASSERT_EQ(hh::FileDialogCalls().size(), 1u);
    EXPECT_TRUE(hh::FileDialogCalls()[0].hasExtraButton); // the photo service is offered
    EXPECT_EQ(ImportDialog::GetOnlineService(), onlineBefore);
    std::string scrapbook;
    ASSERT_TRUE(GetScrapbookFolder(scrapbook));
    EXPECT_EQ(ImportDialog::GetDownloadDirectory(), scrapbook + "/PhotoNet online Downloads");

    ASSERT_NE(fMenu->importedPhoto, nullptr);
    EXPECT_EQ(fMenu->importedPhoto->GetWidth(), c.w);
    EXPECT_EQ(fMenu->importedPhoto->GetHeight(), c.h);
    GBuffer* face = Layer(kFacePhotoLayer)->GetBuffer();
    EXPECT_EQ(face->GetWidth(), c.w);
    EXPECT_EQ(Position(kFacePhotoLayer).x, c.x);
    EXPECT_EQ(Position(kFacePhotoLayer).y, c.y);
    EXPECT_TRUE(Layer(kFacePhotoLayer)->IsVisible());
    // The photograph is transparent at this pixel. An alpha of 0xFF shows that the import made it
    // opaque, and 0 that the held keys kept it as it was.
    EXPECT_EQ(kittest::Get(*face, 1, 1) >> 24, c.ctrlAlt ? 0u : 0xFFu);
    EXPECT_DOUBLE_EQ(fMenu->faceScale, 1.0);
    // The menu rests under the positioning panel, with the face as it was noted.
    EXPECT_FALSE(fMenu->IsNotifyActive());
    EXPECT_TRUE(fApp->positionFaceScene->GetState() & kScenePlaying);
    EXPECT_EQ(fApp->positionFaceScene->picture, fMenu->facePicture);
    EXPECT_TRUE(fApp->positionFaceScene->newFace);
    EXPECT_TRUE(fApp->positionFaceScene->maskIsNew);
    EXPECT_FALSE(fApp->positionFaceScene->masksPresent);
    ASSERT_NE(fMenu->pendingFace, nullptr);
    EXPECT_EQ(fMenu->pendingPhotograph, nullptr); // no photograph before this one
}

// The places follow from a view of 264 x 314. Reduced to 640 x 512, the photograph sits at 132 -
// 320 = -188 and 157 - 256 = -99; at full size it sits at 132 - 500 = -368 and 157 - 400 = -243.
// The keys do not affect the size or the place.
INSTANTIATE_TEST_SUITE_P(SizeQuestionAndKeys, ImportTest,
                         ::testing::Values(ImportCase{host::kIDYES, false, 640, 512, -188, -99},
                                           ImportCase{host::kIDYES, true, 640, 512, -188, -99},
                                           ImportCase{host::kIDNO, false, 1000, 800, -368, -243},
                                           ImportCase{host::kIDNO, true, 1000, 800, -368, -243}));

TEST_F(BeautyRoadTest, ACancelledOrUnreadableImportChangesNothing) {
    MakeFace();
    fMenu->hatsRadio->SetOn(true);
    fMenu->hatsView->SelectItem(1, true);
    fMenu->SetDocumentName("/a/look.cvb");
    // The pointers are compared, not the pixels: a failed import may not even replace the layer's
    // buffer with an equal one.
    GBuffer* before = Layer(kFacePhotoLayer)->GetBuffer();
    GBuffer* photo = fMenu->importedPhoto;
    std::ofstream(fRoot + "broken.plr", std::ios::binary) << "not a picture at all, only words";
    for (bool cancel : {true, false}) {
        hh::ResetMessageBoxes();
        hh::ScriptMessageBoxAnswers({host::kIDNO}); // discard the changes
        if (cancel)
            ScriptCancel();
        else
            ScriptOpen(fRoot + "broken.plr");
        fMenu->OnImport(0);
        EXPECT_EQ(Layer(kFacePhotoLayer)->GetBuffer(), before);
        EXPECT_EQ(fMenu->importedPhoto, photo);
        EXPECT_TRUE(fMenu->IsNotifyActive());
        EXPECT_FALSE(fApp->positionFaceScene->GetState() & kScenePlaying);
        EXPECT_STREQ(fMenu->GetDocumentName(), "look.cvb");
        // Unlike the open command, a failed import leaves the undo step and the mark. That is why
        // the second round is asked about saving again and counts two boxes.
        EXPECT_TRUE(fMenu->controller->CanUndo());
        // Only the save question, and for the broken file the dialog's own box.
        EXPECT_EQ(hh::MessageBoxCalls().size(), cancel ? 1u : 2u);
    }
}

// Covers both sides of the size limit: 640 x 640 is taken without a question, and one more row of
// pixels brings it up.
TEST_F(BeautyRoadTest, SmallPhotographsAreNotQuestionedAndSitInTheMiddle) {
    struct Case {
        int32_t w, h, x, y;
        bool asked;
    } cases[] = {{200, 300, 32, 7, false},
                 {100, 100, 82, 107, false},
                 {640, 640, -188, -163, false},
                 {640, 641, -188, -163, true}};
    for (const Case& c : cases) {
        // The round before left the menu resting under the positioning panel, so the menu is woken
        // and the panel stopped before the next import.
        fMenu->ActivateNotify();
        fApp->positionFaceScene->Stop();
        Idle();
        hh::ResetMessageBoxes();
        // Scripted for every case, though only the last one, 640 x 641, asks for it.
        hh::ScriptMessageBoxAnswers({host::kIDYES});
        ScriptOpen(WritePhoto("small.plr", c.w, c.h));
        fMenu->OnImport(0);
        EXPECT_EQ(hh::MessageBoxCalls().size(), c.asked ? 1u : 0u) << c.w << "x" << c.h;
        // The reduced photograph is 639 wide, since 640 / (641 / 640) is just over 639 and the
        // fraction is dropped. Half of it is 319, so x is 132 - 319 = -187 and not the -188 in the
        // table, which applies to a width of 640.
        EXPECT_EQ(Position(kFacePhotoLayer).x, c.asked ? 132 - 639 / 2 : c.x) << c.w << "x" << c.h;
        EXPECT_EQ(Position(kFacePhotoLayer).y, c.y) << c.w << "x" << c.h;
        if (c.asked) {
            EXPECT_EQ(fMenu->importedPhoto->GetWidth(), 639);
        }
    }
}

} // namespace
