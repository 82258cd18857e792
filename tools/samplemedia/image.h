// The generator's drawing surface: a 32-bit picture (alpha in bits 24-31, then red, green, blue,
// straight alpha) with the few primitives the sample media need. Shapes are given as signed
// distance functions, so edges come out smooth inside a picture and can be cut hard against the
// colour key afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace samplemedia {

constexpr uint32_t kKeyGreen = 0xFF00FF00; // the stage's colour key, pure green
constexpr uint32_t kClear = 0x0000FF00;    // a transparent pixel of a keyed picture

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}
constexpr uint32_t Rgb(uint32_t rgb) {
    return 0xFF000000 | (rgb & 0xFFFFFF);
}
inline uint32_t AlphaOf(uint32_t c) {
    return c >> 24;
}
// The colour with another alpha.
inline uint32_t WithAlpha(uint32_t c, uint32_t a) {
    return (c & 0xFFFFFF) | (a & 0xFF) << 24;
}
// Mixes two colours, t from 0 (a) to 1 (b), alpha included.
uint32_t Mix(uint32_t a, uint32_t b, double t);
// The colour made lighter (amount > 0) or darker (amount < 0), -1 to 1.
uint32_t Shade(uint32_t c, double amount);

// A shape: the distance from a point to its edge (negative inside, positive outside) and the box
// outside which the distance is positive, so that only that box needs drawing.
struct Distance {
    std::function<double(double x, double y)> d;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double operator()(double x, double y) const { return d(x, y); }
};

Distance Circle(double cx, double cy, double r);
Distance Ellipse(double cx, double cy, double rx, double ry);
Distance RoundRect(double x, double y, double w, double h, double radius);
Distance Ring(double cx, double cy, double r, double thickness);
// A thick line with round ends.
Distance Capsule(double x0, double y0, double x1, double y1, double halfWidth);
// A closed polygon (points as x, y pairs).
Distance Polygon(std::vector<double> points);
Distance Union(Distance a, Distance b);
Distance Subtract(Distance a, Distance b);
Distance Intersect(Distance a, Distance b);

struct TextStyle {
    std::string face = "DejaVu Sans";
    int32_t pixels = 14; // the em in pixels
    bool bold = false;
    bool smooth = true; // drawn from a four-times larger rendering
};

class Image {
public:
    Image() = default;
    Image(int32_t width, int32_t height, uint32_t fill = 0);

    int32_t Width() const { return fWidth; }
    int32_t Height() const { return fHeight; }
    const std::vector<uint32_t>& Pixels() const { return fPixels; }
    std::vector<uint32_t>& Pixels() { return fPixels; }
    uint32_t At(int32_t x, int32_t y) const { return fPixels[size_t(y) * size_t(fWidth) + size_t(x)]; }
    void Set(int32_t x, int32_t y, uint32_t c);
    // Straight-alpha "over" of one pixel with an extra coverage 0..1.
    void Blend(int32_t x, int32_t y, uint32_t c, double coverage = 1.0);

    void Fill(uint32_t c);
    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c);
    // Top to bottom from one colour to the other, one colour per row (rows pack into long runs).
    void VerticalGradient(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t top, uint32_t bottom);
    // Blends colour over the shape; smooth edges span one pixel, hard edges none.
    void FillShape(const Distance& shape, uint32_t c, bool smooth = true);
    // The same with a colour that depends on the place.
    void FillShapeWith(const Distance& shape, const std::function<uint32_t(double x, double y)>& colour,
                       bool smooth = true);
    // Blends another picture over this one with its top-left at (x, y).
    void Draw(const Image& other, int32_t x, int32_t y, double opacity = 1.0);
    Image Crop(int32_t x, int32_t y, int32_t w, int32_t h) const;
    // A smaller or larger copy by box averaging (alpha weighted) or nearest pixels.
    Image Scaled(int32_t w, int32_t h) const;

    // Text measured and drawn with its cell's top-left at (x, y); answers the width.
    int32_t DrawText(int32_t x, int32_t y, const std::string& text, const TextStyle& style, uint32_t c);
    // Centred on cx, with its cell's vertical middle on cy.
    void DrawTextCentred(double cx, double cy, const std::string& text, const TextStyle& style, uint32_t c);

    // Cuts the picture for the colour key: coverage of one half or more becomes opaque, the rest
    // pure transparent key, and no drawn colour is left that a 16-bit screen would take for the key.
    void KeyOut();
    // Makes every pixel opaque (the colours stay).
    void MakeOpaque();
    // Ordered dither for the 16-bit screen, whose conversion drops the low bits of each channel:
    // smooth gradients then show no bands.
    void DitherForScreen(int32_t originX = 0, int32_t originY = 0); // the origin keeps a cut-out in step

private:
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    std::vector<uint32_t> fPixels;
};

// Width and cell height of a line of text.
void MeasureText(const std::string& text, const TextStyle& style, int32_t* width, int32_t* height);

// Word-wraps text into lines no wider than width.
std::vector<std::string> WrapText(const std::string& text, const TextStyle& style, int32_t width);

// Whether a colour would show as the key on a 5-6-5 or 5-5-5 screen.
bool PacksToKey(uint32_t c);

// A small deterministic generator for varied but repeatable pictures.
class Random {
public:
    explicit Random(uint32_t seed) : fState(seed * 2654435761u + 12345u) {}
    uint32_t Next();
    // A whole number from lo to hi, both included.
    int32_t Range(int32_t lo, int32_t hi);
    double Unit(); // 0 to 1

private:
    uint32_t fState;
};

} // namespace samplemedia
