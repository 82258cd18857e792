/*
 * Drives GMStuffView through small catalogs written to a scratch media folder, then compares
 * positions, selection state and notifications with values worked out from the record ids. A test
 * writes its catalog first, because the view reads it on first use and not in its constructor,
 * then builds the view with View() and plays it where thumbnails are needed. Notifications reach
 * fMenu as text, so an unchanged event list shows that a selection was silent.
 */
#include "app/item_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/elements/canvas_element.h"
#include "engine/elements/element_test_support.h"

using elementtest::MediaElementTest;

namespace {

// The menu end of a strip: which event came with which record.
class MenuProbe : public TScriptable {
public:
    long DoAction(TAction action, void* params) override {
        // The params value is the address of a record pointer, hence the double indirection; null
        // would crash here. The picture name is copied, so the log stays valid after the view is
        // gone.
        auto* record = *static_cast<GMStuffItem**>(params);
        events.push_back(std::string(action.GetName()) + " " + record->picture);
        return 1;
    }
    std::vector<std::string> events;
};

// The width is 9 x 64 and the height one thumbnail's 51, so ids 1 to 9 fill the strip and id 10
// starts a second row.
const TRect kStrip(32, 429, 576, 51);

class ItemViewTest : public MediaElementTest {
protected:
    void SetUp() override {
        MediaElementTest::SetUp();
        WritePlanar("Media/Test/marker.plr", 80, 10, [](int32_t, int32_t) { return 0x80FFFFFFu; });
    }
    void TearDown() override {
        // The fixture's members outlive TearDown, so without this reset the view would still exist
        // while the base class cleans up.
        fView.reset();
        MediaElementTest::TearDown();
    }
    // count records with ids from first, 64 x 51 thumbnails; the ids in noName have no nameplate.
    void WriteCatalog(int first, int count, std::vector<int> noName = {}) {
        std::string text = "# test strip\r\n";
        for (int id = first; id < first + count; ++id) {
            const std::string thumb = "Test\\t" + std::to_string(id) + ".plr";
            WritePlanar("Media/Test/t" + std::to_string(id) + ".plr", 64, 51,
                        [](int32_t, int32_t) { return 0xFF3366CCu; });
            const bool named = std::find(noName.begin(), noName.end(), id) == noName.end();
            // Id 2 gives "2,Test\t2.plr,item2.plr,0,0,Test\n.plr". An id in noName ends at the
            // last comma, so the record still has six fields, the sixth empty, and the catalog
            // still loads.
            text += std::to_string(id) + "," + thumb + ",item" + std::to_string(id) + ".plr,0,0," +
                    (named ? "Test\\n.plr" : "") + "\r\n";
        }
        WriteText("Media/Test/items.idx", text);
    }
    void WriteText(const std::string& relative, const std::string& text) {
        std::filesystem::path path = fRoot + relative;
        std::filesystem::create_directories(path.parent_path());
        // Opening the stream truncates, so a second catalog replaces the first; binary mode keeps
        // the \r\n as written.
        std::ofstream(path, std::ios::binary) << text;
    }
    // Replaces the fixture's view, so a pointer from an earlier call dangles afterwards. The view
    // is handed &fMenu, which therefore has to outlive it.
    GMStuffView* View(const char* marker = "Test\\marker.plr", long yOffset = 0) {
        fView = std::make_unique<GMStuffView>("Test\\items.idx", 0, 9, &fMenu, TAction("item changed"),
                                              marker, yOffset, kStrip, 0);
        return fView.get();
    }
    static TRect Bounds(TMedium* m) {
        TRect r;
        static_cast<VLGraphic*>(m)->GetBounds(r);
        return r;
    }
    // A click on the thumbnail of id, in stage coordinates.
    void Click(GMStuffView* view, long id) {
        TRect b = Bounds(view->FindThumbnail(id));
        view->LocalToGlobal(b);
        Press(b.x + 5, b.y + 5);
        Release(b.x + 5, b.y + 5);
    }

    MenuProbe fMenu;
    std::unique_ptr<GMStuffView> fView;
};

TEST_F(ItemViewTest, ThumbnailsFillRowsOfColumns) {
    WriteCatalog(1, 20);
    GMStuffView* view = View();
    view->Play();
    ASSERT_NE(view->GetIndex(), nullptr);
    EXPECT_EQ(view->GetIndex()->GetTag(), uint32_t(-10));
    for (long id = 1; id <= 20; ++id) {
        SCOPED_TRACE(id);
        VLPicture* thumb = view->FindThumbnail(id);
        ASSERT_NE(thumb, nullptr);
        TRect b = Bounds(thumb);
        // Column and row follow from id - 1: id 20 gives 19 % 9 = 1 and 19 / 9 = 2, so x 64 and y
        // 102.
        EXPECT_EQ(b.x, ((id - 1) % 9) * 64);
        EXPECT_EQ(b.y, ((id - 1) / 9) * 51);
        EXPECT_TRUE(thumb->GetFlags() & k_Autoshow);
    }
    EXPECT_EQ(Bounds(view->FindThumbnail(20)).y, 102);
    EXPECT_EQ(Bounds(view->FindThumbnail(20)).x, 64);
    EXPECT_EQ(Bounds(view->FindThumbnail(19)).x, 0);
}

TEST_F(ItemViewTest, IdsOfZeroAndBelowStayAtTheOrigin) {
    // The ids run from -1 to 2. Place follows the id and not the order in the file: record 2 is
    // fourth in the catalog yet stands in the second column, while -1, 0 and 1 share x 0.
    WriteCatalog(-1, 4, {2});
    GMStuffView* view = View();
    view->Play();
    EXPECT_EQ(Bounds(view->FindThumbnail(-1)).x, 0);
    EXPECT_EQ(Bounds(view->FindThumbnail(0)).x, 0);
    EXPECT_EQ(Bounds(view->FindThumbnail(1)).x, 0);
    EXPECT_EQ(Bounds(view->FindThumbnail(2)).x, 64);
    EXPECT_TRUE(view->FindThumbnail(2)->GetFlags() & k_NotSelectable);
    EXPECT_FALSE(view->FindThumbnail(1)->GetFlags() & k_NotSelectable);
}

TEST_F(ItemViewTest, MarkerIsCentredOverTheSelection) {
    WriteCatalog(1, 5);
    GMStuffView* view = View("Test\\marker.plr", -3);
    view->Play();
    GMTranslucentPicture* marker = view->GetMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetFlags() & uint32_t(k_DontDispose | k_NotSelectable),
              uint32_t(k_DontDispose | k_NotSelectable));
    EXPECT_FALSE(marker->IsVisible());
    view->SelectItem(3, false); // the thumbnail at x 128
    EXPECT_TRUE(marker->IsVisible());
    // The marker is 80 wide over a 64-pixel thumbnail: 128 + (64 - 80) / 2 = 120. Its y is the
    // offset of -3 given to View().
    EXPECT_EQ(Bounds(marker).x, 120);
    EXPECT_EQ(Bounds(marker).y, -3);
    // Directly above the thumbnail in the drawing order; the highlight stays down.
    TListIteratorForward<TMedium*> it(view->GetVisibleList());
    // Ends as the medium just before the marker. If the marker were not in the list it would end
    // as the last medium instead.
    TMedium* before = nullptr;
    while (auto* node = it.Next()) {
        if (node->data == marker)
            break;
        before = node->data;
    }
    EXPECT_EQ(before, view->FindThumbnail(3));
    EXPECT_FALSE(view->GetHighlight()->IsVisible());
    EXPECT_TRUE(fMenu.events.empty());
}

TEST_F(ItemViewTest, ClicksNotifyWithTheClickedRecord) {
    WriteCatalog(1, 5, {4});
    GMStuffView* view = View();
    view->Play();
    Click(view, 2);
    EXPECT_EQ(fMenu.events, (std::vector<std::string>{"item changed item2.plr"}));
    EXPECT_EQ(view->GetSelectedId(), 2);
    EXPECT_EQ(view->GetPreviousId(), -1);
    Click(view, 2); // already selected
    Click(view, 4); // no nameplate
    EXPECT_EQ(fMenu.events.size(), 1u);
    EXPECT_EQ(view->GetSelectedId(), 2);
    // The marker over the selection takes no click of its own.
    TRect m = Bounds(view->GetMarker());
    // The marker for item 2 starts at 64 - 8 = 56, so the press at 57 falls on the overhang above
    // thumbnail 1's column. The unchanged count shows that it does not select thumbnail 1 either.
    view->LocalToGlobal(m);
    Press(m.x + 1, m.y + 1);
    Release(m.x + 1, m.y + 1);
    EXPECT_EQ(fMenu.events.size(), 1u);
    Click(view, 5);
    EXPECT_EQ(fMenu.events.back(), "item changed item5.plr");
    EXPECT_EQ(fMenu.events.size(), 2u);
    EXPECT_EQ(view->GetSelectedId(), 5);
    EXPECT_EQ(view->GetPreviousId(), 2);
    EXPECT_EQ(Bounds(view->GetMarker()).x, 4 * 64 - 8);
}

TEST_F(ItemViewTest, SelectItemPlayingAndNot) {
    WriteCatalog(1, 5);
    GMStuffView* view = View();
    view->SelectItem(4, true); // not playing: noted only
    EXPECT_EQ(view->GetSelectedId(), 4);
    EXPECT_TRUE(fMenu.events.empty());
    // Play marks the noted id on the new thumbnails without an event, although the earlier call
    // asked for one.
    view->Play();
    EXPECT_EQ(view->GetSelection(), view->FindThumbnail(4));
    EXPECT_TRUE(view->GetMarker()->IsVisible());
    EXPECT_TRUE(fMenu.events.empty());
    view->SelectItem(2, true);
    EXPECT_EQ(fMenu.events, (std::vector<std::string>{"item changed item2.plr"}));
    view->SelectItem(3, false);
    EXPECT_EQ(fMenu.events.size(), 1u);
    EXPECT_EQ(view->GetPreviousId(), 2);
    view->SelectItem(99, true); // no thumbnail
    // While the view plays, an id without a thumbnail clears the selection and hides the marker,
    // and no event goes out although true was passed.
    EXPECT_EQ(view->GetSelectedId(), -1);
    EXPECT_EQ(view->GetPreviousId(), 3);
    EXPECT_EQ(view->GetSelection(), nullptr);
    EXPECT_FALSE(view->GetMarker()->IsVisible());
    EXPECT_EQ(fMenu.events.size(), 1u);
}

TEST_F(ItemViewTest, SelectFirstSkipsRecordsWithoutNameplate) {
    WriteCatalog(1, 4, {1, 2});
    GMStuffView* view = View();
    view->SelectFirst(false); // initialises a view that does not play yet
    EXPECT_EQ(view->GetSelectedId(), 3);
    view->Play();
    EXPECT_EQ(view->GetSelection(), view->FindThumbnail(3));
    view->SelectItem(4, false);
    view->SelectFirst(true);
    EXPECT_EQ(fMenu.events, (std::vector<std::string>{"item changed item3.plr"}));

    WriteCatalog(1, 2, {1, 2});
    GMStuffView* none = View();
    none->SelectFirst(true);
    EXPECT_EQ(none->GetSelectedId(), -1);
}

TEST_F(ItemViewTest, MarkedAgainAfterUninit) {
    WriteCatalog(1, 5);
    GMStuffView* view = View();
    view->Play();
    Click(view, 3);
    ASSERT_EQ(fMenu.events.size(), 1u);
    view->Kill();
    // The index and the marker go, but the selected id stays, and the next Play restores the mark
    // from it. Pointers to the old pictures must be fetched again.
    view->Uninit();
    EXPECT_EQ(view->GetIndex(), nullptr);
    EXPECT_EQ(view->GetMarker(), nullptr);
    EXPECT_EQ(view->GetSelectedId(), 3);
    view->Play();
    EXPECT_EQ(view->GetSelection(), view->FindThumbnail(3));
    EXPECT_TRUE(view->GetMarker()->IsVisible());
    EXPECT_EQ(Bounds(view->GetMarker()).x, 128 - 8);
    EXPECT_EQ(fMenu.events.size(), 1u);
    // A stop and a new play mark it too.
    view->Stop();
    view->Idle();
    view->Play();
    EXPECT_TRUE(view->GetMarker()->IsVisible());
    EXPECT_EQ(fMenu.events.size(), 1u);
}

TEST_F(ItemViewTest, DamagedCatalogGivesNoThumbnailsButItsFirstRecords) {
    // The third line has two fields instead of six. The records before it can still be read
    // through GetItem, even without Play, but Play then builds no thumbnail even for record 1.
    WriteText("Media/Test/items.idx", "1,t,a.plr,0,0,n\r\n2,t,b.plr,0,0,n\r\n3,bad\r\n");
    GMStuffView* view = View();
    ASSERT_NE(view->GetItem(2), nullptr);
    EXPECT_EQ(view->GetItem(2)->picture, "b.plr");
    EXPECT_EQ(view->GetItem(3), nullptr);
    view->Play();
    EXPECT_EQ(view->FindThumbnail(1), nullptr);
}

TEST_F(ItemViewTest, MissingCatalogThrows) {
    // Construction succeeds without the file; the load on first use throws. The second call throws
    // too, so a failed load is not taken for an empty catalog.
    GMStuffView* view = View();
    EXPECT_THROW(view->GetItem(1), VLMissingMediaException);
    EXPECT_THROW(view->SelectFirst(false), VLMissingMediaException);
    EXPECT_EQ(view->GetIndex(), nullptr);
}

TEST_F(ItemViewTest, MissingThumbnailIsStillPlaced) {
    WriteCatalog(1, 3);
    std::filesystem::remove(fRoot + "Media/Test/t2.plr");
    GMStuffView* view = View();
    view->Play();
    // Thumbnail 2 keeps its place after the first. Thumbnail 3 would stand at 128, but the zero
    // width of 2 moves it back to 64.
    EXPECT_EQ(Bounds(view->FindThumbnail(2)).x, 64);
    EXPECT_EQ(Bounds(view->FindThumbnail(3)).x, 64); // the missing one has no width
}

} // namespace
