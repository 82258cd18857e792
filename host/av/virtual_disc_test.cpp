/*
 * Checks the stepped disc at exact times: constant-level wave tracks in a scratch folder are
 * played through the headless sound device while the virtual clock is moved by hand. ModeAt moves
 * the clock and then asks the drive, which runs the producer step, so mode, track and captured
 * samples belong to the same moment. Each playable track has its own level, so a sample tells
 * which one was heard. The last two groups need no drive: one checks the decoder's fuzz corpus,
 * the other how the disc's folder is derived.
 */
#include "host/av/virtual_disc.h"

#include <cstdlib>
#include <filesystem>

#include "host/clock.h"

#include "host/av/virtual_disc_test_support.h"

namespace host {
namespace {

using namespace av::testing;

class VirtualDiscTest : public DiscTest {
protected:
    // The base fixture must open the sound device before a disc exists. Files go under "cdaudio"
    // while Disc() names "CDAudio", so the tests also rely on the match without regard to case.
    // Taking the start time and clearing the output together makes captured frame 0 the sound at
    // fStart.
    void SetUp() override {
        DiscTest::SetUp();
        // Track 2 has no file: a data track. Other names are not tracks.
        Put("cdaudio/track01.wav", LevelWave(500, 1000));
        Put("cdaudio/Track03.WAV", LevelWave(300, 3000));
        Put("cdaudio/TRACK04.wav", LevelWave(400, 4000));
        for (const char* other :
             {"track1.wav", "track00.wav", "track100.wav", "notes.txt", "track06.wav.bak"})
            Put(std::string("cdaudio/") + other, LevelWave(100, 99));
        // A directory with a track's name: were it counted, the highest track would be 7 instead
        // of 4.
        std::filesystem::create_directories(fFolder.Path("cdaudio/track07.wav"));
        fDisc = std::make_unique<VirtualDisc>(Disc(), false);
        ASSERT_EQ(fDisc->Open(), kCDOk);
        fStart = host::Milliseconds();
        host::headless::ClearAudioOutput();
    }
    void TearDown() override {
        // The disc goes first, while the sound device it plays on is still set up.
        fDisc.reset();
        DiscTest::TearDown();
    }
    // The clock at start + ms, then the mode (which steps the disc).
    CDMode ModeAt(uint32_t ms) {
        host::headless::SetClock(fStart + ms);
        CDMode mode = CDMode::kNotReady;
        EXPECT_EQ(fDisc->Mode(&mode), kCDOk);
        return mode;
    }
    long Track() {
        long track = 0;
        EXPECT_EQ(fDisc->CurrentTrack(&track), kCDOk);
        return track;
    }
    // The left sample heard at ms after the start.
    int16_t HeardAt(uint32_t ms) {
        const auto& out = host::headless::AudioOutput();
        // Output is interleaved stereo: 250 ms is frame 11025, so its left sample is at index
        // 22050. The 64-bit product keeps ms * 44100 from wrapping past about 97 seconds. A time
        // not yet captured gives -1, which an exact comparison with silence refuses.
        size_t at = size_t(uint64_t(ms) * kDiscRate / 1000) * 2;
        return at < out.size() ? out[at] : int16_t(-1);
    }

    std::unique_ptr<VirtualDisc> fDisc;
    uint32_t fStart = 0;
};

TEST_F(VirtualDiscTest, TheFolderIsTheTrackTable) {
    long count = 0, first = 0;
    ASSERT_EQ(fDisc->NumberOfTracks(&count), kCDOk);
    EXPECT_EQ(count, 4);
    ASSERT_EQ(fDisc->StartTrack(&first), kCDOk);
    EXPECT_EQ(first, 1);
    CDTrackType type;
    const CDTrackType expected[] = {CDTrackType::kAudio, CDTrackType::kOther, CDTrackType::kAudio,
                                    CDTrackType::kAudio};
    for (long n = 1; n <= 4; ++n) {
        ASSERT_EQ(fDisc->TrackType(n, &type), kCDOk) << n;
        EXPECT_EQ(type, expected[n - 1]) << n;
    }
    EXPECT_EQ(fDisc->TrackType(5, &type), kCDErrorOutOfRange);
    EXPECT_EQ(fDisc->TrackType(0, &type), kCDErrorOutOfRange);
    EXPECT_EQ(ModeAt(0), CDMode::kStopped);
}

TEST_F(VirtualDiscTest, APlayToTheEndGoesThroughTheFilesInOrderAndStops) {
    // An end of 0 means the rest of the disc. Track 3 lasts 300 ms and track 4 lasts 400 ms, so
    // the change falls at 300 and the end at 700; the closest checks stand 10 ms either side of
    // these.
    ASSERT_EQ(fDisc->Play(3, 0), kCDOk);
    EXPECT_EQ(ModeAt(100), CDMode::kPlaying);
    EXPECT_EQ(Track(), 3);
    EXPECT_EQ(ModeAt(250), CDMode::kPlaying);
    EXPECT_EQ(Track(), 3);
    EXPECT_EQ(ModeAt(350), CDMode::kPlaying);
    EXPECT_EQ(Track(), 4);
    EXPECT_EQ(ModeAt(650), CDMode::kPlaying);
    EXPECT_EQ(ModeAt(750), CDMode::kStopped);
    EXPECT_EQ(Track(), 4);
    EXPECT_EQ(ModeAt(900), CDMode::kStopped);
    for (auto [ms, level] :
         {std::pair{50u, 3000}, {290u, 3000}, {310u, 4000}, {690u, 4000}, {710u, 0}, {850u, 0}})
        EXPECT_NEAR(HeardAt(ms), level, 2) << ms;
}

TEST_F(VirtualDiscTest, APlayStopsAtTheStartOfItsEndAndAtADataTrack) {
    // From 1 to the start of 4: track 2 is data, so the sound ends with track 1.
    ASSERT_EQ(fDisc->Play(1, 4), kCDOk);
    EXPECT_EQ(ModeAt(450), CDMode::kPlaying);
    EXPECT_EQ(Track(), 1);
    EXPECT_EQ(ModeAt(550), CDMode::kStopped);
    EXPECT_NEAR(HeardAt(400), 1000, 2);
    EXPECT_EQ(HeardAt(520), 0);
    // From 3 to the start of 4: track 3 alone.
    host::headless::ClearAudioOutput();
    // The clock already stands at 550 ms. Moving the start along with the cleared output keeps
    // ModeAt and HeardAt on the same zero; with the old start, ModeAt(250) would turn the clock
    // back.
    fStart = host::Milliseconds();
    ASSERT_EQ(fDisc->Play(3, 4), kCDOk);
    EXPECT_EQ(ModeAt(250), CDMode::kPlaying);
    EXPECT_EQ(ModeAt(350), CDMode::kStopped);
    // Only track 3 was heard, yet the head rests on 4, the track whose start ended the play.
    EXPECT_EQ(Track(), 4);
    EXPECT_EQ(HeardAt(320), 0);
}

TEST_F(VirtualDiscTest, PlaysThatCannotBeMade) {
    // Added after Open, yet track 5 must fail as undecodable rather than as out of range, so a
    // play has to look at the folder afresh.
    Put("cdaudio/track05.ogg", std::vector<uint8_t>(4000, 0x5A));
    struct Case {
        long from, to;
        int error;
    } cases[] = {
        {2, 0, kCDErrorFailed},     // a data track
        {5, 0, kCDErrorFailed},     // a file that does not decode
        {6, 0, kCDErrorOutOfRange}, // beyond the last track
        {0, 0, kCDErrorOutOfRange}, {3, 3, kCDErrorOutOfRange}, {3, 9, kCDErrorOutOfRange},
    };
    // Track 2 would end a play that reaches it, but as the first track it is an error. Only the
    // first pass moves the clock, to 100 ms, which gives enough output for the check at 50 ms
    // below.
    for (const Case& c : cases) {
        EXPECT_EQ(fDisc->Play(c.from, c.to), c.error) << c.from << " " << c.to;
        EXPECT_EQ(ModeAt(100), CDMode::kStopped);
    }
    EXPECT_EQ(HeardAt(50), 0) << "never noise";
}

TEST_F(VirtualDiscTest, StopKeepsTheTrackAndSilencesTheRing) {
    ASSERT_EQ(fDisc->Play(1, 2), kCDOk);
    EXPECT_EQ(ModeAt(200), CDMode::kPlaying);
    ASSERT_EQ(fDisc->Stop(), kCDOk);
    EXPECT_EQ(ModeAt(300), CDMode::kStopped);
    EXPECT_EQ(Track(), 1);
    EXPECT_NEAR(HeardAt(150), 1000, 2);
    // Track 1 lasts 500 ms, so without the stop the level here would still be 1000.
    EXPECT_EQ(HeardAt(250), 0);
}

TEST_F(VirtualDiscTest, NoFolderIsADriveWithoutADiscAndARemovedFolderEjects) {
    VirtualDisc empty(fFolder.Path("Elsewhere/CDAudio/"), false);
    ASSERT_EQ(empty.Open(), kCDOk);
    CDMode mode;
    ASSERT_EQ(empty.Mode(&mode), kCDOk);
    EXPECT_EQ(mode, CDMode::kOpen);
    long count = -1;
    EXPECT_EQ(empty.NumberOfTracks(&count), kCDErrorNotReady);
    EXPECT_EQ(empty.Play(1, 0), kCDErrorNotReady);
    // The disc goes in: the next question finds it.
    Put("Elsewhere/CDAudio/track02.wav", LevelWave(100, 2000));
    ASSERT_EQ(empty.Mode(&mode), kCDOk);
    EXPECT_EQ(mode, CDMode::kStopped);
    ASSERT_EQ(empty.NumberOfTracks(&count), kCDOk);
    // The count is the highest number, not the number of files: the only file is track 2.
    EXPECT_EQ(count, 2);

    ASSERT_EQ(fDisc->Play(1, 0), kCDOk);
    EXPECT_EQ(ModeAt(100), CDMode::kPlaying);
    std::filesystem::remove_all(fFolder.Path("cdaudio"));
    EXPECT_EQ(ModeAt(200), CDMode::kOpen);
    EXPECT_EQ(fDisc->CurrentTrack(&count), kCDErrorNotReady);
}

TEST_F(VirtualDiscTest, TheLineIsTheMixersCDLine) {
    uint32_t minimum = 1, maximum = 0, value = 0;
    ASSERT_EQ(fDisc->OpenLine(&minimum, &maximum), kCDOk);
    EXPECT_EQ(minimum, audio::kLineMinimum);
    EXPECT_EQ(maximum, audio::kLineMaximum);
    ASSERT_EQ(fDisc->WriteLine(1234), kCDOk);
    EXPECT_EQ(audio::GetLineVolume(audio::Line::kCDAudio), 1234u);
    EXPECT_EQ(audio::GetLineVolume(audio::Line::kWaveOut), audio::kLineMaximum);
    // Set past the drive, so a value remembered from WriteLine would read 1234 here instead of
    // 777.
    audio::SetLineVolume(audio::Line::kCDAudio, 777);
    ASSERT_EQ(fDisc->ReadLine(&value), kCDOk);
    EXPECT_EQ(value, 777u);
    ASSERT_EQ(fDisc->CloseLine(), kCDOk);
    EXPECT_EQ(fDisc->ReadLine(&value), kCDErrorNotReady);
}

// The track decoder's fuzz seeds: the first byte names the kind (0 wav, 1 flac), the rest is a
// track file. The wave seeds are made here byte for byte; the FLAC seed comes from the encoder,
// whose bytes may differ between its versions, so it is only required to decode.
TEST(VirtualDiscSeeds, TheCorpusHoldsTrackFiles) {
    const char* source = std::getenv("CORVELLA_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "CORVELLA_SOURCE_DIR names the source tree";
    const std::filesystem::path dir = std::filesystem::path(source) / "fuzz" / "corpus" / "audio_track";
    auto seed = [](uint8_t kind, std::vector<uint8_t> bytes) {
        bytes.insert(bytes.begin(), kind);
        return bytes;
    };
    std::vector<uint8_t> mono;
    {
        std::vector<uint8_t> body, data;
        PutTag(body, "WAVE");
        PutChunk(body, "fmt ", WaveFormat(22050, 1, 16));
        for (int16_t s : TestTone(300, 1))
            PutLE16(data, uint16_t(s));
        PutChunk(body, "data", data);
        PutChunk(mono, "RIFF", body);
    }
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> waves = {
        {"level_stereo.wav.bin", seed(0, LevelWave(20, 1200))},
        {"tone_mono_22050.wav.bin", seed(0, mono)},
    };
    ScratchFolder scratch;
    std::string error;
    // Only the presence of the variable counts, so even an empty value switches this on. The files
    // just written still go through the checks below.
    if (std::getenv("CORVELLA_WRITE_SEEDS")) {
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : waves)
            std::ofstream(dir / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(samplemedia::WriteFlac(scratch.Path("t.flac"), TestTone(2000, 2), 44100, 2, &error))
            << error;
        std::vector<uint8_t> flac = seed(1, FileBytes(scratch.Path("t.flac")));
        std::ofstream(dir / "tone_stereo.flac.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(flac.data()), std::streamsize(flac.size()));
    }
    for (const auto& [name, bytes] : waves)
        EXPECT_EQ(FileBytes((dir / name).string()), bytes) << name << " (CORVELLA_WRITE_SEEDS=1 rewrites it)";
    std::vector<uint8_t> flac = FileBytes((dir / "tone_stereo.flac.bin").string());
    // A single byte would be the kind alone; more than one leaves a track to decode once begin() +
    // 1 drops the kind.
    ASSERT_GT(flac.size(), 1u);
    auto decoder =
        AudioDecoder::OpenBytes(std::vector<uint8_t>(flac.begin() + 1, flac.end()), "flac", 44100, 2, &error);
    ASSERT_TRUE(decoder) << error;
}

TEST(VirtualDiscFolder, BesideTheMediaFolder) {
    // The last folder name is replaced whether or not a separator follows it, and either slash
    // counts as one. What stands before it is kept as written; with nothing before it, the result
    // stays relative.
    EXPECT_EQ(VirtualDisc::FolderBeside("/a/b/Media/"), "/a/b/CDAudio/");
    EXPECT_EQ(VirtualDisc::FolderBeside("/a/b/Media"), "/a/b/CDAudio/");
    EXPECT_EQ(VirtualDisc::FolderBeside(".\\Media\\"), ".\\CDAudio/");
    EXPECT_EQ(VirtualDisc::FolderBeside("Media\\"), "CDAudio/");
}

} // namespace
} // namespace host
