// Splash, cursors, brushes, fonts, sounds, the progress plate, credits and the files beside Media/.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "host/codecs/jpeg_compress.h"
#include "tools/samplemedia/folders.h"
#include "tools/samplemedia/movies.h"
#include "tools/samplemedia/photo.h"
#include "tools/samplemedia/sound.h"

namespace samplemedia {

namespace face {

void Draw(Image& img, double x, double y, double s, uint32_t skin) {
    auto X = [&](double v) { return x + v * s; };
    auto Y = [&](double v) { return y + v * s; };
    img.FillShape(RoundRect(X(kCx - 26), Y(kCy + 90), 52 * s, 80 * s, 10 * s), Shade(skin, -0.08)); // neck
    img.FillShape(Ellipse(X(kCx), Y(kCy), kRx * s, kRy * s), skin);
    const uint32_t eye = Rgb(0x3B2A20);
    // White, iris and pupil must stay in this order, since each smaller shape covers the middle of
    // the one before.
    for (double ex : {kEyeLeft, kEyeRight}) {
        img.FillShape(Ellipse(X(ex), Y(kEyeY), 15 * s, 9 * s), Rgb(0xFFFFFF));
        img.FillShape(Circle(X(ex), Y(kEyeY), 6 * s), Rgb(0x4F7FB0));
        img.FillShape(Circle(X(ex), Y(kEyeY), 3 * s), eye);
        img.FillShape(Capsule(X(ex - 16), Y(kEyeY - 20), X(ex + 14), Y(kEyeY - 23), 2.2 * s), Rgb(0x6A4A30));
    }
    img.FillShape(Capsule(X(kCx), Y(kEyeY + 18), X(kCx - 6), Y(kEyeY + 48), 2 * s), Shade(skin, -0.25));
    img.FillShape(Ellipse(X(kCx), Y(kLipY), 24 * s, 9 * s), Rgb(0xC9505E));
    img.FillShape(Capsule(X(kCx - 22), Y(kLipY), X(kCx + 22), Y(kLipY), 0.9 * s), Rgb(0x8A2A36));
}

void DrawWithHair(Image& img, double x, double y, double s, uint32_t skin, uint32_t hair) {
    auto X = [&](double v) { return x + v * s; };
    auto Y = [&](double v) { return y + v * s; };
    // The hair behind the head is 108 units wide on either side of the middle in both shapes, so
    // the sides of the ellipse run on into the straight fall, which ends at 300.
    img.FillShape(Union(Ellipse(X(kCx), Y(kCy - 8), (kRx + 20) * s, (kRy + 8) * s),
                        RoundRect(X(kCx - 108), Y(kCy), 216 * s, 150 * s, 50 * s)),
                  Shade(hair, -0.15));
    // The face goes between the two hair layers: over the back hair, under the fringe. The ellipse
    // cut from the fringe has its top at 212 - 128 = 84, so the hair stops above the brows at
    // about 115.
    Draw(img, x, y, s, skin);
    // The fringe: the top of the head down to a curve over the forehead.
    img.FillShape(Subtract(Ellipse(X(kCx), Y(kCy - 14), (kRx + 12) * s, (kRy - 2) * s),
                           Ellipse(X(kCx), Y(kCy + 62), (kRx + 40) * s, 128 * s)),
                  hair);
}

} // namespace face

void MakeSplash(FileSet& set) {
    const Palette& p = palettes::kSplash;
    Image splash = Background(640, 480, p, "", 11);
    // A star burst behind the title.
    for (int i = 0; i < 12; ++i) {
        // Twelve rays start 30 degrees apart and are about 13 degrees wide, which leaves gaps
        // between them. At 420 pixels they reach past the left, right and bottom edges when
        // pointing straight at them.
        const double a = i * M_PI / 6, b = a + M_PI / 14;
        splash.FillShape(Polygon({320, 200, 320 + 420 * std::cos(a), 200 + 420 * std::sin(a),
                                  320 + 420 * std::cos(b), 200 + 420 * std::sin(b)}),
                         0x18FFFFFF);
    }
    // At this place and scale the neck ends near 215 + 320 * 0.68 = 433, just above the line of
    // text at 455.
    face::DrawWithHair(splash, 230, 215, 0.68, Rgb(0xF3C9A8), Rgb(0x8A4A2A));
    // The shadow is the same title two pixels right and down, and has to be drawn before the
    // coloured one.
    splash.DrawTextCentred(322, 122, "Corvella", Serif(72, true), 0x60000000);
    splash.DrawTextCentred(320, 120, "Corvella", Serif(72, true), p.accent);
    splash.DrawTextCentred(320, 178, "the virtual makeover studio", Serif(22), Rgb(0xFFFFFF));
    splash.DrawTextCentred(320, 455, "Sample media made by the Corvella generator", Sans(12), 0xC0FFFFFF);
    set.Screen("splash_wizard.plr", splash);

    Image backdrop = Background(640, 480, p, "", 12);
    // The well has the 320 x 240 size of the movie added below and is centred across the 640
    // pixels; change the two together.
    Well(backdrop, 160, 100, 320, 240, p);
    backdrop.DrawTextCentred(320, 60, "Corvella presents", Serif(26, true), p.accent);
    backdrop.DrawTextCentred(320, 380, "Click or press a key to go on", Sans(14), Rgb(0xFFFFFF));
    set.Screen("backdrop.plr", backdrop);
    AddMovie(set, "ZOV.mov", MovieKind::kLogo, 320, 240);
}

namespace {

constexpr uint32_t kCursorInk = Rgb(0x1A1A1A), kCursorFill = Rgb(0xFFFFFF);

// A shape with a dark outline and a white inside, cut hard for the key.
void Outlined(Image& img, const Distance& shape, uint32_t fill = kCursorFill) {
    // The whole shape is laid in ink first, then filled again with 1.3 added to its distance,
    // which pulls the edge inwards. A point 1 pixel inside has distance -1, becomes 0.3 and so
    // stays ink. The old bounds still serve because the second shape is smaller.
    img.FillShape(shape, kCursorInk, false);
    img.FillShape(
        {[shape](double x, double y) { return shape(x, y) + 1.3; }, shape.x0, shape.y0, shape.x1, shape.y1},
        fill, false);
}

// The odd size puts the centre, 16.5, in the middle of pixel 16. The wide white ring goes under
// the thin dark one, so the mark shows on light and dark pictures alike. The lower limit on the
// radius acts only for diameters under 3.
Image RingCursor(double diameter) {
    Image img(33, 33);
    const double r = std::max(1.5, diameter / 2);
    img.FillShape(Ring(16.5, 16.5, r, 3), kCursorFill, false);
    img.FillShape(Ring(16.5, 16.5, r, 1.2), kCursorInk, false);
    img.FillShape(Circle(16.5, 16.5, 1.0), kCursorInk, false);
    return img;
}

// Palm, fingers and thumb are joined into one shape before outlining, so the outline runs round
// the whole hand and not between its parts. Closing the hand starts the fingers at 7 instead of 2
// or 3.5.
Image HandCursor(bool closed) {
    Image img(18, 18);
    Distance palm = RoundRect(3, closed ? 7 : 8, 12, 9, 4);
    Distance hand = palm;
    for (int i = 0; i < 4; ++i) {
        const double fx = 4.5 + i * 3;
        hand = Union(hand, Capsule(fx, closed ? 7 : 2 + (i == 0 || i == 3 ? 1.5 : 0), fx, 10, 1.6));
    }
    hand = Union(hand, Capsule(3.5, 12, 1, closed ? 9 : 7.5, 1.6));
    Outlined(img, hand);
    return img;
}

} // namespace

void MakeCursors(FileSet& set) {
    Image pointer(20, 22);
    Outlined(pointer, Polygon({6.5, 0.5, 6.5, 17, 10, 13.5, 13, 20, 15.5, 19, 12.5, 12.5, 17.5, 12.5}));
    set.Keyed("pointer.plr", pointer);
    set.Keyed("hand.plr", HandCursor(false));
    set.Keyed("grab.plr", HandCursor(true));

    Image fill(24, 24); // a tipped paint pot pouring at (13, 14)
    Outlined(fill, Polygon({2, 9, 10, 2, 18, 10, 10, 18}), Rgb(0xE8E8F0));
    // The paint is added after the outlining, so it covers the pot's dark edge where it spills and
    // has no outline of its own.
    fill.FillShape(Polygon({13, 11, 18, 10, 15, 15}), Rgb(0x3070E0), false);
    fill.FillShape(Circle(13.5, 14.5, 2.2), Rgb(0x3070E0), false);
    set.Keyed("fill_cursor.plr", fill);

    Image dropper(16, 16); // the tip at the bottom-left corner
    Outlined(dropper, Union(Capsule(1, 15, 9, 7, 1.8), Circle(11.5, 4.5, 3.8)), Rgb(0xD8E8FF));
    set.Keyed("dropper_cursor.plr", dropper);

    // These diameters follow the table in MakeBrushes: face brushes have the same size, lip rings
    // are four times the brush (2, 4, 6 become 8, 16, 24). A change to one table needs the same
    // change in the other.
    const std::pair<const char*, double> rings[] = {
        {"brushmu_s", 10}, {"brushmu_m", 18}, {"brushmu_l", 30},  {"brush_s", 6},     {"brush_m", 12},
        {"brush_l", 24},   {"brushlip_s", 8}, {"brushlip_m", 16}, {"brushlip_l", 24},
    };
    for (const auto& [name, d] : rings)
        set.Keyed(std::string(name) + ".plr", RingCursor(d));
}

void MakeBrushes(FileSet& set) {
    struct BrushSpec {
        const char* name;
        double diameter;
        bool soft;
    };
    // Lip brushes paint the unzoomed lip area, four times smaller than they look on screen.
    const BrushSpec brushes[] = {
        {"brush_mus", 10, true},  {"brush_mum", 18, true},  {"brush_mul", 30, true},
        {"brushs", 6, false},     {"brushm", 12, false},    {"brushl", 24, false},
        {"brushlip_s", 2, false}, {"brushlip_m", 4, false}, {"brushlip_l", 6, false},
    };
    for (const BrushSpec& b : brushes) {
        // Odd sizes put the centre on a pixel; two clear pixels lie on every side.
        const int32_t size = 2 * int32_t(std::ceil(b.diameter / 2)) + 5;
        // The colour is white everywhere, even where clear; only the alpha carries the brush's
        // shape.
        Image img(size, size, 0x00FFFFFF);
        const double c = size / 2.0, r = b.diameter / 2;
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) {
                const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
                double a = 0;
                // A soft brush falls off as a squared cosine: full at the centre, half at half the
                // radius, nothing at the rim. A hard one is solid with a one-pixel ramp across its
                // edge: for radius 1, a pixel at distance 1 gets 0.5, stored as 128, and a
                // diagonal neighbour about 0.09, stored as 22.
                if (b.soft)
                    a = d < r ? std::pow(std::cos(d / r * M_PI / 2), 2) : 0;
                else
                    a = std::clamp(r + 0.5 - d, 0.0, 1.0);
                img.Set(x, y, WithAlpha(0xFFFFFF, uint32_t(std::lround(a * 255))));
            }
        set.Alpha(std::string(b.name) + ".plr", img);
    }
}

void MakeFonts(FileSet& set) {
    // The number in a file name is not the size drawn: the sizes are those passed to Sans.
    set.Add("Geneva10Black.spx", SpriteFont(Sans(11)));
    set.Add("Geneva9Black.spx", SpriteFont(Sans(10)));
    set.Add("Futura.spx", SpriteFont(Sans(13)));
}

void MakeSounds(FileSet& set) {
    set.Add("click_1.wav", WaveFile(sound::Click(), sound::kRate, 1, 16));
    set.Add("roll.wav", WaveFile(sound::Roll(), sound::kRate, 1, 8));
    set.Add("ding.wav", WaveFile(sound::Ding(), sound::kRate, 1, 16));
}

void MakeProgress(FileSet& set) {
    const Palette& p = palettes::kProgress;
    Image plate = Plate(280, 110, p, 225);
    plate.DrawTextCentred(140, 36, "Loading, one moment...", Serif(17, true), p.accent);
    // The bar's bed at (25, 67), 230 x 20: a thin frame around it.
    plate.FillShape(Subtract(RoundRect(21, 63, 238, 28, 6), RoundRect(25, 67, 230, 20, 2)),
                    Shade(p.accent, -0.2));
    plate.DitherForScreen(); // blended into the 16-bit screen: no bands in its gradient
    set.Alpha("progress.plr", plate);
}

void MakeCredits(FileSet& set) {
    const Palette& p = palettes::kCredits;
    const std::vector<std::vector<std::string>> pages = {
        {"Credits", "", "Corvella, a virtual makeover studio", "", "Engine: Vistrel2 multimedia engine",
         "Picture kit: layers, brushes and masks", "", "Every picture, font, sound, tune and movie",
         "of this sample set was drawn and composed", "by the set's own generator.", "",
         "Press Page Down for more."},
        {"Thank you", "", "Sample photograph: the public-domain", "portrait shipped with scikit-image.", "",
         "Fonts: DejaVu and Liberation families.", "", "Thanks to everyone who tried on a hat,",
         "a hair style or a new shade of blush", "while this program grew.", "",
         "Have fun with your new look!"},
    };
    // File numbers come from the position in the list, so the first page is credits01.plr. Empty
    // strings still move y down and make the blank lines. A page of twelve lines puts its last at
    // 140 + 10 * 24 = 380, inside the well, which ends at 440.
    for (size_t i = 0; i < pages.size(); ++i) {
        Image img = Background(640, 480, p, "", uint32_t(40 + i));
        Well(img, 90, 60, 460, 380, p);
        double y = 100;
        for (size_t line = 0; line < pages[i].size(); ++line) {
            const bool title = line == 0;
            img.DrawTextCentred(320, y, pages[i][line], title ? Serif(30, true) : Sans(16),
                                title ? p.accent : p.ink);
            y += title ? 40 : 24;
        }
        char name[64];
        std::snprintf(name, sizeof name, "credits%02zu.plr", i + 1);
        set.Screen(name, img);
    }
    // The three share the top row: one size of lettering.
    const int32_t px = CommonLabelPixels({{"Next", 62, 24}, {"Back", 62, 24}, {"Main", 38, 24}});
    // The sizes here repeat those given to CommonLabelPixels; if they drift apart, the shared
    // lettering is worked out for the wrong buttons.
    AddButton(set, "next", 62, 24, "Next", p, false, px);
    AddButton(set, "prev", 62, 24, "Back", p, false, px);
    AddButton(set, "main", 38, 24, "Main", p, false, px);
}

void MakeConfig(FileSet& set) {
    const std::string text = "[GLIMORA]\r\nNotFullScreen=1\r\n";
    set.AddBeside("config.ini", Bytes(text.begin(), text.end()));
}

void MakeCDAudio(FileSet& set) {
    // Track 1 is the disc's data track: no file.
    for (int track = 2; track <= 6; ++track) {
        // Tunes count from 0 and tracks from 2, so track 2 plays tune 0 and track 6 plays tune 4.
        std::vector<float> samples = sound::Tune(track - 2);
        char name[64];
        if (track == 4) { // one track of the disc is FLAC, the others WAVE
            std::snprintf(name, sizeof name, "CDAudio/track%02d.flac", track);
            std::string error;
            // An empty result is taken as failure, with the reason in error.
            Bytes flac = Flac(samples, sound::kRate, 2, &error);
            if (flac.empty())
                set.Fail(std::string("cannot make ") + name + ": " + error);
            set.AddBeside(name, std::move(flac));
            continue;
        }
        std::snprintf(name, sizeof name, "CDAudio/track%02d.wav", track);
        set.AddBeside(name, WaveFile(samples, sound::kRate, 2, 16));
    }
}

// A missing photograph is not an error for the set: the reason goes to the note callback, if there
// is one, and no file is added. An empty photoSource selects the default source.
void MakePhotoService(FileSet& set, const Options& options) {
    const std::string source = options.photoSource.empty() ? DefaultPhotoSource() : options.photoSource;
    Bytes jpeg;
    std::string why;
    if (!PhotoAsJpeg(source, &jpeg, &why)) {
        if (options.note)
            options.note("samplemedia: no sample photograph (" + why + "); PhotoService/Inbox stays empty");
        return;
    }
    set.AddBeside("PhotoService/Inbox/astronaut.jpg", std::move(jpeg));
}

} // namespace samplemedia
