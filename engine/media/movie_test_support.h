// Test support for the movie element and its players: a media folder with movies written by the
// sample-media writer (every frame carries its number), the movie decoders started, script
// recorders for the element's own scripts, and the frame number read back from a buffer.
#pragma once

#include "engine/display/buffer.h"
#include "engine/display/palette.h"
#include "engine/elements/element_test_support.h"
#include "engine/media/movie.h"
#include "engine/media/qt_movie.h"
#include "host/av/av_test_support.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "host/input.h"
#include "host/screen.h"
#include "host/window.h"

#include <filesystem>
#include <fstream>

namespace movietest {

inline const char* const kMovieTriggers[] = {"load",  "unload",  "play", "stop", "done",
                                             "pause", "unpause", "show", "hide", "kill"};

// The number stamped in a buffer's pixels (16-bit 5-6-5, or 8-bit through the palette), -1 for none.
inline int FrameInBuffer(TBuffer* buffer, TPalette* palette = nullptr) {
    if (!buffer || buffer->GetWidth() <= 0)
        return -1;
    const int w = buffer->GetWidth(), h = buffer->GetHeight();
    std::vector<uint32_t> argb(size_t(w) * h);
    buffer->Lock();
    const auto* bits = static_cast<const uint8_t*>(buffer->GetBits());
    const int32_t rowBytes = buffer->GetRowBytes();
    for (int y = 0; bits && y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = 0;
            if (gScreenDepth == 1) {
                const host::PaletteEntry& e = palette->GetPaletteEntries()[bits[y * rowBytes + x]];
                c = uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
            } else {
                uint16_t v;
                std::memcpy(&v, bits + y * rowBytes + 2 * x, 2);
                uint8_t bgr[3];
                Unpack16(v, gScreen565, bgr);
                c = uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
            }
            argb[size_t(y) * w + x] = 0xFF000000u | c;
        }
    }
    buffer->Unlock();
    return bits ? samplemedia::ReadFrameNumber(argb.data(), w, h) : -1;
}

class MovieTest : public elementtest::MediaElementTest {
protected:
    void SetUp() override {
        MediaElementTest::SetUp();
        host::headless::SetClock(100000);
        ASSERT_EQ(QuickTimeStartup(), 1);
    }
    void TearDown() override {
        QuickTimeShutdown();
        MediaElementTest::TearDown();
    }
    // A movie written below Media (slashes in relative); frames of 100 ms by default.
    void WriteMovie(const std::string& relative, const samplemedia::MovieSpec& spec) {
        std::filesystem::path path = fRoot + "Media/" + relative;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(host::av::testing::WriteTestMovie(path.string(), spec));
    }
    void WriteBytes(const std::string& relative, const std::vector<uint8_t>& bytes) {
        std::filesystem::path path = fRoot + "Media/" + relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void BindMovieScripts(TScriptable* object, const std::string& who) {
        fRecorders.push_back(std::make_unique<elementtest::Recorder>(who));
        for (const char* trigger : kMovieTriggers)
            object->AddAction(trigger, fRecorders.back().get(), trigger);
    }
    // Lets a failure's diagnostics pause end: CTRL+R comes a little later on the headless clock.
    static void ResumeSoon() {
        host::headless::ScheduleKeyState(host::Milliseconds() + 300, host::kVK_CONTROL, true);
        host::headless::ScheduleKeyState(host::Milliseconds() + 300, 'R', true);
    }
    // Moves the virtual clock and gives the element one idle pass.
    static void Step(TMedium* medium, uint32_t ms) {
        host::headless::AdvanceClock(ms);
        medium->Idle();
    }

    std::vector<std::unique_ptr<elementtest::Recorder>> fRecorders;
};

// A real stage on the headless screen (direct movies draw into its window, child windows need it)
// and a media folder.
class StageMovieTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        host::headless::SetClock(100000);
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-movies-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fRoot = pattern + "/";
        std::filesystem::create_directories(fRoot + "Media");
        SetMediaPath((fRoot + "Media\\").c_str());
        ASSERT_EQ(QuickTimeStartup(), 1);
    }
    void TearDown() override {
        QuickTimeShutdown();
        std::error_code ec;
        std::filesystem::remove_all(fRoot, ec);
        SetMediaPath(nullptr);
        StageFixture::TearDown();
    }
    void Write(const char* name, int frames, bool avi = true) {
        ASSERT_TRUE(host::av::testing::WriteTestMovie(fRoot + "Media/" + name,
                                                      host::av::testing::TestSpec(64, 40, frames, avi)));
    }
    // The message pump, as between two idle passes.
    static void Pump() {
        host::Message m;
        while (host::PeekMessage(m, true))
            host::DispatchMessage(m);
    }
    // The frame number the screen shows in the w x h rectangle at (x, y) of the stage's window.
    static int ScreenFrame(int32_t x, int32_t y, int32_t w, int32_t h) {
        int32_t sx = x, sy = y;
        host::ClientToScreen(gStage->GetWindow()->GetHandle(), sx, sy);
        std::vector<uint32_t> argb(size_t(w) * h);
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i) {
                uint8_t bgr[3];
                Unpack16(uint16_t(host::ScreenPixel(sx + i, sy + j)), true, bgr);
                argb[size_t(j) * w + i] =
                    0xFF000000u | uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
            }
        return samplemedia::ReadFrameNumber(argb.data(), w, h);
    }
    static void Advance(uint32_t ms) { host::headless::AdvanceClock(ms); }

    std::string fRoot;
};

} // namespace movietest
