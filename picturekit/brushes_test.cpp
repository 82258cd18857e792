/*
 * Checks the alpha bounds, the cropping and ownership of brush pictures, and the loading of the
 * whole brush set, first with a loader made here and then from a real planar file. Painted pixels
 * carry their own coordinates, so a crop can be checked for where it came from as well as for its
 * size. The loader and the brush registry are shared by the whole program, so the tests put the
 * loader back and delete each set they make.
 */
#include "picturekit/brushes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/file.h"
#include "engine/core/file_test_support.h"
#include "picturekit/alpha_bounds.h"
#include "picturekit/brush_set.h"
#include "picturekit/planar_export.h"
#include "picturekit/tools_test_support.h"
#include <filesystem>

using kittest::Get;
using kittest::Paint;
using tooltest::Solid;

namespace {

// The right and bottom edges are outside: x 10 with width 20 covers 10 to 29. An empty rectangle
// holds no pixel.
bool InShape(const TRect& r, int32_t x, int32_t y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Clear but for the pixels of shape, which carry their position.
void PaintShape(GBuffer& b, const TRect& shape) {
    // Shape pixels have alpha 1, the least that counts as visible, with y in green and x in blue.
    // The rest is white with alpha 0, so a scan that looked at colour would find the wrong box.
    Paint(b, [shape](int32_t x, int32_t y) {
        return InShape(shape, x, y) ? 0x01000000u | uint32_t(y) << 8 | uint32_t(x) : 0x00FFFFFFu;
    });
}

// The caller deletes the picture or hands it to a brush.
GBuffer* PictureWithShape(const TRect& shape) {
    auto* b = new GBuffer(TRect(0, 0, 40, 40), 32);
    PaintShape(*b, shape);
    return b;
}

TEST(AlphaBounds, FindsTheSmallestRectangleOfPixelsThatAreNotClear) {
    struct Case {
        TRect shape;
        bool found;
    } cases[] = {
        {{10, 12, 20, 16}, true}, {{0, 0, 40, 40}, true}, {{39, 39, 1, 1}, true}, {{0, 0, 0, 0}, false}};
    for (const Case& c : cases) {
        GBuffer* b = PictureWithShape(c.shape);
        // Starts non-zero so that a call that leaves out untouched is noticed.
        TRect out(1, 1, 1, 1);
        EXPECT_EQ(AlphaBounds(b, &out), c.found);
        // In the last case the shape is itself all zeros, so this also checks that out is cleared
        // when nothing is found.
        EXPECT_EQ(out, c.shape);
        delete b;
    }
    // One picture has the wrong depth, the other no storage.
    GBuffer grey(TRect(0, 0, 4, 4), 8), none(static_cast<GBufferImp*>(nullptr));
    TRect out(1, 1, 1, 1);
    EXPECT_FALSE(AlphaBounds(&grey, &out));
    EXPECT_EQ(out, TRect());
    EXPECT_FALSE(AlphaBounds(&none, &out));
    EXPECT_FALSE(AlphaBounds(nullptr, &out));
    EXPECT_FALSE(AlphaBounds(&grey, nullptr));
}

TEST(SmallBufferBrush, CropsToTheVisiblePixels) {
    SmallBufferBrush brush(PictureWithShape(TRect(10, 12, 20, 16)));
    GBuffer* b = brush.GetBuffer();
    ASSERT_TRUE(b->HasStorage());
    EXPECT_EQ(b->GetWidth(), 20);
    EXPECT_EQ(b->GetHeight(), 16);
    // The crop's corner was pixel (10, 12) and its last pixel (29, 27), as the green and blue
    // bytes tell.
    EXPECT_EQ(Get(*b, 0, 0), 0x01000000u | 12u << 8 | 10u);
    EXPECT_EQ(Get(*b, 19, 15), 0x01000000u | 27u << 8 | 29u);
}

TEST(SmallBufferBrush, KeepsClearOrEmptyPicturesWhole) {
    GBuffer* clear = Solid(40, 40, 0x00FFFFFF);
    SmallBufferBrush a(clear);
    // The same pointer shows that the picture was kept and not replaced by a copy.
    EXPECT_EQ(a.GetBuffer(), clear);
    EXPECT_EQ(a.GetBuffer()->GetWidth(), 40);
    auto* empty = new GBuffer(static_cast<GBufferImp*>(nullptr));
    SmallBufferBrush b(empty);
    EXPECT_EQ(b.GetBuffer(), empty);
    SmallBufferBrush c(nullptr);
    EXPECT_EQ(c.GetBuffer(), nullptr);
}

TEST(BufferBrush, SetBufferDeletesTheOldPictureButNotItsOwn) {
    GBuffer* first = Solid(2, 2, 0xFF000000);
    BufferBrush brush(first);
    brush.SetBuffer(first); // its own picture: nothing changes (and nothing is freed)
    EXPECT_EQ(brush.GetBuffer(), first);
    EXPECT_EQ(Get(*brush.GetBuffer(), 0, 0), 0xFF000000u);
    GBuffer* second = Solid(3, 3, 0xFF00FF00);
    brush.SetBuffer(second); // first is deleted (the sanitizer build would report a leak)
    EXPECT_EQ(brush.GetBuffer(), second);
}

std::vector<std::string> gAsked;

// Brush pictures made in test code: each a clear 30 x 30 picture with a 1 + index pixel square.
bool TestLoader(const char* name, GBuffer& out) {
    gAsked.push_back(name);
    // Counted after the name is added, so the first picture gets a 1-pixel square and the ninth a
    // 9-pixel one; gAsked must be empty when a set is built.
    int index = int(gAsked.size());
    // Matches only the fifth name, since brush_mum.plr and brushlip_m.plr spell it differently.
    // The request is already recorded, so nine are still counted.
    if (std::strstr(name, "brushm.plr"))
        return false; // unreadable
    out.SetImp(GBuffer::CreateImp(TRect(0, 0, 30, 30), 32));
    PaintShape(out, TRect(5, 5, index, index));
    return true;
}

TEST(GMBrushSet, LoadsNineBrushesInOrderCroppedAndDeletesThem) {
    gAsked.clear();
    SetBrushPictureLoader(&TestLoader);
    auto* set = new GMBrushSet;
    // The loader is needed only while the constructor runs; null restores the file reader for
    // later tests.
    SetBrushPictureLoader(nullptr);
    int count = 0;
    const BrushFile* files = GetBrushFiles(&count);
    ASSERT_EQ(count, 9);
    ASSERT_EQ(gAsked.size(), 9u);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(gAsked[size_t(i)], files[i].mediaName);
    EXPECT_EQ(gAsked[0], "Brushes\\brush_mus.plr");
    EXPECT_EQ(gAsked[8], "Brushes\\brushlip_l.plr");
    BrushRegistry* registry = BrushRegistry::Existing();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->GetMap().size(), 9u);
    GBuffer* small = FindBrush(long(FourCC("SmuB")))->GetBuffer();
    // The widths 1 and 9 follow from the loading order and show that the 30 x 30 pictures were
    // cropped.
    EXPECT_EQ(small->GetWidth(), 1);
    GBuffer* large = FindBrush(long(FourCC("LLBr")))->GetBuffer();
    EXPECT_EQ(large->GetWidth(), 9);
    // The unreadable picture gives a brush without storage, registered all the same.
    BrushInterface* unread = FindBrush(long(FourCC("MBru")));
    ASSERT_NE(unread, nullptr);
    EXPECT_FALSE(unread->GetBuffer()->HasStorage());
    delete set;
    EXPECT_EQ(BrushRegistry::Existing(), nullptr);
    EXPECT_EQ(FindBrush(long(FourCC("SmuB"))), nullptr);
}

TEST(GMBrushSet, WithoutALoaderEveryBrushHasNoStorage) {
    // No test loader is set, so the file reader runs. Each brush must still have a picture object,
    // or the loop would dereference null.
    GMBrushSet set;
    for (auto& entry : BrushRegistry::Existing()->GetMap())
        EXPECT_FALSE(entry.second->GetBuffer()->HasStorage());
}

} // namespace

namespace {

class BrushFiles : public FileTest {};

// The brush set reads its pictures as planar files under the media path.
TEST_F(BrushFiles, PlanarBrushPicturesAreReadFromTheMediaFolder) {
    // The brush names use a backslash, so this also covers finding Brushes\brushs.plr in a folder
    // made with forward slashes.
    std::filesystem::create_directories(root + "Media/Brushes");
    GBuffer picture(TRect(0, 0, 8, 8), 32);
    PaintShape(picture, TRect(2, 3, 4, 2));
    {
        TFile file((root + "Media/Brushes/brushs.plr").c_str(), kLocationAsGiven, 1, FourCC("PLNR"),
                   FourCC("????"));
        ASSERT_EQ(file.Open(), 1);
        ASSERT_TRUE(PlanarExport().Export(&picture, &file, nullptr));
    }
    auto* set = new GMBrushSet;
    BrushInterface* small = FindBrush(long(FourCC("SBru")));
    ASSERT_NE(small, nullptr);
    ASSERT_TRUE(small->GetBuffer()->HasStorage());
    EXPECT_EQ(small->GetBuffer()->GetWidth(), 4); // cropped to the painted shape
    EXPECT_EQ(small->GetBuffer()->GetHeight(), 2);
    // The missing files still give brushes, without pictures.
    EXPECT_FALSE(FindBrush(long(FourCC("LBru")))->GetBuffer()->HasStorage());
    delete set;
}

} // namespace
