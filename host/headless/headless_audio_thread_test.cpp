// The headless audio device caught up from two threads at once (the CD stand-in's decode thread
// makes audio calls beside the engine's): the record it keeps stays whole.
#include "host/audio.h"
#include "host/headless/headless.h"
#include "host/headless/headless_audio.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(HeadlessAudioThread, TwoThreadsCatchingTheDeviceUpMixEachFrameOnce) {
    host::headless::Reset();
    ASSERT_EQ(host::audio::OpenDevice(), host::audio::Result::kOk);
    host::headless::ClearAudioOutput();
    // One second is owed; both threads ask at once, and only one of them may mix it.
    host::headless::AdvanceClock(1000);
    auto ask = [] {
        for (int i = 0; i < 200; ++i)
            host::audio::GetLineVolume(host::audio::Line::kCDAudio);
    };
    std::thread a(ask), b(ask);
    a.join();
    b.join();
    EXPECT_EQ(host::headless::AudioOutput().size(), size_t(44100) * 2);
    host::audio::CloseDevice();
    host::headless::Reset();
}

} // namespace
