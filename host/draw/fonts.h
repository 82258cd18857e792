// Fonts of the raster context: faces found through fontconfig by their Windows names (Arial,
// Times New Roman and Courier New come out as the metric-compatible Liberation faces), rendered
// by FreeType in one colour without smoothing at 96 pixels to the inch, and measured as the
// system measured a logical font: ascent and descent from the face's Windows metrics, the text's
// width the sum of the hinted advances without kerning.
#pragma once

#include "host/draw/raster.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

constexpr int32_t kFontPixelsPerInch = 96;

// The height of a logical font for a size in points: minus the pixels of the em, rounded.
int32_t FontHeightForPoints(int32_t points);

// What a logical font asks for.
struct FontRequest {
    std::string face; // a Windows face name; empty or unknown falls back to the default face
    // Below 0: the em in pixels; above 0: the cell (ascent plus descent) in pixels; 0: 16 pixels.
    int32_t height = 0;
    int32_t weight = 400; // 700 is bold
    bool italic = false;
};

// One line of text as a mask of set (1) and clear (0) bytes, row by row, with its top-left at
// (left, top) from the cell's top-left.
struct TextMask {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bits;
};

class Font {
public:
    // Null with a message when no face could be found or opened.
    static std::shared_ptr<const Font> Create(const FontRequest& request, std::string* error = nullptr);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Family() const { return fFamily; }
    const std::string& FilePath() const { return fPath; }
    bool Bold() const { return fBold; }
    bool Italic() const { return fItalic; }
    int32_t Ascent() const { return fAscent; }
    int32_t Descent() const { return fDescent; }
    int32_t Height() const { return fAscent + fDescent; }
    int32_t PixelsPerEm() const { return fPixelsPerEm; }

    // The cell of one line of text in Windows-1252.
    RasterTextExtent Measure(std::string_view text) const;
    // The glyphs of one line of text in Windows-1252; empty when the mask would be unreasonably large.
    TextMask Render(std::string_view text) const;

private:
    struct Impl;
    Font() = default;
    std::unique_ptr<Impl> fImpl;
    std::string fFamily;
    std::string fPath;
    bool fBold = false;
    bool fItalic = false;
    bool fSyntheticBold = false;
    int32_t fAscent = 0;
    int32_t fDescent = 0;
    int32_t fPixelsPerEm = 0;
};

// The Unicode character of a Windows-1252 byte.
char32_t CharFromWindows1252(uint8_t byte);
// The Windows-1252 byte of a Unicode character; '?' for one the code page lacks.
uint8_t Windows1252FromChar(char32_t c);

} // namespace host
