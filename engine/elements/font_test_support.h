// Picture fonts made in memory for the font and text tests and the fuzz seeds: each character a
// small 24-bit picture, stored as a sprite file or as a file of consecutive bitmaps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/media_path.h"
#include "engine/display/pixel_test_support.h"
#include "engine/display/sprite_test_support.h"

namespace fonttest {

using Bytes = spritetest::Bytes;

// Colours exact on a 5-6-5 screen: the stage's key and two glyph colours.
constexpr uint16_t kKey16 = 0x07E0, kRed16 = 0xF800, kBlue16 = 0x001F, kBlack16 = 0;

struct Glyph {
    int32_t width = 1;
    int32_t height = 1;
    std::function<uint16_t(int32_t, int32_t)> at; // one of the colours above
};

// The test font's character c: 1 to 3 pixels wide (c % 3 + 1), 2 or 3 tall (odd characters are
// taller), red for odd and blue for even characters, with the key at its top-left pixel. The
// blank is 2 by 2 of the key.
inline Glyph TestGlyph(int c) {
    if (c == ' ')
        return {2, 2, [](int32_t, int32_t) { return kKey16; }};
    const uint16_t colour = (c & 1) ? kRed16 : kBlue16;
    return {c % 3 + 1, 2 + (c & 1),
            [colour](int32_t x, int32_t y) { return x == 0 && y == 0 ? kKey16 : colour; }};
}

// count glyphs of the test font from the blank on.
inline std::vector<Glyph> TestGlyphs(int count = 95) {
    std::vector<Glyph> glyphs;
    for (int i = 0; i < count; ++i)
        glyphs.push_back(TestGlyph(32 + i));
    return glyphs;
}

// One stored picture: its information header and 24-bit rows, bottom row first, padded to 4.
inline Bytes Frame(const Glyph& g) {
    Bytes rows;
    for (int32_t y = g.height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < g.width; ++x) {
            const uint16_t v = g.at(x, y);
            rows.push_back(uint8_t((v & 0x1F) << 3));         // blue
            rows.push_back(uint8_t(((v >> 5) & 0x3F) << 2));  // green
            rows.push_back(uint8_t(((v >> 11) & 0x1F) << 3)); // red
        }
        rows.resize((rows.size() + 3) / 4 * 4, 0);
    }
    Bytes b = spritetest::InfoHeader(g.width, g.height, 24, 1, uint32_t(rows.size()));
    spritetest::Append(b, rows);
    return b;
}

inline Bytes Frames(const std::vector<Glyph>& glyphs) {
    Bytes b;
    for (const Glyph& g : glyphs)
        spritetest::Append(b, Frame(g));
    return b;
}

// A version 1 sprite file of the glyphs (with the one path the reader asks for); declared is the frame count
// its info chunk gives (the number of glyphs when negative).
inline Bytes SpriteFont(const std::vector<Glyph>& glyphs, int64_t declared = -1) {
    spritetest::SpriteFile f;
    f.SetVersion(1);
    f.frames = uint32_t(declared < 0 ? int64_t(glyphs.size()) : declared);
    f.frameData = Frames(glyphs);
    return f.Build();
}

// A file of consecutive bitmaps: one bitmap file header, then every picture.
inline Bytes BitmapFont(const std::vector<Glyph>& glyphs) {
    Bytes b = {'B', 'M'};
    b.resize(14, 0);
    spritetest::Append(b, Frames(glyphs));
    return b;
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A scratch program folder whose Media and Fast folders are the media and fast paths, on a
// 16-bit 5-6-5 screen with its display; both are put back afterwards.
class FontFolder {
public:
    FontFolder() : fScreen(2, true, true) {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-fonts-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            fRoot = pattern + "/";
        // The folders exist first: a path to a missing folder is taken as relative to the program's.
        std::filesystem::create_directories(fRoot + "Media");
        std::filesystem::create_directories(fRoot + "Fast");
        SetMediaPath((fRoot + "Media\\").c_str());
        SetFastPath((fRoot + "Fast\\").c_str());
    }
    ~FontFolder() {
        SetMediaPath(nullptr);
        SetFastPath(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(fRoot, ec);
    }
    FontFolder(const FontFolder&) = delete;
    FontFolder& operator=(const FontFolder&) = delete;

    // relative uses slashes: "Media/Fonts/a.spx".
    void Write(const std::string& relative, const Bytes& bytes) { WriteFile(fRoot + relative, bytes); }
    void Remove(const std::string& relative) { std::filesystem::remove(fRoot + relative); }
    bool Ready() const { return !fRoot.empty(); }

private:
    ScopedScreenFormat fScreen;
    std::string fRoot;
};

} // namespace fonttest
