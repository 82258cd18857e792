// Shared by the sound tests: sound files made byte by byte, and a fixture with a media folder,
// a clean headless sound device and the shared sound object made on a window.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/media_path.h"
#include "engine/core/test_support.h"
#include "engine/media/sound_player.h"
#include "host/audio.h"
#include "host/headless/headless_audio.h"
#include "host/window.h"

namespace soundtest {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, lowest first, and drops the bits above them: PutLE(b, 0x1234, 2)
// appends 34 12. n must not exceed 4, because shifting a 32-bit value by 32 or more is undefined.
inline void PutLE(Bytes& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// Counts down instead of up, so the highest of the n bytes goes first: PutBE(b, 0x1234, 2) appends
// 12 34.
inline void PutBE(Bytes& b, uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// Copies four characters without looking for a terminator, so a short tag has to be filled out
// with spaces, as "fmt " is.
inline void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(tag[i]));
}

// A chunk with its header; an odd payload gets its pad byte.
inline Bytes Chunk(const char* id, const Bytes& payload, bool bigEndian = false, bool pad = true) {
    Bytes b;
    PutTag(b, id);
    // The size field holds the payload's length alone, without the eight header bytes or the pad:
    // a 3-byte payload gives size 3 in a chunk of 12 bytes.
    bigEndian ? PutBE(b, uint32_t(payload.size()), 4) : PutLE(b, uint32_t(payload.size()), 4);
    b.insert(b.end(), payload.begin(), payload.end());
    if (pad && (payload.size() & 1))
        b.push_back(0);
    return b;
}

inline Bytes Join(const std::vector<Bytes>& parts) {
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// The 16 bytes of a format chunk.
inline Bytes FormatFields(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    Bytes b;
    // Bytes in one frame across all channels. Stereo 16-bit gives 2 * 16 / 8 = 4, and at 44100 Hz
    // a byte rate of 176400.
    const uint16_t align = uint16_t(channels * bits / 8);
    PutLE(b, tag, 2);
    PutLE(b, channels, 2);
    PutLE(b, rate, 4);
    PutLE(b, align * rate, 4);
    PutLE(b, align, 2);
    PutLE(b, bits, 2);
    return b;
}

inline Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    PutTag(body, "WAVE");
    Bytes rest = Join(chunks);
    body.insert(body.end(), rest.begin(), rest.end());
    Bytes b;
    PutTag(b, "RIFF");
    // Counts "WAVE" and the chunks but not the eight bytes before them, so the whole file is this
    // size plus 8.
    PutLE(b, uint32_t(body.size()), 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes Wave(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples) {
    // Format tag 1 is PCM. The format chunk precedes the data it describes.
    return Riff({Chunk("fmt ", FormatFields(1, channels, rate, bits)), Chunk("data", samples)});
}

// 16-bit little-endian samples.
inline Bytes Samples16(const std::vector<int16_t>& v) {
    Bytes b;
    // The cast to unsigned keeps the two's complement bits, so -2 is stored as FE FF.
    for (int16_t s : v)
        PutLE(b, uint16_t(s), 2);
    return b;
}

// An 80-bit extended-precision number, big-endian.
inline Bytes Extended(double value) {
    // Sign and 15-bit exponent take the first two bytes, the mantissa the other eight. Zero has to
    // leave early with all bytes zero, since the bias would otherwise give it a nonzero exponent.
    Bytes b(10, 0);
    if (value == 0)
        return b;
    int exponent = 0;
    double m = std::frexp(value < 0 ? -value : value, &exponent); // 0.5 <= m < 1
    // Scaling by 2^64 puts the leading 1 in bit 63, because this format stores the integer bit
    // explicitly. As m is below 1 the result fits 64 bits.
    uint64_t mantissa = uint64_t(std::ldexp(m, 64));
    // frexp's fraction is half the usual 1.x form, hence the minus 1. For 44100 the exponent is
    // 16, so biased is 16398 (0x400E) and the bytes begin 40 0E AC 44.
    const int biased = exponent - 1 + 16383;
    b[0] = uint8_t((value < 0 ? 0x80 : 0) | (biased >> 8));
    b[1] = uint8_t(biased);
    for (int i = 0; i < 8; ++i)
        b[2 + i] = uint8_t(mantissa >> (56 - 8 * i));
    return b;
}

// The rate comes as ready-made bytes, such as the ten from Extended, so a test can also pass
// malformed ones. With ten the payload is 18 bytes, or 22 with a compression tag.
inline Bytes Comm(uint16_t channels, uint16_t bits, const Bytes& rate, const char* compression = nullptr) {
    Bytes b;
    PutBE(b, channels, 2);
    PutBE(b, 0, 4); // frames: not used
    PutBE(b, bits, 2);
    b.insert(b.end(), rate.begin(), rate.end());
    if (compression)
        PutTag(b, compression);
    return Chunk("COMM", b, true);
}

// The offset field announces that many filler bytes before the samples. They are 0xEE, so a reader
// that ignores the offset picks up values that stand out.
inline Bytes Ssnd(const Bytes& samples, uint32_t offset = 0) {
    Bytes b;
    PutBE(b, offset, 4);
    PutBE(b, 0, 4);
    b.insert(b.end(), offset, 0xEE);
    b.insert(b.end(), samples.begin(), samples.end());
    return Chunk("SSND", b, true);
}

// Same layout as Riff, but the size is big-endian; the chunks passed in must have been built
// big-endian too.
inline Bytes Aiff(const std::vector<Bytes>& chunks) {
    Bytes body;
    PutTag(body, "AIFF");
    Bytes rest = Join(chunks);
    body.insert(body.end(), rest.begin(), rest.end());
    Bytes b;
    PutTag(b, "FORM");
    PutBE(b, uint32_t(body.size()), 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline std::string ToString(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Seeds of the fuzz corpora: the committed files must be what the fixtures make; with
// CORVELLA_WRITE_SEEDS set they are written anew.
inline std::filesystem::path CorpusFile(const char* corpus, const char* name) {
    const char* source = std::getenv("CORVELLA_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "fuzz" / "corpus" / corpus / name;
}

// A file that cannot be opened reads as no bytes, so CheckSeed reports it as a mismatch.
inline Bytes ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void CheckSeed(const char* corpus, const char* name, const Bytes& bytes) {
    const auto path = CorpusFile(corpus, name);
    if (std::getenv("CORVELLA_WRITE_SEEDS")) {
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the data is
        // flushed before ReadAll opens the file below.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    EXPECT_EQ(ReadAll(path), bytes) << path << " is not what the fixture makes; set CORVELLA_WRITE_SEEDS";
}

inline intptr_t QuietProc(host::Window*, uint32_t, uintptr_t, intptr_t) {
    return 0;
}

// A media folder, a clean headless device (44100 Hz stereo unless the test sets another before
// OpenSound) and the shared sound object on a window.
class SoundTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        testsupport::EngineTest::SetUp();
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "corvella-sound-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside the string itself, giving each test a folder of its
        // own.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // The trailing slash is needed because folder names are appended to fRoot as plain text.
        fRoot = pattern + "/";
        fs::create_directories(fRoot + "Media");
        fs::create_directories(fRoot + "Fast");
        SetBasePath(fRoot.c_str());
        SetMediaPath((fRoot + "Media\\").c_str());
        SetFastPath((fRoot + "Fast\\").c_str());
        host::headless::ResetAudio();
    }
    void TearDown() override {
        ReleaseGlobalDirectSound();
        host::headless::ResetAudio();
        // With an error code, a folder that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(fRoot, ec);
        SetBasePath(nullptr);
        testsupport::EngineTest::TearDown();
    }
    // A failed assertion here returns from this helper only; the calling test carries on.
    void OpenSound() {
        fWindow = host::CreateWindow("sound test", QuietProc, 640, 480);
        CreateGlobalDirectSound(fWindow);
        ASSERT_TRUE(GlobalDirectSoundExists());
    }
    // A file under a folder of the program folder ("Media", "Fast"), by its media name.
    void PutFile(const std::string& folder, std::string name, const Bytes& bytes) {
        // Media names use backslashes. Turning them into slashes makes "a\b.wav" a file in
        // subfolder a, which is created below if absent.
        for (char& c : name)
            if (c == '\\')
                c = '/';
        std::filesystem::path path = std::filesystem::path(fRoot) / folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void PutMedia(const std::string& name, const Bytes& bytes) { PutFile("Media", name, bytes); }

    std::string fRoot;
    host::Window* fWindow = nullptr;
};

} // namespace soundtest
