// Movie and sound fixtures for the host's movie tests: a scratch folder, movies from the
// sample-media writer whose frames carry their numbers, and the bytes of a file.
#pragma once

#include "tools/moviewriter/movie_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace host::av::testing {

// Owns a uniquely named folder for the length of a test. path_ is set only when mkdtemp succeeds,
// so the destructor removes nothing it did not create.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-av-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer.
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
        }
    }
    ~ScratchFolder() {
        // The overload with an error code does not throw for a file system error, which would end
        // the program from within a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A frame whose left half is a red level that follows the frame number and whose right half is
// blue with a green ramp down the rows.
inline void DrawTestFrame(int index, uint32_t* argb, int width, int height) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Frame 3 has a left half of 0xFF3C0000 (red 60). The level wraps at 256, so frame 13
            // gives 260 and thus red 4. The blue right half is 0xFF0000FF in row 0 and 0xFF000AFF
            // in row 10.
            argb[y * width + x] = x < width / 2 ? 0xFF000000u | (uint32_t((index * 20) & 0xFF) << 16)
                                                : 0xFF0000FFu | (uint32_t(y & 0xFF) << 8);
        }
    }
}

inline samplemedia::MovieSpec TestSpec(int width, int height, int frames, bool avi, int fps = 10) {
    samplemedia::MovieSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frameCount = frames;
    spec.framesPerSecond = fps;
    spec.avi = avi;
    return spec;
}

// Failure is recorded with EXPECT, which lets the function go on and return the result, so the
// caller decides whether to stop.
inline bool WriteTestMovie(const std::string& path, const samplemedia::MovieSpec& spec) {
    std::string error;
    const bool ok = samplemedia::WriteMovie(
        path, spec, [&](int i, uint32_t* argb) { DrawTestFrame(i, argb, spec.width, spec.height); }, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

inline std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A sawtooth rather than a sine, so that a lost or shifted sample shows up in an exact comparison.
// Values run from -8000 to 7999 in steps of 97: -8000, -7903, and so on, wrapping at i = 165 to
// -7995. The channels are interleaved, so left and right differ within a frame.
inline std::vector<int16_t> TestTone(int frames, int channels) {
    std::vector<int16_t> s;
    for (int i = 0; i < frames * channels; ++i) {
        s.push_back(int16_t((i * 97) % 16000 - 8000));
    }
    return s;
}

// A small AVI writer for the cases the FFmpeg writer does not make: 8-bit run-length frames with
// deltas, odd audio formats, one-stream files. Chunks interleave frame by frame; idx1 indexes them.
struct AviStreamSpec {
    const char* type = "vids";
    uint32_t handler = 0;
    std::vector<uint8_t> format;
    std::vector<std::vector<uint8_t>> chunks;
    std::vector<bool> keys; // per chunk; missing entries are key frames
    // rate divided by scale is samples per second. A length of 0 asks BuildAvi to work it out from
    // the chunks.
    uint32_t scale = 1, rate = 10, initialFrames = 0, suggestedBufferSize = 0, sampleSize = 0, length = 0;
};

// Lowest byte first: 0x11223344 is stored as 44 33 22 11.
inline void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}
inline void PutLE16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Copies exactly four characters without the terminator, so the tag must have at least four.
inline void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}
// The size field holds the unpadded length, while an odd payload gets one more zero byte to keep
// the next chunk on an even offset. Three bytes of data give a size of 3 and 12 bytes in all.
inline void PutChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& data) {
    PutTag(out, tag);
    PutLE32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) {
        out.push_back(0);
    }
}
// Gives only the payload of a list. The caller wraps it with PutChunk under LIST, so the list's
// size also counts the kind tag.
inline std::vector<uint8_t> ListOf(const char* kind, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> list;
    PutTag(list, kind);
    list.insert(list.end(), body.begin(), body.end());
    return list;
}

// Headers come first, one strl list per stream, then the movi list and idx1 are grown together so
// each index entry can record where its chunk is about to go. The nested sizes require every inner
// block to be finished before it is wrapped.
inline std::vector<uint8_t> BuildAvi(const std::vector<AviStreamSpec>& streams, uint32_t microSecPerFrame,
                                     uint32_t width, uint32_t height) {
    std::vector<uint8_t> hdrl, avih;
    PutLE32(avih, microSecPerFrame);
    // These zeros fill bytes 4 to 23, which puts the stream count at 24, the width at 32 and the
    // height at 36, where ReadHeaderFrom looks for them. With the four reserved words the header
    // comes to 56 bytes.
    for (int i = 0; i < 5; ++i) {
        PutLE32(avih, 0);
    }
    PutLE32(avih, uint32_t(streams.size()));
    PutLE32(avih, 0);
    PutLE32(avih, width);
    PutLE32(avih, height);
    for (int i = 0; i < 4; ++i) {
        PutLE32(avih, 0);
    }
    PutChunk(hdrl, "avih", avih);
    for (const AviStreamSpec& s : streams) {
        std::vector<uint8_t> strh, strl;
        // The order fixes the offsets ParseStreamList reads: scale at 20, rate at 24, length at 32
        // and sample size at 44.
        PutTag(strh, s.type);
        PutLE32(strh, s.handler);
        PutLE32(strh, 0);
        PutLE32(strh, 0);
        PutLE32(strh, s.initialFrames);
        PutLE32(strh, s.scale);
        PutLE32(strh, s.rate);
        PutLE32(strh, 0);
        uint32_t length = s.length;
        // With a sample size the length counts samples: four chunks of 400 bytes at 2 bytes each
        // give 800. Without one, each chunk is a sample.
        if (!length) {
            length = uint32_t(s.chunks.size());
            if (s.sampleSize) {
                size_t bytes = 0;
                for (const auto& c : s.chunks) {
                    bytes += c.size();
                }
                length = uint32_t(bytes / s.sampleSize);
            }
        }
        PutLE32(strh, length);
        PutLE32(strh, s.suggestedBufferSize);
        PutLE32(strh, 0xFFFFFFFFu);
        PutLE32(strh, s.sampleSize);
        PutLE32(strh, 0);
        PutLE32(strh, 0);
        PutChunk(strl, "strh", strh);
        PutChunk(strl, "strf", s.format);
        PutChunk(hdrl, "LIST", ListOf("strl", strl));
    }
    std::vector<uint8_t> movi, idx1;
    PutTag(movi, "movi");
    size_t most = 0;
    for (const auto& s : streams) {
        most = std::max(most, s.chunks.size());
    }
    // Chunk i of each stream is written before chunk i + 1 of any; a stream that has run out is
    // passed over while the longer ones go on.
    for (size_t i = 0; i < most; ++i) {
        for (size_t n = 0; n < streams.size(); ++n) {
            const AviStreamSpec& s = streams[n];
            if (i >= s.chunks.size()) {
                continue;
            }
            // Two decimal digits of the stream number and a two-letter kind: stream 0 as video is
            // 00dc, stream 1 as sound is 01wb.
            char tag[5] = {char('0' + n / 10), char('0' + n % 10), 0, 0, 0};
            const bool video = std::string(s.type) == "vids";
            tag[2] = video ? 'd' : 'w';
            tag[3] = video ? 'c' : 'b';
            PutTag(idx1, tag);
            const bool key = i >= s.keys.size() || s.keys[i];
            PutLE32(idx1, key ? 0x10 : 0);
            // Must be taken before PutChunk extends the list. It is the distance from the movi tag
            // to the chunk's header, so the first entry holds 4.
            PutLE32(idx1, uint32_t(movi.size()));
            PutLE32(idx1, uint32_t(s.chunks[i].size()));
            PutChunk(movi, tag, s.chunks[i]);
        }
    }
    std::vector<uint8_t> body;
    PutTag(body, "AVI ");
    PutChunk(body, "LIST", ListOf("hdrl", hdrl));
    // movi already begins with its own tag, so it goes in without ListOf.
    PutChunk(body, "LIST", movi);
    PutChunk(body, "idx1", idx1);
    std::vector<uint8_t> file;
    PutChunk(file, "RIFF", body);
    return file;
}

// A bitmap format: the 40-byte header and a colour table of 0x00RRGGBB entries.
inline std::vector<uint8_t> BitmapFormat(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                                         const std::vector<uint32_t>& palette) {
    // The colour count lands at offset 32, which is where AviPaletteBytes reads it. A 256-colour
    // table makes 40 + 1024 = 1064 bytes. A negative height keeps its bit pattern through the cast
    // and marks a top-down picture.
    std::vector<uint8_t> f;
    PutLE32(f, 40);
    PutLE32(f, uint32_t(width));
    PutLE32(f, uint32_t(height));
    PutLE16(f, 1);
    PutLE16(f, bits);
    PutLE32(f, compression);
    PutLE32(f, 0);
    PutLE32(f, 0);
    PutLE32(f, 0);
    PutLE32(f, uint32_t(palette.size()));
    PutLE32(f, 0);
    for (uint32_t c : palette) {
        PutLE32(f, c);
    }
    return f;
}

// A PCM wave format of the given size (16 for the plain one, 18 with its extra-size word).
inline std::vector<uint8_t> WaveFormat(uint32_t rate, uint16_t channels, uint16_t bits, size_t size = 16) {
    std::vector<uint8_t> f;
    PutLE16(f, 1);
    PutLE16(f, channels);
    PutLE32(f, rate);
    // Bytes per second, then bytes per frame of all channels: 44100 Hz, stereo, 16 bits give
    // 176400 and 4.
    PutLE32(f, rate * channels * bits / 8);
    PutLE16(f, uint16_t(channels * bits / 8));
    PutLE16(f, bits);
    // The fields above fill 16 bytes; a larger size adds zeros, so at 18 the extra-size word reads
    // 0.
    f.resize(size, 0);
    return f;
}

// Encodes 8-bit pixels (top row first) as RLE8, bottom line first. With previous, pixels equal to
// it are skipped with delta records, so the frame holds only what changed.
inline std::vector<uint8_t> EncodeRLE8(const std::vector<uint8_t>& pixels,
                                       const std::vector<uint8_t>* previous, int width, int height) {
    std::vector<uint8_t> out;
    for (int line = 0; line < height; ++line) {
        const int y = height - 1 - line;
        const uint8_t* row = &pixels[size_t(y) * width];
        const uint8_t* old = previous ? &(*previous)[size_t(y) * width] : nullptr;
        int x = 0;
        while (x < width) {
            // Unchanged pixels become a delta record of 0, 2, n, 0, meaning n to the right and no
            // lines up. A count fits one byte, so a stretch of 300 takes two records, 255 and then
            // 45. A stretch that reaches the end of the row is not written, as the end-of-line
            // code moves on anyway.
            if (old && row[x] == old[x]) {
                int n = 0;
                while (x + n < width && n < 255 && row[x + n] == old[x + n]) {
                    ++n;
                }
                if (x + n < width) {
                    out.insert(out.end(), {0, 2, uint8_t(n), 0});
                }
                x += n;
                continue;
            }
            int n = 1;
            // A run also stops at a pixel that matches the previous frame, even in the same
            // colour, so that pixel can be skipped instead. Without a previous frame the row 5 5 5
            // 7 becomes 3 5, 1 7.
            while (x + n < width && n < 255 && row[x + n] == row[x] && !(old && row[x + n] == old[x + n])) {
                ++n;
            }
            out.push_back(uint8_t(n));
            out.push_back(row[x]);
            x += n;
        }
        out.push_back(0);
        // The pair 0 0 ends a line and 0 1 ends the picture, so the last row gets only the latter.
        out.push_back(line + 1 == height ? 1 : 0);
    }
    return out;
}

// An 8-bit run-length AVI of frames whose pixels (palette index 0 black, 255 white, the rest a
// grey ramp) carry their numbers; a key frame every keyEvery frames, deltas between.
inline std::vector<uint32_t> RampPalette() {
    std::vector<uint32_t> p(256);
    for (int i = 0; i < 256; ++i) {
        // Repeats the index in red, green and blue: entry 128 is 0x808080. RLE8Frame relies on
        // this when it takes the low byte of a grey pixel as its index.
        p[size_t(i)] = uint32_t(i) * 0x010101u;
    }
    return p;
}
inline std::vector<uint8_t> RLE8Frame(int index, int width, int height) {
    std::vector<uint32_t> argb(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The left quarter carries a level that grows by 8 with the frame number: frame 0 has
            // 8, frame 2 has 24. The rest is a constant 0x40, which the delta frames can skip.
            argb[size_t(y) * width + x] =
                x < width / 4 ? 0xFF000000u | (uint32_t(index * 8 + 8) * 0x010101u) : 0xFF404040u;
        }
    }
    samplemedia::StampFrameNumber(argb.data(), width, height, index);
    std::vector<uint8_t> indices(argb.size());
    for (size_t i = 0; i < argb.size(); ++i) {
        indices[i] = uint8_t(argb[i] & 0xFF); // grey: every channel is the index
    }
    return indices;
}
inline std::vector<uint8_t> BuildRLE8Avi(int width, int height, int frames, int keyEvery,
                                         const std::vector<std::vector<uint8_t>>& sound = {},
                                         const std::vector<uint8_t>& soundFormat = {},
                                         uint32_t soundSuggestedSize = UINT32_MAX) {
    AviStreamSpec video;
    video.format = BitmapFormat(width, height, 8, 1, RampPalette());
    std::vector<uint8_t> previous;
    uint32_t largest = 0;
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> pixels = RLE8Frame(i, width, height);
        // Frame 0 is always a key, so previous is filled before a delta needs it. keyEvery must
        // not be 0.
        const bool key = i % keyEvery == 0;
        video.chunks.push_back(EncodeRLE8(pixels, key ? nullptr : &previous, width, height));
        video.keys.push_back(key);
        largest = std::max<uint32_t>(largest, uint32_t(video.chunks.back().size()));
        // Kept after key frames too, since each delta is taken against the frame just before it.
        previous = pixels;
    }
    video.suggestedBufferSize = largest;
    std::vector<AviStreamSpec> streams{video};
    if (!sound.empty()) {
        AviStreamSpec audio;
        audio.type = "auds";
        audio.format = soundFormat;
        audio.chunks = sound;
        audio.sampleSize = 2;
        audio.rate = 11025;
        // UINT32_MAX stands for not given and picks the size of the first sound chunk; a test can
        // pass another value, 0 included, to get that in the header.
        audio.suggestedBufferSize =
            soundSuggestedSize == UINT32_MAX ? uint32_t(sound[0].size()) : soundSuggestedSize;
        audio.initialFrames = 2;
        streams.push_back(audio);
    }
    // 100000 microseconds a frame is ten frames a second, in line with the stream's default rate
    // of 10 over a scale of 1.
    return BuildAvi(streams, 100000, uint32_t(width), uint32_t(height));
}

} // namespace host::av::testing
