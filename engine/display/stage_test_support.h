// Test support for the stage, its windows and the cursor: a stage on the headless screen with
// DirectDraw made through the real road, and pictures drawn from a function.
#pragma once

#include <functional>

#include "engine/core/application.h"
#include "engine/core/test_support.h"
#include "engine/display/cursor.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/image.h"
#include "engine/display/pixel.h"
#include "engine/display/stage_window.h"
#include "engine/display/window.h"
#include "host/headless/headless_screen.h"
#include "host/screen.h"

// A 16-bit picture whose pixel at (x, y) a function gives.
class PatternImage : public TImage {
public:
    PatternImage(int32_t w, int32_t h, std::function<uint16_t(int32_t, int32_t)> at)
        : fW(w), fH(h), fAt(std::move(at)) {}
    TPoint* GetSize(TPoint* size) override {
        *size = TPoint{fW, fH};
        return size;
    }
    // Rows start rowBytes apart, which may exceed the picture's own width, so padding bytes stay
    // untouched: with rowBytes 16, pixel (3, 2) goes to offset 2 * 16 + 3 * 2 = 38. The caller's
    // memory must hold fH such rows.
    int GetImageData(void* pixels, int32_t rowBytes) override {
        for (int32_t y = 0; y < fH; ++y)
            for (int32_t x = 0; x < fW; ++x) {
                uint16_t v = fAt(x, y);
                std::memcpy(static_cast<uint8_t*>(pixels) + y * rowBytes + x * 2, &v, 2);
            }
        return 1;
    }

private:
    int32_t fW, fH;
    std::function<uint16_t(int32_t, int32_t)> fAt;
};

constexpr uint16_t kGreen = 0x07E0;

// An application with an empty scene list, so the stage's frames run their whole course.
class TestApp : public TApplication {
public:
    TestApp() { fSceneList = new TList<TScene*>; }
    ~TestApp() override { delete fSceneList; }
    void CreateScenes() override {}
    long CheckConfig() override { return 1; }
};

// Gives each test a fresh windowed stage in 16-bit 5-6-5 with DirectDraw. The display globals are
// saved before they are changed and put back in TearDown, so one test's settings do not reach the
// next.
class StageFixture : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        fDepth = gScreenDepth;
        f565 = gScreen565;
        fUseDD = gUseDirectDraw;
        fFull = gFullScreen;
        // The globals must be set before the stage is built, because making its window, surface
        // and DirectDraw depends on them.
        gScreenDepth = 2;
        gScreen565 = true;
        gUseDirectDraw = true;
        gFullScreen = false;
        stage = new TWinStage("Stage", 0);
        gStage = stage;
        stage->CreateDirectDraw(stage->GetWindow());
        stage->SetBackgroundPixel(TPixel::From16(kGreen));
        stage->ShowWindow();
        // Drops the copies made while showing the window, so a test's record starts empty.
        host::headless::ClearScreenRecord();
    }
    void TearDown() override {
        // Goes first, while gUseDirectDraw is still true: the window's destructor reads it to
        // decide whether to put the display mode back. DirectDraw itself is released after the
        // stage that used it.
        delete stage;
        gStage = nullptr;
        TDDBuffer display;
        display.ReleaseDirectDraw();
        gScreenDepth = fDepth;
        gScreen565 = f565;
        gUseDirectDraw = fUseDD;
        gFullScreen = fFull;
        EngineTest::TearDown();
    }

    // Writes the buffer directly without adding an update rectangle; a test adds one itself when
    // the value should reach the screen.
    void FillComposition(uint16_t value) {
        TPixel p = TPixel::From16(value);
        stage->GetCompositionBuffer()->Fill(&p);
    }
    uint16_t Composition(int32_t x, int32_t y) {
        return stage->GetCompositionBuffer()->GetValue(x, y).Value16();
    }
    static uint16_t Screen(int32_t x, int32_t y) { return uint16_t(host::ScreenPixel(x, y)); }

    static std::vector<TRect> ListOf(TList<TRect>* list) {
        std::vector<TRect> out;
        TListIteratorForward<TRect> it(list);
        while (auto* node = it.Next())
            out.push_back(node->data);
        return out;
    }
    // The window copies recorded since the last clear, as rectangles.
    static std::vector<TRect> WindowCopies() {
        // Recorded copies hold edges, while TRect holds extents: left 110 and right 114 become
        // width 4.
        std::vector<TRect> out;
        for (const auto& c : host::headless::ScreenCopies())
            out.emplace_back(c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top);
        return out;
    }

    TStage* stage = nullptr;

private:
    int32_t fDepth = 2;
    bool f565 = true;
    bool fUseDD = true;
    bool fFull = false;
};

// Lets gtest print rectangles in a failed comparison.
inline std::ostream& operator<<(std::ostream& os, const TRect& r) {
    return os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
