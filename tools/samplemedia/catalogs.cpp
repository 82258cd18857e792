// The catalogs: hats, glasses, jewelry, hair styles, eye shadows, blushes, lipsticks and the
// fashion scenes, each an index file with a thumbnail, a nameplate and (for things worn) a picture
// drawn for the 264 x 314 face.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/samplemedia/folders.h"

namespace samplemedia {

namespace {

using namespace face;

// A half plane below y (for cutting shapes).
Distance Below(double y) {
    // Distances are negative inside a shape. Since y grows downwards, y - py is negative for
    // points lower in the picture: with y = 70, a point at 80 gives -10 and is inside. The four
    // numbers are the bounding box x0, y0, x1, y1, wide enough for the pictures here.
    return {[y](double, double py) { return y - py; }, -1000, y, 2000, 2000};
}

// Builds a file name with a number of at least two digits: "hat", 3 and "_t.plr" give
// "hat03_t.plr". Names are cut at 63 characters.
std::string Num(const char* prefix, int i, const char* suffix) {
    char s[64];
    std::snprintf(s, sizeof s, "%s%02d%s", prefix, i, suffix);
    return s;
}

// The face as a thumbnail or feature picture sees it, so worn items show where they sit.
Image FaceBase(uint32_t skin = Rgb(0xF1C7A4)) {
    Image img(kWidth, kHeight);
    face::Draw(img, 0, 0, 1.0, skin);
    return img;
}

// A thumbnail of a worn item: the item on a small face, cropped to the item's part of the face.
Image WornThumbnail(const Image& item, int32_t x, int32_t y, uint32_t tile, bool withFace = true) {
    // The item is drawn at its real place on a full-size face before cropping, so the thumbnail
    // shows the same position as x and y in the index.
    Image scene = withFace ? FaceBase() : Image(kWidth, kHeight);
    scene.Draw(item, x, y);
    // The part of the face the item covers, with a margin, kept near the thumbnail's proportions.
    int32_t x0 = x, y0 = y, x1 = x + item.Width(), y1 = y + item.Height();
    // A hat of 250 x 120 at (7, 0) would span -3 to 267 across with the margin; clamped to the
    // face it becomes 0 to 264, and 0 to 130 down.
    const int32_t margin = 10;
    x0 = std::max(0, x0 - margin);
    y0 = std::max(0, y0 - margin);
    x1 = std::min(kWidth, x1 + margin);
    y1 = std::min(kHeight, y1 + margin);
    return Thumbnail(scene.Crop(x0, y0, x1 - x0, y1 - y0), tile);
}

// One wearable item, as WriteWorn needs it. A cropW of 0 means that no crop is set, and the
// thumbnail then shows the item on a face; otherwise the crop, in the picture's own coordinates,
// is shown alone.
struct Worn {
    std::string name;
    uint32_t colour;
    // x and y place the picture's top left corner on the 264 x 314 face; w and h are the picture's
    // size. The draw function works in picture coordinates, so moving x or y shifts the item
    // without redrawing it.
    int32_t x, y, w, h;
    std::function<void(Image&, uint32_t)> draw;
    // Small things are shown enlarged in their thumbnail: this part of the picture, without the face.
    int32_t cropX = 0, cropY = 0, cropW = 0, cropH = 0;
};

// Draws each item once into a picture of its own size and derives the thumbnail from that same
// picture. The stem starts the file names, the folder starts the paths inside the index, and the
// index is written last, when its rows are complete. Ids are list positions counted from 1, so
// inserting an item in the middle of a list renumbers the files and ids after it.
void WriteWorn(FileSet& set, const std::string& stem, const std::string& index,
               const std::vector<Worn>& items, uint32_t tile, const std::string& folder) {
    std::string idx = "# " + folder + ": id, thumbnail, picture, x, y, nameplate\r\n";
    for (size_t i = 0; i < items.size(); ++i) {
        const Worn& it = items[i];
        const int id = int(i) + 1;
        Image pic(it.w, it.h);
        it.draw(pic, it.colour);
        set.Alpha(Num(stem.c_str(), id, ".plr"), pic);
        set.Keyed(Num(stem.c_str(), id, "_t.plr"),
                  it.cropW ? Thumbnail(pic.Crop(it.cropX, it.cropY, it.cropW, it.cropH), tile)
                           : WornThumbnail(pic, it.x, it.y, tile));
        set.Keyed(Num(stem.c_str(), id, "_n.plr"), Nameplate(it.name, it.colour));
        char line[256];
        // The second hat gives "2,Hats\hat02_t.plr,Hats\hat02.plr,20,10,Hats\hat02_n.plr". The
        // strings returned by Num live until the whole call ends, so the c_str() pointers stay
        // valid inside it. A row longer than 255 characters would be cut.
        std::snprintf(line, sizeof line, "%d,%s\\%s,%s\\%s,%d,%d,%s\\%s\r\n", id, folder.c_str(),
                      Num(stem.c_str(), id, "_t.plr").c_str(), folder.c_str(),
                      Num(stem.c_str(), id, ".plr").c_str(), it.x, it.y, folder.c_str(),
                      Num(stem.c_str(), id, "_n.plr").c_str());
        idx += line;
    }
    set.Text(index, idx);
}

} // namespace

// The draw functions hold references to cx and brim, which are locals here. They must therefore be
// run before this function returns, as WriteWorn does.
void MakeHats(FileSet& set) {
    // Hat pictures are 250 x 120 at (7, 0): the crown sits on the head top, the brim at y of about 80.
    const double cx = 125;
    // The lighter ellipse is smaller and sits 2 higher, which leaves a shadow mostly along the
    // front edge. For y = 84 and ry = 26 the dark one spans 58 to 110 and the light one 59 to 105.
    // Crowns are drawn after the brim so that they cover its back.
    auto brim = [&](Image& img, uint32_t c, double y, double rx, double ry) {
        img.FillShape(Ellipse(cx, y, rx, ry), Shade(c, -0.15));
        img.FillShape(Ellipse(cx, y - 2, rx - 3, ry - 3), c);
    };
    std::vector<Worn> hats = {
        {"Straw Sun Hat", Rgb(0xE3C26A), 7, 0, 250, 120,
         [&](Image& img, uint32_t c) {
             brim(img, c, 84, 122, 26);
             img.FillShape(Ellipse(cx, 66, 62, 44), Shade(c, 0.1));
             // The ribbon is made by overpainting: everything in the crown below 70 becomes
             // ribbon, then everything below 82 becomes straw again, leaving a band from 70 to 82
             // that follows the crown's outline.
             img.FillShape(Intersect(Ellipse(cx, 66, 62, 44), Below(70)), Rgb(0xD0406A));
             img.FillShape(Intersect(Ellipse(cx, 66, 62, 44), Below(82)), Shade(c, 0.1));
         }},
        {"Red Beret", Rgb(0xC8283C), 20, 10, 224, 90,
         [&](Image& img, uint32_t c) {
             img.FillShape(Ellipse(100, 48, 100, 36), c);
             img.FillShape(Ellipse(96, 40, 80, 22), Shade(c, 0.15));
             img.FillShape(Capsule(112, 78, 112, 86, 3), Shade(c, -0.3));
             img.FillShape(Capsule(112, 12, 112, 2, 2.5), Shade(c, -0.3));
         }},
        {"Evening Top Hat", Rgb(0x2A2A36), 7, 0, 250, 120,
         [&](Image& img, uint32_t c) {
             brim(img, c, 96, 100, 16);
             // The crown ends at y = 96, the centre line of the brim, so it hides the back half of
             // the brim and leaves the front half showing.
             img.FillShape(RoundRect(cx - 52, 4, 104, 92, 8), Shade(c, 0.12));
             img.FillShape(RoundRect(cx - 52, 70, 104, 16, 2), Rgb(0x9C2060));
         }},
        {"Ranch Hat", Rgb(0x8A5A30), 7, 0, 250, 120,
         [&](Image& img, uint32_t c) {
             // Polygon points are x, y pairs. In the crown below, the point (125, 30) between two
             // peaks at y = 18 makes the crease.
             img.FillShape(Polygon({3, 70, 60, 92, 190, 92, 247, 70, 200, 104, 50, 104}), Shade(c, -0.1));
             img.FillShape(Polygon({70, 92, 78, 28, 110, 18, 125, 30, 140, 18, 172, 28, 180, 92}), c);
             img.FillShape(RoundRect(74, 76, 102, 12, 3), Rgb(0x3A2414));
         }},
        {"Starry Wizard Hat", Rgb(0x5A3AA0), 7, 0, 250, 120,
         [&](Image& img, uint32_t c) {
             brim(img, c, 100, 110, 16);
             img.FillShape(Polygon({cx - 60, 98, cx + 60, 98, cx + 30, 2}), c);
             // The stars move 14 to the right at a time and alternate between y = 80 and y = 50.
             for (int i = 0; i < 5; ++i)
                 img.FillShape(Circle(cx - 30 + i * 14, 80 - (i % 2) * 30, 4), Rgb(0xFFE070));
         }},
        {"Party Cone", Rgb(0xFF7A2A), 72, 0, 120, 100,
         [&](Image& img, uint32_t c) {
             img.FillShape(Polygon({14, 96, 106, 96, 60, 14}), c);
             // i % 3 picks the column and i / 3 the row: dots 0 to 2 lie at y = 84, dots 3 to 5 at
             // y = 58. Hues are 60 apart, so the six dots go once round the colour wheel.
             for (int i = 0; i < 6; ++i)
                 img.FillShape(Circle(36 + (i % 3) * 24, 84 - (i / 3) * 26, 5), Hsl(i * 60, 0.8, 0.6));
             img.FillShape(Circle(60, 12, 10), Rgb(0x40C0F0));
         }},
        {"Cosy Beanie", Rgb(0x3A6AC8), 30, 10, 204, 100,
         [&](Image& img, uint32_t c) {
             // The rectangle ends at y = 84, the ellipse's centre line, which leaves just the
             // upper dome. The band drawn next runs from 66 to 92 and hides the straight cut.
             img.FillShape(Intersect(Ellipse(102, 84, 92, 74), RoundRect(0, 0, 204, 84, 0)), c);
             img.FillShape(RoundRect(8, 66, 188, 26, 12), Shade(c, -0.15));
             for (int i = 0; i < 12; ++i)
                 img.FillShape(Capsule(20 + i * 15, 70, 20 + i * 15, 88, 1.5), Shade(c, -0.3));
             img.FillShape(Circle(102, 12, 11), Rgb(0xFFFFFF));
         }},
        {"Flower Crown", Rgb(0xF06A9A), 22, 30, 220, 50,
         [&](Image& img, uint32_t c) {
             img.FillShape(Capsule(10, 30, 210, 30, 3), Rgb(0x4A8A3A));
             for (int i = 0; i < 9; ++i) {
                 // Nine flowers from x = 16 to x = 204, every second one 6 lower. The hue starts
                 // at 330 and passes 360 from the third flower on (380).
                 const double x = 16 + i * 23.5, y = 26 + (i % 2) * 6;
                 const uint32_t petal = Hsl(330 + i * 25, 0.75, 0.7);
                 // 1.2566 is a fifth of a full turn in radians, so the five petals are evenly
                 // spaced round the centre, which is painted over them last.
                 for (int k = 0; k < 5; ++k)
                     img.FillShape(Circle(x + 7 * std::cos(k * 1.2566), y + 7 * std::sin(k * 1.2566), 5.5),
                                   petal);
                 img.FillShape(Circle(x, y, 4), Rgb(0xFFD040));
             }
         }},
        {"Sailor Cap", Rgb(0xF4F4F8), 22, 20, 220, 80,
         [&](Image& img, uint32_t c) {
             img.FillShape(Ellipse(110, 40, 106, 30), Shade(c, -0.1));
             img.FillShape(Ellipse(110, 36, 100, 24), c);
             img.FillShape(RoundRect(30, 50, 160, 22, 8), Rgb(0x1F3470));
             img.FillShape(Circle(110, 34, 8), Rgb(0x1F3470));
         }},
        {"Bucket Hat", Rgb(0x4AA090), 12, 10, 240, 100,
         [&](Image& img, uint32_t c) {
             img.FillShape(Polygon({4, 92, 50, 70, 190, 70, 236, 92, 120, 98}), Shade(c, -0.15));
             // The crown reaches down to y = 74 while the brim's upper edge is at 70, so the two
             // overlap and no gap opens between them.
             img.FillShape(Polygon({50, 74, 70, 8, 170, 8, 190, 74}), c);
             img.FillShape(RoundRect(56, 56, 128, 12, 3), Shade(c, -0.35));
         }},
        {"Sport Cap", Rgb(0xF08A20), 30, 14, 230, 90,
         [&](Image& img, uint32_t c) {
             // The same cut as in the beanie: a dome ending at y = 80. The peak below it is
             // centred on x = 150 instead of 100, so it sticks out to the right.
             img.FillShape(Intersect(Ellipse(100, 80, 90, 72), RoundRect(0, 0, 230, 80, 0)), c);
             img.FillShape(Ellipse(150, 80, 78, 12), Shade(c, -0.25));
             img.FillShape(Circle(100, 10, 5), Shade(c, -0.3));
             img.FillShape(Capsule(100, 14, 100, 78, 1), Shade(c, -0.2));
         }},
    };
    WriteWorn(set, "hat", "hats.idx", hats, Rgb(0xFFE2EE), "Hats");
}

// Most frames differ just in a lens shape, a rim width and a tint, which the glasses helper turns
// into a draw function; the goggles draw themselves. The helpers refer to locals of this function,
// so the items have to be drawn before it returns.
void MakeGlasses(FileSet& set) {
    // Glasses are 210 x 60 at (27, 110): the lens centres fall on the eyes at (69, 28) and (141, 28).
    const double lx = kEyeLeft - 27, rx = kEyeRight - 27, ey = kEyeY - 110;
    // Draws the nose piece from x = 89 to 121 and the two side arms out to x = 2 and x = 208, near
    // the picture's edges, where the glasses meet the sides of the head.
    auto bridge = [&](Image& img, uint32_t c) {
        img.FillShape(Capsule(lx + 20, ey - 4, rx - 20, ey - 4, 2.5), c);
        img.FillShape(Capsule(lx - 28, ey - 6, 2, ey - 10, 2.5), c);
        img.FillShape(Capsule(rx + 28, ey - 6, 208, ey - 10, 2.5), c);
    };
    auto lenses = [&](Image& img, uint32_t frame, uint32_t tint, const std::function<Distance(double)>& lens,
                      double rim) {
        // Adding rim to a distance shrinks the shape: a circle of radius 22 with a rim of 3 counts
        // as inside just up to radius 19. The outer shape's bounding box is kept, as it surely
        // holds the smaller one.
        for (double x : {lx, rx}) {
            const Distance outer = lens(x);
            img.FillShape(outer, frame);
            img.FillShape({[outer, rim](double px, double py) { return outer(px, py) + rim; }, outer.x0,
                           outer.y0, outer.x1, outer.y1},
                          tint);
        }
        // The tint replaces the frame colour inside: draw it again over a cleared inside.
        bridge(img, frame);
    };
    // Overwrites the pixels deeper than the rim with the tint, its alpha included, so that the
    // glass is see-through instead of tinted frame colour. It has to follow the bridge: on the
    // lenses of radius 28 the glass reaches 24 from the centre while the bridge starts 20 to the
    // side, and the piece inside is replaced here. Pixels are tested at their centres, hence the
    // 0.5.
    auto clearInside = [](Image& img, const Distance& d, double rim, uint32_t tint) {
        for (int32_t y = 0; y < img.Height(); ++y)
            for (int32_t x = 0; x < img.Width(); ++x)
                if (d(x + 0.5, y + 0.5) + rim < 0)
                    img.Set(x, y, tint);
    };
    // Binds one lens design into a draw function. The returned function copies lens, rim and tint,
    // since the arguments are gone by the time it runs. The order inside matters: frame and
    // bridge, then the cleared glass, then the glints, which clearing would otherwise wipe out.
    auto glasses = [&](const std::function<Distance(double)>& lens, double rim, uint32_t tint) {
        return [=](Image& img, uint32_t c) {
            lenses(img, c, tint, lens, rim);
            for (double x : {lx, rx})
                clearInside(img, lens(x), rim, tint);
            // A glint on each lens.
            for (double x : {lx, rx})
                img.FillShape(Capsule(x - 10, ey - 8, x - 4, ey - 13, 1.5), 0x90FFFFFF);
        };
    };
    // The top byte is the alpha: 0x30 is about a fifth opaque for clear glass, 0xB0 about two
    // thirds for dark glass.
    const uint32_t clearGlass = 0x30D8ECFF, dark = 0xB0302030, rose = 0x70FF80A0, amber = 0x80E0A030;
    std::vector<Worn> items = {
        {"Round Reading Specs", Rgb(0x3A2A20), 27, 110, 210, 60,
         glasses([&](double x) { return Circle(x, ey, 22); }, 3, clearGlass)},
        {"Cat-Eye Frames", Rgb(0xC0206A), 27, 110, 210, 60,
         glasses(
             [&](double x) {
                 // x = 105 is halfway between the eyes, so side points away from the nose. On the
                 // left lens (x = 69) the wing's tip lands at (37, 6), on the right lens at (173,
                 // 6).
                 const double side = x < 105 ? -1 : 1;
                 return Union(Ellipse(x, ey + 2, 26, 17), Polygon({x + side * 8, ey - 14, x + side * 32,
                                                                   ey - 22, x + side * 26, ey + 2}));
             },
             3.5, clearGlass)},
        {"Pilot Shades", Rgb(0xC8A040), 27, 110, 210, 60,
         glasses(
             [&](double x) {
                 return Union(Ellipse(x, ey + 4, 24, 20), RoundRect(x - 24, ey - 14, 48, 14, 6));
             },
             2, dark)},
        {"Square Frames", Rgb(0x20304A), 27, 110, 210, 60,
         glasses([&](double x) { return RoundRect(x - 26, ey - 17, 52, 34, 5); }, 4, clearGlass)},
        {"Heart Shades", Rgb(0xE0305A), 27, 110, 210, 60,
         glasses(
             [&](double x) {
                 // Two circles make the upper lobes and a triangle the point, which ends at y = 52
                 // in the 60 high picture.
                 return Union(Union(Circle(x - 10, ey - 4, 13), Circle(x + 10, ey - 4, 13)),
                              Polygon({x - 22, ey + 2, x + 22, ey + 2, x, ey + 24}));
             },
             3, rose)},
        {"Star Party Glasses", Rgb(0x7A40D0), 27, 110, 210, 60,
         glasses(
             [&](double x) {
                 std::vector<double> pts;
                 for (int k = 0; k < 10; ++k) {
                     // Ten points, 36 degrees apart, alternate between radius 27 and radius 12.
                     // The start at -90 degrees is straight up because y grows downwards, so the
                     // first tip lies at y = 3.
                     const double a = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? 12 : 27;
                     pts.push_back(x + r * std::cos(a));
                     pts.push_back(ey + 2 + r * std::sin(a));
                 }
                 return Polygon(pts);
             },
             3, 0x60FFE070)},
        {"Half-Moon Readers", Rgb(0x8A8A96), 27, 110, 210, 60,
         glasses([&](double x) { return Intersect(Ellipse(x, ey, 24, 18), Below(ey - 2)); }, 2.5,
                 clearGlass)},
        {"Big Round Sunnies", Rgb(0x202020), 27, 110, 210, 60,
         glasses([&](double x) { return Circle(x, ey + 2, 28); }, 4, dark)},
        {"Amber Tints", Rgb(0xA05A20), 27, 110, 210, 60,
         glasses([&](double x) { return Ellipse(x, ey, 28, 19); }, 2, amber)},
        {"Snow Goggles", Rgb(0x2A6AC0), 27, 110, 210, 60,
         [=](Image& img, uint32_t c) {
             // Strap, frame and one wide pane in place of two lenses. The pane is painted straight
             // over the frame, without clearInside, so this item needs none of the helpers above
             // and copies the few numbers it uses.
             img.FillShape(Capsule(2, ey - 4, 208, ey - 4, 6), Shade(c, -0.4));
             img.FillShape(RoundRect(lx - 36, ey - 22, rx - lx + 72, 44, 20), c);
             img.FillShape(RoundRect(lx - 31, ey - 17, rx - lx + 62, 34, 16), 0xB0FF9A40);
             img.FillShape(Capsule(lx - 18, ey - 8, lx + 4, ey - 12, 2), 0x90FFFFFF);
         }},
    };
    WriteWorn(set, "glasses", "glasses.idx", items, Rgb(0xE6F0FF), "Glasses");
}

// Three kinds of item share this list, and the loop after it tells them apart by their geometry to
// choose a close crop for the thumbnail.
void MakeJewelry(FileSet& set) {
    // Earrings: 200 x 70 at (32, 165), lobes at (16, 20) and (184, 20). Necklaces: 170 x 60 at (47, 262).
    auto earrings = [](const std::function<void(Image&, double, uint32_t)>& one) {
        // Draws the same earring at both lobes. On the face x = 16 and x = 184 become 48 and 216.
        // The inner function is copied because the wrapper outlives this call.
        return [one](Image& img, uint32_t c) {
            one(img, 16, c);
            one(img, 184, c);
        };
    };
    const uint32_t gold = Rgb(0xE0B030);
    std::vector<Worn> items = {
        {"Golden Hoops", gold, 32, 165, 200, 70,
         earrings([](Image& img, double x, uint32_t c) { img.FillShape(Ring(x, 38, 14, 3.5), c); })},
        {"Pearl Drops", Rgb(0xF2EEE6), 32, 165, 200, 70, earrings([](Image& img, double x, uint32_t c) {
             // The wire comes first so that the pearl covers its lower end; the highlight sits up
             // and to the left of the pearl's centre.
             img.FillShape(Capsule(x, 18, x, 32, 1.2), Rgb(0xC8A030));
             img.FillShape(Circle(x, 40, 8), c);
             img.FillShape(Circle(x - 3, 37, 2.5), 0xC0FFFFFF);
         })},
        {"Star Studs", Rgb(0xFFD040), 32, 165, 200, 70, earrings([](Image& img, double x, uint32_t c) {
             std::vector<double> pts;
             for (int k = 0; k < 10; ++k) {
                 // The ten-point star again, with radii 10 and 4 round a centre at y = 22.
                 const double a = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? 4 : 10;
                 pts.push_back(x + r * std::cos(a));
                 pts.push_back(22 + r * std::sin(a));
             }
             img.FillShape(Polygon(pts), c);
         })},
        {"Feather Earrings", Rgb(0x3AA0B0), 32, 165, 200, 70, earrings([](Image& img, double x, uint32_t c) {
             img.FillShape(Capsule(x, 16, x, 26, 1), gold);
             img.FillShape(Ellipse(x, 46, 7, 20), c);
             img.FillShape(Capsule(x, 28, x, 66, 0.8), Shade(c, -0.4));
         })},
        {"Daisy Studs", Rgb(0xFFFFFF), 32, 165, 200, 70, earrings([](Image& img, double x, uint32_t c) {
             // White petals need a rim to show against skin and the white backdrop.
             for (int k = 0; k < 6; ++k)
                 img.FillShape(Circle(x + 6 * std::cos(k * M_PI / 3), 22 + 6 * std::sin(k * M_PI / 3), 5),
                               Rgb(0xB89098));
             // A second loop, after all the rims are down. Rim and petal drawn together would let
             // the next rim cut across the petal before it.
             for (int k = 0; k < 6; ++k)
                 img.FillShape(Circle(x + 6 * std::cos(k * M_PI / 3), 22 + 6 * std::sin(k * M_PI / 3), 4), c);
             img.FillShape(Circle(x, 22, 3.5), Rgb(0xF0B020));
         })},
        {"Ruby Pendant", Rgb(0xC01838), 47, 262, 170, 60,
         [gold](Image& img, uint32_t c) {
             // The chain is the 3 pixel gap between two ellipses centred on the picture's top
             // edge, so just the lower half shows and hangs like a necklace. At its lowest it
             // reaches y = 41.5, behind the stone, which starts at 30.
             img.FillShape(Subtract(Ellipse(85, 0, 71.5, 41.5), Ellipse(85, 0, 68.5, 38.5)), gold);
             img.FillShape(Polygon({85, 54, 73, 38, 85, 30, 97, 38}), c);
         }},
        {"Pearl Necklace", Rgb(0xF4F0E8), 47, 262, 170, 60,
         [](Image& img, uint32_t c) {
             // 17 pearls follow half an ellipse: k = 0 is at (15, 0), k = 8 at the lowest point
             // (85, 40) and k = 16 at (155, 0).
             for (int k = 0; k <= 16; ++k) {
                 const double a = M_PI * k / 16;
                 const double x = 85 - 70 * std::cos(a), y = 40 * std::sin(a);
                 img.FillShape(Circle(x, y, 5), Shade(c, -0.1));
                 img.FillShape(Circle(x - 1.5, y - 1.5, 2), 0xD0FFFFFF);
             }
         }},
        {"Velvet Choker", Rgb(0x2A1A3A), 47, 262, 170, 60,
         [](Image& img, uint32_t c) {
             // The inner ellipse sits higher than the outer one, so the band is thickest in front:
             // there it runs from y = 14 to y = 24.
             img.FillShape(Subtract(Ellipse(85, -10, 60, 34), Ellipse(85, -16, 58, 30)), c);
             img.FillShape(Circle(85, 22, 6), Rgb(0xB050E0));
         }},
        {"Heart on a Chain", Rgb(0xFF5A8A), 47, 262, 170, 60,
         [gold](Image& img, uint32_t c) {
             for (int k = 0; k <= 30; ++k) {
                 const double a = M_PI * k / 30;
                 img.FillShape(Circle(85 - 66 * std::cos(a), 36 * std::sin(a), 1.3), gold);
             }
             img.FillShape(
                 Union(Union(Circle(80, 40, 6), Circle(90, 40, 6)), Polygon({74, 43, 96, 43, 85, 56})), c);
         }},
        {"Gem Collar", Rgb(0x30A0E0), 47, 262, 170, 60,
         [gold](Image& img, uint32_t c) {
             img.FillShape(Subtract(Ellipse(85, 0, 66, 38), Ellipse(85, 0, 60, 32)), gold);
             // Starts at 1 and stops at 7, so no gem sits on the cut-off ends at the picture's
             // top. The radii 63 and 35 are the middle of the gold band (60 to 66 and 32 to 38).
             for (int k = 1; k < 8; ++k) {
                 const double a = M_PI * k / 8;
                 img.FillShape(Circle(85 - 63 * std::cos(a), 35 * std::sin(a), 4.5),
                               Hsl(190 + k * 20, 0.7, 0.55));
             }
             (void)c;
         }},
        {"Sparkle Tiara", Rgb(0xD8D8E8), 47, 10, 170, 50,
         [](Image& img, uint32_t c) {
             // Both ellipses reach below the 50 high picture, so what remains is an arch, 6 thick
             // at its top (y = 30 to 36).
             img.FillShape(Subtract(Ellipse(85, 60, 80, 30), Ellipse(85, 64, 78, 28)), c);
             for (int k = 0; k < 5; ++k) {
                 // Heights are 16, 22, 30, 22, 16 from left to right. The middle spike's tip is at
                 // y = 10, with its gem 4 below.
                 const double x = 35 + k * 25, h = k == 2 ? 30 : (k % 2 ? 22 : 16);
                 img.FillShape(Polygon({x - 6, 40, x + 6, 40, x, 40 - h}), c);
                 img.FillShape(Circle(x, 40 - h + 4, 3), Hsl(300 + k * 30, 0.7, 0.65));
             }
         }},
    };
    // Sets the crop that makes WriteWorn show an item without the face. The kind is read from
    // numbers in the list: a height of 70 means earrings, y = 10 the tiara, and the rest count as
    // necklaces. New earrings need that height, and giving another item one of these values would
    // send it to the wrong branch.
    for (Worn& w : items) {
        if (w.h == 70) { // earrings: the left one, closely
            Image pic(w.w, w.h);
            w.draw(pic, w.colour);
            // The bounds start inside out, so the first drawn pixel sets them all. x1 and y1 are
            // one past the last drawn pixel. Scanning 40 columns takes in the earring at x = 16
            // and leaves out the one at 184.
            int32_t x0 = 40, y0 = 70, x1 = 0, y1 = 0;
            for (int32_t y = 0; y < 70; ++y)
                for (int32_t x = 0; x < 40; ++x)
                    if (AlphaOf(pic.At(x, y))) {
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1),
                        y1 = std::max(y1, y + 1);
                    }
            const int32_t cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
            // Half the crop's width, chosen so that both width and height fit into the 64 x 51
            // proportions, with at least 10 and a margin of 4. Bounds of 20 x 51 give max(10, 32,
            // 10) + 4 = 36, a crop of 72 x 57. With the centre at x = 16, cropX is then -20: the
            // crop may reach past the picture's edge.
            const int32_t half = std::max({(x1 - x0) / 2, (y1 - y0) * 64 / 51 / 2, 10}) + 4;
            w.cropX = cx - half, w.cropY = cy - half * 51 / 64, w.cropW = 2 * half,
            w.cropH = 2 * half * 51 / 64;
        } else if (w.y == 10) { // the tiara
            w.cropX = 0, w.cropY = 0, w.cropW = 170, w.cropH = 50;
        } else { // necklaces
            w.cropX = 0, w.cropY = 0, w.cropW = 170, w.cropH = 60;
        }
    }
    WriteWorn(set, "jewel", "jewelry.idx", items, Rgb(0xFFF3D8), "Jewelry");
}

namespace {

// One hair style. The shape is a function and not a finished Distance because the front and the
// back picture each build it for themselves.
struct HairStyle {
    const char* name;
    uint32_t colour;
    // Whether a picture of the back is written; if not, that field of the index row stays empty.
    bool back;
    // The hair's shape on the 264 x 314 face, the face left bare by the caller.
    std::function<Distance()> shape;
    double fringe; // where the bare face begins (bangs come lower)
};

// Draws the hair alone on a face-sized picture, leaving an opening for the face. The outline comes
// from the style; gradient, shine and strands are the same for all styles.
Image HairPicture(const HairStyle& s) {
    Image img(kWidth, kHeight);
    const Distance hair = s.shape();
    // The bare face: the face oval below a fringe that curves down towards the temples.
    const Distance faceHole =
        Subtract(Ellipse(kCx, kCy + 8, kRx - 6, kRy - 4), Ellipse(kCx, s.fringe - 46, kRx + 20, 52));
    // The ellipse that keeps the forehead covered is centred at fringe - 46 and 52 high, so in the
    // middle the bare face starts at fringe + 6. A fringe of 74 bares it from y = 80, one of 100
    // from y = 106.
    const Distance drawn = Subtract(hair, faceHole);
    img.FillShapeWith(drawn, [&](double x, double y) {
        // A soft highlight centred 30 left of the middle at y = 60. It is strongest there with
        // 0.18 and falls to about 0.066 at 40 to the side. Beneath it the colour goes from lighter
        // at the top to darker at the bottom.
        const double shine = 0.18 * std::exp(-std::pow((x - kCx + 30) / 40, 2) - std::pow((y - 60) / 30, 2));
        return Shade(Mix(Shade(s.colour, 0.15), Shade(s.colour, -0.2), y / kHeight), shine);
    });
    // Strands fanning out from the parting, drawn only on the hair itself.
    Image strands(kWidth, kHeight);
    // 19 strands start close together and spread: the middle one runs straight down to y = 120,
    // the outermost start 36 from the middle and end 135 from it at y = 201.
    for (int i = -9; i <= 9; ++i) {
        const double x0 = kCx + i * 4, y0 = 36;
        const double x1 = kCx + i * 15, y1 = 120 + std::abs(i) * 9;
        strands.FillShape(Capsule(x0, y0, x1, y1, 0.7), WithAlpha(Shade(s.colour, -0.4), 130));
    }
    // The strands are drawn on a separate picture and blended pixel by pixel where the hair is
    // nearly opaque. Drawn directly, they would cross the open face and the background, and darken
    // the soft edge of the hair.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            if (AlphaOf(img.At(x, y)) > 200 && AlphaOf(strands.At(x, y)))
                img.Blend(x, y, strands.At(x, y));
    return img;
}

// The back of the head in that style, 187 x 164, for the feature panel.
Image HairBack(const HairStyle& s) {
    Image img(187, 164);
    img.VerticalGradient(0, 0, 187, 164, Rgb(0xFFF4F8), Rgb(0xF6D4E2));
    // Built at full face size, so the style's shape can be used unchanged, and scaled down at the
    // end. Neck and shoulders come first because long hair has to fall over them.
    Image head(kWidth, kHeight);
    head.FillShape(RoundRect(kCx - 30, kCy + 60, 60, 140, 14), Rgb(0xE9B994));
    head.FillShape(Ellipse(kCx, kCy + 110, 120, 50), Rgb(0xD86090)); // shoulders in a top
    const Distance hair = s.shape();
    // No opening is cut here, and the added ellipse fills in the head, so that even a short style
    // shows hair and no bare skin on the back of the head. The line drawn next is the parting.
    head.FillShape(Union(hair, Ellipse(kCx, kCy - 10, kRx + 4, kRy - 10)), Shade(s.colour, -0.05));
    head.FillShape(Capsule(kCx, 30, kCx, 150, 1.2), Shade(s.colour, -0.35));
    // 132 x 157 is exactly half the face size; 27 from the left centres it in the 187 wide panel.
    img.Draw(head.Scaled(132, 157), 27, 4);
    img.DrawText(6, 148, "Back view", Sans(10, true), Rgb(0x9C2560));
    return img;
}

} // namespace

// Writes the pictures and the index for hair itself, not through WriteWorn, since a row here has a
// back picture as an extra field and the pictures share one size and position.
void MakeHairstyles(FileSet& set) {
    // The top of the head, from which the fringes are measured. They run from top + 30 for the bun
    // to top + 66 for the long style with a fringe, that is from 64 to 100.
    const double top = kCy - kRy; // 34
    const std::vector<HairStyle> styles = {
        {"Long Waves", Rgb(0xE4C06A), true,
         [=] {
             Distance d = Ellipse(kCx, kCy - 10, kRx + 22, kRy + 6);
             // Four circles down each side, 30 apart with a radius of 26, so they overlap into one
             // wavy edge. They move 6 inwards at each step, which narrows the hair towards its
             // ends.
             for (int i = 0; i < 4; ++i) {
                 d = Union(d, Circle(kCx - 92 + i * 6, 190 + i * 30, 26));
                 d = Union(d, Circle(kCx + 92 - i * 6, 190 + i * 30, 26));
             }
             return d;
         },
         top + 40},
        {"Sleek Bob", Rgb(0x2A221E), true,
         [=] { return Union(Ellipse(kCx, kCy - 14, kRx + 18, kRy), RoundRect(kCx - 110, 90, 220, 130, 30)); },
         top + 52},
        {"Pixie Cut", Rgb(0x8A3A1C), true, [=] { return Ellipse(kCx, kCy - 34, kRx + 12, kRy - 20); },
         top + 36},
        {"Side Ponytail", Rgb(0xC04428), true,
         [=] {
             return Union(Ellipse(kCx, kCy - 22, kRx + 12, kRy - 12),
                          Union(Ellipse(kCx + 118, 170, 22, 70), Circle(kCx + 96, 92, 14)));
         },
         top + 34},
        {"Bouncy Curls", Rgb(0x6A3E22), true,
         [=] {
             Distance d = Ellipse(kCx, kCy - 20, kRx + 14, kRy - 4);
             for (int i = 0; i < 14; ++i) {
                 // The angle goes from 9 to 171 degrees, so the 14 curls form an arch from the
                 // left side over the head to the right. The outermost sit about 41 below kCy, the
                 // highest about 60 above it.
                 const double a = M_PI * (0.05 + 0.9 * i / 13.0);
                 d = Union(d, Circle(kCx - std::cos(a) * 110, kCy - std::sin(a) * 120 + 60, 24));
             }
             return d;
         },
         top + 44},
        {"Top Bun", Rgb(0x3A2A24), true,
         [=] { return Union(Ellipse(kCx, kCy - 26, kRx + 8, kRy - 14), Circle(kCx, 18, 26)); }, top + 30},
        {"Twin Braids", Rgb(0xD0A050), true,
         [=] {
             Distance d = Ellipse(kCx, kCy - 22, kRx + 10, kRy - 12);
             // The links go down from y = 150 to 262 in steps of 28 while their radius shrinks
             // from 15 to 11, so that the braids taper.
             for (int i = 0; i < 5; ++i) {
                 d = Union(d, Circle(kCx - 96, 150 + i * 28, 15 - i));
                 d = Union(d, Circle(kCx + 96, 150 + i * 28, 15 - i));
             }
             return d;
         },
         top + 34},
        {"Long with Fringe", Rgb(0x1E1A1A), true,
         [=] {
             return Union(Ellipse(kCx, kCy - 10, kRx + 20, kRy + 4), RoundRect(kCx - 112, 100, 224, 200, 40));
         },
         top + 66},
        {"Big Afro", Rgb(0x2E2018), false, [=] { return Circle(kCx, kCy - 30, 130); }, top + 40},
        {"Pink Side Part", Rgb(0xF088B8), true,
         [=] {
             return Union(Ellipse(kCx + 10, kCy - 16, kRx + 20, kRy - 4),
                          Polygon({kCx - 60, 40, kCx + 20, 30, kCx - 90, 140}));
         },
         top + 46},
        {"Blue Shag", Rgb(0x4A78D0), false,
         [=] {
             Distance d = Ellipse(kCx, kCy - 16, kRx + 18, kRy - 6);
             // Six spikes down each side, 20 apart and 30 high, so neighbours overlap into a
             // ragged edge. The .0 in 120.0 matters: inside braces, an int that is not a constant
             // does not convert to double, and the list would not compile.
             for (int i = 0; i < 6; ++i) {
                 d = Union(d, Polygon({kCx - 108 + i * 4, 120.0 + i * 20, kCx - 84, 126.0 + i * 20,
                                       kCx - 104 + i * 3, 150.0 + i * 20}));
                 d = Union(d, Polygon({kCx + 108 - i * 4, 120.0 + i * 20, kCx + 84, 126.0 + i * 20,
                                       kCx + 104 - i * 3, 150.0 + i * 20}));
             }
             return d;
         },
         top + 48},
    };
    std::string idx = "# Hairstyles: id, thumbnail, picture, back picture, x, y, nameplate\r\n";
    // Ids follow the order of the list above, as in WriteWorn. The pictures cover the whole face,
    // which is why the thumbnail is made at 0, 0 and the rows have fixed zeros for x and y.
    for (size_t i = 0; i < styles.size(); ++i) {
        const HairStyle& s = styles[i];
        const int id = int(i) + 1;
        const Image pic = HairPicture(s);
        set.Alpha(Num("hair", id, ".plr"), pic);
        set.Keyed(Num("hair", id, "_t.plr"), WornThumbnail(pic, 0, 0, Rgb(0xFDE7D8)));
        set.Keyed(Num("hair", id, "_n.plr"), Nameplate(s.name, s.colour));
        // Stays empty for a style without a back view, and the row keeps its field count. The
        // ninth style gives
        // "9,Hairstyles\hair09_t.plr,Hairstyles\hair09.plr,,0,0,Hairstyles\hair09_n.plr".
        std::string back;
        if (s.back) {
            set.Opaque(Num("hair", id, "_b.plr"), HairBack(s));
            back = "Hairstyles\\" + Num("hair", id, "_b.plr");
        }
        char line[256];
        std::snprintf(line, sizeof line, "%d,Hairstyles\\%s,Hairstyles\\%s,%s,0,0,Hairstyles\\%s\r\n", id,
                      Num("hair", id, "_t.plr").c_str(), Num("hair", id, ".plr").c_str(), back.c_str(),
                      Num("hair", id, "_n.plr").c_str());
        idx += line;
    }
    set.Text("hair.idx", idx);
}

namespace {

// A named make-up colour, held as plain 0xRRGGBB. It goes through Rgb before drawing, while the
// index takes the number itself through Triple.
struct Shade3 {
    const char* name;
    uint32_t rgb;
};

// Writes a colour as three decimal index fields: 0x6FA8E8 becomes "111,168,232". Anything above
// the lower 24 bits is ignored.
std::string Triple(uint32_t c) {
    char s[32];
    std::snprintf(s, sizeof s, "%u,%u,%u", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    return s;
}

// A close-up of an eye wearing the shadow, 187 x 164, for the feature panel.
Image EyeCloseUp(uint32_t colour) {
    Image img(187, 164);
    img.VerticalGradient(0, 0, 187, 164, Rgb(0xF6D2B8), Rgb(0xEDBE9E));
    // An alpha of 170 is two thirds, so the skin gradient still shows through the shadow as it
    // would on a real lid. The eye is painted over the middle afterwards.
    img.FillShape(Ellipse(93, 80, 82, 44), WithAlpha(colour, 170));
    img.FillShape(Ellipse(93, 92, 60, 24), Rgb(0xFFFFFF));
    img.FillShape(Circle(93, 92, 20), Rgb(0x5A8AC0));
    img.FillShape(Circle(93, 92, 9), Rgb(0x1A1410));
    img.FillShape(Circle(86, 85, 4), 0xE0FFFFFF);
    // Cutting away the same ellipse moved 3 down leaves a crescent along the upper edge, the lid
    // line, thickest in the middle.
    img.FillShape(Subtract(Ellipse(93, 92, 62, 26), Ellipse(93, 95, 62, 26)), Rgb(0x2A1A14));
    // Nine lashes follow the curve of the lid and fan outwards. The middle one (i = 4) stands
    // upright from (92, 70) to (92, 58); the first leans left from (40, 78) to (36, 70), the last
    // leans right from (144, 78) to (148, 70).
    for (int i = 0; i < 9; ++i) {
        const double x = 40 + i * 13;
        img.FillShape(Capsule(x, 70 + std::fabs(i - 4) * 2, x - 4 + i, 58 + std::fabs(i - 4) * 3, 1.1),
                      Rgb(0x2A1A14));
    }
    img.FillShape(Capsule(30, 34, 160, 26, 4), Rgb(0x6A4A30));
    img.DrawText(6, 148, "Close-up", Sans(10, true), Rgb(0x9C2560));
    return img;
}

// The product picture for eye shadows (eye is true) and blushes (eye is false, with a round pan
// and a brush). In both, a darker pan is drawn first and the colour slightly smaller and higher on
// top, so shade stays visible along the lower edge.
Image Compact(uint32_t colour, bool eye) {
    Image img(80, 64);
    img.FillShape(RoundRect(4, 6, 72, 52, 12), Rgb(0x3A3040));
    img.FillShape(RoundRect(7, 9, 66, 46, 10), Rgb(0x5A4A64));
    if (eye) {
        img.FillShape(Ellipse(40, 32, 26, 18), Shade(colour, -0.2));
        img.FillShape(Ellipse(40, 30, 24, 16), colour);
        img.FillShape(Ellipse(33, 25, 8, 4), 0x50FFFFFF);
    } else {
        img.FillShape(Circle(40, 32, 21), Shade(colour, -0.15));
        img.FillShape(Circle(40, 31, 19), colour);
        img.FillShape(Capsule(52, 48, 72, 14, 3), Rgb(0xC8A070));
        img.FillShape(Ellipse(50, 50, 7, 5), Rgb(0xE8D8C0));
    }
    return img;
}

// Drawn from the case upwards: the bullet reaches 2 below the collar's upper edge, so no gap shows
// between them, and its top slants from (34, 16) to (16, 8).
Image LipstickTube(uint32_t colour, int opacity) {
    Image img(50, 80);
    img.FillShape(RoundRect(12, 46, 26, 32, 3), Rgb(0x2A2430));
    img.FillShape(RoundRect(14, 34, 22, 14, 2), Rgb(0xD8B050));
    // The opacity, in percent, decides how far the bullet moves from a pale base to its full
    // colour: 0 gives 0.3, 50 gives 0.65 and 100 gives 1. The 0.3 keeps even the clear gloss a
    // little tinted.
    const uint32_t bullet = Mix(Rgb(0xF0C0B0), colour, 0.3 + 0.7 * opacity / 100.0);
    img.FillShape(Polygon({16, 36, 34, 36, 34, 16, 16, 8}), bullet);
    img.FillShape(Capsule(20, 14, 20, 32, 1.5), 0x50FFFFFF);
    return img;
}

} // namespace

// Writes the compact, nameplate and, for ten of the twelve shades, the close-up. Ids are list
// positions, so their order in the list decides the file names.
void MakeEyeShadow(FileSet& set) {
    const Shade3 shades[] = {
        {"Sky Blue", 0x6FA8E8},    {"Lilac Mist", 0xB48AD8},  {"Peach Glow", 0xF3A27A},
        {"Golden Sand", 0xD9B05A}, {"Smoky Grey", 0x6E6A74},  {"Emerald Dream", 0x2F9A6A},
        {"Rose Petal", 0xE48AA6},  {"Plum Night", 0x6A2E6E},  {"Bronze Shine", 0xA8703A},
        {"Aqua Splash", 0x3FC0C8}, {"Silver Moon", 0xC8CCD6}, {"Coral Reef", 0xF0705A}};
    std::string idx = "# EyeShadow: id, thumbnail, close-up picture, red, green, blue, nameplate\r\n";
    int id = 0;
    for (const Shade3& s : shades) {
        ++id;
        const uint32_t c = Rgb(s.rgb);
        set.Keyed(Num("eye", id, "_t.plr"), Thumbnail(Compact(c, true), Rgb(0xEDE6FA)));
        set.Keyed(Num("eye", id, "_n.plr"), Nameplate(s.name, c));
        std::string closeUp;
        // Smoky Grey and Silver Moon, by position: moving shades in the list changes which ones go
        // without. Their close-up field is left empty, as in
        // "5,EyeShadow\eye05_t.plr,,110,106,116,EyeShadow\eye05_n.plr".
        if (id != 5 && id != 11) { // most shades, not all, have a close-up
            set.Opaque(Num("eye", id, "_c.plr"), EyeCloseUp(c));
            closeUp = "EyeShadow\\" + Num("eye", id, "_c.plr");
        }
        idx += std::to_string(id) + ",EyeShadow\\" + Num("eye", id, "_t.plr") + "," + closeUp + "," +
               Triple(s.rgb) + ",EyeShadow\\" + Num("eye", id, "_n.plr") + "\r\n";
    }
    set.Text("eyeshadow.idx", idx);
}

// Works like MakeEyeShadow but without a close-up, so its rows are one field shorter.
void MakeBlush(FileSet& set) {
    const Shade3 shades[] = {{"Apple Cheeks", 0xE8505A}, {"Soft Pink", 0xF29AB2}, {"Apricot", 0xF2A070},
                             {"Berry Kiss", 0xB83A6A},   {"Warm Tan", 0xC8825A},  {"Rosewood", 0xA85A5A},
                             {"Candy Floss", 0xF7B6D2},  {"Sunset", 0xF07A4A},    {"Mauve", 0xB07A9A},
                             {"Cinnamon", 0x9A5030}};
    std::string idx = "# Blush: id, thumbnail, red, green, blue, nameplate\r\n";
    int id = 0;
    for (const Shade3& s : shades) {
        ++id;
        const uint32_t c = Rgb(s.rgb);
        set.Keyed(Num("blush", id, "_t.plr"), Thumbnail(Compact(c, false), Rgb(0xFFE6EA)));
        set.Keyed(Num("blush", id, "_n.plr"), Nameplate(s.name, c));
        // The first row reads "1,Blush\blush01_t.plr,232,80,90,Blush\blush01_n.plr".
        idx += std::to_string(id) + ",Blush\\" + Num("blush", id, "_t.plr") + "," + Triple(s.rgb) +
               ",Blush\\" + Num("blush", id, "_n.plr") + "\r\n";
    }
    set.Text("blush.idx", idx);
}

void MakeLipstick(FileSet& set) {
    struct Lip {
        const char* name;
        uint32_t rgb;
        // In percent, 0 to 100. It is used twice: for the look of the tube in the thumbnail and as
        // a number in the index.
        int opacity;
    };
    const Lip lips[] = {
        {"Clear Gloss", 0xF0B0B0, 0},  {"Nude Whisper", 0xD8968A, 10}, {"Sheer Rose", 0xE07A90, 20},
        {"Coral Crush", 0xF0604A, 30}, {"Peony", 0xE0487A, 40},        {"Berry Tint", 0xA02A5A, 50},
        {"Classic Red", 0xD01C2A, 60}, {"Cherry Pop", 0xE0203A, 70},   {"Plum Velvet", 0x6A1A40, 80},
        {"Hot Fuchsia", 0xE0189A, 90}, {"Deep Wine", 0x5A0A20, 100},   {"Tangerine", 0xF07A20, 55}};
    std::string idx = "# Lipstick: id, thumbnail, red, green, blue, opacity, nameplate\r\n";
    int id = 0;
    for (const Lip& l : lips) {
        ++id;
        const uint32_t c = Rgb(l.rgb);
        set.Keyed(Num("lip", id, "_t.plr"), Thumbnail(LipstickTube(c, l.opacity), Rgb(0xFFE4E8)));
        set.Keyed(Num("lip", id, "_n.plr"), Nameplate(l.name, c));
        // Opacity stands between the colour and the nameplate:
        // "7,Lipstick\lip07_t.plr,208,28,42,60,Lipstick\lip07_n.plr".
        idx += std::to_string(id) + ",Lipstick\\" + Num("lip", id, "_t.plr") + "," + Triple(l.rgb) + "," +
               std::to_string(l.opacity) + ",Lipstick\\" + Num("lip", id, "_n.plr") + "\r\n";
    }
    set.Text("lipstick.idx", idx);
}

namespace {

// What sets one scene apart from the others. The three colours are plain 0xRRGGBB and pass through
// Rgb when drawn.
struct SceneSpec {
    const char* name;
    uint32_t sky, ground, outfit;
    // The point the body is built round, in scene pixels. At 0.4 the 264 wide face is about 106
    // wide, so an offset of 53 centres it on faceX.
    int32_t faceX, faceY;
    // Not used in drawing; both go into the index as they are.
    int saturation, lightness;
    int kind; // the background's motif
};

// A fashion scene, 483 x 311: a background and a body whose neck meets the face placed at
// (faceX - 53, faceY - 60) at 0.4 of the face's size.
Image ScenePicture(const SceneSpec& s) {
    const int32_t w = 483, h = 311;
    Image img(w, h);
    // Sky fills rows 0 to 199 and ground the remaining 111. The sky gets lighter towards the
    // horizon at y = 200, the line the motifs below are placed by.
    img.VerticalGradient(0, 0, w, 200, Rgb(s.sky), Shade(Rgb(s.sky), 0.45));
    img.VerticalGradient(0, 200, w, 111, Rgb(s.ground), Shade(Rgb(s.ground), -0.25));
    // Seeded from the scene's own numbers, so a scene looks the same on every run; City Lights
    // starts from 330 * 31 + 1 = 10231. Moving the face changes the seed and with it the random
    // parts of the background, and an added draw shifts the ones after it.
    Random rnd(uint32_t(s.faceX * 31 + s.kind));
    switch (s.kind) {
    case 0: // beach: sun and sea
        img.FillShape(Circle(400, 60, 34), Rgb(0xFFE070));
        img.FillRect(0, 170, w, 40, Rgb(0x3A90C8));
        for (int i = 0; i < 6; ++i)
            img.FillShape(Capsule(20 + i * 80, 186, 60 + i * 80, 186, 2), 0xA0FFFFFF);
        break;
    case 1: // city at night: towers with windows
        for (int i = 0; i < 9; ++i) {
            // Towers vary in height but stand on the horizon: their top is 200 - bh. The window
            // grid is 3 across and 4 down and ends 72 below the roof, so it fits even a tower of
            // 90. Windows 0, 4 and 8 are the dark ones.
            const int32_t bx = i * 56, bh = rnd.Range(90, 170);
            img.FillRect(bx, 200 - bh, 50, bh, Rgb(0x2A2A48));
            for (int k = 0; k < 12; ++k)
                img.FillRect(bx + 6 + (k % 3) * 14, 200 - bh + 10 + (k / 3) * 18, 8, 8,
                             k % 4 ? Rgb(0xFFD870) : Rgb(0x3A3A60));
        }
        img.FillShape(Circle(60, 40, 18), Rgb(0xF4F0D0));
        break;
    case 2: // garden: flowers and hedges
        // Hedges are circles centred on the horizon, half on the sky and half on the ground. The
        // flowers stay between y = 215 and 300, on the ground.
        for (int i = 0; i < 7; ++i)
            img.FillShape(Circle(i * 75, 200, 50), Rgb(0x3A8A4A));
        for (int i = 0; i < 30; ++i)
            img.FillShape(Circle(rnd.Range(0, w), rnd.Range(215, 300), 5), Hsl(rnd.Range(0, 360), 0.8, 0.65));
        break;
    case 3: // ballroom: curtains and a chandelier glow
        // Translucent black stripes, 20 wide and 42 apart, darken the wall into folds, whatever
        // the sky colour is.
        for (int i = 0; i < 12; ++i)
            img.FillRect(i * 42, 0, 20, 200, 0x40000000);
        img.FillShape(Circle(241, 20, 60), 0x50FFF0B0);
        img.FillShape(Circle(241, 20, 20), 0xC0FFF0B0);
        break;
    case 4: // snow: hills and flakes
        img.FillShape(Ellipse(100, 230, 220, 60), Rgb(0xF4F8FF));
        img.FillShape(Ellipse(380, 240, 200, 70), Rgb(0xE8F0FA));
        for (int i = 0; i < 60; ++i)
            img.FillShape(Circle(rnd.Range(0, w), rnd.Range(0, 200), 2), 0xE0FFFFFF);
        break;
    case 5: // autumn park: trees
        for (int i = 0; i < 5; ++i) {
            const double tx = 40 + i * 100;
            img.FillRect(int32_t(tx) - 6, 120, 12, 90, Rgb(0x5A3A20));
            img.FillShape(Circle(tx, 110, 46), Hsl(20 + i * 12, 0.75, 0.5));
        }
        break;
    case 6: // stage: spotlights
        // The beams widen from 50 at the top to 140 at the bottom and lean towards the middle.
        // Their low alpha lets the stage show through, and where they overlap it gets brighter.
        img.FillShape(Polygon({80, 0, 130, 0, 260, 311, 120, 311}), 0x40FFFFE0);
        img.FillShape(Polygon({400, 0, 350, 0, 230, 311, 370, 311}), 0x40FFFFE0);
        break;
    case 7: // desert sunset: dunes and a low sun
        // The sun is centred on the horizon, and the dunes are drawn after it so that they cover
        // its lower part.
        img.FillShape(Circle(241, 200, 60), Rgb(0xFF9A40));
        img.FillShape(Ellipse(120, 250, 240, 60), Rgb(0xE0A060));
        img.FillShape(Ellipse(400, 260, 220, 60), Rgb(0xD09050));
        break;
    case 8: // studio: soft backdrop and a floor line
        img.FillShape(Ellipse(241, 120, 220, 110), 0x40FFFFFF);
        break;
    default: // under the sea: bubbles and weed
        // Kind 9, and any number without a case of its own, ends up here.
        for (int i = 0; i < 24; ++i)
            img.FillShape(Ring(rnd.Range(0, w), rnd.Range(0, 200), rnd.Range(3, 9), 1.5), 0xA0FFFFFF);
        for (int i = 0; i < 8; ++i)
            img.FillShape(Capsule(30 + i * 60, 311, 40 + i * 60, 220, 5), Rgb(0x2A8A6A));
        break;
    }
    // The body: neck, shoulders, a top and a skirt in the outfit colour.
    const double fx = s.faceX, fy = s.faceY;
    const uint32_t skin = Rgb(0xEDBE9A), outfit = Rgb(s.outfit);
    // Body parts go from back to front. The neck runs from fy + 20 to fy + 70, so its upper end
    // disappears behind the face placed later, and the top, starting at fy + 62, covers its lower
    // end.
    img.FillShape(RoundRect(fx - 12, fy + 20, 24, 50, 8), skin);
    img.FillShape(Polygon({fx - 70, fy + 90, fx - 40, fy + 62, fx + 40, fy + 62, fx + 70, fy + 90, fx + 50,
                           fy + 200, fx - 50, fy + 200}),
                  outfit);
    // The skirt starts at fy + 190, above the lower end of the top, so that no gap shows. With
    // faceY near 80 it extends past the picture's height of 311 and is cut off there.
    img.FillShape(Polygon({fx - 50, fy + 190, fx + 50, fy + 190, fx + 95, fy + 330, fx - 95, fy + 330}),
                  Shade(outfit, -0.15));
    img.FillShape(Ellipse(fx, fy + 64, 22, 9), skin); // the neckline
    img.FillShape(Capsule(fx - 62, fy + 84, fx - 80, fy + 190, 11), skin);
    img.FillShape(Capsule(fx + 62, fy + 84, fx + 80, fy + 190, 11), skin);
    // The sleeves are drawn over the arms and are wider (radius 14 against 11), so the arms come
    // out from under them.
    img.FillShape(Capsule(fx - 66, fy + 82, fx - 74, fy + 130, 14), Shade(outfit, 0.1));
    img.FillShape(Capsule(fx + 66, fy + 82, fx + 74, fy + 130, 14), Shade(outfit, 0.1));
    // Lies from fy + 180 to fy + 192 and so hides the skirt's upper edge at fy + 190.
    img.FillShape(RoundRect(fx - 50, fy + 180, 100, 12, 4), Shade(outfit, -0.4)); // a belt
    for (int i = 0; i < 5; ++i)
        img.FillShape(Circle(fx - 30 + i * 15, fy + 250, 4), WithAlpha(Shade(outfit, 0.5), 180));
    return img;
}

} // namespace

// Draws each scene once and uses it twice: as it is for the picture file, and with a face added
// for the thumbnail. Positions and colour numbers go into the index unchanged.
void MakeScenes(FileSet& set) {
    const SceneSpec scenes[] = {
        {"Beach Day", 0x8FD0F0, 0xF0D8A0, 0xF07A5A, 150, 80, 50, 50, 0},
        {"City Lights", 0x1A1A38, 0x3A3A4A, 0xB02A8A, 330, 80, 60, 40, 1},
        {"Garden Party", 0xB8E0F8, 0x7AB060, 0xF0A0C0, 241, 78, 45, 55, 2},
        {"Grand Ball", 0x6A1A3A, 0x8A5A3A, 0x4A3AC8, 200, 82, 70, 45, 3},
        {"Snow Day", 0xC8D8F0, 0xF0F4FA, 0xD03040, 280, 78, 55, 60, 4},
        {"Autumn Walk", 0xF8D8A0, 0xA06A30, 0x8A4A20, 170, 80, 50, 50, 5},
        {"On Stage", 0x2A1040, 0x40204A, 0xF0D040, 241, 80, 65, 45, 6},
        {"Desert Sunset", 0xF8A070, 0xE0B070, 0x2A7AB0, 320, 84, 50, 55, 7},
        {"Photo Studio", 0xE8E8EE, 0xC8C8D0, 0x202028, 241, 76, 40, 50, 8},
        {"Under the Sea", 0x2A6AA8, 0x1A4A78, 0x30C0B0, 190, 80, 55, 45, 9},
    };
    std::string idx = "# scenes: id, thumbnail, picture, faceX, faceY, saturation, lightness, nameplate\r\n";
    int id = 0;
    for (const SceneSpec& s : scenes) {
        ++id;
        const Image pic = ScenePicture(s);
        // Saved before a face is added; the face belongs at faceX and faceY from the index. The
        // copy made next keeps the sample face out of this file.
        set.Screen(Num("scene", id, ".plr"), pic);
        Image withFace = pic;
        face::Draw(withFace, s.faceX - 53, s.faceY - 60, 0.4, Rgb(0xF1C7A4)); // the thumbnail shows a face
        // 64 x 41 keeps the proportions of 483 x 311. On the 51 high tile an offset of 5 leaves
        // equal strips of the tile colour above and below.
        Image thumb = withFace.Scaled(64, 41);
        Image tile(64, 51);
        tile.FillShape(RoundRect(0, 0, 64, 51, 6), Rgb(0x0F5553));
        tile.Draw(thumb, 0, 5);
        set.Keyed(Num("scene", id, "_t.plr"), tile);
        set.Keyed(Num("scene", id, "_n.plr"), Nameplate(s.name, Rgb(s.outfit)));
        char line[256];
        // The first row reads
        // "1,scenes\scene01_t.plr,scenes\scene01.plr,150,80,50,50,scenes\scene01_n.plr".
        std::snprintf(line, sizeof line, "%d,scenes\\%s,scenes\\%s,%d,%d,%d,%d,scenes\\%s\r\n", id,
                      Num("scene", id, "_t.plr").c_str(), Num("scene", id, ".plr").c_str(), s.faceX, s.faceY,
                      s.saturation, s.lightness, Num("scene", id, "_n.plr").c_str());
        idx += line;
    }
    set.Text("scenes.idx", idx);
}

} // namespace samplemedia
