/*
 * Drives an editable picture on a recorded stage: layers are composed, scaled by a zoom and
 * converted to 16-bit pixels, and the tests compare the element's buffer, the mask layer's alpha
 * and the rectangles the stage was asked to redraw. The fixture sets up the screen format, the
 * handler maker and a scene; Build then joins element, picture, layers and controller. Mouse
 * helpers send stage points to the current tool, whose stamps mark layer areas as changed, and
 * DrawElement makes the element take those areas up. The controller points at both element and
 * picture, so it is deleted before either.
 */
#include "picturekit/mutable_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/display/buffer.h"
#include "engine/display/pixel_test_support.h"
#include "engine/elements/element_test_support.h"
#include "picturekit/brush_tool.h"
#include "picturekit/mask_tool.h"
#include "picturekit/standard_tools.h"
#include "picturekit/tool_handler.h"
#include "picturekit/tools_test_support.h"

namespace {

using namespace elementtest;
using kittest::Get;

// BaseColor multiplies coordinates by 8, so the width may not pass 32: x = 31 gives 248, the last
// step that fits a byte and survives the cut to five bits.
constexpr int32_t kW = 32, kH = 24;
constexpr long kBase = 10, kMask = 11;
constexpr long kBrushCode = long(FourCC("TBru"));
const TRect kScene(10, 20, 400, 300);

// Every base pixel differs on the 5-6-5 screen: red carries x, green carries y.
uint32_t BaseColor(int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x40u;
}

// The byte casts drop everything above each channel, so alpha has no effect: 0xFFFF0000 and
// 0x00FF0000 give the same screen value.
uint16_t To565(uint32_t argb) {
    return Pack565(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb));
}

class MutablePictureTest : public ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        fScreen = std::make_unique<ScopedScreenFormat>(2, true, true);
        // Has to come before Build, because a GMPicture asks the maker for its handler once, in
        // its constructor, and Handler() would otherwise give null.
        InstallToolEventHandler();
        fScene = NewScene(kScene);
    }
    void TearDown() override {
        // The controller's destructor calls both the picture and the element, so it goes first;
        // the scenes go before the picture, whose handler the element was given.
        delete fController;
        fScenes.clear();
        fPicture.reset();
        BrushRegistry::DeleteInstance();
        SetToolEventHandlerMaker(nullptr);
        fScreen.reset();
        ElementTest::TearDown();
    }

    GMBufferLayer* AddLayer(long id, long depth, long blend, uint32_t (*color)(int32_t, int32_t)) {
        LayerManager& m = fPicture->GetLayerManager();
        auto* layer = new GMBufferLayer(&m, "layer", id, blend, true);
        // The depth is set before the layer is added, since the manager refuses a layer whose
        // depth is taken.
        layer->SetDepth(depth);
        GBuffer b(TRect(0, 0, kW, kH), 32);
        kittest::Paint(b, color);
        // The layer keeps a copy, so the local buffer may end with this function.
        layer->SetBuffer(&b);
        m.AddLayer(layer);
        return layer;
    }

    // The application's way: element, picture, controller, the picture's handler on the element,
    // the origin at the element's stage corner. The element is at (40, 30) in its scene.
    void Build(float zoom, int32_t elementW = kW, int32_t elementH = kH, bool show = true) {
        fElement =
            new GMMutablePicture(TRect(40, 30, elementW, elementH), k_Opaque | k_WantsNotify, fScene, 0);
        fPicture = std::make_unique<GMPicture>(TRect(0, 0, kW, kH));
        // Both layers are in place before the controller is made, because its constructor composes
        // the whole picture.
        AddLayer(kBase, 0, kBlendCopy, BaseColor);
        // Alpha 0 lets the base show through the over blend; where a tool raises the alpha to 255,
        // the pixel turns blue.
        AddLayer(kMask, 1, kBlendOver, [](int32_t, int32_t) { return 0x000000FFu; }); // blue, unpainted
        fController = new GMPictureController(fPicture.get(), fElement);
        fElement->SetToolEventHandler(&fPicture->GetToolEventHandler());
        fElement->SetZoom(zoom);
        // With the origin at (50, 50), a stage point such as (55, 55) means picture pixel (5, 5)
        // at zoom 1.
        Handler()->SetOrigin(kOrigin);
        if (show)
            fElement->Show();
    }
    VistrelToolEventHandler* Handler() {
        return dynamic_cast<VistrelToolEventHandler*>(fPicture->GetToolEventHandler().GetHandler());
    }
    void DrawElement() {
        TBuffer screen;
        screen.Create(640, 480);
        // Only ten rows are asked for, which is enough: the tests read the element's own buffer,
        // and Draw brings its changed part up to date whatever rows are copied out.
        fElement->Draw(&screen, 0, 0, TRect(0, 0, fElement->GetBuffer()->GetWidth(), 10), fStage.fKey);
    }
    uint16_t Shown(int32_t x, int32_t y) { return fElement->GetBuffer()->GetValue(x, y).Value16(); }
    // The composite's pixel as the screen shows it.
    uint16_t Composed(int32_t px, int32_t py) { return To565(Get(*fPicture->GetBuffer(), px, py)); }
    uint32_t MaskAlpha(int32_t x, int32_t y) {
        return Get(*fPicture->GetLayerManager().FindLayerById(kMask)->GetDrawBuffer(), x, y) >> 24;
    }
    // A stage point over picture pixel (px, py), in the middle of what shows it.
    TPoint Over(int32_t px, int32_t py) {
        const float z = fElement->GetZoom();
        // Half a zoom step moves the point off the pixel's edge: at zoom 4, pixel 5 is shown by 20
        // to 23, and the point is 50 + 22 = 72.
        return TPoint{kOrigin.x + int32_t(px * z + z / 2), kOrigin.y + int32_t(py * z + z / 2)};
    }
    void Press(TPoint p) { ElementTest::Press(p.x, p.y); }
    void MoveMouse(TPoint p) { ElementTest::MoveMouse(p.x, p.y); }
    void Release(TPoint p) { ElementTest::Release(p.x, p.y); }
    void UseBrush(int32_t side) {
        tooltest::RegisterBrush(kBrushCode, tooltest::Solid(side, side, 0xFF000000));
    }
    // Pokes a base pixel without telling anyone: it shows only once its area is recomposed.
    void PokeBase(int32_t x, int32_t y, uint32_t v) {
        kittest::Set(*fPicture->GetLayerManager().FindLayerById(kBase)->GetDrawBuffer(), x, y, v);
    }

    // Stage position of the element's corner, (50, 50); it must follow the (40, 30) used in Build.
    const TPoint kOrigin{kScene.x + 40, kScene.y + 30};
    std::unique_ptr<ScopedScreenFormat> fScreen;
    TScene* fScene = nullptr;
    GMMutablePicture* fElement = nullptr;
    std::unique_ptr<GMPicture> fPicture;
    // Tests that delete it early set it to null, so the delete in TearDown does nothing.
    GMPictureController* fController = nullptr;
};

// Scaled rectangles grow outwards to whole pixels. At zoom 2.5, picture pixel 1 spans 2.5 to 5, so
// it needs element pixels 2 to 4; at zoom 0.5, pixels 3 to 5 span 1.5 to 3, so they need 1 and 2.
// The stage rectangle adds (50, 50) after cutting to the 64 x 48 element.
TEST_F(MutablePictureTest, ZoomMapsRectanglesBothWaysAndInvalidatesWhatTheElementShows) {
    struct Case {
        float zoom;
        TRect picture, element, stage; // stage: what Invalidate asks for (empty: nothing)
    } cases[] = {
        {1.0f, {3, 2, 5, 1}, {3, 2, 5, 1}, {53, 52, 5, 1}},
        {4.0f, {3, 2, 5, 1}, {12, 8, 20, 4}, {62, 58, 20, 4}},
        {4.0f, {14, 10, 10, 10}, {56, 40, 40, 40}, {106, 90, 8, 8}}, // cut at the element's corner
        {2.5f, {1, 1, 1, 1}, {2, 2, 3, 3}, {52, 52, 3, 3}},          // partly covered pixels count
        {4.0f, {20, 0, 4, 4}, {80, 0, 16, 16}, {}},                  // beyond what the element shows
        {0.5f, {3, 3, 3, 3}, {1, 1, 2, 2}, {51, 51, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " at " << c.picture.x << "," << c.picture.y);
        GMMutablePicture element(TRect(40, 30, 64, 48), k_Opaque, fScene, 0);
        element.Load();
        element.SetZoom(c.zoom);
        EXPECT_EQ(element.PictureToElement(c.picture), c.element);
        // A new zoom asks for a redraw of the whole element, so those requests are dropped before
        // the one under test.
        fStage.fInvalid.clear();
        element.Invalidate(c.picture);
        if (c.stage.width == 0) {
            EXPECT_TRUE(fStage.fInvalid.empty());
        } else {
            ASSERT_EQ(fStage.fInvalid.size(), 1u);
            EXPECT_EQ(fStage.fInvalid[0], c.stage);
        }
    }
    GMMutablePicture element(TRect(0, 0, 8, 8), 0, fScene, 0);
    element.SetZoom(4.0f);
    // Dividing by 4, x runs from 1.25 to 3 and y from 1.5 to 2, which touches two columns and one
    // row.
    EXPECT_EQ(element.ElementToPicture(TRect(5, 6, 7, 2)), TRect(1, 1, 2, 1));
    for (float bad : {0.0f, -2.0f, NAN, INFINITY})
        element.SetZoom(bad);
    EXPECT_EQ(element.GetZoom(), 4.0f);
}

TEST_F(MutablePictureTest, FirstDrawingComposesTheWholeElementAtItsZoom) {
    for (float zoom : {1.0f, 4.0f}) {
        SCOPED_TRACE(zoom);
        Build(zoom, 64, 48);
        EXPECT_EQ(fElement->GetBuffer()->GetWidth(), 64);
        EXPECT_EQ(fElement->GetBuffer()->GetHeight(), 48);
        EXPECT_EQ(fElement->GetPictureBuffer(), fPicture->GetBuffer());
        DrawElement();
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                // The cut towards zero repeats each picture pixel zoom times: at zoom 4, x = 4 to
                // 7 all show column 1. At zoom 1 the 64 x 48 element reaches past the 32 x 24
                // picture.
                const int32_t px = int32_t(x / zoom), py = int32_t(y / zoom);
                // Beyond the picture the element stays black.
                const uint16_t expected = px < kW && py < kH ? To565(BaseColor(px, py)) : 0;
                ASSERT_EQ(Shown(x, y), expected) << x << "," << y;
            }
        // Despite its name, this tells whether a visible layer still has an undrawn change; false
        // means the drawing used up the marks.
        EXPECT_FALSE(fController->HasVisibleLayers());
        // Same order as in TearDown, so that the next Build starts from an empty scene with no
        // controller pointing at the old element.
        delete fController;
        fController = nullptr;
        fScenes.clear();
        fScene = NewScene(kScene);
    }
}

TEST_F(MutablePictureTest, DrawingAgainRecomposesOnlyWhatChanged) {
    Build(1.0f);
    DrawElement();
    PokeBase(3, 4, 0xFFFFFFFF);
    PokeBase(20, 20, 0xFFFFFFFF);
    DrawElement(); // nothing marked: the element's pixels stay
    EXPECT_EQ(Shown(3, 4), To565(BaseColor(3, 4)));
    // The marked area holds (3, 4) but not (20, 20), so only the first poked pixel may appear.
    fController->Invalidate(true, TRect(0, 0, 8, 8));
    DrawElement();
    EXPECT_EQ(Shown(3, 4), 0xFFFF);
    EXPECT_EQ(Shown(20, 20), To565(BaseColor(20, 20)));
}

// A hidden layer's change goes through the manager, which marks every layer changed.
TEST_F(MutablePictureTest, AHiddenLayersChangeRedrawsOnlyWhileSomeLayerIsVisible) {
    Build(1.0f);
    LayerManager& m = fPicture->GetLayerManager();
    // With the mask hidden, the base is the one visible layer, and the change below still has to
    // reach it.
    m.FindLayerById(kMask)->Hide();
    DrawElement();
    PokeBase(2, 2, 0xFFFFFFFF);
    fStage.fInvalid.clear();
    m.Invalidate(true, TRect(0, 0, 4, 4));
    ASSERT_EQ(fStage.fInvalid.size(), 1u);
    EXPECT_EQ(fStage.fInvalid[0], TRect(kOrigin.x, kOrigin.y, 4, 4));
    DrawElement();
    EXPECT_EQ(Shown(2, 2), 0xFFFF);

    m.FindLayerById(kBase)->Hide(); // now nothing is visible
    DrawElement();
    PokeBase(1, 1, 0xFFFFFFFF);
    m.Invalidate(true, TRect(0, 0, 4, 4));
    // The layers are marked but none is visible, so there is nothing to recompose and the element
    // keeps its former pixels, as the last check shows.
    EXPECT_FALSE(fController->HasVisibleLayers());
    DrawElement();
    EXPECT_EQ(Shown(1, 1), To565(BaseColor(1, 1)));
}

// A drag with the mask tool: the stamps land on the layer in picture coordinates, each event
// asks the stage for the stamped area only, and the drawing recomposes that area only.
TEST_F(MutablePictureTest, AStrokeReachesTheLayerAndRedrawsOnlyItsArea) {
    for (float zoom : {1.0f, 4.0f}) {
        SCOPED_TRACE(zoom);
        Build(zoom, 64, 48);
        DrawElement();
        UseBrush(3);
        MaskTool mask;
        mask.SetLayerManager(&fPicture->GetLayerManager());
        mask.SetLayerId(kMask);
        mask.SetBrush(kBrushCode);
        fController->SetTool(&mask);
        const int32_t z = int32_t(zoom);

        fStage.fInvalid.clear();
        Press(Over(5, 5));
        ASSERT_FALSE(fStage.fInvalid.empty());
        // A 3 x 3 stamp centred on (5, 5) covers pixels 4 to 6; at zoom 4 that is a 12 x 12 area
        // starting at 50 + 16 = 66.
        EXPECT_EQ(fStage.fInvalid.back(), TRect(kOrigin.x + 4 * z, kOrigin.y + 4 * z, 3 * z, 3 * z));
        MoveMouse(Over(9, 5));
        // Dragging the centre from 5 to 9 covers x = 4 to 10, seven pixels wide, still three high.
        EXPECT_EQ(fStage.fInvalid.back(), TRect(kOrigin.x + 4 * z, kOrigin.y + 4 * z, 7 * z, 3 * z));
        Release(Over(9, 5));
        // The first two points lie inside the stroke, (10, 6) being its last corner; the other two
        // lie one pixel beyond its right and lower edges.
        EXPECT_EQ(MaskAlpha(5, 5), 0xFFu);
        EXPECT_EQ(MaskAlpha(10, 6), 0xFFu);
        EXPECT_EQ(MaskAlpha(11, 5), 0u);
        EXPECT_EQ(MaskAlpha(5, 7), 0u);

        PokeBase(12, 9, 0xFFFFFFFF); // outside the stroke: must not be recomposed
        DrawElement();
        EXPECT_EQ(Shown(5 * z, 5 * z), To565(0xFF0000FF));
        // Looks at the last element pixel that shows (10, 6), which is (43, 27) at zoom 4, so a
        // scaled area cut short would be noticed.
        EXPECT_EQ(Shown(10 * z + z - 1, 6 * z + z - 1), To565(0xFF0000FF));
        EXPECT_EQ(Shown(11 * z, 5 * z), To565(BaseColor(11, 5)));
        EXPECT_EQ(Shown(12 * z, 9 * z), To565(BaseColor(12, 9)));
        EXPECT_FALSE(fController->HasVisibleLayers());

        // The tool is a local of this pass, while the handler belongs to the picture, so the
        // handler must let go of it while the controller can still pass the call on.
        fController->SetTool(nullptr);
        delete fController;
        fController = nullptr;
        fScenes.clear();
        fScene = NewScene(kScene);
        BrushRegistry::DeleteInstance();
    }
}

// The scenes switch tools through the controller: the old tool's drag ends, the new one paints.
TEST_F(MutablePictureTest, SwitchingToolsEndsTheDragAndTheNewToolPaints) {
    StandardToolSet tools;
    Build(1.0f);
    DrawElement();
    // A one-pixel brush makes the painted columns exact: the mask stroke from 2 to 4 ends at 4.
    UseBrush(1);
    auto* mask = dynamic_cast<MaskTool*>(ToolRegistry::Instance()->Lookup(kMaskToolType));
    auto* brush = dynamic_cast<BrushTool*>(ToolRegistry::Instance()->Lookup(kBrushToolType));
    // The casts give null both for a tool that was not found and for one of another class.
    ASSERT_TRUE(mask && brush);
    for (DrawTool* t : {static_cast<DrawTool*>(mask), static_cast<DrawTool*>(brush)}) {
        t->SetLayerManager(&fPicture->GetLayerManager());
        t->SetLayerId(kMask);
        t->SetBrush(kBrushCode);
    }
    brush->SetColor(0xFFFF0000);

    fController->SetTool(mask);
    Press(Over(2, 2));
    MoveMouse(Over(4, 2));
    EXPECT_TRUE(mask->IsDrawing());
    fController->SetTool(brush); // mid-drag
    EXPECT_EQ(fController->GetTool(), brush);
    EXPECT_FALSE(mask->IsDrawing());
    MoveMouse(Over(8, 2)); // the brush was not pressed: nothing is painted
    Release(Over(8, 2));
    EXPECT_EQ(MaskAlpha(4, 2), 0xFFu);
    // Column 6 lies between the switch at 4 and the release at 8, so it would be painted if either
    // tool had carried on.
    EXPECT_EQ(MaskAlpha(6, 2), 0u);

    Press(Over(2, 10));
    Release(Over(2, 10));
    DrawElement();
    EXPECT_EQ(Shown(3, 2), To565(0xFF0000FF));  // the mask's blue
    EXPECT_EQ(Shown(2, 10), To565(0xFFFF0000)); // the brush's red
    EXPECT_EQ(Shown(6, 2), To565(BaseColor(6, 2)));
    // The tool set ends with the test body, before TearDown, so the picture's handler is left
    // without a tool first.
    fController->SetTool(nullptr);
}

TEST_F(MutablePictureTest, WithoutControllerTheElementShowsItsBufferAndWarns) {
    Build(1.0f);
    DrawElement();
    delete fController; // the scene stopped
    fController = nullptr;
    EXPECT_EQ(fElement->GetController(), nullptr);
    // Marks everything as changed, yet with no controller the drawing below cannot recompose, and
    // the poked pixel stays unseen.
    fPicture->GetLayerManager().Invalidate(true, TRect(0, 0, kW, kH));
    PokeBase(0, 0, 0xFFFFFFFF);
    DrawElement();
    EXPECT_EQ(Shown(0, 0), To565(BaseColor(0, 0)));
    MoveMouse(Over(1, 1));
    EXPECT_EQ(testsupport::LastDiagnostic(), "Warning: GMMutablePicture::Notify - controller is null");

    // Loading without a controller makes the buffer only.
    GMMutablePicture bare(TRect(0, 0, 5, 4), k_Opaque, fScene, 0);
    bare.Load();
    ASSERT_NE(bare.GetBuffer(), nullptr);
    EXPECT_EQ(bare.GetBuffer()->GetWidth(), 5);
    bare.Draw(fElement->GetBuffer(), 0, 0, TRect(0, 0, 5, 4), fStage.fKey);
}

// DrawTo cuts both rectangles on every edge and redraws the part it copied.
TEST_F(MutablePictureTest, DrawToClipsBothRectanglesAndInvalidatesTheCopiedPart) {
    // Clipping one side shifts the other. For (-2, -1) the first two columns and the first row are
    // lost, and the source's 3 rows leave 2, so a 2 x 2 part lands at (0, 0). For sx = -1 the one
    // remaining column lands at x = 1.
    struct Case {
        long dx, dy, sx, sy, w, h;
        TRect copied; // in the element; empty when nothing is copied
    } cases[] = {
        {2, 1, 0, 0, 3, 3, {2, 1, 3, 3}},
        {8, 0, 0, 0, 6, 2, {8, 0, 2, 2}},   // past the element's right edge
        {-2, -1, 0, 0, 4, 4, {0, 0, 2, 2}}, // before its left and top edges
        {0, 0, 3, 2, 4, 4, {0, 0, 1, 1}},   // past the source's corner
        {0, 0, -1, 0, 2, 1, {1, 0, 1, 1}},  // before the source's left edge
        {12, 0, 0, 0, 2, 2, {}},
        {0, 0, 0, 0, -3, 2, {}},
    };
    TBuffer source;
    source.Create(4, 3);
    const TPixel red = TPixel::From16(0xF800);
    source.Fill(&red);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " from " << c.sx << "," << c.sy);
        VLMutablePicture element(TRect(5, 6, 10, 8), k_Opaque, fScene, 0);
        fStage.fInvalid.clear();
        element.DrawTo(&source, c.dx, c.dy, c.sx, c.sy, false, c.w, c.h, fStage.fKey); // loads first
        ASSERT_NE(element.GetBuffer(), nullptr);
        int painted = 0;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 10; ++x) {
                const bool in = x >= c.copied.x && x < c.copied.x + c.copied.width && y >= c.copied.y &&
                                y < c.copied.y + c.copied.height;
                // Compares both ways: a pixel inside must be red, and one outside must not be, so
                // writing too much fails as well as writing too little.
                EXPECT_EQ(element.GetBuffer()->GetValue(x, y) == red, in) << x << "," << y;
                painted += in;
            }
        if (c.copied.width == 0) {
            EXPECT_TRUE(fStage.fInvalid.empty());
        } else {
            ASSERT_EQ(fStage.fInvalid.size(), 1u);
            // Scene, element and copied offsets add up: the first case gives (10 + 5 + 2, 20 + 6 +
            // 1) = (17, 27).
            EXPECT_EQ(fStage.fInvalid[0], TRect(kScene.x + 5 + c.copied.x, kScene.y + 6 + c.copied.y,
                                                c.copied.width, c.copied.height));
        }
    }
}

TEST_F(MutablePictureTest, CopyFromTakesOnlyMutablePicturesAndTransparentCopiesAreReported) {
    VLMutablePicture from(TRect(0, 0, 4, 3), 0, fScene, 0); // fills narrower than 4 write nothing
    from.Load();
    const TPixel blue = TPixel::From16(0x001F);
    from.GetBuffer()->Fill(&blue);
    // With the copy placed at (1, 1), this key pixel would land on (2, 2), which therefore stays
    // zero.
    from.GetBuffer()->SetPixel(1, 1, fStage.fKey);
    VLMutablePicture to(TRect(0, 0, 4, 4), 0, fScene, 0);
    to.CopyFrom(&from, 1, 1, 0, 0, true, 3, 3, fStage.fKey);
    EXPECT_EQ(testsupport::LastDiagnostic(), "draw is transparent");
    EXPECT_TRUE(to.GetBuffer()->GetValue(1, 1) == blue);
    EXPECT_TRUE(to.GetBuffer()->GetValue(2, 2) == gZeroPixel); // the key was left out
    // The cast selects the constructor that takes a picture, as a bare null could fit others.
    VLPicture plain(static_cast<VLPicture*>(nullptr), 0, 0, 0, fScene, 0);
    fStage.fInvalid.clear();
    to.CopyFrom(&plain, 0, 0, 0, 0, false, 3, 3, fStage.fKey);
    to.CopyFrom(nullptr, 0, 0, 0, 0, false, 3, 3, fStage.fKey);
    EXPECT_TRUE(fStage.fInvalid.empty());
    // SetSize makes a new buffer; a negative size gives an element without pixels.
    to.SetSize(6, 2);
    EXPECT_EQ(to.GetBuffer()->GetWidth(), 6);
    to.SetSize(-1, 5);
    TRect b;
    to.GetBounds(b);
    EXPECT_EQ(b.width, 0);
    // The element has no width now, so the call only has to return without drawing.
    to.DrawTo(from.GetBuffer(), 0, 0, 0, 0, false, 3, 3, fStage.fKey);
}

} // namespace
