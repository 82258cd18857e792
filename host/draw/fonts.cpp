/*
 * Turns a request for a face, height, weight and slant into a loaded font, and Windows-1252 text
 * into widths and masks of one byte a pixel. Create finds a face file through fontconfig, opens it
 * with FreeType, settles pixel size and metrics, and keeps recent results. Measure and Render take
 * their glyphs from a table in the font that is filled on first use, so both move the pen by the
 * same amounts. One recursive mutex covers creating, using and destroying fonts.
 */
#include "host/draw/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>

namespace host {
namespace {

// Faces are used from the main thread, but the library and the cache are guarded anyway.
std::recursive_mutex gFontMutex;

// Started once. A failed start is kept as null and not retried, so Create then fails every time.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

// Our own configuration, freed at exit, rather than the library's default one, which is never freed.
FcConfig* Config() {
    struct Holder {
        FcConfig* config = FcInitLoadConfigAndFonts();
        // The font list is read once; a playing title does not look for new fonts.
        Holder() {
            if (config) {
                FcConfigSetRescanInterval(config, 0);
            }
        }
        ~Holder() {
            if (config) {
                FcConfigDestroy(config);
            }
        }
    };
    static Holder holder;
    return holder.config;
}

// The faces a Windows name stands for when that face itself is not installed.
struct FaceAlias {
    const char* windows;
    const char* family;
};
constexpr FaceAlias kFaceAliases[] = {
    {"Arial", "Liberation Sans"},         {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},        {"MS Serif", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},   {"Courier", "Liberation Mono"},
};

const char* AliasFor(const std::string& face) {
    for (const FaceAlias& a : kFaceAliases) {
        if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(a.windows),
                               reinterpret_cast<const FcChar8*>(face.c_str())) == 0) {
            return a.family;
        }
    }
    return nullptr;
}

// Converts font units to pixels, rounding to nearest for units of zero or more: 1854 units at 16
// pixels and 2048 units per em are 14.48, so 14.
int32_t RoundedScale(int64_t units, int64_t ppem, int64_t unitsPerEm) {
    return int32_t((units * ppem + unitsPerEm / 2) / unitsPerEm);
}

constexpr int32_t kMaxPixelsPerEm = 1024;
// 16 MB, as much as a mask of 4096 x 4096 pixels.
constexpr int64_t kMaxMaskBytes = int64_t(1) << 24;

// The defaults describe a blank glyph that does not move the pen, which is what a glyph that fails
// to load remains.
struct Glyph {
    int32_t advance = 0;
    int32_t left = 0; // from the pen position
    int32_t top = 0;  // rows above the baseline
    int32_t width = 0;
    int32_t rows = 0;
    std::vector<uint8_t> bits; // one byte a pixel
};

} // namespace

int32_t FontHeightForPoints(int32_t points) {
    // As MulDiv(points, 96, 72): rounded half away from zero.
    const int64_t n = int64_t(points) * kFontPixelsPerInch;
    // Division truncates toward zero, so the half is added with the sign of n. For 10 points, (960
    // + 36) / 72 gives 13, and the height is -13.
    const int64_t rounded = n >= 0 ? (n + 36) / 72 : (n - 36) / 72;
    // The result is negative because Create reads a negative height as the em size. The lower
    // limit is one above INT32_MIN so that the negation fits.
    return -int32_t(std::clamp<int64_t>(rounded, INT32_MIN + 1, INT32_MAX));
}

// Indexed by byte - 0x80. Some entries, such as 0x0081 at index 1, map the byte to itself.
static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CharFromWindows1252(uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? char32_t(kHigh[byte - 0x80]) : char32_t(byte);
}

// Searches the forward mapping, so the two directions cannot disagree. U+20AC gives 0x80, while
// U+0080 has no byte and gives '?'.
uint8_t Windows1252FromChar(char32_t c) {
    for (int byte = 0; byte < 256; ++byte) {
        if (CharFromWindows1252(uint8_t(byte)) == c) {
            return uint8_t(byte);
        }
    }
    return '?';
}

struct Font::Impl {
    FT_Face face = nullptr;
    std::array<std::optional<Glyph>, 256> glyphs;
    // The table is keyed by byte alone, so syntheticBold must be the same in every call for one
    // face. The callers pass fSyntheticBold, which Create sets before it hands the font out.
    const Glyph& GlyphOf(uint8_t byte, bool syntheticBold);
    ~Impl() {
        if (face) {
            FT_Done_Face(face);
        }
    }
};

// The face is released inside the body, while the lock is held; left to member destruction it
// would go after the unlock. The mutex must be recursive because Create, which holds it, can
// destroy a font on failure or when the cache drops one.
Font::~Font() {
    std::lock_guard lock(gFontMutex);
    fImpl.reset();
}

std::shared_ptr<const Font> Font::Create(const FontRequest& request, std::string* error) {
    auto fail = [&](const std::string& message) -> std::shared_ptr<const Font> {
        if (error) {
            *error = message;
        }
        return nullptr;
    };
    std::lock_guard lock(gFontMutex);
    // Drawing code makes the same font again and again; the last few are kept.
    struct CacheEntry {
        FontRequest request;
        std::shared_ptr<const Font> font;
    };
    static std::vector<CacheEntry> cache;
    // Compared with what was asked for, not with the face found. Failures are not kept, so a
    // failing request is searched again.
    for (const CacheEntry& e : cache) {
        if (e.request.face == request.face && e.request.height == request.height &&
            e.request.weight == request.weight && e.request.italic == request.italic) {
            return e.font;
        }
    }
    if (!Library() || !Config()) {
        return fail("the font libraries could not be started");
    }

    FcPattern* pattern = FcPatternCreate();
    if (!request.face.empty()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.face.c_str()));
        if (const char* alias = AliasFor(request.face)) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(alias));
        }
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(request.weight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must be made before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(Config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(Config(), pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        return fail("no face matches '" + request.face + "'");
    }
    // These strings belong to match and are copied before it is destroyed. The match is the
    // nearest face, not necessarily the one asked for, so its real weight and slant are read back
    // to decide what must be imitated.
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetString(match, FC_FILE, 0, &file);
    FcPatternGetString(match, FC_FAMILY, 0, &family);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    std::shared_ptr<Font> font(new Font);
    font->fImpl = std::make_unique<Impl>();
    font->fPath = file ? reinterpret_cast<const char*>(file) : "";
    font->fFamily = family ? reinterpret_cast<const char*>(family) : "";
    FcPatternDestroy(match);

    FT_Face face = nullptr;
    if (font->fPath.empty() || FT_New_Face(Library(), font->fPath.c_str(), index, &face) != 0) {
        return fail("the face file '" + font->fPath + "' could not be opened");
    }
    // From here the Impl owns the face, so the failure returns below release it.
    font->fImpl->face = face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        return fail("the face '" + font->fFamily + "' cannot be scaled");
    }
    // FreeType gives the descender as a negative number, while the Windows descent is positive.
    // The OS/2 values replace both when that table is present.
    int64_t winAscent = face->ascender, winDescent = -face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    // Keeps the sum of both above zero, as it is a divisor below.
    winAscent = std::max<int64_t>(winAscent, 1);
    winDescent = std::max<int64_t>(winDescent, 0);
    const int64_t upem = face->units_per_EM;
    // A negative height is the em size, a positive one the whole cell, and zero means 16 pixels
    // per em. With ascent 1854, descent 434 and 2048 units per em, a cell of 20 gives (40960 +
    // 1144) / 2288 = 18; the scaled ascent 16 and descent 4 add up to 20 again.
    int64_t ppem = 16;
    if (request.height < 0) {
        ppem = -int64_t(request.height);
    } else if (request.height > 0) {
        ppem = (int64_t(request.height) * upem + (winAscent + winDescent) / 2) / (winAscent + winDescent);
    }
    ppem = std::clamp<int64_t>(ppem, 1, kMaxPixelsPerEm);
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem)) != 0) {
        return fail("the face '" + font->fFamily + "' has no size " + std::to_string(ppem));
    }
    font->fPixelsPerEm = int32_t(ppem);
    font->fAscent = RoundedScale(winAscent, ppem, upem);
    font->fDescent = RoundedScale(winDescent, ppem, upem);
    // A face without the asked weight or slant is made bold or slanted, as the system did.
    font->fBold = request.weight >= 600;
    // The found weight is on fontconfig's scale, not the request's, hence the different threshold.
    font->fSyntheticBold = font->fBold && weight < FC_WEIGHT_DEMIBOLD;
    font->fItalic = request.italic;
    // A face that is already italic or oblique is not slanted again. The transform stays on the
    // face and applies to each glyph loaded later.
    if (request.italic && slant == FC_SLANT_ROMAN) {
        FT_Matrix shear{0x10000, 0x0366D, 0, 0x10000}; // about 12 degrees
        FT_Set_Transform(face, &shear, nullptr);
    }
    // Drops the entry added first; a hit does not renew an entry. Callers holding the dropped font
    // keep it alive.
    if (cache.size() >= 16) {
        cache.erase(cache.begin());
    }
    cache.push_back({request, font});
    return font;
}

// The glyph of one byte, rendered once and kept.
const Glyph& Font::Impl::GlyphOf(uint8_t byte, bool syntheticBold) {
    std::optional<Glyph>& slot = glyphs[byte];
    if (slot) {
        return *slot;
    }
    // Filled before loading, so a glyph that fails is remembered as blank and not tried again.
    slot.emplace();
    FT_UInt index = FT_Get_Char_Index(face, CharFromWindows1252(byte));
    // Glyph 0 is the face's missing-glyph shape, used when the wanted one does not load.
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0 &&
        FT_Load_Glyph(face, 0, FT_LOAD_TARGET_MONO) != 0) {
        return *slot;
    }
    FT_GlyphSlot g = face->glyph;
    if (syntheticBold && g->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Outline units are 1/64 pixel, so strokes grow by one pixel, horizontally only. The
        // advance below grows to match.
        FT_Outline_EmboldenXY(&g->outline, 64, 0);
    }
    // Rounds 26.6 fixed point to whole pixels: 480, which is 7.5, gives 8. It is set before
    // rendering, so a glyph without a usable bitmap still moves the pen.
    slot->advance = int32_t((g->advance.x + 32) >> 6) + (syntheticBold ? 1 : 0);
    if (FT_Render_Glyph(g, FT_RENDER_MODE_MONO) != 0 || g->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
        return *slot;
    }
    const FT_Bitmap& b = g->bitmap;
    slot->left = g->bitmap_left;
    slot->top = g->bitmap_top;
    slot->width = int32_t(b.width);
    slot->rows = int32_t(b.rows);
    slot->bits.assign(size_t(b.width) * b.rows, 0);
    for (unsigned r = 0; r < b.rows; ++r) {
        const uint8_t* src = b.buffer + int64_t(r) * b.pitch;
        for (unsigned c = 0; c < b.width; ++c) {
            // Eight pixels share a byte, leftmost in the highest bit: column 10 is bit 5 of byte
            // 1. They are spread to one byte each, 0 or 1.
            slot->bits[size_t(r) * b.width + c] = (src[c >> 3] >> (7 - (c & 7))) & 1;
        }
    }
    return *slot;
}

RasterTextExtent Font::Measure(std::string_view text) const {
    std::lock_guard lock(gFontMutex);
    int64_t width = 0;
    for (char c : text) {
        // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
        width += fImpl->GlyphOf(uint8_t(c), fSyntheticBold).advance;
    }
    // The sum is held in 64 bits and capped, so very long text cannot overflow. Empty text has
    // width 0 but the full height.
    return {int32_t(std::min<int64_t>(width, INT32_MAX)), Height(), fAscent, fDescent};
}

TextMask Font::Render(std::string_view text) const {
    std::lock_guard lock(gFontMutex);
    // First the box holding every glyph, then the glyphs into it.
    int64_t left = 0, top = 0, right = 0, bottom = 0, pen = 0;
    bool any = false;
    for (char c : text) {
        const Glyph& g = fImpl->GlyphOf(uint8_t(c), fSyntheticBold);
        if (g.width > 0 && g.rows > 0) {
            // Positions count from the starting pen and from the top of the cell: with ascent 14,
            // a glyph reaching 10 rows above the baseline starts at row 4. The left edge may be
            // negative when a glyph reaches back over the pen.
            const int64_t gl = pen + g.left, gt = int64_t(fAscent) - g.top;
            left = any ? std::min(left, gl) : gl;
            top = any ? std::min(top, gt) : gt;
            right = any ? std::max(right, gl + g.width) : gl + g.width;
            bottom = any ? std::max(bottom, gt + g.rows) : gt + g.rows;
            any = true;
        }
        pen += g.advance;
    }
    TextMask mask;
    // Text without ink, such as spaces, and text whose box exceeds the limit both give an empty
    // mask.
    if (!any || (right - left) * (bottom - top) > kMaxMaskBytes) {
        return mask;
    }
    mask.left = int32_t(left);
    mask.top = int32_t(top);
    mask.width = int32_t(right - left);
    mask.height = int32_t(bottom - top);
    mask.bits.assign(size_t(mask.width) * size_t(mask.height), 0);
    pen = 0;
    for (char c : text) {
        const Glyph& g = fImpl->GlyphOf(uint8_t(c), fSyntheticBold);
        // Subtracting the box's corner makes every inked glyph's offset zero or more and keeps it
        // within the mask.
        const int64_t gl = pen + g.left - left, gt = int64_t(fAscent) - g.top - top;
        for (int32_t r = 0; r < g.rows; ++r) {
            uint8_t* dst = mask.bits.data() + size_t(gt + r) * size_t(mask.width) + size_t(gl);
            for (int32_t col = 0; col < g.width; ++col) {
                // Combined with OR because neighbouring boxes may overlap, as slanted glyphs do; a
                // plain copy would erase part of the previous glyph.
                dst[col] |= g.bits[size_t(r) * size_t(g.width) + size_t(col)];
            }
        }
        pen += g.advance;
    }
    return mask;
}

} // namespace host
