/*
 * Runs the pixel filters on small 32-bit buffers and compares the resulting words with values
 * worked out by hand, by a formula in the test, or by a plain reference form. Most tests follow
 * one path: Solid or Paint fills a buffer, the filter gets its source and settings through public
 * fields, Apply changes the destination, and Get reads it back. The HLS tests of the conversions
 * and of HLSRow work on bare arrays instead, comparing block and row forms with the one-pixel
 * forms over very large input sets. Buffers are held by unique_ptr while filters keep only raw
 * pointers, so a buffer must outlive the Apply that uses it.
 */
#include "picturekit/filters.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "picturekit/test_pixels.h"

using kittest::Get;
using kittest::Paint;
using kittest::Set;

namespace {

// The caller owns the returned buffer; the tests hand it straight to a unique_ptr. One known value
// everywhere makes a stray write easy to see.
GBuffer* Solid(int32_t w, int32_t h, uint32_t v) {
    auto* b = new GBuffer(TRect(0, 0, w, h), 32);
    Paint(*b, [v](int32_t, int32_t) { return v; });
    return b;
}

// One source pixel over one destination pixel through the filter.
template <class Filter> uint32_t OnePixel(uint32_t dest, uint32_t src) {
    std::unique_ptr<GBuffer> d(Solid(1, 1, dest)), s(Solid(1, 1, src));
    Filter f;
    // The brush filter names its source fields differently. The choice has to be made at compile
    // time, because with a plain if both branches would have to compile for every Filter.
    if constexpr (std::is_same_v<Filter, GBrushAlphaOverlayFilter>) {
        f.fBrush = s.get();
        f.fBrushRect = TRect(0, 0, 1, 1);
    } else {
        f.fSource = s.get();
        f.fSourceRect = TRect(0, 0, 1, 1);
    }
    f.Apply(d.get(), TRect(0, 0, 1, 1));
    return Get(*d, 0, 0);
}

TEST(GAlphaOverlayFilter, StraightAlphaOver) {
    // In the first row the source weighs 128 and the opaque destination 127 out of 255, which
    // gives red 0x80 and blue 0x7F. The next rows are the ends: a clear destination yields the
    // source, an opaque source replaces, a clear source leaves the whole word. In the last row N
    // is 48896, so alpha is 48896 / 255 = 191 (0xBF) and each channel 255 * 32640 / 48896 = 170
    // (0xAA), both truncated.
    struct Case {
        uint32_t dest, src, want;
    } cases[] = {
        {0xFF0000FF, 0x80FF0000, 0xFF80007F}, {0x000000FF, 0x80FF0000, 0x80FF0000},
        {0x12345678, 0xFFABCDEF, 0xFFABCDEF}, {0x12345678, 0x00ABCDEF, 0x12345678},
        {0x80000000, 0x80FFFFFF, 0xBFAAAAAA}, // N = 127*128 + 255*128
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnePixel<GAlphaOverlayFilter>(c.dest, c.src), c.want) << std::hex << c.dest << " " << c.src;
}

TEST(Filters, PreconditionsDrawNothing) {
    std::unique_ptr<GBuffer> d(Solid(4, 4, 0xFF000000)), s(Solid(2, 2, 0xFFFFFFFF)),
        shallow(new GBuffer(TRect(0, 0, 4, 4), 16));
    GAlphaOverlayFilter f;
    f.fSource = s.get();
    struct Case {
        TRect area, src;
    } cases[] = {
        {{3, 3, 2, 2}, {0, 0, 2, 2}},   // area past dest
        {{0, 0, 2, 2}, {0, 0, 2, 1}},   // source rectangle of another size
        {{0, 0, 2, 2}, {1, 1, 2, 2}},   // source rectangle past the source
        {{0, 0, -2, 2}, {0, 0, -2, 2}}, // negative size
    };
    // All cases draw onto the same destination, which is scanned once at the end, so a single
    // stray pixel from any of them fails the test.
    for (const Case& c : cases) {
        f.fSourceRect = c.src;
        f.Apply(d.get(), c.area);
    }
    f.fSource = nullptr;
    f.Apply(d.get(), TRect(0, 0, 2, 2));
    f.fSource = shallow.get();
    // The loop left its last, negative rectangle in the field. With a valid one set again, the
    // 16-bit depth is the only reason left to refuse.
    f.fSourceRect = TRect(0, 0, 2, 2);
    f.Apply(d.get(), TRect(0, 0, 2, 2));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Get(*d, x, y), 0xFF000000u);
    // A refusal must also leave the buffers balanced: a draw or lock opened before the failing
    // check has to be closed again.
    EXPECT_FALSE(d->IsDrawing());
    EXPECT_FALSE(s->IsLocked());
}

TEST(GAlphaMaskFilter, AddsOrErasesAlphaOnly) {
    // Erasing gives d * (255 - m) / 255 and adding gives 255 - (255 - d) * (255 - m) / 255, with d
    // and m the two alphas. For 200 and 100 erasing leaves 121; for 100 and 100 adding gives 255 -
    // 94 = 161. The rows with mask 0x00FFFFFF show that the mask's colour has no say, and 123456
    // shows that the destination's colour is kept.
    struct Case {
        bool invert;
        uint32_t dest, mask, want;
    } cases[] = {
        {true, 0xFF123456, 0xFF000000, 0x00123456},
        {false, 0x00123456, 0xFF000000, 0xFF123456},
        {true, 0x80123456, 0x00FFFFFF, 0x80123456},
        {false, 0x80123456, 0x00FFFFFF, 0x80123456},
        // The product is formed first and divided once, truncating.
        {true, 0xC8000000, 0x64000000, uint32_t(200 * 155 / 255) << 24},
        {false, 0x64000000, 0x64000000, uint32_t(255 - 155 * 155 / 255) << 24},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GBuffer> d(Solid(1, 1, c.dest)), m(Solid(1, 1, c.mask));
        GAlphaMaskFilter f;
        f.fMask = m.get();
        f.fMaskRect = TRect(0, 0, 1, 1);
        f.fInvert = c.invert;
        f.Apply(d.get(), TRect(0, 0, 1, 1));
        EXPECT_EQ(Get(*d, 0, 0), c.want);
    }
}

TEST(GBrushAlphaOverlayFilter, AveragesAndAlwaysMoves) {
    // In these rows the resulting alpha is the sum of both alphas held at 255, for example 200 +
    // 200 gives 255. Two clear pixels have a total weight of 0, so there is no average to take and
    // the brush colour stands in. The 0x01 brushes pull the red of 100 by less than half a level,
    // yet one step towards the brush is expected in either direction.
    struct Case {
        uint32_t dest, brush, want;
    } cases[] = {
        {0x00102030, 0x00405060, 0x00405060}, // both clear: brush colour, alpha 0
        {0x80000000, 0x80FF0000, 0xFF800000}, // (0*128 + 255*128) / 256 + .5 = 128
        {0xFF640000, 0x01650000, 0xFF650000}, // rounds back to 100, so one step towards 101
        {0xFF640000, 0x01630000, 0xFF630000}, {0xC8000000, 0xC8000000, 0xFF000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnePixel<GBrushAlphaOverlayFilter>(c.dest, c.brush), c.want) << std::hex << c.dest;
}

TEST(GCopyFilter, CopiesMaskedBits) {
    std::unique_ptr<GBuffer> d(Solid(2, 1, 0x11223344)), s(Solid(2, 1, 0xAABBCCDD));
    GCopyFilter f;
    f.fSource = s.get();
    f.fSourceRect = TRect(0, 0, 1, 1);
    f.fMask = 0xFF000000;
    // The area starts at the second pixel, so the first must stay whole. The mask covers alpha
    // alone: 0xAA comes from the source and 223344 stays.
    f.Apply(d.get(), TRect(1, 0, 1, 1));
    EXPECT_EQ(Get(*d, 0, 0), 0x11223344u);
    EXPECT_EQ(Get(*d, 1, 0), 0xAA223344u);
}

TEST(GNormalizeFilter, StretchesGreys) {
    std::unique_ptr<GBuffer> b(new GBuffer(TRect(0, 0, 4, 1), 32));
    // The opaque greys are 100, 150 and 125, so 100 and 150 become the ends 0 and 255. The fourth
    // pixel repeats the middle grey at alpha 0x80 to show that opacity decides whether it changes.
    const uint32_t px[4] = {0xFF646464, 0xFF969696, 0xFF7D7D7D, 0x807D7D7D};
    Paint(*b, [&](int32_t x, int32_t) { return px[x]; });
    GNormalizeFilter f;
    f.fSource = b.get();
    f.fSourceRect = TRect(0, 0, 4, 1);
    f.Apply(b.get(), TRect(0, 0, 4, 1));
    EXPECT_EQ(Get(*b, 0, 0), 0xFF000000u);
    EXPECT_EQ(Get(*b, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Get(*b, 2, 0), 0xFF7F7F7Fu); // (125 - 100) / 50 * 255 = 127.5
    EXPECT_EQ(Get(*b, 3, 0), 0x807D7D7Du); // only opaque pixels change
    // A single grey level changes nothing.
    std::unique_ptr<GBuffer> flat(Solid(2, 2, 0xFF505050));
    // Highest minus lowest is 0 here, so the stretch would have nothing to divide by.
    f.fSource = flat.get();
    f.fSourceRect = TRect(0, 0, 2, 2);
    f.Apply(flat.get(), TRect(0, 0, 2, 2));
    EXPECT_EQ(Get(*flat, 0, 0), 0xFF505050u);
}

TEST(InPlaceFilters, ColorMaskAlphaScaleAndFill) {
    std::unique_ptr<GBuffer> b(new GBuffer(TRect(0, 0, 3, 1), 32));
    // One opaque, one clear and one quarter-opaque pixel: the clear one must come through both
    // filters unchanged, colour bits included.
    Paint(*b, [](int32_t x, int32_t) { return x == 0 ? 0xFF808080u : x == 1 ? 0x00808080u : 0x40FF0000u; });
    GColorMaskFilter mask;
    // The tint's own alpha is 0, yet the tinted pixels come out opaque, so the colour's alpha byte
    // plays no part in the result.
    mask.fColor = 0x000000FF;
    mask.fStrength = 5.0; // clamped to 1
    mask.Apply(b.get(), TRect(0, 0, 3, 1));
    EXPECT_EQ(Get(*b, 0, 0), 0xFF0000FEu); // w = 255: (128 * 0 + 255 * 255) >> 8 = 254
    EXPECT_EQ(Get(*b, 1, 0), 0x00808080u);
    // alpha 64 at strength 1: w = 64, red (255 * 191) >> 8, blue (255 * 64) >> 8.
    EXPECT_EQ(Get(*b, 2, 0), 0xFF000000u | ((255u * 191) >> 8) << 16 | ((255u * 64) >> 8));

    std::unique_ptr<GBuffer> a(new GBuffer(TRect(0, 0, 3, 1), 32));
    Paint(*a, [](int32_t x, int32_t) { return x == 0 ? 0xFF123456u : x == 1 ? 0x00123456u : 0x80123456u; });
    GAlphaScaleFilter scale;
    // The product is truncated: 255 * 0.25 = 63.75 gives 0x3F, and 128 * 0.25 gives 0x20.
    scale.fFactor = 0.25;
    scale.Apply(a.get(), TRect(0, 0, 3, 1));
    EXPECT_EQ(Get(*a, 0, 0), 0x3F123456u);
    EXPECT_EQ(Get(*a, 1, 0), 0x00123456u);
    EXPECT_EQ(Get(*a, 2, 0), 0x20123456u);
    scale.fFactor = 3.0; // clamped: alpha never wraps
    scale.Apply(a.get(), TRect(0, 0, 3, 1));
    EXPECT_EQ(Get(*a, 0, 0), 0x3F123456u);

    // The buffer is wider than the filled span on both sides, and its second row stays free for
    // the flag checks that follow.
    std::unique_ptr<GBuffer> f(Solid(20, 2, 0x11223344));
    GFillFilter fill;
    fill.SetColor(0x00FFFFFF);
    fill.Apply(f.get(), TRect(10, 0, 5, 1));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(Get(*f, x, y), y == 0 && x >= 10 && x < 15 ? 0x00FFFFFFu : 0x11223344u) << x;
    GFillFilter alphaOnly;
    alphaOnly.SetAlpha(0xFF000000);
    alphaOnly.Apply(f.get(), TRect(0, 1, 1, 1));
    EXPECT_EQ(Get(*f, 0, 1), 0xFF223344u);
    GFillFilter rgbOnly;
    // With neither flag set, the fill writes the three colour channels and keeps the destination's
    // alpha, here 0x11.
    rgbOnly.fColor = 0xAABBCCDD;
    rgbOnly.Apply(f.get(), TRect(1, 1, 1, 1));
    EXPECT_EQ(Get(*f, 1, 1), 0x11BBCCDDu);
    GFillFilter both;
    // Neither setter clears the other's flag, so both are on here, and the full fill must win over
    // the alpha-only one.
    both.SetAlpha(0x12345678);
    both.SetColor(0x12345678);
    both.Apply(f.get(), TRect(2, 1, 1, 1));
    EXPECT_EQ(Get(*f, 2, 1), 0x12345678u);
}

TEST(HLS, KnownColoursConvertToTheirHueLightnessSaturationAndBack) {
    // The back column is separate because the integer round trip is not exact: pure red returns as
    // 255, 1, 1. Grey has no real hue; the 170 reported for it has no effect, since its saturation
    // is 0.
    struct Case {
        long rgb[3], hls[3], back[3];
    } cases[] = {
        {{255, 0, 0}, {0, 128, 255}, {255, 1, 1}},
        {{128, 128, 128}, {170, 128, 0}, {128, 128, 128}},
        {{200, 100, 50}, {14, 125, 153}, {200, 100, 50}},
    };
    for (const Case& c : cases) {
        long hls[3], rgb[3];
        RGBToHLS(c.rgb, hls);
        EXPECT_EQ(hls[0], c.hls[0]);
        EXPECT_EQ(hls[1], c.hls[1]);
        EXPECT_EQ(hls[2], c.hls[2]);
        HLSToRGB(hls, rgb);
        EXPECT_EQ(rgb[0], c.back[0]);
        EXPECT_EQ(rgb[1], c.back[1]);
        EXPECT_EQ(rgb[2], c.back[2]);
    }
}

TEST(HLS, EveryColourStaysInRangeAndRoundTripsClosely) {
    // The largest error of any channel is gathered over the whole sweep and judged once at the
    // end, while a value out of range stops the test at once.
    long worst = 0;
    for (long c = 0; c < (1 << 24); ++c) {
        const long rgb[3] = {c >> 16, (c >> 8) & 0xFF, c & 0xFF};
        long hls[3], back[3];
        RGBToHLS(rgb, hls);
        for (long v : hls)
            ASSERT_TRUE(v >= 0 && v <= 255) << c;
        HLSToRGB(hls, back);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(back[i] >= 0 && back[i] <= 255) << c;
            worst = std::max(worst, std::abs(back[i] - rgb[i]));
        }
    }
    // The integer hue has 255 steps around the circle, so saturated colours move a little.
    EXPECT_LE(worst, 4);
}

// Every colour in the plain build; the sanitizer builds, many times slower, take every 61st.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kColourStep = 61;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// An odd number of blocks keeps the low byte varying between samples: the block starts 0, 488 and
// 976 have low bytes 0, 232 and 208. A power of two would keep hitting the same few values.
constexpr long kColourStep = 61;
#else
// The test for __has_feature is nested rather than joined with &&, because a preprocessor that
// lacks it cannot parse the call even when the first half is false.
constexpr long kColourStep = 1;
#endif
#else
constexpr long kColourStep = 1;
#endif

TEST(HLS, FastConversionsMatchThePlainOnesForEveryValue) {
    // Blocks of eight consecutive values; the sanitizer builds take every kColourStep-th block.
    for (long c = 0; c < (1 << 24); c += 8 * kColourStep) {
        uint32_t px[8], rgbOut[8];
        int32_t h[8], l[8], s[8], hi[8], li[8], si[8];
        for (int i = 0; i < 8; ++i) {
            px[i] = uint32_t(c + i) | 0xA5000000u; // alpha is not the conversion's business
            // One sweep of the counter feeds both conversions. Read as hue, lightness and
            // saturation, it also covers triples that no colour converts to.
            hi[i] = int32_t((c + i) >> 16);
            li[i] = int32_t(((c + i) >> 8) & 0xFF);
            si[i] = int32_t((c + i) & 0xFF);
        }
        picturekit::RGBToHLSBlock(px, h, l, s);
        // The same bits read as hue, lightness and saturation.
        picturekit::HLSToRGBBlock(hi, li, si, rgbOut);
        for (int i = 0; i < 8; ++i) {
            // This triple is the plain input twice: as a colour for RGBToHLS, then, despite its
            // name, as hue, lightness and saturation for HLSToRGB.
            const long rgb[3] = {hi[i], li[i], si[i]};
            long plain[3];
            RGBToHLS(rgb, plain);
            ASSERT_EQ(h[i], plain[0]) << "colour " << c + i;
            ASSERT_EQ(l[i], plain[1]) << "colour " << c + i;
            ASSERT_EQ(s[i], plain[2]) << "colour " << c + i;
            HLSToRGB(rgb, plain);
            // The whole word is compared, so the top byte from the block form must be 0.
            ASSERT_EQ(rgbOut[i], uint32_t(plain[0] << 16 | plain[1] << 8 | plain[2])) << "hls " << c + i;
        }
    }
}

TEST(HLS, FastRowMatchesThePlainPixelForEveryKindOfChange) {
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    const int64_t amounts[] = {-2000000000, -256, -100, -50, -1, 0, 1, 37, 100, 256, 2000000000};
    for (int kind = 0; kind < 6; ++kind)
        for (int64_t sat : amounts)
            for (int64_t light : {int64_t(-100), int64_t(0), int64_t(45), int64_t(300)}) {
                // kind walks six flag combinations: its remainder by 3 picks the saturation mode,
                // and 3 or more turns on percent lightness. Kind 5, for instance, is saturation in
                // percent by alpha with lightness in percent.
                picturekit::HLSChange change;
                change.saturation = sat;
                change.lightness = light;
                change.saturationInPercent = kind % 3 == 1;
                change.saturationInPercentByAlpha = kind % 3 == 2;
                change.lightnessInPercent = kind >= 3;
                // Rows of every width to 70 with clear pixels among them, written apart and in place.
                for (int32_t width = 1; width <= 70; width += 3) {
                    // The widths 1, 4, 7 and so on to 70 leave every remainder from 0 to 7 after
                    // blocks of eight, so full blocks and tails of each length are met.
                    const size_t n = size_t(width);
                    std::vector<uint32_t> src(n), dest(n), expected(n);
                    for (int32_t i = 0; i < width; ++i) {
                        // About one pixel in five is made clear but keeps random colour bits, so
                        // writing it by mistake would show.
                        src[size_t(i)] = rng() % 5 == 0 ? uint32_t(rng()) & 0x00FFFFFF : uint32_t(rng());
                        dest[size_t(i)] = uint32_t(rng());
                        expected[size_t(i)] = src[size_t(i)] >> 24
                                                  ? picturekit::HLSPixelPlain(src[size_t(i)], change)
                                                  : dest[size_t(i)];
                    }
                    picturekit::HLSRow(dest.data(), src.data(), width, change);
                    ASSERT_EQ(dest, expected) << "kind " << kind << " sat " << sat << " light " << light;
                    std::vector<uint32_t> inPlace = src;
                    picturekit::HLSRow(inPlace.data(), inPlace.data(), width, change);
                    // In place, a clear pixel keeps its source word, whereas expected still holds
                    // the old dest word from the run with separate rows.
                    for (int32_t i = 0; i < width; ++i)
                        if (src[size_t(i)] >> 24 == 0)
                            expected[size_t(i)] = src[size_t(i)];
                    ASSERT_EQ(inPlace, expected) << "in place, kind " << kind;
                }
            }
}

TEST(GHLSFilter, DesaturatesInPlaceAndKeepsClearPixels) {
    std::unique_ptr<GBuffer> b(new GBuffer(TRect(0, 0, 2, 1), 32));
    Paint(*b, [](int32_t x, int32_t) { return x == 0 ? 0xFFC86432u : 0x00C86432u; });
    GHLSFilter f;
    f.fSource = b.get();
    f.fSourceRect = TRect(0, 0, 1, 1); // its size is not consulted
    f.fSaturation = -100;
    f.fSaturationInPercent = true;
    f.Apply(b.get(), TRect(0, 0, 2, 1));
    EXPECT_EQ(Get(*b, 0, 0), 0xFF7D7D7Du); // lightness 125, no saturation
    EXPECT_EQ(Get(*b, 1, 0), 0x00C86432u);
    // Lightness by alpha: +256 with alpha 255 adds (256 * 255 * L) >> 16 = L - 1.
    Set(*b, 0, 0, 0xFF404040);
    f.fSaturation = 0;
    f.fLightness = 256;
    f.Apply(b.get(), TRect(0, 0, 1, 1));
    // Grey 0x40 has lightness 64; the change adds (256 * 255 * 64) >> 16 = 63, which makes 127, or
    // 0x7F.
    EXPECT_EQ(Get(*b, 0, 0), 0xFF7F7F7Fu);
    // Huge changes clamp instead of overflowing.
    f.fLightness = 2000000000;
    f.Apply(b.get(), TRect(0, 0, 1, 1));
    EXPECT_EQ(Get(*b, 0, 0), 0xFFFFFFFFu);
}

TEST(GShrinkFilter, BoxAveragesBlocks) {
    std::unique_ptr<GBuffer> src(new GBuffer(TRect(0, 0, 4, 4), 32)), dst(Solid(2, 2, 0x01010101));
    Paint(*src, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y * 4 + x) * 8; });
    auto v = [](int x, int y) { return (y * 4 + x) * 8; };
    GShrinkFilter f;
    f.fSource = src.get();
    f.fSourceRect = TRect(0, 0, 4, 4);
    f.Apply(dst.get(), TRect(0, 0, 2, 2));
    // The expected boxes are unequal: the first column and row gather two source lines, the last
    // gather one, so source column 3 and row 3 do not count here. The four blues are 20, 32, 68
    // and 80.
    EXPECT_EQ(Get(*dst, 0, 0), 0xFF000000u | uint32_t((v(0, 0) + v(1, 0) + v(0, 1) + v(1, 1)) / 4));
    EXPECT_EQ(Get(*dst, 1, 0), 0xFF000000u | uint32_t((v(2, 0) + v(2, 1)) / 2));
    EXPECT_EQ(Get(*dst, 0, 1), 0xFF000000u | uint32_t((v(0, 2) + v(1, 2)) / 2));
    EXPECT_EQ(Get(*dst, 1, 1), 0xFF000000u | uint32_t(v(2, 2)));

    // Equal rectangles copy; a taller destination and an empty one are left alone.
    std::unique_ptr<GBuffer> same(Solid(4, 4, 0));
    f.Apply(same.get(), TRect(0, 0, 4, 4));
    EXPECT_EQ(Get(*same, 3, 3), Get(*src, 3, 3));
    // The width would shrink from 4 to 2 but the height would grow from 4 to 8; one growing side
    // is enough to refuse the whole draw.
    std::unique_ptr<GBuffer> tall(Solid(2, 8, 0x01010101));
    f.Apply(tall.get(), TRect(0, 0, 2, 8));
    EXPECT_EQ(Get(*tall, 0, 0), 0x01010101u);
    // Nothing is compared after this call; it only has to return.
    f.Apply(dst.get(), TRect(0, 0, 0, 0));
}

TEST(GShrinkFilter, ManyRatiosStayInsideTheirRectangles) {
    // Every ratio must write only inside the destination area and read only the source.
    std::unique_ptr<GBuffer> src(new GBuffer(TRect(0, 0, 37, 29), 32));
    Paint(*src, kittest::Pattern);
    for (int w = 1; w <= 37; w += 3)
        for (int h = 1; h < 29; h += 2) {
            std::unique_ptr<GBuffer> dst(Solid(40, 30, 0x5A5A5A5A));
            GShrinkFilter f;
            f.fSource = src.get();
            f.fSourceRect = TRect(0, 0, 37, 29);
            // The area starts at (1, 1) and reaches at most column 37 and row 27 of the 40 by 30
            // buffer, so an untouched border remains on all four sides to catch stray writes.
            f.Apply(dst.get(), TRect(1, 1, w, h));
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    if (x < 1 || y < 1 || x >= 1 + w || y >= 1 + h) {
                        ASSERT_EQ(Get(*dst, x, y), 0x5A5A5A5Au) << w << "x" << h;
                    }
        }
}

TEST(GBoundaryFillFilter, FillsInsideARing) {
    std::unique_ptr<GBuffer> b(new GBuffer(TRect(0, 0, 9, 9), 32));
    auto ring = [](int32_t x, int32_t y) {
        // The larger of the two distances from the centre (4, 4) is 3 on a square ring whose sides
        // lie at 1 and 7. Ring pixels are opaque black, all others clear white.
        int dx = std::abs(x - 4), dy = std::abs(y - 4);
        return std::max(dx, dy) == 3 ? 0xFF000000u : 0x00FFFFFFu;
    };
    Paint(*b, ring);
    GBoundaryFillFilter f;
    // The mask limits both the boundary test and the write to alpha, so filled pixels turn opaque
    // but stay white.
    f.fMask = 0xFF000000;
    f.fColor = 0xFF000000;
    f.fSeedX = 4;
    f.fSeedY = 4;
    f.Apply(b.get(), TRect(0, 0, 9, 9));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            // The ring itself counts as inside, since setting its alpha again changes nothing. The
            // clear pixels at distance 4 must not be reached.
            bool inside = std::max(std::abs(x - 4), std::abs(y - 4)) <= 3;
            EXPECT_EQ(Get(*b, x, y), inside ? (ring(x, y) | 0xFF000000u) : ring(x, y)) << x << "," << y;
        }
    // A seed on an opaque pixel fills nothing; neither does a seed outside the clip.
    Paint(*b, ring);
    f.fSeedX = 1;
    f.fSeedY = 4;
    f.Apply(b.get(), TRect(0, 0, 9, 9));
    // The seed is back at the centre, but the clip now covers only columns and rows 0 and 1. One
    // scan below checks this call and the one before.
    f.fSeedX = 4;
    f.Apply(b.get(), TRect(0, 0, 2, 2));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(Get(*b, x, y), ring(x, y));
}

} // namespace
