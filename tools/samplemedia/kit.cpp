/*
 * Paints the parts of a picture-based user interface and gathers them as encoded files in a map
 * keyed by path. The painters take their colours from a palette, layer translucent shapes from
 * back to front, mostly on a fresh transparent image, and shrink labels until they fit. FileSet
 * then decides how a finished picture ends: opaque, opaque and dithered, cut for the colour key,
 * or with its alpha kept. That step comes last, because blending afterwards would bring back soft
 * edges and mixed colours.
 */
#include "tools/samplemedia/kit.h"

#include <algorithm>
#include <cmath>

namespace samplemedia {

// Builds the key from the set's folder, so the same name in two folders stays apart. A second file
// with the same folder and name replaces the first without notice.
void FileSet::Add(const std::string& name, Bytes bytes) {
    fFiles["Media/" + fFolder + "/" + name] = std::move(bytes);
}

// Stores the characters byte for byte: no terminator is added and line ends are not converted
// here.
void FileSet::Text(const std::string& name, const std::string& text) {
    Add(name, Bytes(text.begin(), text.end()));
}

void FileSet::Opaque(const std::string& name, Image image) {
    image.MakeOpaque();
    Add(name, PlanarFile(image));
}

// The picture is taken by value, so the caller's own copy stays undithered and can still be
// cropped or drawn elsewhere. For a cut-out of a larger picture, pass its position there as the
// origin, or the dither pattern will not line up at the seams.
void FileSet::Screen(const std::string& name, Image image, int32_t originX, int32_t originY) {
    image.MakeOpaque();
    image.DitherForScreen(originX, originY);
    Add(name, PlanarFile(image));
}

void FileSet::Keyed(const std::string& name, Image image) {
    image.KeyOut();
    Add(name, PlanarFile(image));
}

// Encodes the picture as drawn, so half-transparent pixels survive; this is the choice for
// translucent plates and soft edges.
void FileSet::Alpha(const std::string& name, const Image& image) {
    Add(name, PlanarFile(image));
}

// Takes the path as it is, without the Media folder and the set's own folder in front.
void FileSet::AddBeside(const std::string& path, Bytes bytes) {
    fFiles[path] = std::move(bytes);
}

namespace palettes {
// top, bottom, button, button ink, accent, ink, plate
const Palette kSplash{Rgb(0x2B1B4F), Rgb(0x7A3E8E), Rgb(0xB04A8C), Rgb(0xFFFFFF),
                      Rgb(0xFFD36E), Rgb(0xFFFFFF), Rgb(0x3A2466)};
const Palette kMain{Rgb(0x45206B), Rgb(0xE07AA8), Rgb(0xC2467E), Rgb(0xFFFFFF),
                    Rgb(0xFFE08A), Rgb(0xFFFFFF), Rgb(0x5A2C80)};
const Palette kSettings{
    Rgb(0x30406E), Rgb(0x5C78B0), Rgb(0x4A6FC0), Rgb(0xFFFFFF),
    Rgb(0xFFE8A0), Rgb(0xFFFFFF), Rgb(0xE6ECF8)}; // a light well: the track rows are black letters
// The grounds turn pale here, so accent and ink turn dark: Background writes its title in the
// accent, which must stand out from the top colour.
const Palette kBeauty{Rgb(0xFBE3EC), Rgb(0xF2A7C3), Rgb(0xD64C86), Rgb(0xFFFFFF),
                      Rgb(0x9C2560), Rgb(0x5A1838), Rgb(0xFFF4F8)};
const Palette kPosition{Rgb(0xE8F1FB), Rgb(0xB6CEEA), Rgb(0x3C78C8), Rgb(0xFFFFFF),
                        Rgb(0x1F4F8F), Rgb(0x18304F), Rgb(0xF7FAFF)};
const Palette kMask{Rgb(0xFFF1DE), Rgb(0xF6C98E), Rgb(0xD9772A), Rgb(0xFFFFFF),
                    Rgb(0x8F4A12), Rgb(0x4A2708), Rgb(0xFFFAF2)};
const Palette kFashion{Rgb(0xDDF3F1), Rgb(0x7CC4C0), Rgb(0x1F8A88), Rgb(0xFFFFFF),
                       Rgb(0x0F5553), Rgb(0x0B3433), Rgb(0xF2FBFA)};
const Palette kScrap{Rgb(0xEDE6FA), Rgb(0xBBA7E6), Rgb(0x7152C4), Rgb(0xFFFFFF),
                     Rgb(0x45308A), Rgb(0x2A1D55), Rgb(0xFAF7FF)};
const Palette kQuiz{Rgb(0xFFEBD6), Rgb(0xF7A86A), Rgb(0xE0632A), Rgb(0xFFFFFF),
                    Rgb(0x9A3A0E), Rgb(0x4F1E07), Rgb(0xFFF8F0)};
const Palette kTips{Rgb(0xE3F4E3), Rgb(0x98CFA0), Rgb(0x3C9456), Rgb(0xFFFFFF),
                    Rgb(0x1F5E33), Rgb(0x14351E), Rgb(0xF6FCF6)};
const Palette kCredits{Rgb(0x1D2B4A), Rgb(0x4B3C7A), Rgb(0x7A5CC8), Rgb(0xFFFFFF),
                       Rgb(0xFFD36E), Rgb(0xF4F0FF), Rgb(0x2A2050)};
const Palette kProgress{Rgb(0xFFF0F6), Rgb(0xF6C6DA), Rgb(0xC3007A), Rgb(0xFFFFFF),
                        Rgb(0x7A1050), Rgb(0x4A0A30), Rgb(0xFFF6FA)};
} // namespace palettes

TextStyle Sans(int32_t pixels, bool bold) {
    TextStyle s;
    s.face = "DejaVu Sans";
    s.pixels = pixels;
    s.bold = bold;
    return s;
}

TextStyle Serif(int32_t pixels, bool bold) {
    TextStyle s;
    s.face = "DejaVu Serif";
    s.pixels = pixels;
    s.bold = bold;
    return s;
}

// Hue is in degrees and may be any finite angle; saturation and lightness run from 0 to 1. The
// result is opaque. For example, hue 30 with s = 1 and l = 0.5 gives c = 1, x = 0.5 and m = 0, so
// the channels are 255, 128, 0.
uint32_t Hsl(double h, double s, double l) {
    // fmod keeps the sign of its argument, so a full turn is added and the remainder taken again:
    // -30 becomes 330.
    h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0);
    const double c = (1 - std::fabs(2 * l - 1)) * s;
    const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1));
    const double m = l - c / 2;
    double r = 0, g = 0, b = 0;
    if (h < 60)
        r = c, g = x;
    else if (h < 120)
        r = x, g = c;
    else if (h < 180)
        g = c, b = x;
    else if (h < 240)
        g = x, b = c;
    else if (h < 300)
        r = x, b = c;
    else
        r = c, b = x;
    // Rounds to the nearest step and clamps, so a saturation or lightness slightly out of range
    // cannot spill into a neighbouring channel.
    auto to = [](double v) { return uint32_t(std::clamp(std::lround(v * 255), 0L, 255L)); };
    return Argb(255, to(r + m), to(g + m), to(b + m));
}

namespace {

// The largest size, from maxPixels (or the one the height allows) down, at which the label fits.
TextStyle FittingStyle(const std::string& label, int32_t maxWidth, int32_t maxHeight, bool bold,
                       int32_t maxPixels = 0) {
    // Without a limit the height sets the start: a maxHeight of 18 begins at 12 pixels. A limit
    // replaces that guess, but 15 stays the ceiling and the size is still measured below.
    int32_t pixels = maxPixels > 0 ? std::min(15, maxPixels) : std::min(15, std::max(8, maxHeight - 6));
    // Stops at 7 pixels even if the label is still too wide there, so a very long label can
    // overrun its button.
    for (; pixels > 7; --pixels) {
        int32_t w = 0, h = 0;
        MeasureText(label, Sans(pixels, bold), &w, &h);
        if (w <= maxWidth && h <= maxHeight + 2)
            break;
    }
    return Sans(pixels, bold);
}

// Paints from the rim inwards: a full-size dark shape, then the face one pixel smaller on each
// side, then gloss or shadow. Corners are half the shorter side when round, otherwise at most 8; a
// 30 x 12 button gets 12 / 2.5 = 4.8.
void ButtonFace(Image& img, int32_t w, int32_t h, const Palette& p, Look look, bool round) {
    const double radius = round ? std::min(w, h) / 2.0 : std::min(8.0, std::min(w, h) / 2.5);
    uint32_t base = p.button;
    if (look == Look::kLit)
        base = Shade(base, 0.25);
    if (look == Look::kInactive)
        base = Mix(base, Rgb(0xB8B8B8), 0.75);
    const uint32_t rim = Shade(base, -0.45);
    const uint32_t light = Shade(base, 0.35), dark = Shade(base, -0.2);
    const bool down = look == Look::kDown;
    img.FillShape(RoundRect(0, 0, w, h, radius), rim);
    img.FillShapeWith(RoundRect(1, 1, w - 2, h - 2, radius - 1), [&](double, double y) {
        const double t = (y - 1) / std::max(1, h - 2);
        return down ? Mix(dark, base, t) : Mix(light, base, t);
    });
    if (!down) // a soft gloss on the upper half
        img.FillShape(RoundRect(3, 2, w - 6, std::max(2.0, h / 2.0 - 2), radius - 2), 0x40FFFFFF);
    else // the pressed look: a shadow along the top
        img.FillShape(Intersect(RoundRect(1, 1, w - 2, h - 2, radius - 1), RoundRect(1, 1, w - 2, 3, 1)),
                      0x50000000);
    // Subtracting the smaller shape leaves a pale glow two pixels wide just inside the rim, so the
    // middle of the face stays clear for the label.
    if (look == Look::kLit)
        img.FillShape(
            Subtract(RoundRect(1, 1, w - 2, h - 2, radius - 1), RoundRect(3, 3, w - 6, h - 6, radius - 3)),
            0xC0FFF6B0);
}

} // namespace

Image Button(int32_t w, int32_t h, const std::string& label, const Palette& p, Look look, int32_t maxPixels) {
    Image img(w, h);
    ButtonFace(img, w, h, p, look, false);
    // The size does not depend on the look, so the label keeps its size between states and moves
    // only by the pressed offset. The margins are 3 pixels at each side and 1 above and below.
    const TextStyle style = FittingStyle(label, w - 6, h - 2, true, maxPixels);
    const double offset = look == Look::kDown ? 1 : 0;
    uint32_t ink = look == Look::kInactive ? Rgb(0xEEEEEE) : p.buttonInk;
    // The shadow goes first and one pixel lower, so the ink covers all but its lower edge.
    img.DrawTextCentred(w / 2.0 + offset, h / 2.0 + offset + 1, label, style, 0x60000000);
    img.DrawTextCentred(w / 2.0 + offset, h / 2.0 + offset, label, style, ink);
    return img;
}

void AddButton(FileSet& set, const std::string& stem, int32_t w, int32_t h, const std::string& label,
               const Palette& p, bool rollover, int32_t maxPixels) {
    set.Keyed(stem + "_btn_up.plr", Button(w, h, label, p, Look::kUp, maxPixels));
    set.Keyed(stem + "_btn_dn.plr", Button(w, h, label, p, Look::kDown, maxPixels));
    if (rollover)
        set.Keyed(stem + "_btn_rol.plr", Button(w, h, label, p, Look::kLit, maxPixels));
}

// Finds the one size at which a whole group of labels fits; passed on as maxPixels, it makes their
// buttons match. The margins and bold face must stay equal to those in Button, or the size no
// longer suits it. An empty list gives 15.
int32_t CommonLabelPixels(const std::vector<std::tuple<std::string, int32_t, int32_t>>& labels) {
    int32_t pixels = 15;
    for (const auto& [label, w, h] : labels)
        pixels = std::min(pixels, FittingStyle(label, w - 6, h - 2, true).pixels);
    return pixels;
}

Image IconButton(int32_t w, int32_t h, const Palette& p, Look look, const IconPainter& icon, bool round) {
    Image face(w, h);
    ButtonFace(face, w, h, p, look, round);
    // The icon is painted on its own transparent layer, so the painter needs to know nothing of
    // the pressed state: the whole layer is shifted by one pixel instead.
    Image art(w, h);
    icon(art, p.buttonInk);
    const int32_t d = look == Look::kDown ? 1 : 0;
    face.Draw(art, d, d);
    return face;
}

void AddIconButton(FileSet& set, const std::string& stem, int32_t w, int32_t h, const Palette& p,
                   const IconPainter& icon, bool round) {
    set.Keyed(stem + "_btn_up.plr", IconButton(w, h, p, Look::kUp, icon, round));
    set.Keyed(stem + "_btn_dn.plr", IconButton(w, h, p, Look::kDown, icon, round));
}

Image Background(int32_t w, int32_t h, const Palette& p, const std::string& title, uint32_t seed) {
    Image img(w, h);
    img.VerticalGradient(0, 0, w, h, p.top, p.bottom);
    // The same seed and size repeat the same picture. Each circle draws radius, x, y and then the
    // colour choice from one sequence, so an added or reordered call changes every circle after
    // it.
    Random rnd(seed);
    // Soft round shapes in flat translucent colours: they keep rows in long runs.
    for (int i = 0; i < 9; ++i) {
        const double r = rnd.Range(30, 120);
        const double cx = rnd.Range(0, w), cy = rnd.Range(0, h);
        const uint32_t c = WithAlpha(rnd.Unit() < 0.5 ? Shade(p.top, 0.5) : Shade(p.bottom, 0.3), 40);
        img.FillShape(Circle(cx, cy, r), c);
    }
    if (!title.empty()) {
        const TextStyle style = Serif(h >= 400 ? 30 : 22, true);
        int32_t tw = 0, th = 0;
        MeasureText(title, style, &tw, &th);
        img.DrawText(14 + 2, 10 + 2, title, style, 0x50000000);
        img.DrawText(14, 10, title, style, p.accent);
    }
    return img;
}

// The rectangle is the content area; the border lies outside it. The accent edge reaches 5 pixels
// out and the plate 3, so leave at least 5 pixels free around the content.
void Well(Image& img, int32_t x, int32_t y, int32_t w, int32_t h, const Palette& p) {
    img.FillShape(RoundRect(x - 5, y - 5, w + 10, h + 10, 10), WithAlpha(Shade(p.accent, -0.2), 150));
    img.FillShape(RoundRect(x - 3, y - 3, w + 6, h + 6, 8), WithAlpha(p.plate, 230));
}

Image Plate(int32_t w, int32_t h, const Palette& p, uint32_t alpha) {
    Image img(w, h);
    // The sum is capped because WithAlpha keeps only the low eight bits: 230 + 40 = 270 would wrap
    // to 14 and make the rim almost vanish.
    img.FillShape(RoundRect(0, 0, w, h, 16),
                  WithAlpha(Shade(p.accent, -0.1), std::min<uint32_t>(255, alpha + 40)));
    // This is blended over the rim's shape, which also fills the middle, so the centre ends up
    // denser than alpha says: 100 over 140 gives about 185.
    img.FillShapeWith(RoundRect(3, 3, w - 6, h - 6, 13),
                      [&](double, double y) { return WithAlpha(Mix(p.top, p.bottom, y / h), alpha); });
    return img;
}

Image Frame(int32_t w, int32_t h, const Palette& p, int32_t border) {
    Image img(w, h);
    // Square outside: it covers the movie's corners, where the movie writer stamps each frame's
    // number (a 32 x 4 code in the bottom-right corner, hidden under a border of 4 or more).
    const Distance outer = RoundRect(0, 0, w, h, 0);
    const Distance inner = RoundRect(border, border, w - 2 * border, h - 2 * border, 6);
    // Only the band between the two shapes is painted; the middle stays transparent, so what lies
    // beneath shows through.
    img.FillShape(Subtract(outer, inner), p.accent);
    // Darkens the innermost two pixels of the frame, giving the opening some depth. With a border
    // of 8 this is the band from 6 to 8.
    img.FillShape(
        Subtract(RoundRect(border - 2, border - 2, w - 2 * border + 4, h - 2 * border + 4, 7), inner),
        WithAlpha(0x000000, 110));
    // A light line along the frame's top edge.
    img.FillShape(
        Subtract(RoundRect(1, 1, w - 2, h - 2, border + 5), RoundRect(1, 3, w - 2, h - 2, border + 5)),
        0x90FFFFFF);
    return img;
}

Image Caption(int32_t w, int32_t h, const std::string& text, const Palette& p, int32_t pixels) {
    Image img(w, h);
    img.FillShape(RoundRect(0, 0, w, h, h / 2.0), Shade(p.accent, -0.55));
    img.FillShape(RoundRect(2, 2, w - 4, h - 4, h / 2.0 - 2), p.plate);
    TextStyle style = Serif(pixels, true);
    // Keeps the text out of the round ends, each h / 2 wide: a 200 x 30 caption leaves 170 pixels.
    // The size stops at 9, which is used unmeasured even if the text is still too wide.
    for (int32_t tw = 0, th = 0; style.pixels > 9; --style.pixels) {
        MeasureText(text, style, &tw, &th);
        if (tw <= w - h)
            break;
    }
    img.DrawTextCentred(w / 2.0, h / 2.0, text, style, p.accent);
    return img;
}

Image Nameplate(const std::string& name, uint32_t colour) {
    const int32_t w = 150, h = 30;
    Image img(w, h);
    img.FillShape(RoundRect(0, 0, w, h, 9), Shade(colour, -0.5));
    img.FillShapeWith(RoundRect(2, 2, w - 4, h - 4, 7),
                      [&](double, double y) { return Mix(Rgb(0xFFFFFF), Shade(colour, 0.75), y / h); });
    img.FillShape(Circle(13, h / 2.0, 6.5), Shade(colour, -0.5)); // a rim: white and pale dots still show
    img.FillShape(Circle(13, h / 2.0, 5.5), colour);
    TextStyle style = Sans(12, true);
    int32_t tw = 0, th = 0;
    for (int px = 12; px > 8; --px) {
        style = Sans(px, true);
        MeasureText(name, style, &tw, &th);
        // The limit is 118 pixels. Centred on x = 85 below, the widest name runs from 26 to 144,
        // clear of the dot, whose rim ends at 19.5.
        if (tw <= w - 32)
            break;
    }
    img.DrawTextCentred(24 + (w - 28) / 2.0, h / 2.0, name, style, Shade(colour, -0.65));
    return img;
}

Image MoviePoster(int32_t w, int32_t h, const Palette& p, const std::string& label) {
    Image img(w, h);
    img.VerticalGradient(0, 0, w, h, Shade(p.button, -0.3), Shade(p.button, -0.6));
    for (int i = 0; i < 5; ++i)
        img.FillShape(Circle(w * (0.15 + 0.18 * i), h * 0.8, 10 + 3 * i), WithAlpha(p.accent, 60));
    const double r = std::min(w, h) * 0.22;
    img.FillShape(Circle(w / 2.0, h * 0.42, r), 0xD0FFFFFF);
    // A triangle pointing right. It reaches further right than left of the centre, 0.55 against
    // 0.35 of the radius, because its weight lies at the upright edge; this way it looks centred
    // in the disc.
    img.FillShape(Polygon({w / 2.0 - r * 0.35, h * 0.42 - r * 0.5, w / 2.0 - r * 0.35, h * 0.42 + r * 0.5,
                           w / 2.0 + r * 0.55, h * 0.42}),
                  p.button);
    // Shrunk until it keeps clear of the frame that lies over the poster's edge.
    TextStyle style = Sans(std::max(9, std::min(13, h / 8)), true);
    for (int32_t tw = 0, th = 0; style.pixels > 9; --style.pixels) {
        MeasureText(label, style, &tw, &th);
        if (tw <= w - 20)
            break;
    }
    img.DrawTextCentred(w / 2.0, h * 0.82, label, style, Rgb(0xFFFFFF));
    return img;
}

// Draws a strong border 4 pixels wide around a faint tint, so whatever lies under the marker stays
// visible. Both shapes share the same inner edge and so barely overlap.
Image Marker(int32_t w, int32_t h, uint32_t colour) {
    Image img(w, h);
    img.FillShape(Subtract(RoundRect(0, 0, w, h, 8), RoundRect(4, 4, w - 8, h - 8, 5)),
                  WithAlpha(colour, 220));
    img.FillShape(RoundRect(4, 4, w - 8, h - 8, 5), WithAlpha(colour, 40));
    return img;
}

Image Thumbnail(const Image& item, uint32_t tile) {
    const int32_t w = 64, h = 51;
    Image img(w, h);
    img.FillShape(RoundRect(0, 0, w, h, 6), Shade(tile, -0.35));
    img.FillShapeWith(RoundRect(1, 1, w - 2, h - 2, 5),
                      [&](double, double y) { return Mix(Shade(tile, 0.6), tile, y / h); });
    // The item scaled to fit, kept in proportion.
    const double s = std::min(double(w - 8) / item.Width(), double(h - 8) / item.Height());
    // An item of 112 x 56 is scaled by 0.5 to 56 x 28 and placed at (4, 11). Small items are
    // enlarged by the same rule. The lower bound of 1 keeps a very long, thin item from being
    // rounded down to nothing.
    const int32_t iw = std::max(1, int32_t(item.Width() * s)), ih = std::max(1, int32_t(item.Height() * s));
    img.Draw(item.Scaled(iw, ih), (w - iw) / 2, (h - ih) / 2);
    return img;
}

} // namespace samplemedia
