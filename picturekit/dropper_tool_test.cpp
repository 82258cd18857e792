/*
 * Drives the dropper through its event methods on a 6 by 4 picture and checks the colours and
 * final flags it reports. The fixture paints the picture with a pattern of the position, so a
 * report can be compared with the pattern at the expected point. Send builds the event, and Report
 * appends to gReports, which SetUp empties first.
 */
#include "picturekit/dropper_tool.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "picturekit/picture.h"
#include "picturekit/test_pixels.h"

namespace {

// A global, because the callback is a plain function pointer and cannot carry a target.
std::vector<std::pair<unsigned long, bool>> gReports;
void Report(unsigned long argb, bool final) {
    gReports.emplace_back(argb, final);
}

struct DropperFixture : ::testing::Test {
    GMPicture picture{TRect(0, 0, 6, 4)};
    DropperTool dropper;
    void SetUp() override {
        gReports.clear();
        kittest::Paint(*picture.GetBuffer(), kittest::Pattern);
        dropper.SetPicture(&picture);
        dropper.SetCallback(&Report);
    }
    void Send(void (ToolInterface::*op)(ToolEvent&), int32_t x, int32_t y) {
        ToolEvent e;
        e.point = TPoint{x, y};
        (dropper.*op)(e);
    }
};

TEST_F(DropperFixture, ReportsWhilePressedAndFinalOnlyAtTheRelease) {
    Send(&ToolInterface::MouseMove, 1, 1); // not pressed: nothing
    Send(&ToolInterface::MouseDown, 1, 2);
    Send(&ToolInterface::MouseMove, 2, 2);
    Send(&ToolInterface::MouseMove, 3, 1);
    Send(&ToolInterface::MouseUp, 5, 3);
    using R = std::pair<unsigned long, bool>;
    EXPECT_EQ(gReports, (std::vector<R>{{kittest::Pattern(1, 2), false},
                                        {kittest::Pattern(2, 2), false},
                                        {kittest::Pattern(3, 1), false},
                                        {kittest::Pattern(5, 3), true}}));
}

TEST_F(DropperFixture, APointOffThePictureTakesTheNearestEdgePixel) {
    Send(&ToolInterface::MouseDown, -5, 2);
    // Columns run from 0 to 5 and rows from 0 to 3, so (9, -3) is pulled to (5, 0).
    Send(&ToolInterface::MouseMove, 9, -3);
    Send(&ToolInterface::MouseUp, 100, 100);
    ASSERT_EQ(gReports.size(), 3u);
    EXPECT_EQ(gReports[0].first, kittest::Pattern(0, 2));
    EXPECT_EQ(gReports[1].first, kittest::Pattern(5, 0));
    EXPECT_EQ(gReports[2].first, kittest::Pattern(5, 3));
}

TEST_F(DropperFixture, WithoutCallbackOrPictureNothingIsCalled) {
    dropper.SetCallback(nullptr);
    Send(&ToolInterface::MouseDown, 1, 1);
    Send(&ToolInterface::MouseUp, 1, 1);
    dropper.SetCallback(&Report);
    dropper.SetPicture(nullptr);
    // The press is recorded even though no picture is set; without the Deactivate below, the later
    // move would report.
    Send(&ToolInterface::MouseDown, 1, 1);
    EXPECT_TRUE(gReports.empty());
    dropper.Deactivate();
    dropper.SetPicture(&picture);
    Send(&ToolInterface::MouseMove, 1, 1); // the press ended with the deactivation
    EXPECT_TRUE(gReports.empty());
}

} // namespace
