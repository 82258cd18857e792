/*
 * Compares what the mixer makes with samples worked out by hand, and pins down which calls it
 * refuses. The AudioMixerTest cases use a Mixer of their own, with no clock or second thread: the
 * usual path is to set the device format, fill a buffer between Lock and Unlock, play it and pull
 * frames with Mix. The HeadlessAudioTest cases go through the process-wide functions of
 * host/audio.h, where moving the headless clock makes the sound and AudioOutput gives it back.
 * That state outlives a test, so their fixture resets it on both sides.
 */
#include "host/audio_mixer.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "host/audio.h"
#include "host/clock.h"
#include "host/headless/headless.h"
#include "host/headless/headless_audio.h"
#include "host/process.h"

namespace {

using namespace host::audio;
namespace headless = host::headless;

// Derives the two dependent fields, so a format from here is consistent even when its basic values
// are not playable: 2 channels of 16 bits at 22050 give a blockAlign of 4 and 88200 bytes a
// second. formatTag keeps its default, which the playable cases below rely on.
Format Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    Format f;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = uint16_t(channels * bits / 8);
    f.avgBytesPerSec = f.blockAlign * rate;
    return f;
}

// A buffer of 16-bit samples in a mixer.
Buffer* Make16(Mixer& m, const Format& f, const std::vector<int16_t>& samples, Line line = Line::kWaveOut) {
    Buffer* b = m.CreateBuffer(f, uint32_t(samples.size() * 2), line, nullptr);
    // Locking the whole buffer from offset 0 cannot wrap, so the first span takes all the samples
    // and the second stays empty.
    Span a, c;
    EXPECT_TRUE(m.Lock(b, 0, uint32_t(samples.size() * 2), a, c));
    std::memcpy(a.data, samples.data(), a.bytes);
    EXPECT_TRUE(m.Unlock(b, a, c));
    return b;
}

// Needs a kS16 device: the vector holds two bytes a sample, and a float device would write four.
// Each call moves the playing buffers on, so a second call continues where the first ended.
std::vector<int16_t> MixS16(Mixer& m, uint32_t frames) {
    std::vector<int16_t> out(size_t(frames) * m.GetDeviceFormat().channels);
    m.Mix(out.data(), frames);
    return out;
}

// Both ends of the rate range, 1 and 384000, are accepted and one step beyond each is refused. The
// 24-bit case has matching derived fields, so only its sample size can fail it, while badAlign and
// badRate each spoil a single derived field of a playable format.
TEST(AudioMixerTest, OnlyConsistentPcmIsPlayable) {
    struct Case {
        Format f;
        bool ok;
    };
    Format nonPcm = Pcm(1, 22050, 16);
    nonPcm.formatTag = 2;
    Format badAlign = Pcm(2, 22050, 16);
    badAlign.blockAlign = 2;
    Format badRate = Pcm(1, 22050, 16);
    badRate.avgBytesPerSec = 44000;
    for (const Case& c : std::vector<Case>{{Pcm(1, 22050, 16), true},
                                           {Pcm(2, 44100, 8), true},
                                           {Pcm(1, 1, 8), true},
                                           {Pcm(2, 384000, 16), true},
                                           {Pcm(1, 384001, 16), false},
                                           {Pcm(1, 0, 16), false},
                                           {Pcm(3, 22050, 16), false},
                                           {Pcm(0, 22050, 16), false},
                                           {Pcm(1, 22050, 24), false},
                                           {nonPcm, false},
                                           {badAlign, false},
                                           {badRate, false}}) {
        EXPECT_EQ(IsPlayable(c.f), c.ok)
            << c.f.channels << " " << c.f.samplesPerSec << " " << c.f.bitsPerSample;
    }
    Mixer m;
    // The two refusals must be told apart: a format that is not PCM gives kBadFormat, while 3
    // bytes of a playable format give kInvalidParam.
    Result r = Result::kOk;
    EXPECT_EQ(m.CreateBuffer(nonPcm, 100, Line::kWaveOut, &r), nullptr);
    EXPECT_EQ(r, Result::kBadFormat);
    EXPECT_EQ(m.CreateBuffer(Pcm(1, 22050, 16), 3, Line::kWaveOut, &r), nullptr);
    EXPECT_EQ(r, Result::kInvalidParam);
}

// Volume and pan are hundredths of a decibel, so a value v scales by 10^(v/2000): -600 turns 10000
// into about 5012. A positive pan lowers only the left channel and a negative one only the right.
// The factors multiply: volume -600, pan 1000 and a line at 32768, about half, leave 10000 *
// 10^-0.8 / 2, about 792, on the left and 2506 on the right. The far ends of volume and pan give
// true silence, not just a very small gain.
TEST(AudioMixerTest, GainPanAndLineScaleEachChannel) {
    Mixer m;
    m.SetDeviceFormat({22050, 2, SampleType::kS16});
    Buffer* b = Make16(m, Pcm(1, 22050, 16), std::vector<int16_t>(100, 10000));
    struct Case {
        int32_t volume, pan;
        uint32_t line;
        double left, right;
    };
    for (const Case& c : std::vector<Case>{
             {0, 0, kLineMaximum, 10000, 10000},
             {-600, 0, kLineMaximum, 10000 * std::pow(10, -0.3), 10000 * std::pow(10, -0.3)},
             {0, 1000, kLineMaximum, 10000 * std::pow(10, -0.5), 10000},
             {0, -2000, kLineMaximum, 10000, 1000},
             {-600, 1000, 32768, 10000 * std::pow(10, -0.8) / 2, 10000 * std::pow(10, -0.3) / 2},
             {0, kPanRight, kLineMaximum, 0, 10000},
             {kVolumeMin, 0, kLineMaximum, 0, 0},
             {0, 0, 0, 0, 0}}) {
        ASSERT_TRUE(m.SetVolume(b, c.volume));
        ASSERT_TRUE(m.SetPan(b, c.pan));
        m.SetLineVolume(Line::kWaveOut, c.line);
        ASSERT_TRUE(m.SetPosition(b, 0));
        ASSERT_TRUE(m.Play(b, true));
        auto out = MixS16(m, 10);
        EXPECT_NEAR(out[0], c.left, 1.0) << c.volume << " " << c.pan << " " << c.line;
        EXPECT_NEAR(out[1], c.right, 1.0) << c.volume << " " << c.pan << " " << c.line;
        // Index 18 is the left sample of the tenth and last frame, so this holds the gain constant
        // across the block.
        EXPECT_EQ(out[18], out[0]);
    }
    EXPECT_FALSE(m.SetVolume(b, 1));
    EXPECT_FALSE(m.SetVolume(b, -10001));
    EXPECT_FALSE(m.SetPan(b, 10001));
}

// The two buffers have different levels, 1000 and 100, so a one-frame sum shows which of them is
// heard: 100 with the wave line at 0, 1000 with the CD line at 0, 1100 with both full. A line
// volume above the maximum is clamped, not refused.
TEST(AudioMixerTest, LinesScaleOnlyTheirOwnBuffers) {
    Mixer m;
    m.SetDeviceFormat({8000, 1, SampleType::kS16});
    Buffer* wave = Make16(m, Pcm(1, 8000, 16), std::vector<int16_t>(8, 1000));
    Buffer* cd = Make16(m, Pcm(1, 8000, 16), std::vector<int16_t>(8, 100), Line::kCDAudio);
    m.Play(wave, true);
    m.Play(cd, true);
    m.SetLineVolume(Line::kWaveOut, 0);
    EXPECT_EQ(MixS16(m, 1)[0], 100);
    m.SetLineVolume(Line::kWaveOut, kLineMaximum);
    m.SetLineVolume(Line::kCDAudio, 0);
    EXPECT_EQ(MixS16(m, 1)[0], 1000);
    m.SetLineVolume(Line::kCDAudio, 70000);
    EXPECT_EQ(m.GetLineVolume(Line::kCDAudio), kLineMaximum);
    EXPECT_EQ(MixS16(m, 1)[0], 1100);
}

TEST(AudioMixerTest, SampleSizesChannelsAndRatesAreConverted) {
    Mixer m;
    // 8 bits: unsigned around 128.
    m.SetDeviceFormat({8000, 2, SampleType::kS16});
    Buffer* eight = m.CreateBuffer(Pcm(1, 8000, 8), 4, Line::kWaveOut, nullptr);
    Span a, c;
    ASSERT_TRUE(m.Lock(eight, 0, 4, a, c));
    // A byte s becomes (s - 128) * 256, so 0 gives -32768, 255 gives 127 * 256 = 32512 and 192
    // gives 16384. The mono sample goes unchanged to both device channels, hence the pairs below.
    const uint8_t bytes[4] = {0, 128, 255, 192};
    std::memcpy(a.data, bytes, 4);
    m.Unlock(eight, a, c);
    m.Play(eight, false);
    EXPECT_EQ(MixS16(m, 4), (std::vector<int16_t>{-32768, -32768, 0, 0, 32512, 32512, 16384, 16384}));
    m.DestroyBuffer(eight);

    // Stereo into a mono device: the channels' mean.
    m.SetDeviceFormat({8000, 1, SampleType::kS16});
    Buffer* stereo = Make16(m, Pcm(2, 8000, 16), {1000, 3000, -500, 500});
    m.Play(stereo, false);
    EXPECT_EQ(MixS16(m, 2), (std::vector<int16_t>{2000, 0}));
    m.DestroyBuffer(stereo);

    // Half the device's rate: every other frame lies half-way between two.
    Buffer* ramp = Make16(m, Pcm(1, 4000, 16), {0, 1000, 2000, 3000});
    m.Play(ramp, false);
    EXPECT_EQ(MixS16(m, 8), (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 3000}));
    // The status and the cursor start out non-zero, so the zeros below must have been written by
    // the calls. Reaching the end also takes the cursor back to the start.
    uint32_t status = 1;
    ASSERT_TRUE(m.GetStatus(ramp, &status));
    EXPECT_EQ(status, 0u) << "the end stops it";
    uint32_t play = 9;
    ASSERT_TRUE(m.GetCursors(ramp, &play, nullptr));
    EXPECT_EQ(play, 0u);
    m.DestroyBuffer(ramp);

    // Float devices take the same sound, scaled to 1.
    m.SetDeviceFormat({8000, 1, SampleType::kF32});
    // Full scale is 32768, so 16384 becomes 0.5 and -32768 exactly -1.
    Buffer* half = Make16(m, Pcm(1, 8000, 16), {16384, -32768});
    m.Play(half, false);
    float f[2];
    m.Mix(f, 2);
    EXPECT_FLOAT_EQ(f[0], 0.5f);
    EXPECT_FLOAT_EQ(f[1], -1.0f);
}

// The first sum is 60000, beyond 16 bits, and must stop at 32767 instead of wrapping to a negative
// sample. The fourth frame lies past the end of both buffers and must be silence.
TEST(AudioMixerTest, VoicesAddAndTheSumIsClipped) {
    Mixer m;
    m.SetDeviceFormat({8000, 1, SampleType::kS16});
    Buffer* a = Make16(m, Pcm(1, 8000, 16), {30000, -30000, 100});
    Buffer* b = Make16(m, Pcm(1, 8000, 16), {30000, -30000, 200});
    m.Play(a, false);
    m.Play(b, false);
    EXPECT_EQ(MixS16(m, 4), (std::vector<int16_t>{32767, -32768, 300, 0}));
}

TEST(AudioMixerTest, LoopsWrapAndSkipMovesLikeMixing) {
    Mixer m;
    m.SetDeviceFormat({8000, 1, SampleType::kS16});
    Buffer* b = Make16(m, Pcm(1, 8000, 16), {1, 2, 3});
    m.Play(b, true);
    EXPECT_EQ(MixS16(m, 7), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1}));
    // Seven frames of a three-frame loop leave the cursor at frame 1. Skipping 3000001 more lands
    // on frame 3000002 % 3 = 2, which is byte 4, since cursors count bytes. So a long skip must
    // keep the loop's phase exactly.
    m.Skip(3000001);
    uint32_t play = 0, write = 0;
    ASSERT_TRUE(m.GetCursors(b, &play, &write));
    EXPECT_EQ(play, 2u * ((1 + 3000001) % 3));
    EXPECT_EQ(write, play);
    m.Stop(b);
    m.Skip(1);
    ASSERT_TRUE(m.GetCursors(b, &play, nullptr));
    EXPECT_EQ(play, 2u * ((1 + 3000001) % 3)) << "a stopped buffer stays";
    // Play goes on from the kept position, frame 2, so without looping these 10 frames run past
    // the end and stop the buffer.
    m.Play(b, false);
    m.Skip(10);
    uint32_t status = 1;
    m.GetStatus(b, &status);
    EXPECT_EQ(status, 0u);
}

// Six bytes from offset 6 of an 8-byte buffer split into bytes 6 and 7, then bytes 0 to 3. The
// writes below therefore land in bytes 6 and 3, which the second lock of the whole buffer checks.
TEST(AudioMixerTest, LocksSplitAtTheEndAndAreChecked) {
    Mixer m;
    Buffer* b = m.CreateBuffer(Pcm(1, 8000, 8), 8, Line::kWaveOut, nullptr);
    Span first, second;
    ASSERT_TRUE(m.Lock(b, 6, 6, first, second));
    EXPECT_EQ(first.bytes, 2u);
    EXPECT_EQ(second.bytes, 4u);
    EXPECT_EQ(first.data[0], 0x80) << "a new 8-bit buffer holds silence";
    first.data[0] = 1;
    second.data[3] = 2;
    Span again, more;
    EXPECT_FALSE(m.Lock(b, 0, 1, again, more)) << "one lock at a time";
    // An Unlock whose spans differ from those handed out is refused and leaves the lock held, so
    // the correct Unlock after it still succeeds.
    EXPECT_FALSE(m.Unlock(b, Span{first.data, 1}, second));
    EXPECT_TRUE(m.Unlock(b, first, second));
    ASSERT_TRUE(m.Lock(b, 0, 8, first, second));
    EXPECT_EQ(first.data[6], 1);
    EXPECT_EQ(first.data[3], 2) << "the wrapped part went to the start";
    EXPECT_EQ(first.data[4], 0x80);
    EXPECT_TRUE(m.Unlock(b, first, second));
    EXPECT_FALSE(m.Unlock(b, first, second)) << "not locked any more";
    // An offset equal to the size is already outside the buffer. A refused Lock also clears the
    // spans, so the caller is not left with the pointers of an earlier lock.
    EXPECT_FALSE(m.Lock(b, 8, 1, first, second));
    EXPECT_EQ(first.data, nullptr);
    EXPECT_FALSE(m.Lock(b, 0, 9, first, second));
    EXPECT_FALSE(m.Lock(b, 0, 0, first, second));
    uint8_t elsewhere[4];
    EXPECT_FALSE(m.Unlock(b, Span{elsewhere, 4}, Span{}));
    EXPECT_FALSE(m.SetPosition(b, 8));
    m.DestroyBuffer(b);
    // The pointer is dangling here, so the mixer has to answer by looking it up among its buffers,
    // without reading through it.
    EXPECT_FALSE(m.Play(b, false)) << "a destroyed buffer is no longer known";
    EXPECT_EQ(m.GetBufferBytes(b), 0u);
}

// Clears the headless backend and its audio before and after each test, so no device, clock or
// recorded sound passes from one test to the next.
class HeadlessAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        headless::ResetAudio();
    }
    void TearDown() override {
        headless::ResetAudio();
        headless::Reset();
    }
};

// The buffer holds one second of a tone whose period is 50 samples. With the device open, 100 ms
// at 22050 make 2205 stereo frames, and the cursor moves 4410 bytes because the mono source has 2
// bytes a frame. Pan -1000 lowers the right channel by a further 10 dB.
TEST_F(HeadlessAudioTest, TheClockMixesAToneIntoTheRecord) {
    headless::SetAudioDeviceFormat(22050, 2);
    Buffer* b = CreateBuffer(Pcm(1, 22050, 16), 22050 * 2);
    ASSERT_NE(b, nullptr);
    Span a, c;
    ASSERT_TRUE(Lock(b, 0, 22050 * 2, a, c));
    auto* s = reinterpret_cast<int16_t*>(a.data);
    for (int i = 0; i < 22050; ++i)
        s[i] = int16_t(std::lround(8000 * std::sin(2 * M_PI * 441 * i / 22050.0)));
    Unlock(b, a, c);
    SetVolume(b, -600);
    SetPan(b, -1000);
    Play(b, false);
    headless::AdvanceClock(100);
    uint32_t play = 0;
    EXPECT_TRUE(GetCursors(b, &play, nullptr));
    EXPECT_EQ(play, 0u) << "without a device nothing moves";

    ASSERT_EQ(OpenDevice(), Result::kOk);
    EXPECT_TRUE(IsDeviceOpen());
    headless::AdvanceClock(100);
    const auto& out = headless::AudioOutput();
    ASSERT_EQ(out.size(), 2205u * 2);
    const double gain = std::pow(10, -0.3);
    for (int i = 0; i < 2205; ++i) {
        const double tone = 8000 * std::sin(2 * M_PI * 441 * i / 22050.0);
        ASSERT_NEAR(out[2 * i], tone * gain, 2.0) << i;
        ASSERT_NEAR(out[2 * i + 1], tone * gain * std::pow(10, -0.5), 2.0) << i;
    }
    EXPECT_TRUE(GetCursors(b, &play, nullptr));
    EXPECT_EQ(play, 2205u * 2);

    // A clock set back makes no sound; the cursor waits for the clock to go on.
    headless::SetClock(host::Milliseconds() - 50);
    EXPECT_EQ(headless::AudioOutput().size(), 2205u * 2);
    // Ten milliseconds are 220.5 frames, of which 220 whole ones are made. They come although the
    // clock is still behind its earlier peak, so time is counted from where it was set back to.
    headless::AdvanceClock(10);
    EXPECT_EQ(headless::AudioOutput().size(), (2205u + 220) * 2);
    DestroyBuffer(b);
}

// Line volumes, buffers and Play work without a device, so a failed OpenDevice costs the caller
// only the sound. Once the failure is lifted, the same process can open the device.
TEST_F(HeadlessAudioTest, AFailingDeviceLeavesTheMixerWorking) {
    host::SetComponentFailure(host::Component::kSound, true);
    EXPECT_EQ(OpenDevice(), Result::kNoDriver);
    EXPECT_FALSE(IsDeviceOpen());
    SetLineVolume(Line::kCDAudio, 1234);
    EXPECT_EQ(GetLineVolume(Line::kCDAudio), 1234u);
    Buffer* b = CreateStreamBuffer(Pcm(2, 44100, 16), 4 * 44100, Line::kCDAudio);
    EXPECT_NE(b, nullptr);
    EXPECT_TRUE(Play(b, true));
    DestroyBuffer(b);
    host::SetComponentFailure(host::Component::kSound, false);
    EXPECT_EQ(OpenDevice(), Result::kOk);
    headless::Reset(); // a backend reset takes the device with it
    EXPECT_FALSE(IsDeviceOpen());
}

} // namespace
