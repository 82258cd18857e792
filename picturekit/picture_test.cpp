/*
 * Exercises a picture, its layers, a controller and a view together, with a stub view and a stub
 * tool handler recording what reaches them. The tests drive a controller to create, show, hide and
 * fill layers, then read the outcome from the view's recorded calls, the layers' pixels or the
 * picture's own buffer. Layers start hidden, so one must be shown before a repaint request is
 * expected. The last test depends on when the handler maker is set relative to building a picture.
 */
#include "picturekit/picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "picturekit/test_pixels.h"

using kittest::Get;
using kittest::Paint;
using kittest::Pattern;

namespace {

struct RecordingView : GMPictureView {
    GBuffer* buffer = nullptr;
    GMPictureController* controller = nullptr;
    std::vector<TRect> invalidated;
    void SetBuffer(GBuffer* b) override { buffer = b; }
    void SetController(GMPictureController* c) override { controller = c; }
    GMPictureController* GetController() override { return controller; }
    void Invalidate(const TRect& r) override { invalidated.push_back(r); }
    void SetToolEventHandler(ToolEventHandler*) override {}
};

// Compile-time policy for the controller template. Ids 13 to 16, both ends included, count as
// placeholders.
struct FaceDefines {
    static bool IsPlaceholderLayer(long id) { return id >= 13 && id <= 16; }
    static const char* LayerName() { return "layer"; }
};

using FaceController = LayerPictureController<FaceDefines>;

// Controllers are locals of the test bodies, so they are destroyed before these members and can
// still reach a live view when they detach.
struct PictureFixture : ::testing::Test {
    GMPicture picture{TRect(0, 0, 40, 30)};
    RecordingView view;
};

TEST_F(PictureFixture, ControllerAttachesRedrawsAndDetaches) {
    {
        // The inner scope ends this controller early, so its detaching can be checked while the
        // view still exists.
        FaceController c(&picture, &view);
        EXPECT_EQ(view.controller, &c);
        EXPECT_EQ(view.buffer, picture.GetBuffer());
        c.CreateBufferLayer(10, 0);
        c.CreateBufferLayer(14, 5);
        // Id 14 is in the placeholder range and gets a buffer 1 pixel wide; id 10 is outside it
        // and gets the picture's full 40.
        EXPECT_EQ(picture.GetLayerManager().FindLayerById(14)->GetBuffer()->GetWidth(), 1);
        EXPECT_EQ(picture.GetLayerManager().FindLayerById(10)->GetBuffer()->GetWidth(), 40);
        EXPECT_EQ(Get(*picture.GetLayerManager().FindLayerById(10)->GetBuffer(), 3, 3), 0x00FFFFFFu);
        EXPECT_FALSE(picture.GetLayerManager().FindLayerById(10)->IsVisible());
        EXPECT_TRUE(c.CanUndo());                       // creating layers leaves undo steps
        EXPECT_EQ(c.CreateBufferLayer(11, 5), nullptr); // depth taken
    }
    EXPECT_EQ(view.controller, nullptr);
    // A new controller on a picture with layers redraws all and starts clean.
    GMPictureController again(&picture, &view);
    EXPECT_FALSE(again.CanUndo());
    EXPECT_FALSE(again.CanRedo());
    EXPECT_FALSE(again.IsModified());
}

TEST_F(PictureFixture, RefreshInvalidatesTheViewForChangedVisibleLayers) {
    FaceController c(&picture, &view);
    c.CreateBufferLayer(10, 0);
    c.CreateBufferLayer(11, 1);
    EXPECT_TRUE(view.invalidated.empty()); // nothing visible yet
    LayerImp* backdrop = picture.GetLayerManager().FindLayerById(10);
    LayerImp* other = picture.GetLayerManager().FindLayerById(11);
    backdrop->Show();
    // Must be fatal on failure, since back() on an empty vector is undefined.
    ASSERT_EQ(view.invalidated.size(), 1u);
    EXPECT_EQ(view.invalidated.back(), TRect(0, 0, 40, 30));
    // Clears the pending change without telling the view: the count stays at 1. HasVisibleLayers
    // then turns false although the backdrop is still shown, so it follows pending changes, not
    // the shown state.
    c.Invalidate(false, TRect());
    EXPECT_FALSE(c.HasVisibleLayers());
    // Hiding a hidden layer does nothing; hiding a visible one marks every layer changed.
    other->Hide();
    EXPECT_EQ(view.invalidated.size(), 1u);
    other->Show();
    c.Invalidate(false, TRect());
    other->Hide();
    EXPECT_TRUE(c.HasVisibleLayers());
    EXPECT_EQ(view.invalidated.size(), 3u);
}

TEST_F(PictureFixture, UndoTwiceRestoresTheEdit) {
    FaceController c(&picture, &view);
    c.CreateBufferLayer(10, 0);
    c.SetModified(false);
    // Creating the layer left an undo step; dropping it makes the buffer change below the one that
    // Undo meets.
    c.ClearUndo();
    GBuffer photo(TRect(0, 0, 40, 30), 32);
    Paint(photo, Pattern);
    c.SetLayerBuffer(10, &photo);
    const long id = c.GetCurrentEditId();
    EXPECT_TRUE(c.IsModified());
    auto pixel = [&] { return Get(*picture.GetLayerManager().FindLayerById(10)->GetBuffer(), 5, 5); };
    EXPECT_EQ(pixel(), Pattern(5, 5));
    EXPECT_EQ(c.Undo(), 10);
    EXPECT_EQ(pixel(), 0x00FFFFFFu);
    EXPECT_NE(c.GetCurrentEditId(), id);
    // Undo is its own inverse here: the second call brings back both the painted pixels and the
    // edit id noted after the edit.
    EXPECT_EQ(c.Undo(), 10);
    EXPECT_EQ(pixel(), Pattern(5, 5));
    EXPECT_EQ(c.GetCurrentEditId(), id);
    c.SetLayerBuffer(10, nullptr); // resets
    EXPECT_EQ(pixel(), 0x00FFFFFFu);
}

TEST_F(PictureFixture, RenderToCopiesTheComposite) {
    FaceController c(&picture, &view);
    c.CreateBufferLayer(10, 0);
    GBuffer photo(TRect(0, 0, 40, 30), 32);
    Paint(photo, Pattern);
    c.SetLayerBuffer(10, &photo);
    picture.GetLayerManager().FindLayerById(10)->Show();
    c.Redraw(TRect(0, 0, 40, 30));
    GBuffer out;
    // The rectangle is x, y, width, height. The copy is rebased to 0,0, so its last pixel (29, 9)
    // comes from (10 + 29, 20 + 9) = (39, 29), the picture's far corner.
    ASSERT_TRUE(c.RenderTo(&out, TRect(10, 20, 30, 10)));
    EXPECT_EQ(out.GetWidth(), 30);
    EXPECT_EQ(out.GetHeight(), 10);
    EXPECT_EQ(out.GetBounds().x, 0);
    EXPECT_EQ(Get(out, 0, 0), Pattern(10, 20));
    EXPECT_EQ(Get(out, 29, 9), Pattern(39, 29));
    GBuffer whole;
    ASSERT_TRUE(c.RenderTo(&whole));
    EXPECT_EQ(whole.GetWidth(), 40);
    picture.FillPicture(0xFF123456);
    EXPECT_EQ(Get(*picture.GetBuffer(), 0, 0), 0xFF123456u);
}

struct FakeHandler : ToolEventHandlerInterface {
    ToolInterface* tool = nullptr;
    void GetOrigin(TPoint*) override {}
    void SetOrigin(const TPoint&) override {}
    void SetTool(ToolInterface* t) override { tool = t; }
    ToolInterface* GetTool() override { return tool; }
};

TEST(GMPicture, ToolRequestsGoToTheInstalledHandler) {
    SetToolEventHandlerMaker([]() -> ToolEventHandlerInterface* { return new FakeHandler; });
    GMPicture picture(TRect(0, 0, 2, 2));
    // The first picture already has its handler and keeps it; the one built below, after this
    // reset, gets none.
    SetToolEventHandlerMaker(nullptr);
    RecordingView view;
    GMPictureController c(&picture, &view);
    // A made-up address that must never be dereferenced; the fake handler just stores it and hands
    // it back.
    auto* tool = reinterpret_cast<ToolInterface*>(0x10);
    c.SetTool(tool);
    EXPECT_EQ(c.GetTool(), tool);
    GMPicture bare(TRect(0, 0, 2, 2));
    GMPictureController d(&bare, nullptr);
    d.SetTool(tool);
    EXPECT_EQ(d.GetTool(), nullptr);
}

} // namespace
