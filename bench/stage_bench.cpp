// One frame of the stage (Refresh) on the headless screen: nothing dirty, the cursor moving
// alone, one button changing its picture, and the whole stage dirty; each reports the heap
// allocations a steady frame makes (the goal is none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>

#include "bench/bench_support.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/display/cursor.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/image.h"
#include "engine/display/stage_window.h"
#include "host/headless/headless.h"
#include "host/headless/headless_screen.h"

// Every allocation of the process goes through malloc; counting it counts the engine heap too.
extern "C" void* __libc_malloc(size_t size);
// These are glibc's own entry points. The replacements below forward to them, because a call to
// malloc from inside malloc would come back to itself without end.
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
namespace {
// Constant-initialised, so it is ready for allocations made during start-up, before other static
// objects are constructed.
std::atomic<long> sAllocations{0};
}
extern "C" void* malloc(size_t size) {
    // Relaxed order is enough, since only the total matters and no other data is published through
    // it.
    sAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    sAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
// Counts one per call, even if the block grows in place. Freeing is not counted, so the counter
// only rises and measures calls, not memory in use.
extern "C" void* realloc(void* block, size_t size) {
    sAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}

namespace {

using benchsupport::BenchApp;

constexpr uint16_t kGreen = 0x07E0;
const TRect kButton(200, 200, 100, 40);

// A checkerboard of 8 x 8 squares in 16-bit pixels. Squares with an even sum of column and row get
// fB, so the top left one is fB; for the two button pictures that is kGreen.
class Solid : public TImage {
public:
    Solid(int32_t w, int32_t h, uint16_t a, uint16_t b) : fW(w), fH(h), fA(a), fB(b) {}
    TPoint* GetSize(TPoint* size) override {
        *size = TPoint{fW, fH};
        return size;
    }
    int GetImageData(void* pixels, int32_t rowBytes) override {
        for (int32_t y = 0; y < fH; ++y)
            for (int32_t x = 0; x < fW; ++x) {
                uint16_t v = ((x / 8 + y / 8) & 1) ? fA : fB;
                // Steps by the caller's rowBytes, which may exceed fW * 2, and copies the two
                // bytes without assuming alignment.
                std::memcpy(static_cast<uint8_t*>(pixels) + y * rowBytes + x * 2, &v, 2);
            }
        return 1;
    }

private:
    int32_t fW, fH;
    uint16_t fA, fB;
};

// The stage on the headless screen with one playing scene that paints a background and a button.
struct World {
    World() {
        stage = benchsupport::OpenHeadlessStage(&app, TPixel::From16(kGreen));
        Solid bgImage(640, 480, 0x4208, 0x8410), upImage(100, 40, 0x001F, kGreen),
            downImage(100, 40, 0xF800, kGreen), arrowKey(1, 1, 0, 0);
        background.LoadFromImage(&bgImage);
        up.LoadFromImage(&upImage);
        down.LoadFromImage(&downImage);
        TImage* arrow = NewArrowCursorImage(TPixel::From16(kGreen));
        stage->AddCursor("pointer", new TCursor(arrow, 0, 0));
        delete arrow;
        stage->SetCursor(stage->FindCursor("pointer"));
        stage->SetCursorLevel(1);
        scene = std::make_unique<TScene>();
        scene->SetState(kScenePlaying);
        TStageSceneRoad road;
        road.draw = Draw;
        SetStageSceneRoad(road);
        // Must be set before the first Refresh, because Draw finds its pictures through it.
        sWorld = this;
        TRect all(0, 0, 640, 480);
        // Draws the whole stage once, so the measured frames start with nothing left over from the
        // setup.
        stage->Invalidate(&all);
        host::headless::MoveMouse(320, 240);
        stage->Refresh();
    }
    // Undoes the global state in turn: the drawing road goes first, so that nothing can call Draw
    // for a dying World, then the scene, the stage and the display. The global pointers are
    // cleared because each benchmark run builds a new World in the same process.
    ~World() {
        SetStageSceneRoad(TStageSceneRoad{});
        scene->ClearState(kScenePlaying);
        scene.reset();
        delete stage;
        gStage = nullptr;
        TDDBuffer display;
        display.ReleaseDirectDraw();
        gApplication = nullptr;
        sWorld = nullptr;
    }

    static void Draw(TScene*, TBuffer* dest, const TRect& area, const TPixel& key) {
        // Draw is static and gets no context argument, so it reaches the pictures through sWorld.
        // Only one World may therefore exist at a time.
        World& w = *sWorld;
        dest->CopyFrom(&w.background, area.x, area.y, area.x, area.y, area.width, area.height, false, &key,
                       false, false);
        TRect k;
        // Only the part of the button inside area is drawn. An area starting at (250, 210) reads
        // the button picture from (50, 10).
        area.Intersection(k, kButton);
        if (k.width > 0 && k.height > 0)
            dest->CopyFrom(w.pressed ? &w.down : &w.up, k.x, k.y, k.x - kButton.x, k.y - kButton.y, k.width,
                           k.height, true, &key, false, false);
    }

    BenchApp app;
    TStage* stage = nullptr;
    std::unique_ptr<TScene> scene;
    TCommonBuffer background, up, down;
    bool pressed = false;
    static World* sWorld;
};
World* World::sWorld = nullptr;

// Calls step with 0 for a warm-up frame and then with 1, 2, 3 and so on, so a step can alternate
// by the lowest bit of the number.
template <class Step> void RunFrames(benchmark::State& state, Step step) {
    World world;
    step(world, 0); // the first frame may still grow the lists' pools
    world.stage->Refresh();
    // Read after the setup and the warm-up, so their allocations stay out of the average.
    long before = sAllocations.load();
    int64_t frame = 0;
    for (auto _ : state) {
        step(world, ++frame);
        world.stage->Refresh();
    }
    // The lower bound of 1 avoids a division by zero if the loop never ran. 500 allocations in
    // 1000 frames show as 0.5.
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(sAllocations.load() - before) / double(std::max<int64_t>(frame, 1)));
}

void BM_RefreshNothingDirty(benchmark::State& state) {
    RunFrames(state, [](World&, int64_t) {});
}
BENCHMARK(BM_RefreshNothingDirty);

void BM_RefreshCursorMoveOnly(benchmark::State& state) {
    // Alternates between x = 320 and 323. The warm-up leaves the cursor at 320, so frame 1 already
    // moves it, and so does each one after it.
    RunFrames(state, [](World&, int64_t f) { host::headless::MoveMouse(320 + int32_t(f & 1) * 3, 240); });
}
BENCHMARK(BM_RefreshCursorMoveOnly);

void BM_RefreshOneButtonFlip(benchmark::State& state) {
    RunFrames(state, [](World& w, int64_t f) {
        // Odd frames show the pressed picture and even ones the released one, so the pixels really
        // change in each frame, while only the button's 100 x 40 area is invalidated.
        w.pressed = f & 1;
        TRect r = kButton;
        w.stage->Invalidate(&r);
    });
}
BENCHMARK(BM_RefreshOneButtonFlip);

void BM_RefreshEverythingDirty(benchmark::State& state) {
    RunFrames(state, [](World& w, int64_t) {
        TRect all(0, 0, 640, 480);
        w.stage->Invalidate(&all);
    });
}
BENCHMARK(BM_RefreshEverythingDirty);

// The anchor of the whole-stage frame: the two 16-bit frame copies it cannot avoid (the scene
// onto the back buffer, the back buffer onto the screen), as memcpy of whole frames.
void BM_MemcpyTwoFrames(benchmark::State& state) {
    constexpr size_t kFrame = 640 * 480 * 2;
    std::unique_ptr<uint8_t[]> scene(new uint8_t[kFrame]), back(new uint8_t[kFrame]),
        screen(new uint8_t[kFrame]);
    for (size_t i = 0; i < kFrame; ++i)
        scene[i] = uint8_t(i * 13);
    // Clearing the target makes the comparison at the end meaningful: it can match the pattern
    // only if the copies took place.
    std::memset(screen.get(), 0, kFrame);
    for (auto _ : state) {
        std::memcpy(back.get(), scene.get(), kFrame);
        std::memcpy(screen.get(), back.get(), kFrame);
        benchmark::ClobberMemory();
    }
    if (std::memcmp(screen.get(), scene.get(), kFrame) != 0)
        state.SkipWithError("the copies differ");
}
BENCHMARK(BM_MemcpyTwoFrames);

} // namespace
