/*
 * Feeds made-up WAVE and AIFF bytes to the two parsers and checks what they accept, what they
 * refuse and the exact blocks they deliver. The fixture functions hold each case with its name and
 * expected outcome: the load tests run through all of them, more detailed tests pick some by
 * index, and the last test passes the same bytes to CheckSeed. One test goes through files on disk
 * instead, by name and location.
 */
#include "engine/media/sound_files.h"
#include "host/byte_source.h"

#include "engine/core/media_path.h"
#include "engine/media/sound_test_support.h"

namespace {

using namespace soundtest;

// Receives a reader's outputs and, as their owner, frees them with FreeMemory, the counterpart of
// the readers' AllocateMemory. The readers null the pointers without freeing anything, so a Read
// that holds blocks must not be used for a second load.
struct Read {
    long ok = 0;
    uint32_t size = 0;
    TWaveFormatEx* format = nullptr;
    uint8_t* data = nullptr;
    Bytes Data() const { return data ? Bytes(data, data + size) : Bytes{}; }
    ~Read() {
        if (format)
            FreeMemory(format);
        if (data)
            FreeMemory(data);
    }
};

// The byte source lives only for this call, which is enough because Parse copies what it delivers
// into blocks of its own.
void ParseWave(const Bytes& b, Read& r) {
    host::MemoryBytes bytes(std::span<const uint8_t>(b.data(), b.size()));
    r.ok = WaveReader::Parse(bytes, &r.size, &r.format, &r.data);
}

void ParseAiff(const Bytes& b, Read& r) {
    host::MemoryBytes bytes(std::span<const uint8_t>(b.data(), b.size()));
    r.ok = AIFFReader::Parse(bytes, &r.size, &r.format, &r.data);
}

// Every made file of the corpora, by name, with what a reader makes of it.
struct Fixture {
    const char* name;
    Bytes bytes;
    bool loads;
};

// The order matters: a test below takes index 6 of this list as its format with extra bytes.
std::vector<Fixture> WaveFixtures() {
    const Bytes samples = Samples16({1, -2, 300, -400});
    // A non-PCM format: 16 bytes of fields, a count of 2 and the two extra bytes make a chunk of
    // 20, which the count fits exactly.
    Bytes extra = FormatFields(2, 1, 22050, 8);
    PutLE(extra, 2, 2);
    extra.insert(extra.end(), {0xAB, 0xCD});
    Bytes extraBeyond = FormatFields(2, 1, 22050, 8);
    // The same 20 bytes, but the count claims 9 where only 2 are left.
    PutLE(extraBeyond, 9, 2);
    extraBeyond.insert(extraBeyond.end(), {0xAB, 0xCD});
    Bytes riffTooLong = Wave(1, 22050, 16, samples);
    riffTooLong[4] = 0xFF; // the form claims more than the file holds
    Bytes dataTooLong = Wave(1, 22050, 16, samples);
    // The low byte of the data chunk's size sits 4 bytes before the 8 bytes of samples. 0x40 makes
    // the chunk claim 64 bytes, far more than the file still holds.
    dataTooLong[dataTooLong.size() - samples.size() - 4] = 0x40;
    Bytes noChannels = FormatFields(1, 0, 22050, 16);
    Bytes noAlign = FormatFields(1, 1, 22050, 16);
    // Bytes 12 and 13 are the block alignment, after 2 + 2 + 4 + 4 bytes of tag, channels, sample
    // rate and byte rate.
    noAlign[12] = noAlign[13] = 0;
    return {
        {"mono16.wav", Wave(1, 22050, 16, samples), true},
        {"stereo16.wav", Wave(2, 44100, 16, samples), true},
        {"mono8.wav", Wave(1, 22050, 8, {0, 128, 255}), true},
        {"stereo8.wav", Wave(2, 11025, 8, {0, 255, 128, 128}), true},
        {"odd_chunk_first.wav",
         Riff({Chunk("LIST", {1, 2, 3}), Chunk("fmt ", FormatFields(1, 1, 22050, 16)),
               Chunk("data", samples)}),
         true},
        {"data_before_fmt.wav", Riff({Chunk("data", samples), Chunk("fmt ", FormatFields(1, 1, 22050, 16))}),
         true},
        {"adpcm_extra.wav", Riff({Chunk("fmt ", extra), Chunk("data", samples)}), true},
        {"riff_size_beyond_file.wav", riffTooLong, true},
        {"extra_beyond_chunk.wav", Riff({Chunk("fmt ", extraBeyond), Chunk("data", samples)}), false},
        {"short_fmt.wav", Riff({Chunk("fmt ", Bytes(14, 1)), Chunk("data", samples)}), false},
        {"no_data.wav", Riff({Chunk("fmt ", FormatFields(1, 1, 22050, 16))}), false},
        {"data_beyond_file.wav", dataTooLong, false},
        {"zero_channels.wav", Riff({Chunk("fmt ", noChannels), Chunk("data", samples)}), false},
        {"zero_align.wav", Riff({Chunk("fmt ", noAlign), Chunk("data", samples)}), false},
        {"not_wave.wav", Aiff({Comm(1, 16, Extended(22050)), Ssnd(samples)}), false},
    };
}

// The first five cases are taken by index in the test of the converted samples, so their order
// matters.
std::vector<Fixture> AiffFixtures() {
    const Bytes be16 = {0x12, 0x34, 0xFF, 0xFE};
    Bytes beyond = Aiff({Comm(1, 16, Extended(22050)), Ssnd(Bytes(20, 0))});
    // The SSND chunk keeps its stated size while the file loses its last five bytes.
    beyond.resize(beyond.size() - 5);
    return {
        {"mono16.aif", Aiff({Comm(1, 16, Extended(22050)), Ssnd(be16)}), true},
        {"ssnd_first.aif", Aiff({Ssnd(be16), Comm(1, 16, Extended(22050))}), true},
        {"odd_between.aif",
         Aiff({Comm(1, 16, Extended(22050)), Chunk("ANNO", {'h', 'i', '!'}, true), Ssnd(be16)}), true},
        {"mono8_offset.aif", Aiff({Comm(1, 8, Extended(8000), "NONE"), Ssnd({0x80, 0x00, 0x7F}, 4)}), true},
        {"stereo16_44100.aif", Aiff({Comm(2, 16, Extended(44100)), Ssnd(be16)}), true},
        {"compressed.aif", Aiff({Comm(1, 16, Extended(22050), "ima4"), Ssnd(be16)}), false},
        {"ssnd_under_8.aif", Aiff({Comm(1, 16, Extended(22050)), Chunk("SSND", {0, 0, 0, 0}, true)}), false},
        {"rate_fraction.aif", Aiff({Comm(1, 16, Extended(22050.5)), Ssnd(be16)}), false},
        {"rate_zero.aif", Aiff({Comm(1, 16, Extended(0)), Ssnd(be16)}), false},
        {"rate_too_high.aif", Aiff({Comm(1, 16, Extended(384001)), Ssnd(be16)}), false},
        {"rate_negative.aif", Aiff({Comm(1, 16, Extended(-22050)), Ssnd(be16)}), false},
        {"zero_channels.aif", Aiff({Comm(0, 16, Extended(22050)), Ssnd(be16)}), false},
        {"zero_align.aif", Aiff({Comm(1, 4, Extended(22050)), Ssnd(be16)}), false},
        // Found by the fuzzer: channels times bits beyond every block alignment.
        {"huge_block.aif", Aiff({Comm(53970, 53970, Extended(22050)), Ssnd(be16)}), false},
        {"no_ssnd.aif", Aiff({Comm(1, 16, Extended(22050))}), false},
        {"chunk_beyond_file.aif", beyond, false},
    };
}

TEST(SoundFilesTest, WaveFixturesLoadOrFailAsTheyShould) {
    for (const Fixture& f : WaveFixtures()) {
        Read r;
        ParseWave(f.bytes, r);
        EXPECT_EQ(r.ok != 0, f.loads) << f.name;
        // A refusal must also leave the outputs empty, so that a caller has nothing to free.
        if (!f.loads) {
            EXPECT_TRUE(!r.format && !r.data && r.size == 0) << f.name;
        }
    }
    // The chunk bound: a data chunk running past its parent is refused before anything is taken.
    Bytes truncated = Wave(1, 22050, 16, Samples16({1, 2, 3, 4}));
    // The data chunk still states 8 bytes where only 7 are left. A form size beyond the file would
    // be tolerated on its own; a chunk size is not.
    truncated.resize(truncated.size() - 1);
    Read r;
    ParseWave(truncated, r);
    EXPECT_EQ(r.ok, 0);
}

TEST(SoundFilesTest, WaveFormatAndSamplesAreDeliveredAsRead) {
    Read r;
    ParseWave(Wave(2, 44100, 16, Samples16({1, -2, 300, -400})), r);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.format->wFormatTag, 1);
    EXPECT_EQ(r.format->nChannels, 2);
    EXPECT_EQ(r.format->nSamplesPerSec, 44100u);
    EXPECT_EQ(r.format->nAvgBytesPerSec, 176400u);
    EXPECT_EQ(r.format->nBlockAlign, 4);
    EXPECT_EQ(r.format->wBitsPerSample, 16);
    EXPECT_EQ(r.format->cbSize, 0);
    EXPECT_EQ(r.Data(), Samples16({1, -2, 300, -400}));

    Read odd;
    ParseWave(Wave(1, 22050, 8, {0, 128, 255}), odd);
    ASSERT_EQ(odd.ok, 1);
    EXPECT_EQ(odd.Data(), (Bytes{0, 128, 255})) << "the pad byte is not a sample";

    Read adpcm;
    // Index 6 is adpcm_extra.wav. Its two extra bytes must follow the 18-byte header within the
    // same block.
    ParseWave(WaveFixtures()[6].bytes, adpcm);
    ASSERT_EQ(adpcm.ok, 1);
    EXPECT_EQ(adpcm.format->wFormatTag, 2);
    ASSERT_EQ(adpcm.format->cbSize, 2);
    const auto* extra = reinterpret_cast<const uint8_t*>(adpcm.format) + sizeof(TWaveFormatEx);
    EXPECT_EQ(extra[0], 0xAB);
    EXPECT_EQ(extra[1], 0xCD);
}

TEST(SoundFilesTest, AiffFixturesLoadOrFailAsTheyShould) {
    for (const Fixture& f : AiffFixtures()) {
        Read r;
        ParseAiff(f.bytes, r);
        EXPECT_EQ(r.ok != 0, f.loads) << f.name;
        if (!f.loads) {
            EXPECT_TRUE(!r.format && !r.data && r.size == 0) << f.name;
        }
    }
}

TEST(SoundFilesTest, AiffSamplesTakeTheConventionsOfWaveData) {
    struct Case {
        const char* name;
        Bytes bytes;
        uint16_t channels, bits;
        uint32_t rate;
        Bytes samples;
    };
    // Cases 0 to 2 differ only in the order of the chunks and in an unknown chunk between them, so
    // they must give the same samples.
    const auto fixtures = AiffFixtures();
    for (const Case& c : std::vector<Case>{
             {"16 bits swapped", fixtures[0].bytes, 1, 16, 22050, {0x34, 0x12, 0xFE, 0xFF}},
             {"chunk order", fixtures[1].bytes, 1, 16, 22050, {0x34, 0x12, 0xFE, 0xFF}},
             {"odd chunk between", fixtures[2].bytes, 1, 16, 22050, {0x34, 0x12, 0xFE, 0xFF}},
             // -128 becomes 0, 0 becomes 128; the offset's bytes and the pad byte are no samples.
             {"8 bits after the offset", fixtures[3].bytes, 1, 8, 8000, {0x00, 0x80, 0xFF}},
             {"stereo", fixtures[4].bytes, 2, 16, 44100, {0x34, 0x12, 0xFE, 0xFF}},
         }) {
        Read r;
        ParseAiff(c.bytes, r);
        ASSERT_EQ(r.ok, 1) << c.name;
        EXPECT_EQ(r.format->wFormatTag, 1) << c.name;
        EXPECT_EQ(r.format->nChannels, c.channels) << c.name;
        EXPECT_EQ(r.format->wBitsPerSample, c.bits) << c.name;
        EXPECT_EQ(r.format->nSamplesPerSec, c.rate) << c.name;
        EXPECT_EQ(r.format->nBlockAlign, c.channels * c.bits / 8) << c.name;
        // For the stereo case this is 44100 * 2 * 16 / 8 = 176400 bytes a second.
        EXPECT_EQ(r.format->nAvgBytesPerSec, c.rate * c.channels * c.bits / 8) << c.name;
        EXPECT_EQ(r.Data(), c.samples) << c.name;
    }
}

TEST(SoundFilesTest, ExtendedRatesMustBeWholeAndInRange) {
    for (double rate : {1.0, 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 384000.0})
        EXPECT_EQ(WholeRateOfExtended(Extended(rate).data()), uint32_t(rate)) << rate;
    // These fail for different reasons: 0 has an empty mantissa, 0.5 a negative exponent and
    // 22050.25 a fraction; 384001 passes the exponent test but not the limit, 1e9 has an exponent
    // of 29, and -8000 has its sign bit set.
    for (double rate : {0.0, 0.5, 22050.25, 384001.0, 1e9, -8000.0})
        EXPECT_EQ(WholeRateOfExtended(Extended(rate).data()), 0u) << rate;
    // Infinity is put together by hand: all exponent bits set, and of the mantissa only the
    // integer bit.
    Bytes infinity(10, 0);
    infinity[0] = 0x7F;
    infinity[1] = 0xFF;
    infinity[2] = 0x80;
    EXPECT_EQ(WholeRateOfExtended(infinity.data()), 0u);
}

class SoundFileReadTest : public SoundTest {};

TEST_F(SoundFileReadTest, ReadersOpenByNameAndLocationWithoutABox) {
    // One file goes to the media location and the other to the fast one, so that both are tried.
    PutMedia("Sounds\\ding.wav", Wave(1, 22050, 8, {1, 2, 3}));
    PutFile("Fast", "Sounds\\ding.aif", Aiff({Comm(1, 8, Extended(22050)), Ssnd({1, 2})}));
    Read wave;
    EXPECT_EQ(
        WaveReader("Sounds\\ding.wav", kLocationMedia).WaveLoadFile(&wave.size, &wave.format, &wave.data), 1);
    EXPECT_EQ(wave.Data(), (Bytes{1, 2, 3}));
    Read aiff;
    EXPECT_EQ(AIFFReader("Sounds\\ding.aif", kLocationFast).ReadAIFF(&aiff.size, &aiff.format, &aiff.data),
              1);
    // Conversion applies here too: the signed 1 and 2 become 0x81 and 0x82.
    EXPECT_EQ(aiff.Data(), (Bytes{0x81, 0x82}));
    // One Read can serve both failed loads, since a failure leaves its pointers null.
    Read missing;
    EXPECT_EQ(WaveReader("Sounds\\none.wav", kLocationMedia)
                  .WaveLoadFile(&missing.size, &missing.format, &missing.data),
              0);
    EXPECT_EQ(AIFFReader("Sounds\\none.aif", kLocationMedia)
                  .ReadAIFF(&missing.size, &missing.format, &missing.data),
              0);
    EXPECT_TRUE(host::headless::MessageBoxCalls().empty());
}

// Refused cases are passed along as well as those that load, so a change to any fixture's name or
// bytes above also reaches this check.
TEST(SoundFilesTest, CorporaHoldTheFixtures) {
    for (const Fixture& f : WaveFixtures())
        CheckSeed("wave_reader", f.name, f.bytes);
    for (const Fixture& f : AiffFixtures())
        CheckSeed("aiff_reader", f.name, f.bytes);
}

} // namespace
