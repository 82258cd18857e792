// Pixel filters of the picture kit. A filter is built (usually on the stack), configured through
// its fields, applied once to a destination buffer and rectangle, and destroyed. Pixels are 32-bit
// words, alpha in bits 24-31 then red, green, blue, with straight (not premultiplied) alpha.
#pragma once

#include <cstdint>
#include <deque>

#include "engine/core/base.h"
#include "picturekit/gbuffer.h"

class FilterInterface {
public:
    // Changes the pixels of dest inside area; a filter that cannot work draws nothing.
    virtual void Apply(GBuffer* dest, const TRect& area) = 0;
    virtual ~FilterInterface() = default;
};

// Box-average reduction of the source rectangle into area; it only reduces.
class GShrinkFilter : public FilterInterface {
public:
    void Apply(GBuffer* dest, const TRect& area) override;
    GBuffer* fSource = nullptr;
    TRect fSourceRect;
};

class GFillFilter : public FilterInterface {
public:
    void Apply(GBuffer* dest, const TRect& area) override;
    // Fill every channel with color.
    void SetColor(uint32_t argb) {
        fColor = argb;
        fAllChannels = true;
    }
    // Set only alpha from color.
    void SetAlpha(uint32_t argb) {
        fColor = argb;
        fAlphaOnly = true;
    }
    uint32_t fColor = 0;
    bool fAllChannels = false;
    bool fAlphaOnly = false;
};

// Lightness and saturation through the HLS conversion; the source may be the destination.
class GHLSFilter : public FilterInterface {
public:
    void Apply(GBuffer* dest, const TRect& area) override;
    int32_t fLightness = 0;
    int32_t fSaturation = 0;
    GBuffer* fSource = nullptr;
    TRect fSourceRect;
    bool fLightnessInPercent = false;
    bool fSaturationInPercentByAlpha = false;
    bool fSaturationInPercent = false;
};

// Straight-alpha "over" of the source rectangle onto area.
class GAlphaOverlayFilter : public FilterInterface {
public:
    void Apply(GBuffer* dest, const TRect& area) override;
    GBuffer* fSource = nullptr;
    TRect fSourceRect;
};

// Changes only the destination's alpha by the mask's: adds, or erases with the invert flag.
class GAlphaMaskFilter : public FilterInterface {
public:
    void Apply(GBuffer* dest, const TRect& area) override;
    GBuffer* fMask = nullptr;
    TRect fMaskRect;
    bool fInvert = false;
};

// Tints every pixel that is not clear towards a colour and makes it opaque.
class GColorMaskFilter : public FilterInterface {
public:
    void Apply(GBuffer* dest, const TRect& area) override;
    uint32_t fColor = 0;
    double fStrength = 0.25; // clamped to 0..1
};

// Stamps a brush: alpha-weighted average of brush and destination.
class GBrushAlphaOverlayFilter : public FilterInterface {
public:
    void Apply(GBuffer* dest, const TRect& area) override;
    GBuffer* fBrush = nullptr;
    TRect fBrushRect;
};

// Copies the bits of the channel mask from the source.
class GCopyFilter : public FilterInterface {
public:
    void Apply(GBuffer* dest, const TRect& area) override;
    GBuffer* fSource = nullptr;
    TRect fSourceRect;
    uint32_t fMask = 0;
};

// Contrast stretch of a grey picture.
class GNormalizeFilter : public FilterInterface {
public:
    void Apply(GBuffer* dest, const TRect& area) override;
    GBuffer* fSource = nullptr;
    TRect fSourceRect;
};

// Fill of the 4-connected region around the seed bounded by pixels that already have the fill
// colour under the channel mask.
class GBoundaryFillFilter : public FilterInterface {
public:
    void Apply(GBuffer* dest, const TRect& area) override;
    void Fill(int32_t x, int32_t y);
    bool IsBoundary(int32_t x, int32_t y);
    void SetPixel(int32_t x, int32_t y);

    uint32_t fMask = 0;
    uint32_t fColor = 0;
    uint32_t fReserved1 = 0;
    uint32_t fReserved2 = 0;
    TRect fClip;
    GBuffer* fBuffer = nullptr;
    int32_t fSeedX = 0;
    int32_t fSeedY = 0;

private:
    struct Point {
        int32_t x, y;
    };
    std::deque<Point> fQueue;
};

// Scales alpha of every pixel that is not clear.
class GAlphaScaleFilter : public FilterInterface {
public:
    void Apply(GBuffer* dest, const TRect& area) override;
    double fFactor = 1.0; // clamped to 0..1
};

// Integer colour conversions, every range 0..255.
void RGBToHLS(const long rgb[3], long hls[3]);
void HLSToRGB(const long hls[3], long rgb[3]);
long HueToRGB(long m1, long m2, long hue);

namespace picturekit {

// u / 255 for every u below 65536.
const uint8_t* Div255Table();

// The HLS filter's change of one pixel (alpha 0 is left to the caller).
struct HLSChange {
    int64_t saturation = 0;
    int64_t lightness = 0;
    bool saturationInPercent = false;
    bool saturationInPercentByAlpha = false;
    bool lightnessInPercent = false;
};
// The pixel through RGBToHLS, the change and HLSToRGB: the reference form.
uint32_t HLSPixelPlain(uint32_t px, const HLSChange& change);
// The form the filter runs, bit-exact with HLSPixelPlain: count pixels of src onto dest (which may
// be src); pixels of alpha 0 leave dest as it was.
void HLSRow(uint32_t* dest, const uint32_t* src, int32_t count, const HLSChange& change);
// Its two conversions, eight pixels at a time: RGBToHLS of 0x??RRGGBB words, and HLSToRGB of
// hue, lightness and saturation (each 0 to 255) into 0x00RRGGBB words.
void RGBToHLSBlock(const uint32_t px[8], int32_t h[8], int32_t l[8], int32_t s[8]);
void HLSToRGBBlock(const int32_t h[8], const int32_t l[8], const int32_t s[8], uint32_t rgb[8]);

// The straight-alpha "over" of one pixel, in its reference form.
uint32_t OverPixel(uint32_t dest, uint32_t src);

// "Over" of count source pixels onto count destination pixels: the fast form, bit-exact with
// OverPixel; and the reference loop it is checked against.
void OverRow(uint32_t* dest, const uint32_t* src, long count);
// The fast form four pixels a step, which OverRow runs where the processor has no AVX2.
void OverRow4(uint32_t* dest, const uint32_t* src, long count);
void OverRowReference(uint32_t* dest, const uint32_t* src, long count);

} // namespace picturekit
