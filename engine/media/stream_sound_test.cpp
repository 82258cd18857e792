/*
 * Checks streamed sound against a headless device whose clock the tests advance by hand, so cursor
 * positions and byte counts can be worked out beforehand. A typical test queues blocks, calls Play
 * for the first fill, moves the clock and calls Update, then compares the counters, the ring's
 * bytes or the device's output. Most streams run at 1000 bytes a second, which makes a ring offset
 * equal to a time in milliseconds until the ring wraps at 8000. Blocks made by the helpers are
 * handed over to the sound or queue, which deletes them.
 */
#include "engine/media/stream_sound.h"

#include <cstring>
#include <random>

#include "engine/media/sound_test_support.h"
#include "host/headless/headless.h"

namespace {

using namespace soundtest;
using namespace testsupport;
namespace headless = host::headless;

// The derived fields agree with each other, so a test that wants a bad format spoils one of them
// afterwards.
TWaveFormatEx Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    TWaveFormatEx f = {};
    f.wFormatTag = 1;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = uint16_t(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    return f;
}

TSndBlock* Block(const Bytes& bytes) {
    auto* block = new TSndBlock;
    if (bytes.empty())
        return block; // the end of the stream
    // Has to come from AllocateMemory, because the block's destructor releases it with FreeMemory.
    auto* data = static_cast<uint8_t*>(AllocateMemory((unsigned long)bytes.size()));
    std::memcpy(data, bytes.data(), bytes.size());
    block->Set(data, int32_t(bytes.size()));
    return block;
}

// Values wrap after 255, so with first = 0 the byte at index 502 is 246.
Bytes Counting(size_t n, uint8_t first = 1) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(first + i);
    return b;
}

// The ring's bytes as the mixer holds them.
Bytes Ring(TStreamSound& s) {
    host::audio::Span a, b;
    // Locking from offset 0 for the full size does not cross the ring's end, so the first span
    // holds all of it.
    EXPECT_TRUE(host::audio::Lock(s.GetBuffer(), 0, s.GetRingSize(), a, b));
    Bytes out(a.data, a.data + a.bytes);
    host::audio::Unlock(s.GetBuffer(), a, b);
    return out;
}

// A byte a millisecond: 1000 Hz 8-bit mono plays its 8000-byte ring at one byte per millisecond.
class StreamSoundTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        headless::SetAudioDeviceFormat(1000, 1);
        OpenSound();
    }
};

TEST_F(StreamSoundTest, RingHoldsEightSecondsAndSampleCountsWhatWasPlayed) {
    // SetUp has already opened the sound at 1000 Hz, so it is released and opened again after the
    // device format changes.
    ReleaseGlobalDirectSound();
    headless::SetAudioDeviceFormat(22050, 1);
    OpenSound();
    const TWaveFormatEx f = Pcm(1, 22050, 16);
    TStreamSound s(&f, 100, 50);
    // 22050 frames of 2 bytes for 8 seconds.
    EXPECT_EQ(s.GetRingSize(), 352800u);
    s.AddBlock(Block(Bytes(44100 * 2, 0)));
    s.Play(false, 0);
    headless::AdvanceClock(500);
    // No Update is needed first, as Sample reads the play cursor itself.
    EXPECT_EQ(s.Sample(0), 500);
    EXPECT_EQ(s.Sample(1), 11025);
    EXPECT_FALSE(s.IsDone());
    EXPECT_EQ(s.Loadsound("anything", 2), 1);
    EXPECT_EQ(s.GetVolume(), 0);
}

TEST_F(StreamSoundTest, PlayWithNothingQueuedWritesNothingAndStillStarts) {
    const TWaveFormatEx f = Pcm(1, 1000, 8);
    TStreamSound s(&f, 100, 50);
    s.Play(false, 0);
    uint32_t status = 0;
    ASSERT_TRUE(host::audio::GetStatus(s.GetBuffer(), &status));
    EXPECT_EQ(status, host::audio::kStatusPlaying | host::audio::kStatusLooping);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_EQ(s.GetTotalWritten(), 0u);
    // One behind offset 0, which is the mark of an empty ring.
    EXPECT_EQ(s.GetLastWritten(), 7999u);
    EXPECT_EQ(s.Sample(0), 0);
}

TEST_F(StreamSoundTest, EndOfStreamFillsSilenceAndLaterBlocksAreDropped) {
    for (uint16_t bits : {8, 16}) {
        // Halving the rate for 16 bits keeps 1000 bytes a second, so both passes share the same
        // ring size and offsets.
        const TWaveFormatEx f = Pcm(1, bits == 8 ? 1000 : 500, bits);
        TStreamSound s(&f, 100, 50);
        s.AddBlock(Block(Counting(100)));
        s.AddBlock(Block({}));
        s.Play(false, 0);
        EXPECT_TRUE(s.IsEndReached());
        EXPECT_EQ(s.GetTotalWritten(), 100u) << "the range cut short by the end is not filled yet";
        headless::AdvanceClock(50);
        s.Update();
        const Bytes ring = Ring(s);
        const uint8_t silence = bits == 8 ? 0x80 : 0;
        EXPECT_EQ(ring[99], 100);
        EXPECT_EQ(ring[100], silence);
        EXPECT_EQ(ring[7000], silence);
        // With the cursor at 50, silence fills 100 to 7999 (7900 bytes) and then 0 to 48 (49
        // bytes).
        EXPECT_EQ(s.GetTotalWritten(), 100u + (8000 - 100 + 48 + 1));
        s.AddBlock(Block(Counting(10, 200)));
        headless::AdvanceClock(50);
        // The cursor is now at 100, so this fills 49 to 98, still with silence.
        s.Update();
        EXPECT_NE(Ring(s)[50], 200) << bits;
    }
}

TEST_F(StreamSoundTest, WrapCutShortLeavesTheSecondPieceForLater) {
    const TWaveFormatEx f = Pcm(1, 1000, 8);
    TStreamSound s(&f, 100, 50);
    s.AddBlock(Block(Bytes(7990, 7)));
    s.Play(false, 0);
    // 7990 bytes fit without filling the ring, which takes at most 7999.
    EXPECT_EQ(s.GetLastWritten(), 7989u);
    headless::AdvanceClock(3000);
    s.AddBlock(Block(Counting(5, 50)));
    s.AddBlock(Block({}));
    s.Update(); // 7990..7999 then 0..2998, but only 5 bytes come before the end
    EXPECT_EQ(s.GetLastWritten(), 7994u);
    EXPECT_EQ(s.GetTotalWritten(), 7995u);
    Bytes ring = Ring(s);
    // The five bytes 50 to 54 went to offsets 7990 to 7994.
    EXPECT_EQ(ring[7994], 54);
    EXPECT_EQ(ring[0], 7) << "the second piece is not written";
    // The clock has not moved, so the target is still 2998: silence covers 7995 to 7999 and then 0
    // to 2998.
    s.Update(); // now silence: the rest of the first piece, then the second
    ring = Ring(s);
    EXPECT_EQ(ring[7999], 0x80);
    EXPECT_EQ(ring[0], 0x80);
    EXPECT_EQ(ring[2998], 0x80);
    EXPECT_EQ(s.GetLastWritten(), 2998u);
}

TEST_F(StreamSoundTest, CatchUpThrowsAwayWhatShouldHavePlayed) {
    const TWaveFormatEx f = Pcm(1, 1000, 8);
    TStreamSound s(&f, 100, 50);
    // These bytes occupy 0 to 999, so a cursor at 1500 falls outside the filled span.
    s.AddBlock(Block(Bytes(1000, 1)));
    s.Play(false, 0);
    headless::AdvanceClock(1500); // past the last byte written
    s.AddBlock(Block(Counting(2000, 0)));
    s.Update();
    // 502 bytes (999 up to the write cursor at 1500) are skipped as if written.
    EXPECT_EQ(s.GetPlayPosition(), 1500u);
    // 1000 from Play, 502 skipped and the remaining 1498 copied, which end at offset 2999.
    EXPECT_EQ(s.GetTotalWritten(), 3000u);
    EXPECT_EQ(s.GetLastWritten(), 2999u);
    // Bytes 0 to 501 of the new block were thrown away, so the first one copied has index 502.
    EXPECT_EQ(Ring(s)[1502], uint8_t(502));
    EXPECT_EQ(LastDiagnostic(), "error in tstrmsound overflow");

    // With too little queued the catch-up says so and goes on with what there is.
    headless::AdvanceClock(3000);
    // The queue is empty by now, so nothing can be skipped and the message reports 0.
    s.Update();
    headless::AdvanceClock(6000);
    s.Update();
    bool reported = false;
    for (const auto& line : DiagnosticLines())
        reported |= line.rfind("Cannot Catch, must quit 0 ", 0) == 0;
    EXPECT_TRUE(reported);
}

TEST_F(StreamSoundTest, StopThenPlayStartsFromAnEmptyRingWithAFreshQueue) {
    const TWaveFormatEx f = Pcm(1, 1000, 8);
    TStreamSound s(&f, 100, 50);
    // More than the ring takes: 1001 bytes are still queued when Stop is called and must not reach
    // the next stream.
    s.AddBlock(Block(Bytes(9000, 3)));
    s.Play(false, 0);
    headless::AdvanceClock(700);
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(s.GetTotalWritten(), 0u);
    EXPECT_EQ(s.Sample(0), 0);
    // Starts at 1 so that the 0 expected below must come from GetCursors.
    uint32_t play = 1;
    ASSERT_TRUE(host::audio::GetCursors(s.GetBuffer(), &play, nullptr));
    EXPECT_EQ(play, 0u);
    s.AddBlock(Block(Counting(10, 100)));
    s.Play(false, 0);
    EXPECT_EQ(s.GetTotalWritten(), 10u);
    EXPECT_EQ(Ring(s)[0], 100);
    EXPECT_EQ(Ring(s)[10], 3) << "old bytes beyond the new ones are not rewritten";
}

TEST_F(StreamSoundTest, PauseSilencesTheRingAndResumeGoesOn) {
    const TWaveFormatEx f = Pcm(1, 1000, 8);
    TStreamSound s(&f, 100, 50);
    // 200 is well away from the 8-bit midpoint of 128, so zero output can only mean the ring is
    // quiet.
    s.AddBlock(Block(Bytes(4000, 200)));
    s.Play(false, 0);
    headless::AdvanceClock(1000);
    s.Pause();
    // Cleared after the pause, so the record covers only the paused second.
    headless::ClearAudioOutput();
    headless::AdvanceClock(1000);
    EXPECT_EQ(s.Sample(0), 1000);
    for (int16_t v : headless::AudioOutput())
        ASSERT_EQ(v, 0);
    s.Resume(false);
    headless::AdvanceClock(500);
    // 1000 ms before the pause and 500 after it; the paused second does not count.
    EXPECT_EQ(s.Sample(0), 1500);
}

TEST_F(StreamSoundTest, WithoutARingNothingIsTouched) {
    TWaveFormatEx noRate = Pcm(1, 1000, 8);
    noRate.nAvgBytesPerSec = 0;
    TWaveFormatEx noAlign = Pcm(1, 1000, 8);
    noAlign.nBlockAlign = 0;
    TWaveFormatEx refused = Pcm(1, 1000, 8);
    // Nonzero, so it passes the sound's own check and is left for the mixer to turn down.
    refused.nAvgBytesPerSec = 999; // inconsistent with the rate
    for (const TWaveFormatEx& f : {noRate, noAlign, refused}) {
        TStreamSound s(&f, 100, 50);
        EXPECT_FALSE(s.HasRing());
        // Queuing works without a ring; Stop deletes the block.
        s.AddBlock(Block(Bytes(10, 1)));
        s.Play(false, 0);
        s.Update();
        s.Pause();
        EXPECT_FALSE(s.IsPlaying());
        EXPECT_EQ(s.Sample(0), 0);
        EXPECT_EQ(s.Sample(1), 0);
        s.Stop();
    }
    // Without the shared sound object even a good format gets no ring.
    ReleaseGlobalDirectSound();
    const TWaveFormatEx f = Pcm(1, 1000, 8);
    TStreamSound s(&f, 100, 50);
    EXPECT_FALSE(s.HasRing());
    EXPECT_EQ(s.Sample(0), 0);
}

TEST_F(StreamSoundTest, BlocksHandOutTheirBytesOnce) {
    TSndBlock block;
    uint8_t* p = nullptr;
    EXPECT_EQ(block.Take(&p, 4), 0);
    EXPECT_EQ(p, nullptr);
    // A refused null leaves the block empty, so the Set below can still succeed.
    EXPECT_EQ(block.Set(nullptr, 3), 0);
    auto* data = static_cast<uint8_t*>(AllocateMemory(3));
    data[0] = 1;
    data[1] = 2;
    data[2] = 3;
    EXPECT_EQ(block.Set(data, 3), 1);
    auto* other = static_cast<uint8_t*>(AllocateMemory(1));
    EXPECT_EQ(block.Set(other, 1), 0) << "a block with data takes no more";
    // The block did not take this memory, so the test still owns it.
    FreeMemory(other);
    EXPECT_EQ(block.Take(&p, 2), 2);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(block.Take(&p, 5), 1);
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(block.Take(&p, 1), 0);
    EXPECT_EQ(p, nullptr);

    TSndBlockQueue queue;
    EXPECT_EQ(queue.Front(), nullptr);
    auto* a = Block(Bytes(2, 1));
    auto* b = Block(Bytes(2, 2));
    queue.Append(a);
    queue.Append(b);
    EXPECT_EQ(queue.Front(), a);
    queue.PopFront();
    EXPECT_EQ(queue.Front(), b); // b goes with the queue
}

// The writer against a device clock that jumps by random steps: the device takes exactly the
// stream, byte for byte, and Sample agrees with what it took.
TEST_F(StreamSoundTest, RandomClockStepsNeverOverwriteWhatIsStillToPlay) {
    const TWaveFormatEx f = Pcm(1, 1000, 16); // the device's own format: samples pass unchanged
    // A fixed seed makes each failure repeatable.
    std::mt19937 random(17);
    for (int run = 0; run < 4; ++run) {
        TStreamSound s(&f, 100, 50);
        uint64_t next = 0;
        uint64_t queued = 0;
        auto queue = [&](size_t samples) {
            std::vector<int16_t> v(samples);
            // The samples count upward and repeat only after 30000, far more than the 8000 the
            // ring holds, so a lost, doubled or stale sample shows up as a mismatch. The values
            // also fit 16 bits.
            for (auto& x : v)
                x = int16_t(next++ % 30000);
            s.AddBlock(Block(Samples16(v)));
            queued += samples;
        };
        queue(9000);
        s.Play(false, 0);
        headless::ClearAudioOutput();
        uint64_t played = 0, heard = 0;
        for (int step = 0; step < 200; ++step) {
            // Keep more queued than the ring can hold, so the ring never runs dry.
            while (queued < played + 9000)
                queue(1 + random() % 700);
            // Zero steps try an Update with no time passed. The longest, 2999 ms, is well short of
            // the ring's eight seconds, so a ring filled at each step cannot drain.
            const uint32_t ms = random() % 4 == 0 ? 0 : random() % 3000;
            headless::AdvanceClock(ms);
            played += ms;
            s.Update();
            // At 1000 Hz one frame lasts one millisecond, so both units must give the same number.
            ASSERT_EQ(uint64_t(s.Sample(1)), played);
            ASSERT_EQ(uint64_t(s.Sample(0)), played);
            // What the device took since the last step, read before the record fills up.
            const auto& out = headless::AudioOutput();
            // The device is mono at 1000 Hz and so takes one sample per millisecond.
            ASSERT_EQ(heard + out.size(), played);
            for (size_t i = 0; i < out.size(); ++i, ++heard)
                ASSERT_EQ(out[i], int16_t(heard % 30000)) << "run " << run << " sample " << heard;
            headless::ClearAudioOutput();
        }
        s.Stop();
    }
}

} // namespace
