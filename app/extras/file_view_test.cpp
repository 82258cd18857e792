// The scrapbook folder and its file view: which documents are listed, where their tiles go, how
// thumbnails are fitted, the filter and deleting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/body_document.h"
#include "app/extras/file_view.h"
#include "app/face_document.h"
#include "app/text_widgets.h"
#include "engine/core/flags.h"
#include "engine/core/list.h"
#include "engine/elements/element_test_support.h"
#include "host/dialogs.h"
#include "host/headless/headless_dialogs.h"
#include "picturekit/gbuffer.h"

namespace {

using elementtest::MediaElementTest;

// Gives a test its own Scrap folder below fRoot, helpers that write documents or plain files into
// it, and a view that lists it. The recorded message boxes are cleared first, so counts of them
// start from zero.
class FileViewTest : public MediaElementTest {
protected:
    void SetUp() override {
        MediaElementTest::SetUp();
        host::headless::ResetMessageBoxes();
        fFolder = fRoot + "Scrap";
        std::filesystem::create_directories(fFolder);
    }
    void TearDown() override {
        // Fixture members are destroyed only after TearDown, so without this the view would
        // outlive what the base class takes down.
        fView.reset();
        MediaElementTest::TearDown();
    }
    // Writes a real face document, so content checks pass whatever the file is called. The
    // document only points at the eight local pictures, which must therefore stay alive until
    // Export returns. A failed ASSERT leaves this helper alone; the calling test runs on.
    void Face(const std::string& name) {
        GBuffer pictures[8];
        for (auto& p : pictures)
            p.Resize(TRect(0, 0, 2, 2), 32);
        GMFaceDocument doc;
        GBuffer** slots[8] = {&doc.thumbnail, &doc.fashionFace, &doc.faceLayer,      &doc.neckLayer,
                              &doc.lipsLayer, &doc.photograph,  &doc.eyeshadowLayer, &doc.blushLayer};
        for (int i = 0; i < 8; ++i)
            *slots[i] = &pictures[i];
        TFile file((fFolder + "/" + name).c_str(), kLocationAsGiven, 1, 0, 0);
        ASSERT_EQ(file.Open(), 1);
        ASSERT_TRUE(GMFaceExport().Export(nullptr, &file, &doc));
    }
    void Fashion(const std::string& name) {
        GBuffer picture(TRect(0, 0, 4, 3), 32);
        TFile file((fFolder + "/" + name).c_str(), kLocationAsGiven, 1, 0, 0);
        ASSERT_EQ(file.Open(), 1);
        ASSERT_TRUE(GMBodyExport().Export(&picture, &file, nullptr));
    }
    // The stream is a temporary: it is closed at the end of the statement, so the text is on disk
    // before a view looks at it.
    void Plain(const std::string& name) { std::ofstream(fFolder + "/" + name) << "not a document"; }
    // Files that should be listed must be written before this call, since a view does not notice
    // later ones by itself. The fixture keeps ownership; a second call destroys the first view.
    GMFileView* View(bool faces, bool fashion) {
        fView = std::make_unique<GMFileView>(TRect(10, 10, 230, 300));
        fView->SetFolder(fFolder);
        fView->SetFilter(faces, fashion);
        fView->Init();
        return fView.get();
    }
    // Matches come in the order of the media list, which lets a test pair them with documents by
    // index. The array parameter admits only four-letter tags, the fifth char being the
    // terminator. The pointers are borrowed from the view, so ask again after changing its filter.
    std::vector<TMedium*> Tagged(const char (&tag)[5]) {
        std::vector<TMedium*> out;
        TListIteratorForward<TMedium*> it(fView->GetMediaList());
        while (auto* node = it.Next())
            if (node->data->GetTag() == long(host::FourCC(tag)))
                out.push_back(node->data);
        return out;
    }
    std::string fFolder;
    std::unique_ptr<GMFileView> fView;
};

// Two checks act in turn: the last three letters decide what becomes an entry, the content decides
// what gets a tile. With faces shown, A.CVB, fake.cvb and xcvb are entries, but fake.cvb gets no
// tile. The expected order goes by name: fake.cvb is written last and stands second.
TEST_F(FileViewTest, OnlyDocumentsOfTheShownKindsThatBeginWithTheirCodeGetTiles) {
    Face("A.CVB");
    Fashion("b.cvf");
    Plain("notes.txt");
    Face("xcvb");      // no dot: its last three letters count
    Face("face.cvf");  // a face document under the fashion extension fails the type check
    Plain("fake.cvb"); // right extension, wrong content
    GMFileView* view = View(true, false);
    ASSERT_EQ(view->GetEntries().size(), 3u);
    EXPECT_EQ(DocumentShownName(view->GetEntries()[0].path), "A.CVB");
    EXPECT_EQ(DocumentShownName(view->GetEntries()[1].path), "fake.cvb");
    EXPECT_EQ(DocumentShownName(view->GetEntries()[2].path), "xcvb");
    ASSERT_EQ(Tagged("Thmb").size(), 2u);
    auto names = Tagged("Text");
    ASSERT_EQ(names.size(), 2u);
    // Entry and tile indexes part here: xcvb is entry 2 but the second tile, because an entry that
    // fails the content check leaves no gap.
    EXPECT_STREQ(static_cast<GMTruncText*>(names[0])->GetText(), "A.CVB");
    EXPECT_STREQ(static_cast<GMTruncText*>(names[1])->GetText(), "xcvb");

    view->SetFilter(false, true);
    ASSERT_EQ(view->GetEntries().size(), 2u); // b.cvf and face.cvf, only b.cvf identifies
    EXPECT_EQ(Tagged("Thmb").size(), 1u);
}

// Both temporary names end in a document's letters and hold valid documents, so neither the ending
// nor the content can rule them out; the start of the name has to.
TEST_F(FileViewTest, ATemporaryFileOfACutShortSaveIsNeverListed) {
    // A save killed between its last byte and its rename leaves a whole document under the
    // temporary name, which may end in the document's letters.
    Face(".cvsave-Ab3cvb");
    Fashion(".cvsave-x9QCVF");
    Face("kept.cvb");
    GMFileView* view = View(true, true);
    ASSERT_EQ(view->GetEntries().size(), 1u);
    EXPECT_EQ(DocumentShownName(view->GetEntries()[0].path), "kept.cvb");
}

// Tile i stands at x = 11 + 75 * (i % 3), y = 70 * (i / 3); the seventh, i = 6, comes to 11, 140.
// A fourth column would start at 236, beyond the view's width of 230.
TEST_F(FileViewTest, SevenDocumentsMakeThreeRowsOfThree) {
    for (char c = 'a'; c < 'h'; ++c)
        Face(std::string(1, c) + ".cvb");
    View(true, true);
    auto tiles = Tagged("Thmb");
    ASSERT_EQ(tiles.size(), 7u);
    const int expected[7][2] = {{11, 0}, {86, 0}, {161, 0}, {11, 70}, {86, 70}, {161, 70}, {11, 140}};
    for (size_t i = 0; i < tiles.size(); ++i) {
        TRect r;
        static_cast<VLGraphic*>(tiles[i])->GetBounds(r);
        EXPECT_EQ(r.x, expected[i][0]) << i;
        EXPECT_EQ(r.y, expected[i][1]) << i;
        EXPECT_EQ(r.width, 48);
        EXPECT_EQ(r.height, 48);
    }
}

// Divisions round down. 640x480 is scaled to 48 wide and 480 * 48 / 640 = 36 high, with (48 - 36)
// / 2 = 6 above it. 20x100 gets the width 960 / 100 = 9 and the left edge 39 / 2 = 19. 30x20 is
// smaller both ways and only centred, at 9, 14.
TEST_F(FileViewTest, ThumbnailsFitTheLongerSideOrKeepTheirSizeAndAreCentred) {
    const struct {
        long w, h;
        TRect fit;
    } cases[] = {{640, 480, TRect(0, 6, 48, 36)}, {30, 20, TRect(9, 14, 30, 20)},
                 {48, 48, TRect(0, 0, 48, 48)},   {20, 100, TRect(19, 0, 9, 48)},
                 {47, 10, TRect(0, 19, 47, 10)},  {1, 1, TRect(23, 23, 1, 1)},
                 {483, 311, TRect(0, 9, 48, 30)}};
    for (const auto& c : cases) {
        TRect r = GMFileThumbnail::FitRect(c.w, c.h, 48, 48);
        EXPECT_EQ(r.x, c.fit.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.fit.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.fit.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.fit.height) << c.w << "x" << c.h;
    }
}

// The second file is a probe: it can be counted only if the folder is read again. Being a face
// document too, it owes its later appearance to the new scan and not to fashion being switched on.
TEST_F(FileViewTest, TheSameFilterDoesNotRescan) {
    Face("one.cvb");
    GMFileView* view = View(true, false);
    ASSERT_EQ(view->GetEntries().size(), 1u);
    Face("two.cvb");
    view->SetFilter(true, false);
    EXPECT_EQ(view->GetEntries().size(), 1u);
    view->SetFilter(true, true);
    EXPECT_EQ(view->GetEntries().size(), 2u);
}

// At 204 characters the name would show any shortening in the question, where the user must see
// exactly what is about to be deleted.
TEST_F(FileViewTest, DeleteAsksWithTheWholeNameAndCancelKeepsTheFile) {
    const std::string longName = std::string(200, 'n') + ".cvb";
    Face(longName);
    GMFileView* view = View(true, false);
    EXPECT_FALSE(view->DeleteSelected()); // nothing chosen
    view->DoAction("tnselect", nullptr);  // no parameter: not handled
    uintptr_t first = 0;
    // The parameter points to the entry's index, counted from 0; a result of 1 means the action
    // was handled.
    EXPECT_EQ(view->DoAction("tnselect", &first), 1);
    EXPECT_EQ(view->GetSelectedIndex(), 0);

    host::headless::ScriptMessageBoxAnswers({host::kIDCANCEL});
    EXPECT_FALSE(view->DeleteSelected());
    // One box in total also proves that the earlier attempt, with nothing chosen, asked no
    // question.
    ASSERT_EQ(host::headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(host::headless::MessageBoxCalls()[0].text,
              "Are you sure you want to permanently remove the selected picture \"" + longName + "\"?");
    EXPECT_TRUE(std::filesystem::exists(fFolder + "/" + longName));
    EXPECT_EQ(view->GetEntries().size(), 1u);

    // Nothing is selected anew: Cancel has to leave the selection standing for this second attempt
    // to work.
    host::headless::ScriptMessageBoxAnswers({host::kIDOK});
    EXPECT_TRUE(view->DeleteSelected());
    EXPECT_FALSE(std::filesystem::exists(fFolder + "/" + longName));
    EXPECT_TRUE(view->GetEntries().empty());
    // The index must fall back to -1, since entry 0 no longer exists.
    EXPECT_EQ(view->GetSelectedIndex(), -1);
}

// Face writes only into the scrapbook folder, hence the move before linking. The link has the
// right ending and leads to a valid document, so being a link is the one reason to leave it out.
TEST_F(FileViewTest, ALinkIsNeverListedNorItsTargetRemoved) {
    Face("real.cvb");
    std::filesystem::create_directories(fRoot + "Elsewhere");
    std::filesystem::rename(fFolder + "/real.cvb", fRoot + "Elsewhere/real.cvb");
    std::filesystem::create_symlink(fRoot + "Elsewhere/real.cvb", fFolder + "/link.cvb");
    GMFileView* view = View(true, true);
    EXPECT_TRUE(view->GetEntries().empty());
    EXPECT_TRUE(std::filesystem::exists(fRoot + "Elsewhere/real.cvb"));
}

// Built by hand because View would set a folder. The filter, Init and Rebuild all run without one,
// yet a single box may result.
TEST_F(FileViewTest, WithoutAFolderNothingIsListedAndTheUserIsToldOnce) {
    fView = std::make_unique<GMFileView>(TRect(0, 0, 230, 300));
    fView->SetFolder("");
    fView->SetFilter(true, true);
    fView->Init();
    fView->Rebuild(false);
    EXPECT_TRUE(fView->GetEntries().empty());
    EXPECT_EQ(host::headless::MessageBoxCalls().size(), 1u);
    EXPECT_FALSE(fView->DeleteSelected());
}

TEST_F(FileViewTest, TheScrapbookFolderIsMadeAndAFileInItsPlaceFails) {
    std::string out;
    EXPECT_TRUE(GetScrapbookFolderIn(fRoot, out));
    EXPECT_EQ(out, fRoot + "Scrapbook");
    EXPECT_TRUE(std::filesystem::is_directory(out));
    EXPECT_TRUE(GetScrapbookFolderIn(fRoot, out)); // already there
    const std::string blocked = fRoot + "blocked/";
    std::filesystem::create_directories(blocked);
    std::ofstream(blocked + "Scrapbook") << "a file";
    // The variable still holds the path of the successful call, so finding it empty afterwards
    // shows that failure clears it.
    EXPECT_FALSE(GetScrapbookFolderIn(blocked, out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(GetScrapbookFolderIn("", out));
}

// Stopping takes back the initialised state but not the settings: the view still knows its folder.
TEST_F(FileViewTest, StopThrowsTheTilesAwayAndKeepsTheFolder) {
    Face("a.cvb");
    GMFileView* view = View(true, false);
    ASSERT_EQ(Tagged("Thmb").size(), 1u);
    view->Stop();
    EXPECT_FALSE(view->GetState() & kSceneInitialised);
    std::string folder;
    view->GetFolder(folder);
    EXPECT_EQ(folder, fFolder);
}

} // namespace
