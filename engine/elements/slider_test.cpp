#include "engine/elements/slider.h"

#include "engine/elements/canvas_element_test_support.h"

namespace {

using namespace elementtest;

class SliderTest : public CanvasElementTest {
protected:
    void SetUp() override {
        CanvasElementTest::SetUp();
        // A red 100 x 10 track; a 10 x 6 blue thumb whose left column is the key colour.
        Write("Slider/track.plr", 100, 10, [](int32_t, int32_t) { return kRed32; });
        Write("Slider/thumb.plr", 10, 6, [](int32_t x, int32_t) { return x == 0 ? kGreen32 : kBlue32; });
    }
    VLSliderControl* Slider(long x, long y, long tolerance = 5, bool live = false) {
        auto* slider = new VLSliderControl("Slider\\track.plr", "Slider\\thumb.plr", nullptr, x, y, 0, 90, 0,
                                           0, 0, live, tolerance, 0, fScene, 0);
        slider->AddAction("slider", &fLog, "slider");
        return slider;
    }
    long SliderRuns() {
        long n = 0;
        for (const std::string& line : TakeLog())
            n += line == "log slider";
        return n;
    }
    Recorder fLog{"log"};
};

TEST_F(SliderTest, KeepsItsMaximumAboveItsMinimum) {
    VLSliderControl slider(nullptr, nullptr, nullptr, 0, 0, 5, 5, 0, 0, 0, false, 0, 0, nullptr, 0);
    EXPECT_EQ(slider.GetMax(), 6);
    slider.SetMin(9);
    EXPECT_EQ(slider.GetMin(), 5);
    slider.SetMax(3);
    EXPECT_EQ(slider.GetMax(), 6);
    EXPECT_TRUE(slider.IsType(FourCC("SLDR")));
    EXPECT_TRUE(slider.IsType(FourCC("CNVS")));
}

TEST_F(SliderTest, MapsTheThumbToValuesTruncatingTowardZero) {
    auto* slider =
        new VLSliderControl(nullptr, nullptr, nullptr, 0, 0, -175, 175, 10, 110, 0, false, 0, 0, fScene, 0);
    struct Case {
        long thumb, value;
    } cases[] = {{60, 0}, {61, 3}, {59, -3}, {10, -175}, {110, 175}, {0, -175}, {200, 175}};
    for (const Case& c : cases) {
        slider->SetThumbPosition(c.thumb);
        EXPECT_EQ(slider->GetValue(), c.value) << c.thumb;
    }
    slider->SetValue(1000, false);
    EXPECT_EQ(slider->GetThumbPosition(), 110);
    slider->SetValue(0, false);
    EXPECT_EQ(slider->GetThumbPosition(), 60);
    slider->SetValue(-1000, true);
    EXPECT_EQ(slider->GetThumbPosition(), 10);

    auto* flat =
        new VLSliderControl(nullptr, nullptr, nullptr, 0, 0, 0, 10, 20, 20, 0, false, 0, 0, fScene, 0);
    EXPECT_EQ(flat->GetValue(), 0);
}

TEST_F(SliderTest, LoadKeepsTheThumbInsideTheTrackAndDrawsIt) {
    VLSliderControl* slider = Slider(20, 30);
    slider->Load();
    ASSERT_TRUE(slider->IsLoaded());
    TRect bounds;
    slider->GetBounds(bounds);
    EXPECT_EQ(bounds, TRect(20, 30, 100, 10));
    EXPECT_EQ(slider->GetTravelStart(), 5);
    EXPECT_EQ(slider->GetTravelEnd(), 95);
    EXPECT_EQ(slider->GetThumbPosition(), 5);
    TBuffer* b = slider->GetBuffer();
    // The thumb's key column shows the track through it.
    EXPECT_EQ(PixelOf(b, 0, 0), kRed16);
    EXPECT_EQ(PixelOf(b, 1, 0), kBlue16);
    EXPECT_EQ(PixelOf(b, 9, 5), kBlue16);
    EXPECT_EQ(PixelOf(b, 9, 6), kRed16);
    EXPECT_EQ(PixelOf(b, 10, 0), kRed16);

    slider->SetValue(90, false);
    EXPECT_EQ(slider->GetThumbPosition(), 95);
    // The thumb moved: the track is back where it was.
    EXPECT_EQ(PixelOf(b, 5, 0), kRed16);
    EXPECT_EQ(PixelOf(b, 91, 0), kBlue16);
}

TEST_F(SliderTest, HitsOnlyDrawnPixelsInsideTheThumb) {
    VLSliderControl* slider = Slider(20, 30);
    slider->Load();
    slider->SetValue(45, false);
    ASSERT_EQ(slider->GetThumbPosition(), 50);
    // The thumb covers columns 45 to 54 and rows 0 to 5 of the slider.
    struct Case {
        long x, y;
        bool on;
    } cases[] = {
        {46, 0, true},   {54, 5, true},  {45, 0, false}, // its key column
        {55, 0, false},                                  // one past its right edge
        {44, 0, false},  {50, 6, false},                 // below the thumb, still on the track
        {50, 10, false},                                 // below the slider
    };
    for (const Case& c : cases)
        EXPECT_EQ(slider->IsOnThumb(TPoint{int32_t(20 + c.x), int32_t(30 + c.y)}), c.on) << c.x << "," << c.y;

    VLSliderControl bare(nullptr, nullptr, nullptr, 0, 0, 0, 1, 0, 0, 0, false, 0, 0, fScene, 0);
    EXPECT_FALSE(bare.IsOnThumb(TPoint{0, 0}));
}

TEST_F(SliderTest, MissingPicturesLeaveASliderWithoutThumb) {
    auto* slider = new VLSliderControl("Slider\\track.plr", "Slider\\none.plr", nullptr, 0, 0, 0, 10, 0, 0, 0,
                                       false, 0, 0, fScene, 0);
    slider->Load();
    ASSERT_TRUE(slider->IsLoaded());
    EXPECT_EQ(slider->GetThumb(), nullptr);
    EXPECT_NE(slider->GetTrack(), nullptr);
    EXPECT_FALSE(slider->IsOnThumb(TPoint{5, 5}));
    slider->SetValue(5, false);
    EXPECT_EQ(CountInRow(slider->GetBuffer(), 0, kRed16), 100);
    slider->Unload();
    EXPECT_EQ(slider->GetTrack(), nullptr);
}

TEST_F(SliderTest, PressOnTheTrackJumpsAndAStrayDragGoesBack) {
    VLSliderControl* slider = Slider(20, 30, 5);
    slider->Show();
    slider->SetValue(45, false);
    ASSERT_EQ(slider->GetThumbPosition(), 50);
    TakeLog();

    // A press away from the thumb: the thumb jumps there (clamped) before any move.
    Press(20 + 99, 35);
    EXPECT_EQ(slider->GetThumbPosition(), 95);
    EXPECT_TRUE(slider->IsThumbHeld());
    MoveMouse(20 + 70, 30 + 10 + 5);
    EXPECT_EQ(slider->GetThumbPosition(), 70);
    EXPECT_TRUE(slider->IsThumbHeld());
    // Beyond the tolerance below the slider: back to where the thumb was before the press.
    MoveMouse(20 + 60, 30 + 10 + 6);
    EXPECT_EQ(slider->GetThumbPosition(), 50);
    EXPECT_FALSE(slider->IsThumbHeld());
    Release(20 + 60, 30 + 10 + 6);
    EXPECT_EQ(SliderRuns(), 0);
    EXPECT_EQ(slider->GetValue(), 45);

    // A press on the thumb restores to the press point; a release on the slider reports.
    Press(20 + 52, 31);
    MoveMouse(20 + 60, 29 - 6);
    EXPECT_EQ(slider->GetThumbPosition(), 52);
    MoveMouse(20 + 30, 32);
    Release(20 + 30, 32);
    EXPECT_EQ(slider->GetThumbPosition(), 30);
    EXPECT_EQ(SliderRuns(), 1);
    EXPECT_EQ(slider->GetValue(), 25);

    // A release off the slider but within the band reports without moving the thumb.
    Press(20 + 40, 31);
    Release(20 + 60, 30 - 3);
    EXPECT_EQ(slider->GetThumbPosition(), 40);
    EXPECT_EQ(SliderRuns(), 1);
}

TEST_F(SliderTest, LiveNotifyReportsWhileDraggingAndSetValueWaitsForTheRelease) {
    VLSliderControl* slider = Slider(0, 0, 5, true);
    slider->Show();
    TakeLog();
    Press(10, 2);
    MoveMouse(20, 2);
    EXPECT_EQ(SliderRuns(), 2);
    slider->SetValue(0, true);
    EXPECT_EQ(slider->GetThumbPosition(), 20);
    EXPECT_EQ(SliderRuns(), 0);
    Release(20, 2);
    EXPECT_EQ(SliderRuns(), 1);
    slider->SetValue(0, true);
    EXPECT_EQ(slider->GetThumbPosition(), 5);
    EXPECT_EQ(SliderRuns(), 1);
}

} // namespace
