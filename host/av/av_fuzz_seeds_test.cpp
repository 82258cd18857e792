// The seeds of the movie harnesses (fuzz/corpus/avi_header, fuzz/corpus/movie_decode), made here
// from the writers. With CORVELLA_WRITE_SEEDS set they are written; otherwise the committed ones
// must be exactly what the writers make (which also holds the writers to their bit-exact output).
#include "host/av/av_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace host::av::testing;

struct Seed {
    const char* corpus;
    const char* name;
    std::vector<uint8_t> bytes;
};

// The scratch folder is removed on return, so the movie is handed back as bytes. A failed write
// gives an empty vector, which the test below rejects before anything is stored.
std::vector<uint8_t> WriterMovie(bool avi, bool sound) {
    ScratchFolder folder;
    auto spec = TestSpec(32, 8, 3, avi);
    if (sound) {
        spec.soundRate = 8000;
        spec.sound = TestTone(1200, 1);
    }
    const std::string path = folder.Path("seed");
    if (!WriteTestMovie(path, spec))
        return {};
    return FileBytes(path);
}

// Takes the bytes by value so the caller's copy stays as it was: rle is used both plain and
// tagged. In Seeds the leading byte is 1 for the QuickTime movie and 0 for the AVI ones.
std::vector<uint8_t> Tagged(uint8_t first, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), first);
    return bytes;
}

std::vector<Seed> Seeds() {
    // One sound chunk for each of the four video frames, 400 bytes or 200 16-bit samples apiece.
    // With a key every 2 frames, frames 0 and 2 are whole and 1 and 3 are deltas.
    const std::vector<std::vector<uint8_t>> sound(4, std::vector<uint8_t>(400, 0x10));
    const auto rle = BuildRLE8Avi(32, 8, 4, 2, sound, WaveFormat(8000, 1, 16));
    return {
        {"avi_header", "writer_sound.avi", WriterMovie(true, true)},
        {"avi_header", "rle8_sound.avi", rle},
        {"avi_header", "rle8_one_stream.avi", BuildRLE8Avi(32, 8, 3, 2)},
        {"movie_decode", "writer_sound.mov", Tagged(1, WriterMovie(false, true))},
        {"movie_decode", "writer.avi", Tagged(0, WriterMovie(true, false))},
        {"movie_decode", "rle8.avi", Tagged(0, rle)},
    };
}

TEST(AvFuzzSeedsTest, TheCommittedSeedsAreWhatTheWritersMake) {
    const char* source = std::getenv("CORVELLA_SOURCE_DIR");
    // Must stop the test here, since a path cannot be built from a null pointer.
    ASSERT_NE(source, nullptr);
    const bool write = std::getenv("CORVELLA_WRITE_SEEDS") != nullptr;
    for (const Seed& seed : Seeds()) {
        SCOPED_TRACE(seed.name);
        ASSERT_FALSE(seed.bytes.empty());
        const auto dir = std::filesystem::path(source) / "fuzz" / "corpus" / seed.corpus;
        if (write) {
            std::filesystem::create_directories(dir);
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the comparison below reads the file back.
            std::ofstream(dir / seed.name, std::ios::binary)
                .write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
        }
        // Runs in both modes: after writing it confirms what reached the disk. A file that cannot
        // be opened reads as empty and so fails here too.
        EXPECT_EQ(FileBytes((dir / seed.name).string()), seed.bytes);
    }
}

} // namespace
