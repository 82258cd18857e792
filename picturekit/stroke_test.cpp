/*
 * Tests the line walk, then the stroke logic of DrawTool through MaskTool and BrushTool. The
 * fixture puts a 40 x 30 layer at (5, 5) and registers brushes under test codes; events carry
 * picture points, while direct StampAt calls take layer-local ones. Results are read from the
 * layer's pixels, its changed area and the manager's edit id, which goes up by one for a saved
 * undo step.
 */
#include "picturekit/stroke.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "picturekit/brush_tool.h"
#include "picturekit/mask_tool.h"
#include "picturekit/tools_test_support.h"

using kittest::Get;
using kittest::Set;
using tooltest::Solid;

namespace {

using Points = std::vector<std::pair<long, long>>;

// Keeps the points in the order they are plotted, so the comparison also covers direction and
// repeats.
struct Recorder : LineFunction {
    Points points;
    void Plot(long x, long y) override { points.emplace_back(x, y); }
};

// The longer axis reaches its end, but the shorter one steps only once the line has passed the
// next whole value, so it can stop one short: (0, 0) to (4, 2) ends at (4, 1). A line of no length
// still plots its single point.
TEST(LineWalk, PlotsEveryPointTheMinorAxisTrailing) {
    struct Case {
        long x0, y0, x1, y1;
        Points expected;
    } cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        {0, 0, 2, 2, {{0, 0}, {1, 0}, {2, 1}}},
        {5, 5, 5, 5, {{5, 5}}},
        {3, 0, 0, 0, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}},
        {0, 0, 1, -3, {{0, 0}, {0, -1}, {0, -2}, {0, -3}}},
        {0, 0, -2, 5, {{0, 0}, {0, 1}, {0, 2}, {-1, 3}, {-1, 4}, {-1, 5}}},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.WalkLine(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(r.points, c.expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
}

constexpr long kBrush = long(FourCC("SBru"));
constexpr long kOther = long(FourCC("MBru"));

// A mask tool over layer 7 (40 x 30 at (5, 5)) with a brush registered in test code.
struct StrokeFixture : tooltest::LayersFixture {
    MaskTool mask;
    std::vector<TPoint> stamps;

    // With the layer at (5, 5), a picture point (15, 15) is local (10, 10). Changes are cleared
    // last, so a test sees just the area its own stamps marked.
    void SetUp() override {
        AddLayer(7, 1, 40, 30, 0x00000000, TPoint{5, 5});
        mask.SetLayerManager(&manager);
        mask.SetLayerId(7);
        mask.SetBrush(kBrush);
        ClearChanges();
    }
    // The brush registry is shared by the whole process; deleting it keeps one test's brushes from
    // the next.
    void TearDown() override { BrushRegistry::DeleteInstance(); }
    void Brush(int32_t w, int32_t h, uint32_t v, long code = kBrush) {
        tooltest::RegisterBrush(code, Solid(w, h, v));
    }
    // Takes the handler as a member pointer, so one helper sends presses, moves and releases. A
    // new event is built per call because the tool rewrites the point in place.
    void Event(void (ToolInterface::*op)(ToolEvent&), ToolInterface& tool, int32_t x, int32_t y) {
        ToolEvent e;
        e.point = TPoint{x, y};
        (tool.*op)(e);
    }
    // The columns of row y whose alpha is not 0.
    std::vector<int32_t> Painted(int32_t y) {
        std::vector<int32_t> xs;
        for (int32_t x = 0; x < 40; ++x)
            if (Pixel(7, x, y) >> 24)
                xs.push_back(x);
        return xs;
    }
};

// Counts stamps while still painting them.
struct CountingMask : MaskTool {
    // Must be set before the first stamp, since StampAt writes through it unchecked.
    std::vector<TPoint>* log;
    // StampAt is virtual, so both the press and the line walk of a move pass through here.
    void StampAt(const TPoint& p) override {
        log->push_back(p);
        MaskTool::StampAt(p);
    }
};

TEST_F(StrokeFixture, APressStampsOnceCentredOnTheLocalPoint) {
    Brush(4, 1, 0xFF000000);
    const long edit = manager.fCurrentEditId;
    Event(&ToolInterface::MouseDown, mask, 15, 15);               // local (10, 10)
    EXPECT_EQ(Painted(10), (std::vector<int32_t>{8, 9, 10, 11})); // even width: right of the middle
    // The changed area is the stamp itself: x from 10 - 4 / 2 = 8, and y from 10 - 1 / 2 = 10.
    EXPECT_EQ(ChangedOf(7), TRect(8, 10, 4, 1));
    EXPECT_EQ(manager.fCurrentEditId, edit + 1);
    Event(&ToolInterface::MouseUp, mask, 15, 15);
    Event(&ToolInterface::MouseMove, mask, 25, 15); // after the release: nothing
    EXPECT_EQ(Painted(10).size(), 4u);
}

TEST_F(StrokeFixture, AMoveStampsThePreviousPointAgainThenEveryNewPoint) {
    Brush(1, 1, 0xFF000000);
    CountingMask tool;
    tool.log = &stamps;
    tool.SetLayerManager(&manager);
    tool.SetLayerId(7);
    tool.SetBrush(kBrush);
    const long edit = manager.fCurrentEditId;
    Event(&ToolInterface::MouseDown, tool, 15, 15);
    Event(&ToolInterface::MouseMove, tool, 18, 15);
    Event(&ToolInterface::MouseMove, tool, 18, 17);
    // One stamp for the press, four for x 10 to 13 and three for y 10 to 12. A walk plots its
    // start point too, so (10, 10) and (13, 10) are stamped again.
    ASSERT_EQ(stamps.size(), 1u + 4u + 3u);
    const int32_t xs[] = {10, 10, 11, 12, 13, 13, 13, 13}, ys[] = {10, 10, 10, 10, 10, 10, 11, 12};
    for (size_t i = 0; i < stamps.size(); ++i) {
        EXPECT_EQ(stamps[i].x, xs[i]) << i;
        EXPECT_EQ(stamps[i].y, ys[i]) << i;
    }
    EXPECT_EQ(manager.fCurrentEditId, edit + 1); // one undo step for the stroke
    tool.Deactivate();
    // Deactivate ended the stroke without a release, so this move adds no stamp.
    Event(&ToolInterface::MouseMove, tool, 30, 30);
    EXPECT_EQ(stamps.size(), 8u);
}

// Adding gives 255 - (255 - layer) * (255 - brush) / 255 and erasing gives layer * (255 - brush) /
// 255, in whole numbers. A brush alpha of 0 therefore changes nothing and one of 255 fills or
// clears completely.
TEST_F(StrokeFixture, MaskAlphaArithmeticAddsOrErases) {
    struct Case {
        uint32_t layerAlpha, brushAlpha;
        bool invert;
        uint32_t expected;
    } cases[] = {
        {0, 255, false, 255}, {100, 255, true, 0},    {100, 0, false, 100},
        {100, 0, true, 100},  {100, 128, false, 178}, // 255 - 155 * 127 / 255
        {100, 128, true, 49},                         // 100 * 127 / 255
        {255, 77, true, 178}, {0, 1, false, 1},
    };
    for (const Case& c : cases) {
        // Drops the previous case's brush, so the one registered next under the same code has this
        // case's alpha.
        BrushRegistry::DeleteInstance();
        Brush(1, 1, c.brushAlpha << 24 | 0x123456);
        Set(BufferOf(7), 3, 3, c.layerAlpha << 24 | 0xABCDEF);
        mask.fInvert = c.invert;
        mask.StampAt(TPoint{3, 3});
        // The layer's ABCDEF must survive and the brush's 123456 must not appear: a mask stamp
        // touches alpha alone.
        EXPECT_EQ(Pixel(7, 3, 3), c.expected << 24 | 0xABCDEF) << c.layerAlpha << " " << c.brushAlpha;
    }
}

TEST_F(StrokeFixture, StampsAreClippedAtTheEdgeOrDroppedOffTheLayer) {
    GBuffer* brush = new GBuffer(TRect(0, 0, 4, 1), 32);
    // The halves differ in alpha so the test can tell which part of the brush landed. Clipping the
    // stamp without moving the brush rectangle would leave 0x40 in the layer.
    kittest::Paint(*brush, [](int32_t x, int32_t) { return x < 2 ? 0x40000000u : 0xFF000000u; });
    tooltest::RegisterBrush(kBrush, brush);
    mask.StampAt(TPoint{0, 2}); // covers -2..1: only the brush's right half lands
    EXPECT_EQ(Pixel(7, 0, 2), 0xFF000000u);
    EXPECT_EQ(Pixel(7, 1, 2), 0xFF000000u);
    EXPECT_EQ(ChangedOf(7), TRect(0, 2, 2, 1));
    ClearChanges();
    mask.StampAt(TPoint{-3, 2}); // wholly off the left: nothing
    // Covers columns 40 to 43, just past the last column, 39; the next stamp lies on row 30, just
    // below the last row, 29.
    mask.StampAt(TPoint{42, 2});
    mask.StampAt(TPoint{10, 30});
    EXPECT_FALSE(manager.FindLayerById(7)->IsChanged());
    EXPECT_EQ(Painted(2).size(), 2u);
}

TEST_F(StrokeFixture, ToolsWithoutLayerOrBrushDoNothing) {
    Event(&ToolInterface::MouseDown, mask, 15, 15); // no brush registered
    Event(&ToolInterface::MouseMove, mask, 18, 15);
    Event(&ToolInterface::MouseUp, mask, 18, 15);
    EXPECT_TRUE(Painted(10).empty());
    tooltest::RegisterBrush(kBrush, new GBuffer(static_cast<GBufferImp*>(nullptr)));
    mask.StampAt(TPoint{10, 10}); // a brush without storage
    mask.SetLayerId(99);
    // Taken here because the press above, which did find a layer, had already saved an undo step
    // although it had no brush.
    const long edit = manager.fCurrentEditId;
    Event(&ToolInterface::MouseDown, mask, 15, 15);
    // Without a layer the press returns before saving undo or starting a stroke.
    EXPECT_FALSE(mask.IsDrawing());
    EXPECT_EQ(manager.fCurrentEditId, edit);
    MaskTool loose; // no manager at all
    Event(&ToolInterface::MouseDown, loose, 15, 15);
    loose.StampAt(TPoint{1, 1});
    EXPECT_TRUE(Painted(10).empty());
}

// SetColor just records the choice; the brush's own pixels are rewritten at the next stamp, and
// GetColorWritten tells, per brush code, which colour was last written.
TEST_F(StrokeFixture, BrushToolPaintsInItsColourAndRecoloursEachBrushOnce) {
    Brush(1, 1, 0xFF000000, kBrush);
    Brush(3, 3, 0xFF000000, kOther);
    BrushTool brush;
    brush.SetLayerManager(&manager);
    brush.SetLayerId(7);
    brush.SetBrush(kBrush);
    brush.SetColor(0xFFFFFFFF); // the "nothing written" value: the brush keeps its colour
    brush.StampAt(TPoint{1, 1});
    EXPECT_EQ(Pixel(7, 1, 1), 0xFF000000u);
    EXPECT_EQ(brush.GetColorWritten(kBrush), 0xFFFFFFFFu);
    brush.SetColor(0x00FF0000);
    brush.StampAt(TPoint{2, 2});
    EXPECT_EQ(Pixel(7, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(brush.GetColorWritten(kBrush), 0x00FF0000u);
    // Another size keeps the chosen colour: that brush is recoloured on its first stamp.
    brush.SetBrush(kOther);
    brush.StampAt(TPoint{10, 10});
    // A 3 x 3 brush centred on (10, 10) begins at 10 - 3 / 2 = 9, so (9, 9) is its corner.
    EXPECT_EQ(Pixel(7, 9, 9), 0xFFFF0000u);
    EXPECT_EQ(Get(*FindBrush(kOther)->GetBuffer(), 0, 0), 0xFFFF0000u);
    // A recolour reaches the whole brush even when the stamp is cut at the edge.
    brush.SetColor(0x0000FF00);
    brush.StampAt(TPoint{0, 20});
    EXPECT_EQ(Pixel(7, 0, 20), 0xFF00FF00u);
    // At x = 0 the stamp begins at -1, so the brush's column 0 falls off the layer, yet it must be
    // recoloured too.
    EXPECT_EQ(Get(*FindBrush(kOther)->GetBuffer(), 0, 0), 0xFF00FF00u);
    // Green was chosen while the other brush was current, so this one still records red.
    EXPECT_EQ(brush.GetColorWritten(kBrush), 0x00FF0000u);
}

} // namespace
