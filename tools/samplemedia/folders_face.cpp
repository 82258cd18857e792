// The beauty menu and the panels of the mask road.
#include <cmath>
#include <map>
#include <tuple>

#include "tools/samplemedia/folders.h"
#include "tools/samplemedia/movies.h"

namespace samplemedia {

namespace {

// The returned painter keeps only the angle and takes its measures from the image it is given.
// Image y runs downwards, so a positive angle turns clockwise: 90 puts the tip at the bottom and
// -90 at the top.
IconPainter ArrowIcon(double angle) { // 0 points right, in degrees clockwise
    return [angle](Image& img, uint32_t ink) {
        const double w = img.Width(), h = img.Height(), cx = w / 2, cy = h / 2;
        // s is 30% of the shorter side, so the arrow fits oblong buttons too: a 30 x 25 image
        // gives s = 7.5.
        const double s = std::min(w, h) * 0.3, a = angle * M_PI / 180;
        // Turns the offset (fx, fy) by the angle about the centre and appends x, then y, because
        // Polygon takes a flat list of coordinates.
        auto pt = [&](double fx, double fy, std::vector<double>& v) {
            v.push_back(cx + fx * std::cos(a) - fy * std::sin(a));
            v.push_back(cy + fx * std::sin(a) + fy * std::cos(a));
        };
        std::vector<double> v;
        // The tip lies s ahead of the centre; the two back corners lie 0.7 s behind it and 0.8 s
        // to either side.
        pt(s, 0, v);
        pt(-s * 0.7, -s * 0.8, v);
        pt(-s * 0.7, s * 0.8, v);
        img.FillShape(Polygon(v), ink);
    };
}

// A direction pad: a round pad with eight arrows; the pressed direction lit (none for the rest look).
Image DPad(int32_t size, const Palette& p, int pressed) {
    Image img(size, size);
    const double c = size / 2.0, r = size / 2.0;
    // The outer disc stays visible as a rim 1.5 pixels wide, because the face drawn next has a
    // radius that much smaller.
    img.FillShape(Circle(c, c, r), Shade(p.button, -0.45));
    img.FillShapeWith(Circle(c, c, r - 1.5),
                      [&](double, double y) { return Mix(Shade(p.button, 0.3), p.button, y / size); });
    // d counts steps of 45 degrees, starting at the right and going clockwise: 0 is right, 2 down,
    // 4 left, 6 up. The names given to AddDPad have to follow the same order.
    for (int d = 0; d < 8; ++d) {
        const double a = d * M_PI / 4;
        // The arrows sit on a circle at 66% of the radius; on a 54 pixel pad that is about 17.8
        // pixels from the centre.
        const double ax = c + std::cos(a) * r * 0.66, ay = c + std::sin(a) * r * 0.66;
        // Even steps are the four straight directions and get larger arrows than the diagonals,
        // about 5.9 against 4 pixels on a 54 pixel pad.
        const double s = d % 2 == 0 ? r * 0.22 : r * 0.15;
        // The glow has to come before the arrow, or it would cover it. A pressed value of -1
        // matches no d, so the rest picture gets no glow.
        if (d == pressed)
            img.FillShape(Circle(ax, ay, s + 4), WithAlpha(Rgb(0xFFF3A0), 230));
        // A triangle given by angles: the tip at a, the back corners 2.3 radians (about 132
        // degrees) to either side of it.
        img.FillShape(
            Polygon({ax + std::cos(a) * s, ay + std::sin(a) * s, ax + std::cos(a + 2.3) * s,
                     ay + std::sin(a + 2.3) * s, ax + std::cos(a - 2.3) * s, ay + std::sin(a - 2.3) * s}),
            d == pressed ? Shade(p.accent, -0.3) : p.buttonInk);
    }
    // The hub is drawn last and changes its shade as well, so a pressed pad differs from the
    // resting one in more than the lit arrow.
    img.FillShape(Circle(c, c, r * 0.2), Shade(p.button, pressed < 0 ? -0.25 : -0.1));
    return img;
}

// The pad's pictures: rest and the eight directions under the given names (right, down-right,
// down, down-left, left, up-left, up, up-right order of the angles).
void AddDPad(FileSet& set, int32_t size, const Palette& p, const std::string& rest,
             const std::string names[8]) {
    // -1 asks DPad for the look with no direction lit.
    set.Keyed(rest + ".plr", DPad(size, p, -1));
    // d is both the angle step in DPad and the index into names, so swapping two names would store
    // an arrow under the wrong direction. The array must hold eight entries.
    for (int d = 0; d < 8; ++d)
        set.Keyed(names[d] + ".plr", DPad(size, p, d));
}

// A brush-size button: a disc of the brush's size, ringed when chosen.
void AddBrushButton(FileSet& set, const std::string& stem, int32_t size, double disc, const Palette& p) {
    // Writes both states under one stem: the ringed, highlighted picture as _btn_dn, the plain one
    // as _btn_up. They share one size, so one can replace the other in place.
    for (bool on : {false, true}) {
        Image img(size, size);
        img.FillShape(Circle(size / 2.0, size / 2.0, size / 2.0), on ? Rgb(0xFFF3A0) : Shade(p.plate, -0.1));
        img.FillShape(Ring(size / 2.0, size / 2.0, size / 2.0 - 1, 2), on ? p.accent : Shade(p.accent, 0.3));
        // disc is a diameter, hence the halving: a disc of 18 on a button of 26 leaves 4 pixels
        // around it.
        img.FillShape(Circle(size / 2.0, size / 2.0, disc / 2), Shade(p.accent, -0.3));
        set.Keyed(stem + (on ? "_btn_dn.plr" : "_btn_up.plr"), img);
    }
}

// Both coordinates are fractions of the width, so the icon expects a square image; on a lower one
// its bottom would be cut off. MakeMaskPanel uses it at 40 x 40.
void BrushIcon(Image& img, uint32_t ink) {
    const double w = img.Width();
    img.FillShape(Capsule(w * 0.72, w * 0.22, w * 0.42, w * 0.55, w * 0.07), ink);
    // The tip has a fixed pink and does not follow ink, so only the handle changes when the caller
    // passes another ink.
    img.FillShape(Ellipse(w * 0.34, w * 0.66, w * 0.13, w * 0.11), Rgb(0xFF6FA0));
}

// Measured by the width alone, like BrushIcon, and so also meant for square buttons.
void EraserIcon(Image& img, uint32_t ink) {
    const double w = img.Width();
    img.FillShape(Polygon({w * 0.2, w * 0.6, w * 0.55, w * 0.25, w * 0.8, w * 0.5, w * 0.45, w * 0.85}), ink);
    // Covers the lower left part of the block. Its upper corners lie exactly on the long edges of
    // the first polygon, so the two colours meet in a straight line across the eraser.
    img.FillShape(Polygon({w * 0.2, w * 0.6, w * 0.35, w * 0.45, w * 0.6, w * 0.7, w * 0.45, w * 0.85}),
                  Rgb(0xFFB0C8));
}

// A tilted square in ink with a drop beside it. The drop keeps its blue whatever the ink, and the
// measures again assume a square image.
void BucketIcon(Image& img, uint32_t ink) {
    const double w = img.Width();
    img.FillShape(Polygon({w * 0.22, w * 0.45, w * 0.5, w * 0.2, w * 0.78, w * 0.48, w * 0.5, w * 0.76}),
                  ink);
    img.FillShape(Circle(w * 0.78, w * 0.7, w * 0.08), Rgb(0x60A8FF));
}

// Draws one picture, the clockwise arrow, and mirrors it for the other direction, so the two icons
// stay exact mirror images when the drawing is changed.
IconPainter RotateIcon(bool clockwise) {
    return [clockwise](Image& img, uint32_t ink) {
        const double w = img.Width(), h = img.Height(), cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.28;
        // The arrow is drawn on an image of its own, because mirroring img itself would also
        // mirror what the caller has already painted there.
        Image art(img.Width(), img.Height());
        // Three quarters of a ring with the arrow head at its open end, turning clockwise.
        art.FillShape(
            Subtract(Ring(cx, cy, r, 3.5), Polygon({cx, cy, cx + 2 * r, cy - 2 * r, cx + 2 * r, cy})), ink);
        // The head sits on the right side of the ring and points down, which is the clockwise way
        // there. Its size is in fixed pixels, while the ring grows with the image.
        art.FillShape(Polygon({cx + r - 5, cy - 1, cx + r + 5, cy - 1, cx + r, cy + 6}), ink);
        // Blends the drawing over img pixel by pixel. For the other direction the columns are read
        // from the far side: at a width of 40, column 0 takes column 39.
        for (int32_t y = 0; y < img.Height(); ++y)
            for (int32_t x = 0; x < img.Width(); ++x)
                img.Blend(x, y, art.At(clockwise ? x : img.Width() - 1 - x, y));
    };
}

// The panel background of the mask road: 465 x 442 with the view's well and a hint.
Image PanelBackground(const Palette& p, const std::string& title, const std::string& hint, uint32_t seed) {
    Image img = Background(465, 442, p, "", seed);
    // The same title in translucent black, one pixel to the right and down, makes the shadow; it
    // must come before the coloured one.
    img.DrawText(16, 8, title, Serif(20, true), 0x50000000);
    img.DrawText(15, 7, title, Serif(20, true), p.accent);
    // The well has the size of the 264 x 314 face view and starts at y = 70, which limits the room
    // for the hint above it.
    Well(img, 47, 70, 264, 314, p);
    double y = 36;
    // Lines start at y = 36 and step by 13, so two lines end by 62, above the well at 70, while a
    // third would run into it. Keep hints short enough for two lines of 430 pixels.
    for (const std::string& line : WrapText(hint, Sans(10), 430)) {
        img.DrawText(16, int32_t(y), line, Sans(10), p.ink);
        y += 13;
    }
    // A thin border all round the panel.
    img.FillShape(Subtract(RoundRect(0, 0, 465, 442, 0), RoundRect(2, 2, 461, 438, 0)),
                  Shade(p.accent, -0.2));
    return img;
}

// Makes the drop shadow as two strips, one for the right side and one for the bottom. Their
// lengths are those of the 465 x 442 panel plus the strip's 10 pixels, so they have to change with
// PanelBackground.
void AddShadows(FileSet& set) {
    Image right(10, 452), bottom(475, 10);
    for (int32_t y = 0; y < 452; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            // The shadow is strongest next to the panel, fades outwards, and grows in over its
            // first ten rows. At x = 5, y = 5 the fade is 0.5 * 0.5 = 0.25, giving an alpha of 27.
            const double fade = (10 - x) / 10.0 * std::min(1.0, y / 10.0);
            right.Set(x, y, WithAlpha(0x000000, uint32_t(110 * fade)));
        }
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 475; ++x) {
            // Here the fade runs downwards, and both ends of the strip are softened over ten
            // pixels instead of just one.
            const double fade = (10 - y) / 10.0 * std::min(1.0, x / 10.0) * std::min(1.0, (475 - x) / 10.0);
            bottom.Set(x, y, WithAlpha(0x000000, uint32_t(110 * fade)));
        }
    set.Alpha("mask_shadowr.plr", right);
    set.Alpha("mask_shadowb.plr", bottom);
}

// Makes what the three mask panels have in common. background is the file stem of the panel
// picture, and forward the stem of the button that leads on; the other names are the same for each
// panel.
void MakeMaskPanel(FileSet& set, const Palette& p, const std::string& background, const std::string& title,
                   const std::string& hint, const std::string& forward, uint32_t seed) {
    set.Screen(background + ".plr", PanelBackground(p, title, hint, seed));
    AddShadows(set);
    // The label follows from the stem: "setup" reads "Done", anything else "Next". A new last step
    // under another stem would need its own case here.
    AddButton(set, forward, 80, 32, forward == "setup" ? "Done" : "Next", p);
    AddButton(set, "prev", 52, 32, "Back", p);
    AddButton(set, "cancel", 80, 32, "Cancel", p);
    AddButton(set, "clear", 60, 30, "Clear", p);
    // The last two numbers are the button's size and the diameter of its disc, so the small brush
    // is a disc of 5 on a button of 14.
    AddBrushButton(set, "brushl", 26, 18, p);
    AddBrushButton(set, "brushm", 24, 11, p);
    AddBrushButton(set, "brushs", 14, 5, p);
    AddIconButton(set, "paint", 40, 40, p, BrushIcon, true);
    AddIconButton(set, "erase", 40, 40, p, EraserIcon, true);
    AddIconButton(set, "fill", 40, 40, p, BucketIcon, true);
}

} // namespace

// The order matters in two places: the background must be finished before the banners are cut out
// of it, and the button rows must be complete before the first button is lettered.
void MakeFaceMenu(FileSet& set) {
    const Palette& p = palettes::kBeauty;
    Image bg = Background(640, 480, p, "Beauty", 51);
    Well(bg, 194, 67, 264, 314, p);
    // The movie, its poster and the bs_mask frame below repeat this 148 x 107, so a new size has
    // to be entered in all four places.
    Well(bg, 491, 321, 148, 107, p);
    bg.FillShape(RoundRect(0, 426, 640, 54, 0), WithAlpha(Shade(p.bottom, -0.3), 200)); // the strip
    bg.DrawText(14, 190, "Choose a category above,", Sans(11), p.ink);
    bg.DrawText(14, 204, "then an item in the strip.", Sans(11), p.ink);
    // A hand mirror in the free part of the left column (the nameplate comes below it, at 387).
    bg.FillShape(Capsule(95, 340, 95, 378, 7), Rgb(0xC89A3A));
    // The rim covers the top of the handle, and the glass, 8 pixels smaller all round, then leaves
    // a golden edge.
    bg.FillShape(Ellipse(95, 290, 58, 62), Rgb(0xC89A3A));
    // The glass shades from its top towards the lower right: 236 is its top edge and 45 its left
    // one. Across the ellipse the mix value runs from about 0.1 to 0.96, so it stays within 0 to
    // 1.
    bg.FillShapeWith(Ellipse(95, 290, 50, 54), [](double x, double y) {
        return Mix(Rgb(0xEAF4FF), Rgb(0xB8D4F0), (y - 236 + (x - 45) * 0.3) / 130);
    });
    bg.FillShape(Capsule(70, 270, 92, 246, 5), 0x70FFFFFF);
    // Three sparkles, each a cross of two capsules. Only the first entry names its type; the
    // others are converted to it, so its numbers must stay doubles.
    for (auto [x, y, r] : {std::tuple{40.0, 240.0, 4.0}, {150.0, 250.0, 3.0}, {158.0, 330.0, 4.5}})
        bg.FillShape(Union(Capsule(x - r * 2, y, x + r * 2, y, r * 0.35),
                           Capsule(x, y - r * 2, x, y + r * 2, r * 0.35)),
                     Rgb(0xFFFFFF));
    // bg is still needed after this, because the banners are cropped from it.
    set.Screen("beauty.plr", bg);
    AddMovie(set, "beauty.mov", MovieKind::kBeauty, 148, 107);
    set.Keyed("playmovie.plr", MoviePoster(148, 107, p, "Play movie"));
    set.Alpha("bs_mask.plr", Frame(148, 107, p, 5));

    struct B {
        const char* stem;
        int32_t w, h;
        const char* label;
    };
    // The height also serves as the row key below: 20, 26 and 34 form the three rows. Changing one
    // button's height takes it out of its row's common lettering.
    const B buttons[] = {
        {"main", 44, 20, "Main"},
        {"scrap", 66, 20, "Scrapbook"},
        {"import", 46, 20, "Import"},
        {"open", 38, 20, "Open"},
        {"save", 37, 20, "Save"},
        {"clear", 39, 20, "Clear"},
        {"re", 65, 20, "Masks"},
        {"undo", 38, 20, "Undo"},
        {"redo", 38, 20, "Redo"},
        {"quit", 40, 20, "Quit"},
        {"hair", 71, 26, "Hair"},
        {"hats", 36, 26, "Hats"},
        {"glasses", 82, 26, "Glasses"},
        {"eye", 73, 26, "Eye shadow"},
        {"blush", 47, 26, "Blush"},
        {"lip", 56, 26, "Lipstick"},
        {"jewel", 59, 26, "Jewelry"},
        {"viewback", 110, 34, "Back view"},
        {"viewcolor", 110, 34, "Close-up"},
    };
    // Each row (the command buttons, the category buttons, the view buttons) lettered in one size.
    std::map<int32_t, std::vector<std::tuple<std::string, int32_t, int32_t>>> rows;
    for (const B& b : buttons)
        rows[b.h].emplace_back(b.label, b.w, b.h);
    // A second pass, because the common letter size depends on the widths and labels of the whole
    // row.
    for (const B& b : buttons)
        AddButton(set, b.stem, b.w, b.h, b.label, p, false, CommonLabelPixels(rows[b.h]));
    // The custom-colour button lies under the swatch: a colour wheel on its face shows around it.
    set.Keyed("custom_btn_up.plr", IconButton(43, 45, p, Look::kUp, [](Image& img, uint32_t) {
                  // Twelve dots, 30 degrees apart, on a circle of radius 17 round the middle of
                  // the 43 x 45 button; the hue equals the angle. They reach 20 pixels from the
                  // centre and so stay inside the face.
                  for (int i = 0; i < 12; ++i)
                      img.FillShape(
                          Circle(21.5 + 17 * std::cos(i * M_PI / 6), 22.5 + 17 * std::sin(i * M_PI / 6), 3),
                          Hsl(i * 30, 0.8, 0.55));
              }));
    set.Keyed("custom_btn_dn.plr", IconButton(43, 45, p, Look::kDown, [](Image& img, uint32_t) {
                  // The same wheel with a lightness of 0.45 instead of 0.55 for the pressed look.
                  for (int i = 0; i < 12; ++i)
                      img.FillShape(
                          Circle(21.5 + 17 * std::cos(i * M_PI / 6), 22.5 + 17 * std::sin(i * M_PI / 6), 3),
                          Hsl(i * 30, 0.8, 0.45));
              }));
    set.Alpha("color_mask.plr", Frame(43, 45, p, 4));
    // The toggle shows hide_btn while every item is worn (a click hides the others) and show_btn
    // while only the current one is (a click shows them all again).
    set.Keyed("hide_btn.plr", Button(100, 32, "Hide others", p, Look::kUp));
    set.Keyed("show_btn.plr", Button(100, 32, "Show all", p, Look::kDown));
    AddIconButton(set, "scrollup", 30, 25, p, ArrowIcon(-90));
    AddIconButton(set, "scrolldn", 30, 25, p, ArrowIcon(90));

    struct Banner {
        const char* name;
        const char* text;
        uint32_t colour;
    };
    const Banner banners[] = {
        {"hatbanner", "Hats", Rgb(0xC0508A)},      {"hairbanner", "Hair styles", Rgb(0xA0603A)},
        {"glassbanner", "Glasses", Rgb(0x3A70B0)}, {"eyebanner", "Eye shadow", Rgb(0x7050C0)},
        {"blushbanner", "Blush", Rgb(0xE0607A)},   {"lipbanner", "Lipstick", Rgb(0xC02040)},
        {"jewelbanner", "Jewelry", Rgb(0xB08A20)},
    };
    // The top edge of each banner on the background, matched to banners by position. A new banner
    // needs an entry here too, as the loop counts banners and would otherwise read past this
    // array.
    const int32_t bannerY[] = {85, 93, 103, 63, 83, 86, 115};
    for (size_t i = 0; i < std::size(banners); ++i) {
        const Banner& b = banners[i];
        // Drawn over the background it covers, so its rounded corners blend in.
        Image img = bg.Crop(0, bannerY[i], 188, 56);
        img.FillShape(RoundRect(0, 0, 188, 56, 14), Shade(b.colour, -0.35));
        img.FillShapeWith(RoundRect(2, 2, 184, 52, 12),
                          [&](double, double y) { return Mix(Shade(b.colour, 0.45), b.colour, y / 56); });
        // This i hides the outer one inside the loop. The four dots grow from radius 4 to 7,
        // alternate between y = 12 and y = 42, and end at x = 184, inside the banner.
        for (int i = 0; i < 4; ++i)
            img.FillShape(Circle(150 + i * 9, 12 + (i % 2) * 30, 4 + i), 0x50FFFFFF);
        img.DrawTextCentred(92, 28, b.text, Serif(22, true), Rgb(0xFFFFFF));
        // The offset must equal the one used for the crop above, and bannerY[i] is again read with
        // the outer index.
        set.Screen(std::string(b.name) + ".plr", img, 0, bannerY[i]); // in step with the background
    }

    set.Keyed("brush_plate.plr", Plate(150, 66, p, 255));
    AddBrushButton(set, "brushl", 26, 18, p);
    AddBrushButton(set, "brushm", 24, 11, p);
    AddBrushButton(set, "brushs", 14, 5, p);
    for (auto [name, text] : {std::pair{"small", "Small"}, {"medium", "Medium"}, {"large", "Large"}}) {
        Image label(78, 20);
        label.DrawText(2, 2, text, Sans(12, true), p.accent);
        set.Keyed(std::string(name) + ".plr", label);
    }
    Image move(66, 20);
    move.DrawText(2, 2, "Move", Sans(12, true), p.accent);
    set.Keyed("move.plr", move);
    // Clockwise from the right, as DPad counts its angles; the order is not alphabetical and must
    // not be sorted.
    const std::string pad[8] = {"dpad_rght", "dpad_dnrght", "dpad_dn", "dpad_dnlft",
                                "dpad_lft",  "dpad_uplft",  "dpad_up", "dpad_uprght"};
    AddDPad(set, 54, p, "dpad_rest", pad);

    set.Alpha("selectf.plr", Marker(64, 51, Rgb(0xFF3C8C)));
    set.Keyed("custom_np.plr", Nameplate("Your own colour", Rgb(0xD64C86)));
}

// Uses the background and shadows of the mask panels but not MakeMaskPanel, since this step has
// arrows, scaling and turning in place of brushes.
void MakePositionFace(FileSet& set) {
    const Palette& p = palettes::kPosition;
    set.Screen("position.plr",
               PanelBackground(p, "Position your photo",
                               "Drag the photo or use the arrows so that the face fits the outline; "
                               "scale and turn it with the buttons on the right.",
                               61));
    AddShadows(set);
    // The alignment guide for the 264 x 314 face: the head outline, eye line and mouth mark.
    Image reg(face::kWidth, face::kHeight);
    const uint32_t line = WithAlpha(Rgb(0x2060E0), 200);
    // Cutting an ellipse 1.5 pixels smaller out of one 1.5 larger leaves an outline 3 pixels thick
    // at the axes, centred on the head shape that the first face mask also uses.
    reg.FillShape(Subtract(Ellipse(face::kCx, face::kCy, face::kRx + 1.5, face::kRy + 1.5),
                           Ellipse(face::kCx, face::kCy, face::kRx - 1.5, face::kRy - 1.5)),
                  line);
    for (double ex : {face::kEyeLeft, face::kEyeRight})
        reg.FillShape(Ring(ex, face::kEyeY, 13, 2), line);
    reg.FillShape(Capsule(face::kCx - 26, face::kLipY, face::kCx + 26, face::kLipY, 1.5), line);
    // The upright centre line is thinner and fainter than the rest, alpha 90 against 200.
    reg.FillShape(Capsule(face::kCx, face::kCy - 60, face::kCx, face::kCy + 60, 0.6),
                  WithAlpha(Rgb(0x2060E0), 90));
    set.Alpha("register.plr", reg);

    AddButton(set, "next", 80, 32, "Next", p);
    AddButton(set, "cancel", 80, 32, "Cancel", p);
    AddIconButton(set, "rotateccw", 40, 38, p, RotateIcon(false), true);
    AddIconButton(set, "rotatecw", 40, 38, p, RotateIcon(true), true);
    // The scale rocker: a vertical pill, plus at the top, minus at the bottom.
    for (int half = -1; half <= 1; ++half) {
        // half is -1 for minus pressed, 0 for rest and 1 for plus pressed; the three pictures
        // share one size so that they can replace each other.
        Image img(30, 70);
        img.FillShape(RoundRect(0, 0, 30, 70, 15), Shade(p.button, -0.45));
        img.FillShapeWith(RoundRect(1.5, 1.5, 27, 67, 13.5), [&](double, double y) {
            // The pill is split at half its height of 70. The pressed half gets one flat shade,
            // while the other keeps its part of the gradient.
            const bool lit = (half == 1 && y < 35) || (half == -1 && y >= 35);
            return lit ? Shade(p.button, -0.25) : Mix(Shade(p.button, 0.3), p.button, y / 70);
        });
        img.FillShape(Capsule(9, 17, 21, 17, 2), p.buttonInk);
        img.FillShape(Capsule(15, 11, 15, 23, 2), p.buttonInk);
        // The minus lies at y = 53, the mirror of the plus at 17 in a height of 70.
        img.FillShape(Capsule(9, 53, 21, 53, 2), p.buttonInk);
        const char* name = half == 0   ? "scale_btn_def.plr"
                           : half == 1 ? "scale_btn_up.plr"
                                       : "scale_btn_dn.plr";
        set.Keyed(name, img);
    }
    // The same clockwise order as the pad of the beauty menu, under this panel's own names.
    const std::string pad[8] = {"move_btn_rgt", "move_btn_dr", "move_btn_dn", "move_btn_dl",
                                "move_btn_lft", "move_btn_ul", "move_btn_up", "move_btn_ur"};
    AddDPad(set, 54, p, "move_btn_def", pad);
}

void MakeDefineFace(FileSet& set) {
    MakeMaskPanel(set, palettes::kMask, "maskf", "Mark your face",
                  "Paint away everything that is not face: hair, background, shoulders. "
                  "Erase brings the photo back.",
                  "next", 71);
    // The first face mask: the face oval with the neck below it.
    Image mask(face::kWidth, face::kHeight, 0x00FFFFFF);
    // The form is drawn separately because only its coverage is wanted; mask itself starts as
    // white with alpha 0.
    Image shape(face::kWidth, face::kHeight);
    shape.FillShape(Union(Ellipse(face::kCx, face::kCy, face::kRx, face::kRy),
                          RoundRect(face::kCx - 30, face::kCy + 60, 60, 120, 12)),
                    Rgb(0xFFFFFF));
    // Takes over just the alpha, so soft edge pixels remain pure white at partial strength and
    // pixels outside the form are white but fully transparent.
    for (int32_t y = 0; y < face::kHeight; ++y)
        for (int32_t x = 0; x < face::kWidth; ++x)
            mask.Set(x, y, WithAlpha(0xFFFFFF, AlphaOf(shape.At(x, y))));
    set.Alpha("face_mask.plr", mask);
}

// Has no starting mask of its own, unlike MakeDefineFace; it adds the panel and nothing else.
void MakeMaskNeck(FileSet& set) {
    MakeMaskPanel(set, palettes::kMask, "maskn", "Mark your neck",
                  "Paint away what is not face or neck; the neck lets the fashion scenes join your face "
                  "to the body.",
                  "next", 72);
}

// Passes "setup" as the forward stem, which makes MakeMaskPanel letter that button "Done", as the
// hint promises.
void MakeDefineLips(FileSet& set) {
    MakeMaskPanel(set, palettes::kMask, "maskl", "Paint your lips",
                  "Paint over your lips: painted parts turn red. Fill closes an outline; Done finishes.",
                  "setup", 73);
}

void MakeFeature(FileSet& set) {
    const Palette& p = palettes::kBeauty;
    Image plate = Plate(195, 206, p, 230);
    // Dithering changes the plate itself, so it has to come before the plate is handed to the set.
    plate.DitherForScreen(); // blended into the 16-bit screen: no bands in its gradient
    set.Alpha("variation_plate.plr", plate);
    AddButton(set, "close", 60, 26, "Close", p);
}

} // namespace samplemedia
