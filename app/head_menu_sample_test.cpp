// The beauty menu on the sample media: the first visit's strip, controls and banner, and each
// category's controls, tool, cursor, banner and strip, as a user meets them.
#include "app/head_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/color_swatch.h"
#include "app/dpad.h"
#include "app/item_view.h"
#include "engine/elements/element_test_support.h"
#include "engine/elements/picture.h"
#include "engine/elements/radio.h"
#include "host/headless/headless.h"
#include "picturekit/brush_tool.h"
#include "picturekit/mutable_picture.h"
#include "picturekit/standard_tools.h"
#include "picturekit/type_manager.h"
#include "tools/samplemedia/samplemedia.h"

using elementtest::MediaElementTest;

namespace {

// Holds the folder of the suite in a function-local static, which is built on first use. It is
// filled once in SetUpTestSuite and ends in a slash, so names can be appended directly.
std::string& SampleFolder() {
    static std::string folder;
    return folder;
}

// The media are written once for the suite and shared by its tests, while each test gets its own
// tool set and menu. Changes to the files would therefore carry over from one test to the next.
class HeadMenuSampleTest : public MediaElementTest {
protected:
    static void SetUpTestSuite() {
        // mkdtemp replaces the six X characters in place and creates the folder, so it needs the
        // string's writable buffer; the finished name is read from the same string.
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-beauty-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        SampleFolder() = pattern + "/";
        std::string error;
        for (const char* folder : {"FaceMenu", "Hats", "Glasses", "Jewelry", "Hairstyles", "EyeShadow",
                                   "Blush", "Lipstick", "Brushes", "Sounds", "Fonts"})
            ASSERT_TRUE(samplemedia::WriteFolder(SampleFolder(), folder, &error)) << error;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        // The overload with an error code is used so that a folder that cannot be removed does not
        // throw during teardown.
        std::filesystem::remove_all(SampleFolder(), ec);
    }
    void SetUp() override {
        MediaElementTest::SetUp();
        SetMediaPath((SampleFolder() + "Media\\").c_str());
        // The tools must exist before the menu, which finds its brush through the shared type
        // manager. TearDown releases them in the opposite order, the menu first.
        fTools = std::make_unique<StandardToolSet>();
        fMenu = std::make_unique<GMHeadMenu>(0);
        fMenu->Play();
        fMenu->Idle();
    }
    void TearDown() override {
        fMenu.reset();
        fTools.reset();
        MediaElementTest::TearDown();
    }
    static bool Shown(VLGraphic* g) { return g && g->IsVisible(); }
    // The strip's thumbnails that show a picture of the sample catalogs' thumbnail size.
    static int Thumbnails(TScene* view) {
        // Counts pictures that are visible, loaded and exactly 64 by 51. The size keeps other
        // pictures in the strip's visible list out of the count, and an unloaded thumbnail doesn't
        // count either.
        int count = 0;
        TListIteratorForward<TMedium*> it(view->GetVisibleList());
        while (auto* node = it.Next()) {
            auto* picture = dynamic_cast<VLPicture*>(node->data);
            TRect r;
            if (picture && picture->IsVisible() && picture->IsLoaded()) {
                picture->GetBounds(r);
                count += r.width == 64 && r.height == 51 ? 1 : 0;
            }
        }
        return count;
    }
    // Collected anew on each call, because the pointers belong to the menu of the running test.
    std::vector<VLPicture*> Banners() const {
        return {fMenu->hairBanner,  fMenu->hatsBanner, fMenu->glassesBanner, fMenu->eyesBanner,
                fMenu->blushBanner, fMenu->lipsBanner, fMenu->jewelryBanner};
    }

    std::unique_ptr<StandardToolSet> fTools;
    std::unique_ptr<GMHeadMenu> fMenu;
};

TEST_F(HeadMenuSampleTest, TheFirstVisitShowsTheHairStripTheMovePadAndTheHairBanner) {
    GMHeadMenu* menu = fMenu.get();
    ASSERT_EQ(menu->currentView, menu->hairView);
    EXPECT_TRUE(menu->hairView->GetState() & kScenePlaying);
    // A full row of the sample hairstyles' thumbnails.
    EXPECT_GE(Thumbnails(menu->hairView), 9);
    EXPECT_TRUE(Shown(menu->dpad));
    EXPECT_TRUE(Shown(menu->moveLabel));
    EXPECT_FALSE(menu->swatch->IsVisible());
    EXPECT_FALSE(Shown(menu->brushPlate));
    // Compares all seven banners, so it fails both when the right one is missing and when a second
    // one is left showing.
    for (VLPicture* banner : Banners())
        EXPECT_EQ(Shown(banner), banner == menu->hairBanner);
    EXPECT_STREQ(menu->pictureView->GetCursor(), "hand");
    EXPECT_TRUE(menu->hairRadio->IsOn());
}

// What a category is expected to put on show. The three flags stand for groups: the pad with its
// label, the swatch with the custom colour button, and the brush plate with its size buttons.
struct CategoryCase {
    const char* name;
    VLRadioButton* radio;
    TScene* view;
    VLPicture* banner;
    const char* cursor;
    bool pad, colour, brushes;
    long brushLayer; // the brush tool's layer, or 0 when the category has no brush
};

TEST_F(HeadMenuSampleTest, EachCategoryShowsItsStripControlsBannerCursorAndTool) {
    GMHeadMenu* m = fMenu.get();
    // Hair comes last because the menu opens on it: switching to it first would change nothing,
    // while here its strip has been stopped and is met for the second time.
    const CategoryCase cases[] = {
        {"hats", m->hatsRadio, m->hatsView, m->hatsBanner, "hand", true, false, false, 0},
        {"glasses", m->glassesRadio, m->glassesView, m->glassesBanner, "hand", true, false, false, 0},
        {"eye shadow", m->eyesRadio, m->eyeshadowView, m->eyesBanner, "brushmu_m", false, true, true,
         kFaceEyeShadowLayer},
        {"blush", m->blushRadio, m->blushView, m->blushBanner, "brushmu_m", false, true, true,
         kFaceBlushLayer},
        {"lipstick", m->lipsRadio, m->lipstickView, m->lipsBanner, "pointer", false, true, false, 0},
        {"jewelry", m->jewelryRadio, m->jewelryView, m->jewelryBanner, "hand", true, false, false, 0},
        {"hair", m->hairRadio, m->hairView, m->hairBanner, "hand", true, false, false, 0},
    };
    GMHeadMenu* menu = fMenu.get();
    for (const CategoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.radio->SetOn(true);
        // The strip that was stopped finishes stopping and the new one loads its row over passes.
        for (int pass = 0; pass < 5; ++pass) {
            host::headless::AdvanceClock(20);
            menu->Idle();
            c.view->Idle();
        }
        TScene* view = c.view;
        // The strip is brought to the scene type first, so that both sides compare as the same
        // kind of pointer.
        ASSERT_EQ(static_cast<TScene*>(menu->currentView), view);
        TScene* current = nullptr;
        // GetCurrentView returns its answer through the argument, and it has to agree with the
        // field.
        menu->GetCurrentView(&current);
        EXPECT_EQ(current, view);
        // A strip met again comes back through the stage's passes (the recorded session checks
        // that frame); a first visit plays with its row at once.
        if (view != m->hairView) {
            EXPECT_TRUE(view->GetState() & kScenePlaying);
            EXPECT_GE(Thumbnails(view), 1);
        }
        for (VLPicture* banner : Banners())
            EXPECT_EQ(Shown(banner), banner == c.banner);
        EXPECT_STREQ(menu->pictureView->GetCursor(), c.cursor);
        EXPECT_EQ(Shown(menu->dpad), c.pad);
        EXPECT_EQ(Shown(menu->moveLabel), c.pad);
        EXPECT_EQ(menu->swatch->IsVisible(), c.colour);
        EXPECT_EQ(Shown(menu->customButton), c.colour);
        EXPECT_EQ(Shown(menu->brushPlate), c.brushes);
        EXPECT_EQ(Shown(menu->mediumBrushRadio), c.brushes);
        // Eye shadow and blush share the one brush tool registered under its class type. Switching
        // category points it at another layer, and a stale layer id would paint the blush onto the
        // eye shadow.
        if (c.brushLayer != 0) {
            auto* brush = dynamic_cast<BrushTool*>(
                TypeManager<long, ToolInterface>::Instance()->Lookup(BrushTool::GetClassType()));
            ASSERT_NE(brush, nullptr);
            EXPECT_EQ(brush->GetLayerId(), c.brushLayer);
        }
    }
}

} // namespace
