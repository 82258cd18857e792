// What the folder makers share: the set of files being made, the scene palettes and the painters
// of backgrounds, buttons, plates and captions.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tools/samplemedia/formats.h"
#include "tools/samplemedia/image.h"

namespace samplemedia {

// Files by their path under the program folder, with "/" between folders ("Media/Hats/hats.idx").
class FileSet {
public:
    explicit FileSet(std::string mediaFolder) : fFolder(std::move(mediaFolder)) {}

    // name is relative to the media folder being made ("beauty.plr"); pictures are packed planar.
    void Add(const std::string& name, Bytes bytes);
    void Text(const std::string& name, const std::string& text);
    // An opaque picture (every pixel's alpha made 255).
    void Opaque(const std::string& name, Image image);
    // An opaque screen or panel background, dithered so that its gradients show no bands.
    void Screen(const std::string& name, Image image, int32_t originX = 0, int32_t originY = 0);
    // A picture drawn for the colour key: transparent exactly where pure green.
    void Keyed(const std::string& name, Image image);
    // A picture with its own straight alpha.
    void Alpha(const std::string& name, const Image& image);
    // A path outside Media/, relative to the program folder ("CDAudio/track02.wav").
    void AddBeside(const std::string& path, Bytes bytes);

    const std::map<std::string, Bytes>& Files() const { return fFiles; }
    const std::string& Folder() const { return fFolder; }
    // A file that could not be made: the folder is not written.
    void Fail(const std::string& why) {
        if (fError.empty())
            fError = why;
    }
    const std::string& Error() const { return fError; }

private:
    std::string fFolder;
    std::string fError;
    std::map<std::string, Bytes> fFiles;
};

struct Palette {
    uint32_t top;       // background, top
    uint32_t bottom;    // background, bottom
    uint32_t button;    // button face
    uint32_t buttonInk; // button label
    uint32_t accent;    // frames, titles
    uint32_t ink;       // body text
    uint32_t plate;     // panels and wells
};

// Each scene's colours.
namespace palettes {
extern const Palette kSplash, kMain, kSettings, kBeauty, kPosition, kMask, kFashion, kScrap, kQuiz, kTips,
    kCredits, kProgress;
}

enum class Look { kUp, kDown, kLit, kInactive };

// The faces the pictures are lettered in (found through host/fonts).
TextStyle Sans(int32_t pixels, bool bold = false);
TextStyle Serif(int32_t pixels, bool bold = false);

// A rounded button labelled in a real font, its edge cut hard for the colour key. The label takes
// the largest size that fits, at most maxPixels when given (a row of buttons lettered alike).
Image Button(int32_t w, int32_t h, const std::string& label, const Palette& p, Look look,
             int32_t maxPixels = 0);
// Up and down pictures (and the roll-over picture when asked) of "stem_btn_up.plr" and so on.
void AddButton(FileSet& set, const std::string& stem, int32_t w, int32_t h, const std::string& label,
               const Palette& p, bool rollover = false, int32_t maxPixels = 0);
// The size at which every label fits its button (w, h each), for a row lettered alike.
int32_t CommonLabelPixels(const std::vector<std::tuple<std::string, int32_t, int32_t>>& labels);
// An icon button: the painter draws the icon on the button face.
using IconPainter = std::function<void(Image& img, uint32_t ink)>;
Image IconButton(int32_t w, int32_t h, const Palette& p, Look look, const IconPainter& icon,
                 bool round = false);
void AddIconButton(FileSet& set, const std::string& stem, int32_t w, int32_t h, const Palette& p,
                   const IconPainter& icon, bool round = false);

// A full-screen (or panel-sized) background: the scene's gradient, soft round shapes and its title.
Image Background(int32_t w, int32_t h, const Palette& p, const std::string& title, uint32_t seed);
// A sunken well drawn on a background where a view or a list lies.
void Well(Image& img, int32_t x, int32_t y, int32_t w, int32_t h, const Palette& p);
// A translucent plate with rounded corners.
Image Plate(int32_t w, int32_t h, const Palette& p, uint32_t alpha);
// A frame over a movie or a swatch: opaque square border, transparent rounded inside.
Image Frame(int32_t w, int32_t h, const Palette& p, int32_t border);
// A caption: lettering on a rounded ribbon, keyed around it.
Image Caption(int32_t w, int32_t h, const std::string& text, const Palette& p, int32_t pixels);
// A nameplate naming a catalog item.
Image Nameplate(const std::string& name, uint32_t colour);
// The picture a movie shows before it plays: a poster with a play mark.
Image MoviePoster(int32_t w, int32_t h, const Palette& p, const std::string& label);
// A marker frame around a selected thumbnail.
Image Marker(int32_t w, int32_t h, uint32_t colour);
// A catalog thumbnail (64 x 51): a light tile with the item drawn on it.
Image Thumbnail(const Image& item, uint32_t tile);

// A colour by hue 0..360, saturation and lightness 0..1.
uint32_t Hsl(double h, double s, double l);

} // namespace samplemedia
