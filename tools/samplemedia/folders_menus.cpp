// The main menu, the settings panel, the fashion menu and the scrapbook.
#include <cmath>
#include <tuple>

#include "tools/samplemedia/folders.h"
#include "tools/samplemedia/movies.h"

namespace samplemedia {

namespace {

// Arrow icons for scroll buttons: up when dir is -1, down when 1.
IconPainter Arrow(int dir) {
    // dir is used as a sign on the y offsets, so the base and tip swap sides. In a 16 x 24 image s
    // is 4.48; with dir 1 the base lies about 2.7 pixels above the middle and the tip 3.6 below
    // it.
    return [dir](Image& img, uint32_t ink) {
        const double w = img.Width(), h = img.Height(), cx = w / 2, cy = h / 2;
        const double s = std::min(w, h) * 0.28;
        img.FillShape(
            Polygon({cx - s, cy - dir * s * 0.6, cx + s, cy - dir * s * 0.6, cx, cy + dir * s * 0.8}), ink);
    };
}

// A slider track: a rounded groove along the long side.
Image Track(int32_t w, int32_t h, const Palette& p) {
    // The direction is taken from the sides: wider than high makes a horizontal track, anything
    // else, a square included, a vertical one.
    Image img(w, h);
    img.FillShape(RoundRect(0, 0, w, h, std::min(w, h) / 2.0), Shade(p.accent, -0.3));
    // One pixel smaller on each side, with the corner radius reduced by one as well, so the rim
    // keeps an even width round the ends. The gradient runs across the short side, which makes the
    // track look hollow.
    img.FillShapeWith(RoundRect(1, 1, w - 2, h - 2, std::min(w, h) / 2.0 - 1), [&](double x, double y) {
        return w > h ? Mix(Shade(p.plate, -0.25), p.plate, y / h)
                     : Mix(Shade(p.plate, -0.25), p.plate, x / w);
    });
    // The groove is 4 pixels thick and stops 6 pixels before each end: on a 200 x 20 track it runs
    // from x = 6 to 194 and from y = 8 to 12.
    if (w > h)
        img.FillShape(RoundRect(6, h / 2.0 - 2, w - 12, 4, 2), Shade(p.accent, -0.1));
    else
        img.FillShape(RoundRect(w / 2.0 - 2, 6, 4, h - 12, 2), Shade(p.accent, -0.1));
    return img;
}

// A slider thumb: a round-ended knob with grip lines.
Image Thumb(int32_t w, int32_t h, const Palette& p, bool down) {
    // The knob is an ordinary button face without lettering, so thumbs follow the palette and the
    // pressed look of the buttons.
    Image img = Button(w, h, "", p, down ? Look::kDown : Look::kUp);
    // The grip lines depend on the thumb's own shape, not on its track: a 20 x 14 thumb gets
    // upright lines even though its track is vertical.
    const bool wide = w > h;
    for (int i = -1; i <= 1; ++i) {
        if (wide)
            img.FillShape(Capsule(w / 2.0 + i * 4, h * 0.3, w / 2.0 + i * 4, h * 0.7, 0.8), 0xA0FFFFFF);
        else
            img.FillShape(Capsule(w * 0.3, h / 2.0 + i * 4, w * 0.7, h / 2.0 + i * 4, 0.8), 0xA0FFFFFF);
    }
    return img;
}

void AddThumb(FileSet& set, const std::string& stem, int32_t w, int32_t h, const Palette& p) {
    set.Keyed(stem + "_up.plr", Thumb(w, h, p, false));
    set.Keyed(stem + "_dn.plr", Thumb(w, h, p, true));
}

// Positions are cut to whole pixels, so fractions are dropped and not rounded.
void Label(Image& img, double x, double y, const std::string& text, const Palette& p, int32_t px = 13) {
    img.DrawText(int32_t(x), int32_t(y), text, Sans(px, true), p.accent);
}

} // namespace

void MakeMainMenu(FileSet& set) {
    const Palette& p = palettes::kMain;
    Image bg = Background(640, 480, p, "", 21);
    // The shadow of the name, two pixels right and down; it has to be drawn before the coloured
    // lettering.
    bg.DrawText(352, 18, "Corvella", Serif(54, true), 0x50000000);
    bg.DrawText(350, 16, "Corvella", Serif(54, true), p.accent);
    bg.DrawText(356, 86, "Choose where to go", Sans(15, true), Rgb(0xFFFFFF));
    face::DrawWithHair(bg, 480, 140, 0.55, Rgb(0xF1C7A4), Rgb(0xE0B860));
    // Both wells repeat the sizes of the movies added below, 176 x 112 and 160 x 120. A movie of
    // another size would no longer fill its well.
    Well(bg, 108, 5, 176, 112, p);                                          // the idle movie
    Well(bg, 0, 256, 160, 120, p);                                          // the introduction movie
    bg.FillShape(RoundRect(70, 386, 570, 92, 18), WithAlpha(p.plate, 120)); // behind the buttons
    set.Screen("main.plr", bg);

    AddMovie(set, "main.mov", MovieKind::kIntro, 160, 120);
    AddMovie(set, "main_idle.mov", MovieKind::kIdle, 176, 112);
    // The poster and the frame after it have the size of main.mov, so they can lie exactly over
    // it.
    set.Keyed("playmovie.plr", MoviePoster(160, 120, p, "Play the introduction"));
    set.Alpha("mm_mask.plr", Frame(160, 120, p, 5));

    struct CaptionSpec {
        const char* name;
        const char* text;
    };
    // The names are not simply the button stems: the beauty makeover button has the stem "face",
    // while its text is stored as "beauty", and "intro" belongs to no button.
    const CaptionSpec captions[] = {
        {"intro", "Point at a button to see where it leads"},
        {"beauty", "Try on hair, hats and make-up"},
        {"scene", "Put your face into a fashion scene"},
        {"tips", "Read beauty tips, page by page"},
        {"quiz", "Take a quiz about yourself"},
        {"scrap", "Browse the looks you saved"},
        {"settings", "Music, sound and movies"},
        {"credits", "Who made Corvella"},
        {"quit", "Leave Corvella"},
    };
    // One size for all captions, 320 x 40, so that one can take the place of another without
    // leaving parts of it visible.
    for (const CaptionSpec& c : captions)
        set.Keyed(std::string(c.name) + ".plr", Caption(320, 40, c.text, p, 16));

    struct ButtonSpec {
        const char* stem;
        int32_t w, h;
        const char* label;
    };
    const ButtonSpec buttons[] = {
        {"face", 190, 22, "Beauty makeover"}, {"quiz", 190, 22, "Quizzes"},
        {"scene", 190, 24, "Fashion scenes"}, {"scrap", 175, 24, "Scrapbook"},
        {"credits", 125, 24, "Credits"},      {"tips", 190, 30, "Beauty tips"},
        {"settings", 175, 30, "Settings"},    {"quit", 95, 30, "Quit"},
    };
    // No common letter size is passed here, unlike in the scene and scrapbook menus.
    for (const ButtonSpec& b : buttons)
        AddButton(set, b.stem, b.w, b.h, b.label, p, true);
}

void MakeSettings(FileSet& set) {
    const Palette& p = palettes::kSettings;
    Image panel = Plate(500, 300, p, 235);
    panel.DrawText(22, 8, "Settings", Serif(24, true), p.accent);
    Label(panel, 25, 44, "CD tracks", p, 12);
    Well(panel, 25, 61, 123, 174, p);
    // The headings are centred on x = 239, 345 and 445, one for each of the three columns of
    // controls.
    panel.DrawTextCentred(239, 96, "Music", Sans(12, true), p.accent);
    panel.DrawTextCentred(345, 96, "Sound", Sans(12, true), p.accent);
    panel.DrawText(210, 232, "louder at the top", Sans(10), p.ink);
    panel.DrawTextCentred(445, 96, "Movies", Sans(12, true), p.accent);
    // Comes after the last text and before the panel is added, so the finished picture is what
    // gets dithered.
    panel.DitherForScreen(); // blended into the 16-bit screen: no bands in its gradient
    set.Alpha("settings.plr", panel);

    // Gutters: 01 the track list's, 02 music, 03 sound (all vertical).
    set.Keyed("gutter_01.plr", Track(12, 126, p));
    // Higher than wide, so Track draws them vertically; the note "louder at the top" on the panel
    // relies on that.
    set.Keyed("gutter_02.plr", Track(20, 120, p));
    set.Keyed("gutter_03.plr", Track(20, 120, p));
    // Higher than wide, so this thumb gets lying grip lines, unlike the next two.
    AddThumb(set, "slider_01", 12, 18, p);
    AddThumb(set, "slider_02", 20, 14, p); // thumbs as wide as their gutters: the slider is its track's size
    AddThumb(set, "slider_03", 20, 14, p);
    // The two states are different pictures of one size, not a pressed pair: "off" has the down
    // look as a lasting state.
    set.Keyed("movies_on.plr", Button(80, 40, "Movies on", p, Look::kUp));
    set.Keyed("movies_off.plr", Button(80, 40, "Movies off", p, Look::kDown));

    // Stores two finished pictures under the _up and _dn names. The images come by value and are
    // moved on, so the temporaries passed below need no extra copy.
    auto pair = [&](const std::string& stem, Image up, Image dn) {
        set.Keyed(stem + "_up.plr", std::move(up));
        set.Keyed(stem + "_dn.plr", std::move(dn));
    };
    pair("scroll_up", IconButton(16, 24, p, Look::kUp, Arrow(-1)),
         IconButton(16, 24, p, Look::kDown, Arrow(-1)));
    pair("scroll_dn", IconButton(16, 22, p, Look::kUp, Arrow(1)),
         IconButton(16, 22, p, Look::kDown, Arrow(1)));
    // The three track buttons sit in one row: one size of lettering.
    const int32_t px = CommonLabelPixels({{"Stop", 54, 28}, {"Repeat", 52, 28}, {"All tracks", 70, 28}});
    // The widths and heights here must match those given to CommonLabelPixels above; with other
    // sizes the common lettering might no longer fit.
    pair("stop", Button(54, 28, "Stop", p, Look::kUp, px), Button(54, 28, "Stop", p, Look::kDown, px));
    pair("loop_track", Button(52, 28, "Repeat", p, Look::kUp, px),
         Button(52, 28, "Repeat", p, Look::kDown, px));
    pair("loop_all", Button(70, 28, "All tracks", p, Look::kUp, px),
         Button(70, 28, "All tracks", p, Look::kDown, px));
    pair("main", Button(70, 30, "Done", p, Look::kUp), Button(70, 30, "Done", p, Look::kDown));
}

void MakeSceneMenu(FileSet& set) {
    const Palette& p = palettes::kFashion;
    Image bg = Background(640, 480, p, "Fashion", 31);
    Well(bg, 124, 76, 483, 311, p);
    // The same 120 x 90 as fashion.mov, its poster and the cv_mask frame.
    Well(bg, 0, 169, 120, 90, p);
    bg.FillShape(RoundRect(0, 426, 640, 54, 0), WithAlpha(Shade(p.bottom, -0.3), 200)); // the strip
    // Each label ends just before its track (colour at 265, light at 495); "Light" has only the gap
    // after the colour track (which ends at 465), and both take the size that fits it.
    int32_t px = 12, lightW = 0, colourW = 0, h = 0;
    // Tries 12, 11 and 10 pixels and keeps the first size at which "Light" fits into 28, the gap
    // from the colour track's end at 465 to the label's end at 493. If none fits, px leaves the
    // loop as 9.
    for (; px > 9; --px) {
        MeasureText("Light", Sans(px, true), &lightW, &h);
        if (lightW <= 28)
            break;
    }
    // Measured again because after a loop without a fit, lightW still holds the width at size 10,
    // not at 9.
    MeasureText("Light", Sans(px, true), &lightW, &h);
    MeasureText("Colour", Sans(px, true), &colourW, &h);
    // The width is subtracted to align the labels by their right ends: "Colour" ends at 262, three
    // pixels before its track, and "Light" at 493, two before its own.
    Label(bg, 262 - colourW, 30, "Colour", p, px);
    Label(bg, 493 - lightW, 30, "Light", p, px);
    bg.DrawText(10, 280, "Pick a scene", Sans(12, true), p.ink);
    bg.DrawText(10, 296, "from the strip", Sans(12), p.ink);
    set.Screen("scene.plr", bg);
    AddMovie(set, "fashion.mov", MovieKind::kFashion, 120, 90);
    set.Keyed("playmovie.plr", MoviePoster(120, 90, p, "Play movie"));
    set.Alpha("cv_mask.plr", Frame(120, 90, p, 4));
    // The lengths go with the positions above: 265 + 200 = 465 is the end of the colour track, and
    // the label gap is worked out from it.
    set.Keyed("color_track.plr", Track(200, 20, p));
    set.Keyed("light_track.plr", Track(130, 20, p));
    // As high as the 20 pixel tracks, so the thumb fills its track from edge to edge.
    set.Keyed("scene_slider_up.plr", Thumb(14, 20, p, false));
    set.Keyed("scene_slider_dn.plr", Thumb(14, 20, p, true));
    set.Alpha("selector.plr", Marker(64, 51, Rgb(0xFFB000)));

    struct B {
        const char* stem;
        int32_t w;
        const char* label;
    };
    const B buttons[] = {{"main", 41, "Main"}, {"scrap", 64, "Scrapbook"}, {"open", 60, "Open"},
                         {"save", 34, "Save"}, {"auto", 70, "Auto"},       {"reset", 35, "Reset"},
                         {"undo", 36, "Undo"}, {"redo", 36, "Redo"},       {"quit", 38, "Quit"}};
    std::vector<std::tuple<std::string, int32_t, int32_t>> row; // the top row, lettered in one size
    // The height of 20 is written here and again in the AddButton call below; both must agree for
    // the common size to fit.
    for (const B& b : buttons)
        row.emplace_back(b.label, b.w, 20);
    const int32_t rowPx = CommonLabelPixels(row);
    for (const B& b : buttons)
        AddButton(set, b.stem, b.w, 20, b.label, p, false, rowPx);
    AddIconButton(set, "scrollup", 30, 25, p, Arrow(-1));
    AddIconButton(set, "scrolldn", 30, 25, p, Arrow(1));
}

void MakeScrapScene(FileSet& set) {
    const Palette& p = palettes::kScrap;
    Image bg = Background(640, 480, p, "Scrapbook", 41);
    // The two wells share their top at 177 and their height of 282, so they line up along both
    // edges.
    Well(bg, 21, 177, 331, 282, p);
    Well(bg, 370, 177, 221, 282, p);
    Label(bg, 362, 82, "Folder", p, 12);
    bg.DrawText(30, 160, "Preview", Sans(12, true), p.accent);
    set.Screen("scrapbook.plr", bg);

    struct B {
        const char* stem;
        int32_t w, h;
        const char* label;
    };
    // The height decides the group: 20 marks a command button, anything else a list button. Giving
    // a command another height would move it to the list lettering.
    const B buttons[] = {
        {"return", 50, 20, "Back"},
        {"export", 48, 20, "Export"},
        {"page", 70, 20, "Page setup"},
        {"print", 40, 20, "Print"},
        {"delete", 50, 20, "Delete"},
        {"quit", 40, 20, "Quit"},
        {"inkjet_print", 92, 20, "Inkjet print"},
        {"photo_print", 96, 20, "Order prints"},
        {"photo_save", 120, 20, "Save online"},
        {"change", 70, 20, "Change..."},
        {"face", 80, 24, "Faces"},
        {"scene", 80, 24, "Fashion"},
        {"fs", 80, 24, "Both"},
    };
    // The command buttons lettered in one size, the three list buttons in another.
    std::vector<std::tuple<std::string, int32_t, int32_t>> commands, lists;
    // The conditional yields one of the two vectors itself, not a copy, so emplace_back fills the
    // real list. Both must be complete before the sizes are worked out.
    for (const B& b : buttons)
        (b.h == 20 ? commands : lists).emplace_back(b.label, b.w, b.h);
    const int32_t commandPx = CommonLabelPixels(commands), listPx = CommonLabelPixels(lists);
    for (const B& b : buttons)
        AddButton(set, b.stem, b.w, b.h, b.label, p, false, b.h == 20 ? commandPx : listPx);
    // Inactive pictures for the two photo buttons. Size, text and commandPx repeat the table's
    // values, so the lettering does not jump when a button changes state.
    set.Keyed("photo_print_btn_in.plr", Button(96, 20, "Order prints", p, Look::kInactive, commandPx));
    set.Keyed("photo_save_btn_in.plr", Button(120, 20, "Save online", p, Look::kInactive, commandPx));

    Image logo(90, 50);
    logo.FillShape(RoundRect(0, 0, 90, 50, 10), Rgb(0x1E3C78));
    logo.FillShape(Circle(20, 25, 13), Rgb(0xFFC83C));
    // Painted in the colour of the plate over the larger disc, this leaves a yellow ring 6 pixels
    // thick.
    logo.FillShape(Circle(20, 25, 7), Rgb(0x1E3C78));
    logo.DrawText(37, 9, "Photo", Sans(12, true), Rgb(0xFFFFFF));
    logo.DrawText(37, 25, "Net", Sans(12, true), Rgb(0xFFC83C));
    set.Keyed("kpn.plr", logo);

    set.Keyed("track.plr", Track(20, 238, p));
    // 20 wide like the track, and higher than wide, so the grip lines lie across the direction of
    // travel.
    set.Keyed("slider_btn_up.plr", Thumb(20, 24, p, false));
    set.Keyed("slider_btn_dn.plr", Thumb(20, 24, p, true));
    AddIconButton(set, "scrollu", 20, 20, p, Arrow(-1));
    AddIconButton(set, "scrolld", 20, 20, p, Arrow(1));
}

} // namespace samplemedia
