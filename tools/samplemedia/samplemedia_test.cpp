/*
 * Checks the sample media by writing them to disk and reading them back with the engine's, the
 * picture kit's and the host's own readers. A global test environment keeps one whole set beside
 * the test program, and most tests look files up in it through MediaFile, by the backslash names
 * the title uses. Tests that write use a scratch folder of their own, so they can damage files or
 * leave out the photograph without spoiling the shared set. Tests that load fonts or pictures
 * through the engine set the media path first and reset it to null at the end.
 */
#include "tools/samplemedia/samplemedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/display/buffer.h"
#include "engine/display/pixel_test_support.h"
#include "engine/elements/font.h"
#include "engine/elements/picture.h"
#include "host/image_codecs.h"
#include "host/movie.h"
#include "picturekit/gbuffer.h"
#include "picturekit/planar_source.h"
#include "picturekit/source_set.h"
#include "tools/moviewriter/movie_writer.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// mkdtemp fills in the X's in place and creates the folder, so each call has a folder of its own;
// an empty string means that it could not be made.
std::string MakeScratch(const char* tag) {
    std::string pattern = (fs::temp_directory_path() / (std::string("corvella-") + tag + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// A file that cannot be opened reads as empty bytes, so callers check the size before they index
// into the result.
Bytes ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReadText(const fs::path& p) {
    const Bytes b = ReadAll(p);
    return std::string(b.begin(), b.end());
}

// Every file of a tree by its relative path.
std::map<std::string, Bytes> Tree(const std::string& root) {
    std::map<std::string, Bytes> files;
    // The stamp file "made-by" is written by SampleSet and not by WriteAll. It is left out so that
    // the shared set can be compared with a fresh tree, which has no stamp.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().filename() != "made-by")
            files[fs::relative(e.path(), root).generic_string()] = ReadAll(e.path());
    return files;
}

// The whole set, written once for the tests that read it. Each test runs in a process of its own,
// so the set is kept beside the test program and made again only when the program changes.
class SampleSet : public ::testing::Environment {
public:
    static const std::string& Root() { return sRoot; }
    void SetUp() override {
        std::error_code ec;
        // Resolves to the running test program on Linux, so the set's place does not depend on the
        // working directory.
        const fs::path self = fs::canonical("/proc/self/exe", ec);
        ASSERT_FALSE(ec) << ec.message();
        sRoot = (self.parent_path() / "samplemedia_test_set").string();
        // Size and modification time stand for the program's version: linking it again changes the
        // time, and the set is then written anew.
        const std::string identity = std::to_string(fs::file_size(self, ec)) + " " +
                                     std::to_string(fs::last_write_time(self, ec).time_since_epoch().count());
        const fs::path stamp = fs::path(sRoot) / "made-by";
        // A matching stamp means that a complete set is there, because the stamp is written last.
        if (fs::exists(stamp) && ReadText(stamp) == identity)
            return;
        std::string error;
        ASSERT_TRUE(samplemedia::WriteAll(sRoot, &error)) << error;
        // Written only after WriteAll has succeeded. A run that breaks off leaves no matching
        // stamp, so the next run writes the set again.
        std::ofstream(stamp, std::ios::trunc) << identity;
    }

private:
    static inline std::string sRoot;
};

// Registered while statics are initialised, so no main of our own is needed. GoogleTest owns the
// object and calls SetUp before the first test.
const ::testing::Environment* const kSampleSet = ::testing::AddGlobalTestEnvironment(new SampleSet);

fs::path MediaFile(const std::string& name) {
    std::string n = name;
    // Names with "/" pass unchanged, so the paths from AllPictures work here as well as the
    // title's own.
    std::replace(n.begin(), n.end(), '\\', '/');
    return fs::path(SampleSet::Root()) / "Media" / n;
}

// Pixels are stored row by row without padding, with alpha in the top byte of each word. At does
// not check its range.
struct Picture {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int32_t x, int32_t y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// Reads a planar picture through the kit's reader, as the title does.
bool ReadPicture(const fs::path& path, Picture* out) {
    const std::string p = path.string();
    TFile file(p.c_str(), kLocationAsGiven, 0, 0, 0);
    GBufferImp* imp = nullptr;
    // out is left untouched when the picture cannot be acquired or is not 32 bits deep.
    if (!PlanarCompSource().Acquire(&imp, &file, 0))
        return false;
    GBuffer buffer(imp);
    if (buffer.GetDepth() != 32)
        return false;
    out->w = int32_t(buffer.GetWidth());
    out->h = int32_t(buffer.GetHeight());
    // The lock is held until the function returns, so it covers the reading of the bits below.
    GBufferLockScope lock(&buffer);
    for (int32_t y = 0; y < out->h; ++y) {
        // Rows are stepped by the buffer's own row size, which need not be 4 * w. The words are
        // copied out with memcpy, so the row needs no particular alignment.
        const auto* row = reinterpret_cast<const uint8_t*>(buffer.GetBits()) + y * buffer.GetRowBytes();
        for (int32_t x = 0; x < out->w; ++x) {
            uint32_t v;
            std::memcpy(&v, row + 4 * x, 4);
            // Pixels are appended, so out must be a fresh Picture; a used one would keep its old
            // pixels in front.
            out->px.push_back(v);
        }
    }
    return true;
}

// A failed read is recorded but does not stop the test, since an ASSERT cannot be used in a
// function that returns a value. The caller then gets an empty picture, whose size is 0 x 0.
Picture MustRead(const std::string& name) {
    Picture p;
    EXPECT_TRUE(ReadPicture(MediaFile(name), &p)) << name;
    return p;
}

// True for a colour whose channels, cut to their top five bits, are those of pure green: red and
// blue become 0 and green becomes 31. 0x07F807 is such a colour, 0x08FF00 is not.
bool PacksToKey(uint32_t c) {
    const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r < 8 && b < 8 && g >= 248;
}

// The share of fully opaque pixels; partly transparent ones do not count. An empty picture gives 0
// instead of a division by zero, so it fails the checks made with this value.
double InkedShare(const Picture& p) {
    size_t n = 0;
    for (uint32_t v : p.px)
        n += (v >> 24) == 255;
    return p.px.empty() ? 0 : double(n) / double(p.px.size());
}

// Looks for one pixel that is neither clear nor opaque, which a picture cut hard for the key does
// not have.
bool HasPartialAlpha(const Picture& p) {
    return std::any_of(p.px.begin(), p.px.end(), [](uint32_t v) { return (v >> 24) > 0 && (v >> 24) < 255; });
}

// B(x): the folder's x_btn_up and x_btn_dn; with rollover x_btn_rol too.
void AddButtons(std::vector<std::string>& names, const std::string& folder,
                const std::vector<std::string>& stems, bool rollover = false) {
    for (const std::string& s : stems) {
        names.push_back(folder + "\\" + s + "_btn_up.plr");
        names.push_back(folder + "\\" + s + "_btn_dn.plr");
        if (rollover)
            names.push_back(folder + "\\" + s + "_btn_rol.plr");
    }
}

// Gives "topic01" to "topic11", padded to two digits as in the file names.
std::vector<std::string> Topics() {
    std::vector<std::string> t;
    for (int i = 1; i <= 11; ++i) {
        char s[32];
        std::snprintf(s, sizeof s, "topic%02d", i);
        t.push_back(s);
    }
    return t;
}

// The media list the title loads, by the names it uses.
std::vector<std::string> ExpectedNames() {
    // The list is spelled out here and not taken from FilesOf, so a file that a maker stops
    // producing is noticed. Regular families of names are added by the loops below.
    std::vector<std::string> n = {
        "Splash\\splash_wizard.plr",
        "Splash\\backdrop.plr",
        "Fonts\\Geneva10Black.spx",
        "Fonts\\Geneva9Black.spx",
        "Fonts\\Futura.spx",
        "Sounds\\click_1.wav",
        "Sounds\\roll.wav",
        "Sounds\\ding.wav",
        "Progress\\progress.plr",
        "MainMenu\\main.plr",
        "MainMenu\\playmovie.plr",
        "MainMenu\\mm_mask.plr",
        "Settings\\settings.plr",
        "Settings\\movies_on.plr",
        "Settings\\movies_off.plr",
        "FaceMenu\\beauty.plr",
        "FaceMenu\\playmovie.plr",
        "FaceMenu\\bs_mask.plr",
        "FaceMenu\\hide_btn.plr",
        "FaceMenu\\show_btn.plr",
        "FaceMenu\\brush_plate.plr",
        "FaceMenu\\small.plr",
        "FaceMenu\\medium.plr",
        "FaceMenu\\large.plr",
        "FaceMenu\\move.plr",
        "FaceMenu\\color_mask.plr",
        "FaceMenu\\selectf.plr",
        "FaceMenu\\custom_np.plr",
        "PositionFace\\position.plr",
        "PositionFace\\mask_shadowr.plr",
        "PositionFace\\mask_shadowb.plr",
        "PositionFace\\register.plr",
        "PositionFace\\scale_btn_def.plr",
        "PositionFace\\scale_btn_up.plr",
        "PositionFace\\scale_btn_dn.plr",
        "DefineFace\\face_mask.plr",
        "Feature\\variation_plate.plr",
        "SceneMenu\\scene.plr",
        "SceneMenu\\playmovie.plr",
        "SceneMenu\\cv_mask.plr",
        "SceneMenu\\color_track.plr",
        "SceneMenu\\light_track.plr",
        "SceneMenu\\scene_slider_up.plr",
        "SceneMenu\\scene_slider_dn.plr",
        "SceneMenu\\selector.plr",
        "ScrapScene\\scrapbook.plr",
        "ScrapScene\\track.plr",
        "ScrapScene\\kpn.plr",
        "ScrapScene\\photo_save_btn_in.plr",
        "ScrapScene\\photo_print_btn_in.plr",
        "QuizScene\\quiz.plr",
        "QuizScene\\track.plr",
        "TipsScene\\tips.plr",
        "TipsScene\\playmovie.plr",
        "TipsScene\\ts_mask.plr",
        "TipsScene\\quorl.plr",
        "Credits\\credits01.plr",
        "Credits\\credits02.plr",
        "Hats\\hats.idx",
        "Glasses\\glasses.idx",
        "Jewelry\\jewelry.idx",
        "Hairstyles\\hair.idx",
        "EyeShadow\\eyeshadow.idx",
        "Blush\\blush.idx",
        "Lipstick\\lipstick.idx",
        "scenes\\scenes.idx",
    };
    for (const char* c :
         {"pointer", "hand", "grab", "fill_cursor", "dropper_cursor", "brushmu_s", "brushmu_m", "brushmu_l",
          "brush_s", "brush_m", "brush_l", "brushlip_s", "brushlip_m", "brushlip_l"})
        n.push_back(std::string("Cursors\\") + c + ".plr");
    for (const char* b : {"brush_mus", "brush_mum", "brush_mul", "brushs", "brushm", "brushl", "brushlip_s",
                          "brushlip_m", "brushlip_l"})
        n.push_back(std::string("Brushes\\") + b + ".plr");
    for (const char* c : {"intro", "beauty", "scene", "tips", "quiz", "scrap", "settings", "credits", "quit"})
        n.push_back(std::string("MainMenu\\") + c + ".plr");
    AddButtons(n, "MainMenu", {"settings", "face", "scene", "scrap", "tips", "quiz", "credits", "quit"},
               true);
    // Each of the three sliders has a gutter and two knob pictures: gutter_01, slider_01_up and
    // slider_01_dn, and so on.
    for (int i = 1; i <= 3; ++i) {
        const std::string k = "0" + std::to_string(i);
        for (const std::string& s : {"gutter_" + k, "slider_" + k + "_up", "slider_" + k + "_dn"})
            n.push_back("Settings\\" + s + ".plr");
    }
    // These names lack the "_btn" that AddButtons puts in. The stem may itself end in a direction,
    // so "scroll_up" gives scroll_up_up.plr and scroll_up_dn.plr.
    for (const char* s : {"scroll_up", "scroll_dn", "stop", "loop_all", "loop_track", "main"}) {
        n.push_back(std::string("Settings\\") + s + "_up.plr");
        n.push_back(std::string("Settings\\") + s + "_dn.plr");
    }
    AddButtons(n, "FaceMenu", {"main",     "scrap",     "import",   "open",    "save",   "clear",   "re",
                               "undo",     "redo",      "quit",     "hair",    "hats",   "glasses", "eye",
                               "blush",    "lip",       "jewel",    "brushs",  "brushm", "brushl",  "custom",
                               "viewback", "viewcolor", "scrollup", "scrolldn"});
    for (const char* b : {"hatbanner", "hairbanner", "glassbanner", "eyebanner", "blushbanner", "lipbanner",
                          "jewelbanner", "dpad_rest", "dpad_lft", "dpad_up", "dpad_rght", "dpad_dn",
                          "dpad_uplft", "dpad_uprght", "dpad_dnlft", "dpad_dnrght"})
        n.push_back(std::string("FaceMenu\\") + b + ".plr");
    AddButtons(n, "PositionFace", {"next", "cancel", "rotateccw", "rotatecw"});
    for (const char* m : {"def", "lft", "up", "rgt", "dn", "ul", "ur", "dl", "dr"})
        n.push_back(std::string("PositionFace\\move_btn_") + m + ".plr");
    // The three mask panels share their shadows and tools. They differ in the background's name
    // and in the forward button, which is "setup" for the lips and "next" for the others.
    for (auto [folder, bg, forward] : {std::tuple{"DefineFace", "maskf", "next"},
                                       {"MaskNeck", "maskn", "next"},
                                       {"DefineLips", "maskl", "setup"}}) {
        const std::string f = folder;
        n.push_back(f + "\\" + bg + ".plr");
        n.push_back(f + "\\mask_shadowr.plr");
        n.push_back(f + "\\mask_shadowb.plr");
        AddButtons(
            n, f,
            {forward, "prev", "cancel", "clear", "brushm", "brushs", "brushl", "paint", "erase", "fill"});
    }
    AddButtons(n, "Feature", {"close"});
    AddButtons(
        n, "SceneMenu",
        {"scrap", "main", "quit", "auto", "undo", "redo", "reset", "open", "save", "scrollup", "scrolldn"});
    AddButtons(n, "ScrapScene",
               {"print", "page", "export", "photo_save", "photo_print", "inkjet_print", "return", "quit",
                "delete", "change", "face", "scene", "fs", "slider", "scrollu", "scrolld"});
    // The topic stems are added to this list so that AddButtons makes both states for them too: 8
    // fixed and 11 topic stems give 38 names.
    std::vector<std::string> quiz = {"main",   "quit",    "eval",    "quiz",
                                     "slider", "scrollu", "scrolld", "answer"};
    for (const std::string& t : Topics())
        quiz.push_back(t);
    AddButtons(n, "QuizScene", quiz);
    for (const char* q : {"notice", "type", "crush", "actage", "backtoschool", "psychic", "overreacting",
                          "muchtalk", "flick", "weird-family", "summer"})
        n.push_back(std::string("QuizScene\\Quizzes\\") + q + ".qz");
    std::vector<std::string> tips = {"main", "quit", "back", "next"};
    for (const std::string& t : Topics())
        tips.push_back(t);
    AddButtons(n, "TipsScene", tips);
    // The number of tip pages per topic, topic 1 first: 68 pages in all. Topic 5 has 13, so its
    // last page is topic05_13.plr.
    const int pages[11] = {12, 2, 4, 5, 13, 8, 2, 4, 2, 7, 9};
    for (int t = 1; t <= 11; ++t)
        for (int p = 1; p <= pages[t - 1]; ++p) {
            char s[64];
            std::snprintf(s, sizeof s, "TipsScene\\Tips\\topic%02d_%02d.plr", t, p);
            n.push_back(s);
        }
    AddButtons(n, "Credits", {"next", "prev", "main"});
    return n;
}

// The movies, looked at more closely by the movie test.
const char* const kMovies[] = {"Splash\\ZOV.mov",      "MainMenu\\main.mov",     "MainMenu\\main_idle.mov",
                               "FaceMenu\\beauty.mov", "SceneMenu\\fashion.mov", "TipsScene\\tips.mov"};

// Walks the folder on disk instead of ExpectedNames, so pictures named only in catalogs or quizzes
// are checked too. Directory order is unspecified; sorting makes failures come in the same order
// on each run. The names use "/".
std::vector<std::string> AllPictures() {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(SampleSet::Root()) / "Media"))
        if (e.is_regular_file() && e.path().extension() == ".plr")
            names.push_back(fs::relative(e.path(), fs::path(SampleSet::Root()) / "Media").generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// The size is tested first because the subtraction would wrap round for a string shorter than the
// ending.
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

} // namespace

TEST(SampleMediaNames, EveryNameTheTitleLoadsExists) {
    for (const std::string& name : ExpectedNames())
        EXPECT_TRUE(fs::is_regular_file(MediaFile(name))) << name;
    // Compared as a whole, so the CR LF line ends are part of what is required.
    EXPECT_EQ(ReadText(fs::path(SampleSet::Root()) / "config.ini"), "[GLIMORA]\r\nNotFullScreen=1\r\n");
    // Asked for in lower case, the folder is still found and its paths carry the title's spelling.
    // The order is that of the strings, which puts "Geneva10Black" before "Geneva9Black".
    EXPECT_EQ(samplemedia::FilesOf("fonts"),
              (std::vector<std::string>{"Media/Fonts/Futura.spx", "Media/Fonts/Geneva10Black.spx",
                                        "Media/Fonts/Geneva9Black.spx"}));
    EXPECT_TRUE(samplemedia::FilesOf("NoSuchFolder").empty());
    for (const char* movie : kMovies)
        EXPECT_TRUE(fs::is_regular_file(MediaFile(movie))) << movie;
}

TEST(SampleMediaNames, DiscStartsWithADataTrackThenFourOrFiveTunes) {
    const fs::path cd = fs::path(SampleSet::Root()) / "CDAudio";
    int tunes = 0;
    for (const auto& e : fs::directory_iterator(cd)) {
        const std::string name = e.path().filename().string();
        // rfind with position 0 returns 0 only when the name begins with "track01". The disc's
        // first track is data, so there must be no tune by that number.
        EXPECT_NE(name.rfind("track01", 0), 0u) << name;
        ++tunes;
        const Bytes b = ReadAll(e.path());
        // 44 bytes is the length of a plain WAVE header, and it also covers the FLAC bytes read
        // below, which go up to 25.
        ASSERT_GE(b.size(), 44u);
        uint32_t rate = 0;
        double seconds = 0;
        if (e.path().extension() == ".flac") { // the stream information block
            ASSERT_EQ(std::string(b.begin(), b.begin() + 4), "fLaC");
            // The stream information starts at byte 8, after the "fLaC" mark and a 4-byte block
            // header. The sample rate is the 20 bits from byte 18 on: 0x05, 0x62 and the high half
            // of the next byte, 2, give 0x5622 = 22050.
            rate = uint32_t(b[18]) << 12 | uint32_t(b[19]) << 4 | b[20] >> 4;
            // The count of samples per channel has 36 bits: the low half of byte 21 and the four
            // bytes after it.
            const uint64_t frames = uint64_t(b[21] & 0xF) << 32 | uint64_t(b[22]) << 24 |
                                    uint64_t(b[23]) << 16 | uint64_t(b[24]) << 8 | b[25];
            seconds = double(frames) / rate;
        } else {
            ASSERT_EQ(e.path().extension(), ".wav");
            // WAVE numbers are little-endian: the sample rate is at byte 24 and the bytes per
            // second at byte 28.
            rate = b[24] | b[25] << 8 | b[26] << 16 | uint32_t(b[27]) << 24;
            const uint32_t bytesPerSecond = b[28] | b[29] << 8 | b[30] << 16 | uint32_t(b[31]) << 24;
            // Dividing by the bytes per second gives the length whatever the channel count and
            // sample size are; everything after the 44-byte header is taken as sound.
            seconds = double(b.size() - 44) / bytesPerSecond;
        }
        EXPECT_EQ(rate, 22050u) << name;
        EXPECT_GE(seconds, 20.0) << name;
        EXPECT_LE(seconds, 40.0) << name;
    }
    EXPECT_GE(tunes, 4);
    EXPECT_LE(tunes, 5);
}

TEST(SampleMediaPictures, EveryPictureReadsBackWithoutInkThatShowsAsTheKey) {
    const std::vector<std::string> names = AllPictures();
    // Guards against passing without having looked at anything, should the walk find few pictures
    // or none.
    ASSERT_GT(names.size(), 400u);
    for (const std::string& name : names) {
        Picture p;
        ASSERT_TRUE(ReadPicture(fs::path(SampleSet::Root()) / "Media" / name, &p)) << name;
        EXPECT_GT(p.w, 0) << name;
        EXPECT_GT(p.h, 0) << name;
        for (uint32_t v : p.px) {
            // Clear pixels are exempt, because the key itself is stored as 0x0000FF00. A visible
            // pixel this close to pure green would turn transparent on a screen with five bits per
            // channel.
            if ((v >> 24) > 0 && PacksToKey(v)) {
                ADD_FAILURE() << name << " has ink 0x" << std::hex << v << " that shows as the key";
                // One report per picture is enough; without the break a bad picture would report
                // each such pixel.
                break;
            }
        }
    }
}

TEST(SampleMediaPictures, KeyedPicturesHaveHardEdgesAndButtonsAreMostlyInked) {
    for (const std::string& name : AllPictures()) {
        const bool button = EndsWith(name, "_btn_up.plr") || EndsWith(name, "_btn_dn.plr") ||
                            EndsWith(name, "_btn_rol.plr") || EndsWith(name, "_btn_in.plr");
        const bool thumbnail = EndsWith(name, "_t.plr");
        // The kind of a picture is told by its name alone, so a new keyed picture is checked only
        // if it follows one of these endings or lies in Cursors. The prefix has "/" because
        // AllPictures gives names that way.
        const bool keyed = button || thumbnail || EndsWith(name, "_n.plr") || name.rfind("Cursors/", 0) == 0;
        if (!keyed)
            continue;
        const Picture p = MustRead(name);
        for (uint32_t v : p.px) {
            const uint32_t a = v >> 24;
            // Two things fail here: a half-transparent edge pixel, such as alpha 128, and a clear
            // pixel of another colour than pure green, such as 0x00000000.
            if ((a != 0 && a != 255) || (a == 0 && v != 0x0000FF00)) {
                ADD_FAILURE() << name << ": 0x" << std::hex << v << " is neither ink nor the pure key";
                break;
            }
        }
        if (button || thumbnail) {
            // Leaves room for rounded corners but not for a mostly empty picture, which would give
            // the user little to hit.
            EXPECT_GE(InkedShare(p), 0.6) << name;
        }
    }
}

TEST(SampleMediaPictures, SizesThatTheScenesFixAreExact) {
    struct Size {
        const char* name;
        int32_t w, h;
    };
    const Size sizes[] = {
        {"Splash\\splash_wizard.plr", 640, 480},  {"Splash\\backdrop.plr", 640, 480},
        {"MainMenu\\main.plr", 640, 480},         {"FaceMenu\\beauty.plr", 640, 480},
        {"SceneMenu\\scene.plr", 640, 480},       {"ScrapScene\\scrapbook.plr", 640, 480},
        {"QuizScene\\quiz.plr", 640, 480},        {"TipsScene\\tips.plr", 640, 480},
        {"Credits\\credits01.plr", 640, 480},     {"Credits\\credits02.plr", 640, 480},
        {"PositionFace\\position.plr", 465, 442}, {"DefineFace\\maskf.plr", 465, 442},
        {"MaskNeck\\maskn.plr", 465, 442},        {"DefineLips\\maskl.plr", 465, 442},
        {"PositionFace\\register.plr", 264, 314}, {"DefineFace\\face_mask.plr", 264, 314},
        {"FaceMenu\\dpad_rest.plr", 54, 54},      {"FaceMenu\\dpad_uprght.plr", 54, 54},
        {"FaceMenu\\playmovie.plr", 148, 107},    {"FaceMenu\\bs_mask.plr", 148, 107},
        {"FaceMenu\\custom_btn_up.plr", 43, 45},  {"FaceMenu\\color_mask.plr", 43, 45},
        {"FaceMenu\\selectf.plr", 64, 51},        {"SceneMenu\\selector.plr", 64, 51},
        {"scenes\\scene01.plr", 483, 311},
    };
    for (const Size& s : sizes) {
        const Picture p = MustRead(s.name);
        EXPECT_EQ(p.w, s.w) << s.name;
        EXPECT_EQ(p.h, s.h) << s.name;
    }
    // From here on limits are checked and not exact sizes: the plate may be narrower than 195, and
    // the progress picture must be at least 255 wide and 87 high.
    const Picture plate = MustRead("Feature\\variation_plate.plr");
    EXPECT_LE(plate.w, 195);
    const Picture progress = MustRead("Progress\\progress.plr");
    EXPECT_GE(progress.w, 25 + 230);
    EXPECT_GE(progress.h, 67 + 20);
}

TEST(SampleMediaPictures, FullScreensAreOpaqueAndTranslucentOnesHavePartialAlpha) {
    for (const char* name : {"MainMenu\\main.plr", "FaceMenu\\beauty.plr", "TipsScene\\Tips\\topic05_13.plr",
                             "scenes\\scene07.plr", "Credits\\credits02.plr"}) {
        const Picture p = MustRead(name);
        // Comparing with exactly 1.0 is sound: when all pixels are opaque, the two counts are
        // equal and their quotient is exact. A single pixel below 255 fails.
        EXPECT_EQ(InkedShare(p), 1.0) << name;
    }
    for (const char* name :
         {"Progress\\progress.plr", "MainMenu\\mm_mask.plr", "Settings\\settings.plr",
          "FaceMenu\\bs_mask.plr", "FaceMenu\\color_mask.plr", "FaceMenu\\selectf.plr",
          "PositionFace\\mask_shadowb.plr", "PositionFace\\register.plr", "Feature\\variation_plate.plr",
          "SceneMenu\\cv_mask.plr", "SceneMenu\\selector.plr", "TipsScene\\ts_mask.plr",
          "DefineFace\\face_mask.plr", "Hats\\hat01.plr", "Brushes\\brush_mul.plr"})
        EXPECT_TRUE(HasPartialAlpha(MustRead(name))) << name;
}

TEST(SampleMediaPictures, BrushesAreWhiteDiscsWithAClearMargin) {
    for (const char* name : {"brush_mus", "brush_mum", "brush_mul", "brushs", "brushm", "brushl",
                             "brushlip_s", "brushlip_m", "brushlip_l"}) {
        const Picture p = MustRead(std::string("Brushes\\") + name + ".plr");
        // A clear border on both sides of an opaque centre needs at least three pixels.
        ASSERT_GE(p.w, 3) << name;
        for (int32_t y = 0; y < p.h; ++y)
            for (int32_t x = 0; x < p.w; ++x) {
                const uint32_t v = p.At(x, y);
                // The colour must be white even where alpha is 0, so a brush's shape lies in its
                // alpha alone. The green key would fail here.
                EXPECT_EQ(v & 0xFFFFFF, 0xFFFFFFu) << name;
                // The outermost row and column on each side must be fully clear, so the disc is
                // not cut off at the picture's edge.
                if (x == 0 || y == 0 || x == p.w - 1 || y == p.h - 1) {
                    EXPECT_EQ(v >> 24, 0u) << name << " at " << x << "," << y;
                }
            }
        EXPECT_EQ(p.At(p.w / 2, p.h / 2) >> 24, 255u) << name;
    }
}

TEST(SampleMediaFonts, EachFontHoldsNinetyFiveBlackGlyphsOnTheKey) {
    ScopedScreenFormat screen(2, true, true);
    // The font names below are relative to this path, which ends in "/".
    ASSERT_TRUE(SetMediaPath((SampleSet::Root() + "/Media/").c_str()));
    for (const char* name : {"Fonts\\Geneva10Black.spx", "Fonts\\Geneva9Black.spx", "Fonts\\Futura.spx"}) {
        VLPictFont font(name, 0, nullptr);
        font.Load();
        ASSERT_TRUE(font.IsLoaded()) << name;
        // The printable ASCII characters, from the space (32) to "~" (126).
        EXPECT_EQ(font.GetGlyphCount(), 95) << name;
        TBuffer* blank = font.GetCharacter(' ');
        TBuffer* a = font.GetCharacter('A');
        ASSERT_TRUE(blank && a) << name;
        // Two quite different glyphs are compared as a sample of all the glyphs in a font having
        // one height.
        EXPECT_EQ(blank->GetHeight(), a->GetHeight()) << name;
        const TPixel key(0, 255, 0), black(0, 0, 0);
        int ink = 0, other = 0;
        for (int32_t y = 0; y < a->GetHeight(); ++y)
            for (int32_t x = 0; x < a->GetWidth(); ++x) {
                const TPixel v = a->GetValue(x, y);
                // The comparisons add 0 or 1. A pixel is ink, key or other, and a single smoothed
                // edge pixel would show up in other.
                ink += v == black;
                other += v != black && v != key;
            }
        // Without this, a glyph that holds nothing but the key would pass the check for other
        // colours.
        EXPECT_GT(ink, 5) << name;
        EXPECT_EQ(other, 0) << name; // unsmoothed: only black and the key
        // The space must be the key throughout, so that it leaves no mark between words.
        for (int32_t y = 0; y < blank->GetHeight(); ++y)
            for (int32_t x = 0; x < blank->GetWidth(); ++x)
                EXPECT_TRUE(blank->GetValue(x, y) == key) << name;
        long w = 0, h = 0;
        font.MeasureString("Corvella", &w, &h, -1);
        EXPECT_GT(w, 30) << name;
        font.Unload();
    }
    SetMediaPath(nullptr);
}

// Reads the header fields at their fixed places: channel count at byte 22, sample rate at 24, bits
// per sample at 34. The low byte is enough for the values 1, 8 and 16.
TEST(SampleMediaSounds, SoundsAreWaveAt22050HzAndOneIsEightBit) {
    struct S {
        const char* name;
        int bits;
    };
    for (const S& s : {S{"Sounds\\click_1.wav", 16}, S{"Sounds\\roll.wav", 8}, S{"Sounds\\ding.wav", 16}}) {
        const Bytes b = ReadAll(MediaFile(s.name));
        ASSERT_GE(b.size(), 44u) << s.name;
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(b[22], 1) << s.name; // mono
        EXPECT_EQ(b[24] | b[25] << 8 | b[26] << 16, 22050) << s.name;
        EXPECT_EQ(b[34], s.bits) << s.name;
    }
}

namespace {

// A catalog line split at its commas: every field but the last ends at a comma.
std::vector<std::string> Fields(const std::string& line, size_t count) {
    // Only the first count - 1 commas split, so the last field may hold commas itself: "1,a,b,c"
    // with count 3 gives "1", "a" and "b,c". A line with too few commas gives an empty list, which
    // the catalog test catches by its size.
    std::vector<std::string> f;
    size_t at = 0;
    for (size_t i = 0; i + 1 < count; ++i) {
        const size_t comma = line.find(',', at);
        if (comma == std::string::npos)
            return {};
        f.push_back(line.substr(at, comma - at));
        at = comma + 1;
    }
    f.push_back(line.substr(at));
    return f;
}

std::vector<std::string> RecordLines(const std::string& index) {
    std::vector<std::string> lines;
    std::istringstream in(ReadText(MediaFile(index)));
    for (std::string line; std::getline(in, line);) {
        // getline stops at the line feed and leaves the carriage return of a CR LF ending, which
        // would otherwise become part of the last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines and lines whose first character after spaces or tabs is "#" hold no record.
        // The length limit below is applied to records only, after the carriage return is gone.
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        EXPECT_LE(line.size(), 254u) << index;
        lines.push_back(line);
    }
    return lines;
}

// Catalogs and quizzes name files relative to Media, so a name may neither climb out with ".." nor
// start at a root. name must not be empty, because its first character is read.
void ExpectMediaName(const std::string& name, const std::string& where) {
    EXPECT_EQ(name.find(".."), std::string::npos) << where;
    EXPECT_NE(name.front(), '\\') << where;
    EXPECT_TRUE(fs::is_regular_file(MediaFile(name))) << where << ": " << name;
}

} // namespace

TEST(SampleMediaCatalogs, EveryRecordNamesPicturesThatExist) {
    struct Kind {
        const char* index;
        size_t fields;
        std::vector<size_t> files;    // fields that name a file (may be empty where optional)
        std::vector<size_t> optional; // of those, the ones that may be empty
        std::vector<size_t> colour;
    };
    // Field numbers count from 0: field 0 is the record's number and field 1 the thumbnail. A
    // field listed as optional must be listed under files as well, since only those are looped
    // over.
    const Kind kinds[] = {
        {"Hats\\hats.idx", 6, {1, 2, 5}, {}, {}},
        {"Glasses\\glasses.idx", 6, {1, 2, 5}, {}, {}},
        {"Jewelry\\jewelry.idx", 6, {1, 2, 5}, {}, {}},
        {"Hairstyles\\hair.idx", 7, {1, 2, 3, 6}, {3}, {}},
        {"EyeShadow\\eyeshadow.idx", 7, {1, 2, 6}, {2}, {3, 4, 5}},
        {"Blush\\blush.idx", 6, {1, 5}, {}, {2, 3, 4}},
        {"Lipstick\\lipstick.idx", 7, {1, 6}, {}, {2, 3, 4}},
        {"scenes\\scenes.idx", 8, {1, 2, 7}, {}, {}},
    };
    for (const Kind& k : kinds) {
        const std::vector<std::string> lines = RecordLines(k.index);
        EXPECT_GE(lines.size(), 10u) << k.index;
        int expectedId = 1, withOptional = 0;
        for (const std::string& line : lines) {
            const std::vector<std::string> f = Fields(line, k.fields);
            ASSERT_EQ(f.size(), k.fields) << line;
            // Numbers must run 1, 2, 3 and so on in the order of the lines, without gaps or
            // repeats.
            EXPECT_EQ(std::atol(f[0].c_str()), expectedId++) << line;
            for (size_t i : k.files) {
                const bool optional = std::find(k.optional.begin(), k.optional.end(), i) != k.optional.end();
                if (optional && f[i].empty())
                    continue;
                // Adds 1 only for an optional field that is filled in; the count is judged after
                // the last line.
                withOptional += optional;
                ExpectMediaName(f[i], line);
            }
            for (size_t i : k.colour) {
                // atol gives 0 for text that is not a number, so this checks the range and not the
                // spelling.
                const long v = std::atol(f[i].c_str());
                EXPECT_TRUE(v >= 0 && v <= 255) << line;
            }
            const Picture thumb = MustRead(f[1]);
            EXPECT_EQ(thumb.w, 64) << f[1];
            EXPECT_EQ(thumb.h, 51) << f[1];
        }
        if (!k.optional.empty()) { // most, not all, have their second picture
            // With 10 records, 6 to 9 must have the second picture. That way the set holds both
            // cases, with and without it.
            EXPECT_GT(withOptional, int(lines.size()) / 2) << k.index;
            EXPECT_LT(withOptional, int(lines.size())) << k.index;
        }
    }
}

TEST(SampleMediaCatalogs, LipstickOpacitiesSpreadAndScenesCarryTheFace) {
    std::set<long> opacities;
    for (const std::string& line : RecordLines("Lipstick\\lipstick.idx"))
        opacities.insert(std::atol(Fields(line, 7)[5].c_str()));
    // The set is sorted, so its first and last elements are the lowest and the highest opacity.
    // Both ends of the scale must occur, with at least six further values between them.
    EXPECT_EQ(*opacities.begin(), 0);
    EXPECT_EQ(*opacities.rbegin(), 100);
    EXPECT_GE(opacities.size(), 8u);

    for (const std::string& line : RecordLines("scenes\\scenes.idx")) {
        const std::vector<std::string> f = Fields(line, 8);
        const Picture scene = MustRead(f[2]);
        EXPECT_EQ(scene.w, 483);
        EXPECT_EQ(scene.h, 311);
        // The face, 0.4 of 264 x 314, goes at (faceX - 53, faceY - 60) and must lie in the picture.
        const long x = std::atol(f[3].c_str()) - 53, y = std::atol(f[4].c_str()) - 60;
        // 0.4 of 264 x 314 is 105.6 x 125.6, rounded up to 106 x 126. A record's face must
        // therefore lie at 53 to 430 across and 60 to 245 down.
        EXPECT_TRUE(x >= 0 && y >= 0 && x + 106 <= 483 && y + 126 <= 311) << line;
    }
}

TEST(SampleMediaQuizzes, QuizFilesFollowTheirGrammarAndNameTheirResults) {
    int mostly = 0, longest = 0;
    for (const char* q : {"notice", "type", "crush", "actage", "backtoschool", "psychic", "overreacting",
                          "muchtalk", "flick", "weird-family", "summer"}) {
        const std::string name = std::string("QuizScene\\Quizzes\\") + q + ".qz";
        std::istringstream in(ReadText(MediaFile(name)));
        // The parser's state: a question runs from "{" to "}", with its answers after "@", and the
        // results run from "[" to "]". Questions and results may not nest in each other.
        bool inQuestion = false, inAnswers = false, inResults = false;
        int questions = 0, results = 0;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            ASSERT_LT(line.size(), 512u);
            if (line.empty() || line[0] == '#')
                continue;
            // The first character alone decides what a line is, so plain text cannot begin with
            // one of these marks.
            switch (line[0]) {
            case '{':
                ASSERT_FALSE(inQuestion || inResults) << name;
                inQuestion = true;
                // A closing "}" does not clear this flag, so it is reset here; otherwise the "@"
                // of the second question would fail.
                inAnswers = false;
                break;
            case '@':
                // Allows one "@" per question.
                ASSERT_TRUE(inQuestion && !inAnswers) << name;
                inAnswers = true;
                break;
            case '}':
                ASSERT_TRUE(inQuestion) << name;
                inQuestion = false;
                ++questions;
                break;
            case '[':
                ASSERT_FALSE(inQuestion || inResults) << name;
                inResults = true;
                // Counts results that open with "[+". The total over all the quizzes is checked
                // after the loop, where exactly one is required.
                mostly += line.size() > 1 && line[1] == '+';
                break;
            case ']':
                ASSERT_TRUE(inResults) << name;
                inResults = false;
                break;
            default: {
                ASSERT_TRUE(inQuestion || inResults) << name << ": " << line;
                const size_t eq = line.find('=');
                if (inResults) {
                    // A result line is a picture's name, "=" and the text. The name must not be
                    // empty, which ExpectMediaName relies on.
                    ASSERT_NE(eq, std::string::npos) << line;
                    ASSERT_GT(eq, 0u) << line;
                    ExpectMediaName(line.substr(0, eq), name);
                    ++results;
                } else if (inAnswers) {
                    // An answer needs something before its "=" as well, but that part is not a
                    // file name. The question's own lines, before "@", are free text.
                    ASSERT_NE(eq, std::string::npos) << line;
                    ASSERT_GT(eq, 0u) << line;
                }
            }
            }
        }
        // Catches a file that ends in the middle of a block.
        EXPECT_FALSE(inQuestion || inResults) << name;
        EXPECT_GE(questions, 3) << name;
        EXPECT_GE(results, 2) << name;
        longest = std::max(longest, questions);
    }
    // Judged over all eleven quizzes together: one with "[+" results, and at least one with eight
    // questions or more.
    EXPECT_EQ(mostly, 1);
    EXPECT_GE(longest, 8);
}

TEST(SampleMediaWriting, TwoRunsGiveIdenticalTrees) {
    const std::string other = MakeScratch("samplemedia-again");
    std::string error;
    ASSERT_TRUE(samplemedia::WriteAll(other, &error)) << error;
    // The shared set may stem from an earlier run of the same program, so this also compares runs
    // made at different times.
    const auto a = Tree(SampleSet::Root()), b = Tree(other);
    // The loop below goes through a alone; equal sizes make sure that b has no files beyond those.
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        auto it = b.find(name);
        ASSERT_NE(it, b.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name;
        // No file names the folder it was written into.
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.find(SampleSet::Root()), std::string::npos) << name;
        EXPECT_EQ(text.find(other), std::string::npos) << name;
    }
    fs::remove_all(other);
}

TEST(SampleMediaWriting, OnlyChangedFilesAreWrittenAndOthersSurvive) {
    const std::string root = MakeScratch("samplemedia-folder");
    std::string error;
    ASSERT_TRUE(samplemedia::WriteFolder(root, "Sounds", &error)) << error;
    const fs::path click = fs::path(root) / "Media/Sounds/click_1.wav";
    const fs::path ding = fs::path(root) / "Media/Sounds/ding.wav";
    // Stands for something the user saved beside the media. It lies outside Media/, and writing a
    // folder must leave it alone.
    const fs::path saved = fs::path(root) / "Scrapbook/my look.cvb";
    fs::create_directories(saved.parent_path());
    std::ofstream(saved) << "a saved look";
    // A day back, so that a rewritten file differs in its time even where the file system keeps
    // coarse times.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(click, old);
    std::ofstream(ding, std::ios::trunc) << "damaged";
    // Set after the damage is written, since writing would bring the time up to date again.
    fs::last_write_time(ding, old);

    ASSERT_TRUE(samplemedia::WriteFolder(root, "sounds", &error)) << error; // any letter case
    EXPECT_EQ(fs::last_write_time(click), old);                             // same bytes: left alone
    EXPECT_NE(fs::last_write_time(ding), old);                              // changed bytes: written again
    // The damaged file holds 7 bytes, so this size shows that real sound has taken its place.
    EXPECT_GT(fs::file_size(ding), 1000u);
    EXPECT_EQ(ReadText(saved), "a saved look");
    EXPECT_FALSE(samplemedia::WriteFolder(root, "NoSuchFolder", &error));
    // The reason must name the folder that was asked for, so the user can see what was misspelt.
    EXPECT_NE(error.find("NoSuchFolder"), std::string::npos);
    fs::remove_all(root);
}

TEST(SampleMediaWriting, AMissingPhotographIsToldInOneLineAndTheRestGoesOn) {
    const std::string root = MakeScratch("samplemedia-photo");
    samplemedia::Options options;
    // Lies in the new scratch folder, where nothing has been written, so the file is sure to be
    // missing.
    options.photoSource = root + "/no-such-photo.png";
    std::vector<std::string> notes;
    options.note = [&](const std::string& line) { notes.push_back(line); };
    std::string error;
    // A missing photograph is no failure: the call succeeds and the user is told through note.
    EXPECT_TRUE(samplemedia::WriteFolder(root, "PhotoService", options, &error)) << error;
    ASSERT_EQ(notes.size(), 1u);
    // The receiver ends the line itself, as the command-line tool does, so the text must not bring
    // a line break.
    EXPECT_EQ(notes[0].find('\n'), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::path(root) / "PhotoService/Inbox/astronaut.jpg"));
    fs::remove_all(root);
}

namespace {

// The CRC that PNG chunks use, worked out bit by bit: it starts with all ones and is inverted at
// the end. Bytes before from are left out.
uint32_t Crc32(const Bytes& b, size_t from) {
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = from; i < b.size(); ++i) {
        c ^= b[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
    }
    return ~c;
}

// PNG stores its numbers with the high byte first: 6 becomes 00 00 00 06.
void PutBE(Bytes& b, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// The length counts the data alone, while the CRC covers type and data but not the length. That is
// why start is taken after the length has been put in. type must have at least four characters.
void Chunk(Bytes& png, const char* type, const Bytes& data) {
    PutBE(png, uint32_t(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBE(png, Crc32(png, start));
}

// An RGB PNG whose deflate stream is made of stored blocks.
Bytes TinyPng(int w, int h) {
    Bytes raw;
    for (int y = 0; y < h; ++y) {
        // Each row begins with its filter type; 0 means that the bytes are stored as they are.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            // The cast wraps round, so x = 7 gives 280 - 256 = 24. Wide pictures simply repeat the
            // pattern.
            raw.push_back(uint8_t(x * 40));
            raw.push_back(uint8_t(y * 40));
            raw.push_back(200);
        }
    }
    // The zlib header: deflate with a 32 KB window. The two bytes read as one number, 30721, must
    // divide by 31.
    Bytes z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size();) {
        // A stored block holds at most 65535 bytes. A 512 x 512 picture has 512 * 1537 = 786944
        // raw bytes, which makes 12 full blocks and a last one of 524.
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        // The block header: 1 for the last block and 0 for the others, then the length with its
        // low byte first, then the same two bytes inverted as a check.
        z.insert(z.end(), {uint8_t(at + n == raw.size() ? 1 : 0), uint8_t(n), uint8_t(n >> 8), uint8_t(~n),
                           uint8_t(~n >> 8)});
        z.insert(z.end(), raw.begin() + ptrdiff_t(at), raw.begin() + ptrdiff_t(at + n));
        at += n;
    }
    // The Adler-32 sum over the raw bytes, not over the stored blocks. It closes the zlib stream,
    // high byte first.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutBE(z, b << 16 | a);
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBE(ihdr, uint32_t(w));
    PutBE(ihdr, uint32_t(h));
    // Eight bits per channel and colour type 2, which is RGB without alpha; the zeros are the
    // standard compression and filter methods and no interlacing.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

} // namespace

// Any picture goes through at its size; the cached 512 x 512 portrait is framed about its face.
TEST(SampleMediaWriting, ThePhotographArrivesInTheInboxAsJpeg) {
    struct Case {
        int w, h, outW, outH;
    };
    // The third case has one side of 512 only and must keep its size: framing to 400 x 400 is for
    // pictures where both sides are 512.
    for (const Case c : {Case{6, 5, 6, 5}, Case{512, 512, 400, 400}, Case{512, 400, 512, 400}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const std::string root = MakeScratch("samplemedia-photo");
        const std::string source = root + "/photo.png";
        const Bytes png = TinyPng(c.w, c.h);
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before WriteFolder reads it.
        std::ofstream(source, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        samplemedia::Options options;
        options.photoSource = source;
        int notes = 0;
        options.note = [&](const std::string&) { ++notes; };
        std::string error;
        ASSERT_TRUE(samplemedia::WriteFolder(root, "PhotoService", options, &error)) << error;
        // note is for a photograph that is missing; when it is found, nothing is said.
        EXPECT_EQ(notes, 0);
        const Bytes jpeg = ReadAll(fs::path(root) / "PhotoService/Inbox/astronaut.jpg");
        ASSERT_GT(jpeg.size(), 4u);
        // A JPEG file begins with the bytes FF D8. The import below then decodes the whole
        // picture, which these two bytes alone do not prove possible.
        EXPECT_EQ(jpeg[0], 0xFF);
        EXPECT_EQ(jpeg[1], 0xD8);
        host::DecodedPicture decoded;
        ASSERT_TRUE(host::ImportPicture(jpeg, "astronaut.jpg", decoded));
        EXPECT_EQ(decoded.width, c.outW);
        EXPECT_EQ(decoded.height, c.outH);
        fs::remove_all(root);
    }
}

TEST(SampleMediaMovies, MoviesHaveTheirSizesLengthsAndStampedFrames) {
    struct M {
        const char* name;
        int32_t w, h;
        int64_t minMs, maxMs;
        bool sound;
    };
    // The limits are in milliseconds. The logo movie has 40 frames at 15 a second, about 2667 ms,
    // and the idle loop 30 frames at 10 a second, 3000 ms.
    const M movies[] = {
        {"Splash\\ZOV.mov", 320, 240, 2000, 3000, true},
        {"MainMenu\\main.mov", 160, 120, 2000, 6000, true},
        {"MainMenu\\main_idle.mov", 176, 112, 2000, 6000, false},
        {"FaceMenu\\beauty.mov", 148, 107, 2000, 6000, true},
        {"SceneMenu\\fashion.mov", 120, 90, 2000, 6000, false},
        {"TipsScene\\tips.mov", 120, 90, 2000, 6000, false},
    };
    // A movie added to kMovies needs a line in this table too. Only the counts are compared, not
    // the names.
    ASSERT_EQ(std::size(movies), std::size(kMovies));
    for (const M& m : movies) {
        std::string error;
        auto movie = host::MovieFile::OpenBytes(ReadAll(MediaFile(m.name)), true, &error);
        // An ASSERT, since the calls below go through the pointer.
        ASSERT_TRUE(movie) << m.name << ": " << error;
        EXPECT_EQ(movie->Width(), m.w) << m.name;
        EXPECT_EQ(movie->Height(), m.h) << m.name;
        EXPECT_GE(movie->DurationMs(), m.minMs) << m.name;
        EXPECT_LE(movie->DurationMs(), m.maxMs) << m.name;
        EXPECT_EQ(movie->HasSound(), m.sound) << m.name;
        if (m.sound) {
            EXPECT_EQ(movie->SoundRate(), 22050) << m.name;
        }
        std::vector<uint32_t> pixels(size_t(m.w) * size_t(m.h));
        // Points at the pixels buffer, so that must outlive it. The rows follow each other without
        // padding, w * 4 bytes each.
        const host::MovieTarget target{host::MoviePixels::kBGRX32, pixels.data(), m.w * 4, m.w, m.h};
        // First, middle and last frame: 0, 20 and 39 of a movie with 40 frames.
        for (int64_t f : {int64_t(0), movie->FrameCount() / 2, movie->FrameCount() - 1}) {
            ASSERT_TRUE(movie->DecodeFrame(f, &error)) << m.name << " " << error;
            ASSERT_TRUE(movie->ConvertFrame(target)) << m.name;
            // The number is read from the decoded and converted pixels, so a frame that is
            // dropped, shifted or blurred beyond reading shows up here.
            EXPECT_EQ(samplemedia::ReadFrameNumber(pixels.data(), m.w, m.h), f) << m.name;
        }
    }
}

// Fixes which track it is: the disc test accepts WAVE and FLAC for any track and would pass
// without a FLAC file.
TEST(SampleMediaMovies, OneCdTrackIsFlac) {
    const Bytes flac = ReadAll(fs::path(SampleSet::Root()) / "CDAudio/track04.flac");
    ASSERT_GT(flac.size(), 1000u);
    EXPECT_EQ(std::string(flac.begin(), flac.begin() + 4), "fLaC");
}

TEST(SampleMediaPictures, ButtonsAndThumbnailsAreHitOnTheirInkAndNotOnTheirCorners) {
    ScopedScreenFormat screen(2, true, true);
    GMSourceSet sources; // the picture readers the title enters at start-up
    ASSERT_TRUE(SetMediaPath((SampleSet::Root() + "/Media/").c_str()));
    const TPixel key(0, 255, 0);
    for (const char* name :
         {"FaceMenu\\main_btn_up.plr", "MainMenu\\face_btn_rol.plr", "Hats\\hat03_t.plr",
          "scenes\\scene02_t.plr", "QuizScene\\topic04_btn_dn.plr", "Cursors\\pointer.plr"}) {
        VLPicture picture(name, 0, 0, 0, nullptr, 0);
        picture.Load();
        ASSERT_TRUE(picture.IsLoaded()) << name;
        TRect bounds;
        picture.GetBounds(bounds);
        // The corner of a rounded button or of a keyed picture holds the key, and a click there
        // must miss.
        EXPECT_FALSE(picture.HitTest(0, 0, key)) << name << ": the corner is the key";
        // The pointer is an arrow and not a filled shape, so its middle is no sure place for ink;
        // a point inside the arrow is tried instead.
        if (std::string(name) != "Cursors\\pointer.plr") {
            EXPECT_TRUE(picture.HitTest(bounds.width / 2, bounds.height / 2, key)) << name;
        } else {
            EXPECT_TRUE(picture.HitTest(7, 5, key)) << name; // inside the arrow, below its tip
        }
        picture.Unload();
    }
    SetMediaPath(nullptr);
}

namespace {

// A picture's name and its top left corner in the scene. The size is read from the picture itself,
// so a redrawn, larger picture is noticed.
struct Placed {
    std::string name;
    int32_t x, y;
};

// Pictures shown together at the places their scene gives them: no two may overlap.
void ExpectApart(const char* scene, const std::vector<Placed>& placed) {
    std::vector<TRect> rects;
    for (const Placed& p : placed) {
        const Picture picture = MustRead(p.name);
        rects.push_back(TRect(p.x, p.y, picture.w, picture.h));
    }
    // j starts after i, so each pair is compared once and no picture with itself.
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const TRect& a = rects[i];
            const TRect& b = rects[j];
            // Edges may touch: a picture at x = 0 that is 10 wide and one at x = 10 do not
            // overlap, because 10 < 10 is false.
            const bool overlap =
                a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
            EXPECT_FALSE(overlap) << scene << ": " << placed[i].name << " and " << placed[j].name;
        }
}

} // namespace

TEST(SampleMediaPictures, NeighboursNeverOverlapWhereTheScenesPlaceThem) {
    ExpectApart("beauty menu",
                {{"FaceMenu\\main_btn_up.plr", 204, 0},     {"FaceMenu\\scrap_btn_up.plr", 250, 0},
                 {"FaceMenu\\import_btn_up.plr", 319, 0},   {"FaceMenu\\open_btn_up.plr", 368, 0},
                 {"FaceMenu\\save_btn_up.plr", 409, 0},     {"FaceMenu\\clear_btn_up.plr", 449, 0},
                 {"FaceMenu\\re_btn_up.plr", 491, 0},       {"FaceMenu\\undo_btn_up.plr", 559, 0},
                 {"FaceMenu\\quit_btn_up.plr", 599, 0},     {"FaceMenu\\hair_btn_up.plr", 204, 20},
                 {"FaceMenu\\hats_btn_up.plr", 277, 20},    {"FaceMenu\\glasses_btn_up.plr", 315, 20},
                 {"FaceMenu\\eye_btn_up.plr", 399, 20},     {"FaceMenu\\blush_btn_up.plr", 474, 20},
                 {"FaceMenu\\lip_btn_up.plr", 523, 20},     {"FaceMenu\\jewel_btn_up.plr", 581, 20},
                 {"FaceMenu\\brush_plate.plr", 483, 69},    {"FaceMenu\\custom_btn_up.plr", 516, 191},
                 {"FaceMenu\\hide_btn.plr", 515, 239},      {"FaceMenu\\viewback_btn_up.plr", 504, 280},
                 {"FaceMenu\\playmovie.plr", 491, 321},     {"FaceMenu\\scrollup_btn_up.plr", 0, 429},
                 {"FaceMenu\\scrolldn_btn_up.plr", 0, 455}, {"FaceMenu\\hatbanner.plr", 0, 85},
                 {"FaceMenu\\custom_np.plr", 20, 387}});
    // Only pictures within one call are compared. One that is meant to lie on another, as on a
    // plate, belongs in a separate call like this.
    ExpectApart("beauty menu brushes", {{"FaceMenu\\brushm_btn_up.plr", 501, 109},
                                        {"FaceMenu\\brushs_btn_up.plr", 525, 99},
                                        {"FaceMenu\\brushl_btn_up.plr", 497, 75},
                                        {"FaceMenu\\small.plr", 551, 90}});
    ExpectApart("beauty menu pad", {{"FaceMenu\\dpad_rest.plr", 510, 136},
                                    {"FaceMenu\\move.plr", 568, 157},
                                    {"FaceMenu\\hide_btn.plr", 515, 239}});
    ExpectApart("mask panel", {{"DefineFace\\next_btn_up.plr", 259, 397},
                               {"DefineFace\\prev_btn_up.plr", 204, 397},
                               {"DefineFace\\cancel_btn_up.plr", 61, 397},
                               {"DefineFace\\clear_btn_up.plr", 326, 313},
                               {"DefineFace\\brushm_btn_up.plr", 347, 152},
                               {"DefineFace\\brushs_btn_up.plr", 372, 143},
                               {"DefineFace\\brushl_btn_up.plr", 345, 121},
                               {"DefineFace\\paint_btn_up.plr", 354, 182},
                               {"DefineFace\\erase_btn_up.plr", 353, 226},
                               {"DefineFace\\fill_btn_up.plr", 345, 271}});
    ExpectApart("position panel", {{"PositionFace\\next_btn_up.plr", 259, 397},
                                   {"PositionFace\\cancel_btn_up.plr", 61, 397},
                                   {"PositionFace\\rotateccw_btn_up.plr", 330, 305},
                                   {"PositionFace\\rotatecw_btn_up.plr", 346, 262},
                                   {"PositionFace\\scale_btn_def.plr", 350, 173},
                                   {"PositionFace\\move_btn_def.plr", 332, 110}});
    ExpectApart("main menu", {{"MainMenu\\settings_btn_up.plr", 352, 442},
                              {"MainMenu\\face_btn_up.plr", 92, 394},
                              {"MainMenu\\scene_btn_up.plr", 113, 417},
                              {"MainMenu\\scrap_btn_up.plr", 321, 417},
                              {"MainMenu\\tips_btn_up.plr", 146, 442},
                              {"MainMenu\\quiz_btn_up.plr", 300, 394},
                              {"MainMenu\\credits_btn_up.plr", 506, 417},
                              {"MainMenu\\quit_btn_up.plr", 538, 442},
                              {"MainMenu\\playmovie.plr", 0, 256},
                              {"MainMenu\\quit.plr", 146, 203}});
    ExpectApart("fashion menu", {{"SceneMenu\\main_btn_up.plr", 205, 0},
                                 {"SceneMenu\\scrap_btn_up.plr", 248, 0},
                                 {"SceneMenu\\open_btn_up.plr", 315, 0},
                                 {"SceneMenu\\save_btn_up.plr", 418, 0},
                                 {"SceneMenu\\auto_btn_up.plr", 454, 0},
                                 {"SceneMenu\\reset_btn_up.plr", 527, 0},
                                 {"SceneMenu\\undo_btn_up.plr", 564, 0},
                                 {"SceneMenu\\quit_btn_up.plr", 602, 0},
                                 {"SceneMenu\\color_track.plr", 265, 26},
                                 {"SceneMenu\\light_track.plr", 495, 26},
                                 {"SceneMenu\\playmovie.plr", 0, 169},
                                 {"SceneMenu\\scrollup_btn_up.plr", 0, 429},
                                 {"SceneMenu\\scrolldn_btn_up.plr", 0, 455}});
    ExpectApart("scrapbook", {{"ScrapScene\\print_btn_up.plr", 384, 0},
                              {"ScrapScene\\page_btn_up.plr", 311, 0},
                              {"ScrapScene\\export_btn_up.plr", 259, 0},
                              {"ScrapScene\\photo_save_btn_up.plr", 407, 20},
                              {"ScrapScene\\photo_print_btn_up.plr", 305, 20},
                              {"ScrapScene\\kpn.plr", 540, 41},
                              {"ScrapScene\\inkjet_print_btn_up.plr", 209, 20},
                              {"ScrapScene\\return_btn_up.plr", 205, 0},
                              {"ScrapScene\\quit_btn_up.plr", 597, 0},
                              {"ScrapScene\\delete_btn_up.plr", 428, 0},
                              {"ScrapScene\\change_btn_up.plr", 375, 101},
                              {"ScrapScene\\face_btn_up.plr", 362, 145},
                              {"ScrapScene\\scene_btn_up.plr", 446, 145},
                              {"ScrapScene\\fs_btn_up.plr", 530, 145},
                              {"ScrapScene\\track.plr", 599, 198},
                              {"ScrapScene\\scrollu_btn_up.plr", 599, 177},
                              {"ScrapScene\\scrolld_btn_up.plr", 599, 438}});
    ExpectApart("settings", {{"Settings\\gutter_03.plr", 335, 109},
                             {"Settings\\gutter_02.plr", 229, 109},
                             {"Settings\\movies_on.plr", 405, 113},
                             {"Settings\\gutter_01.plr", 151, 85},
                             {"Settings\\scroll_up_up.plr", 149, 59},
                             {"Settings\\scroll_dn_up.plr", 150, 213},
                             {"Settings\\stop_up.plr", 22, 253},
                             {"Settings\\loop_all_up.plr", 134, 253},
                             {"Settings\\loop_track_up.plr", 79, 253},
                             {"Settings\\main_up.plr", 420, 247}});
    // Not const, because the eleven topic buttons are added in the loop below.
    std::vector<Placed> quiz = {
        {"QuizScene\\main_btn_up.plr", 205, 0},       {"QuizScene\\quit_btn_up.plr", 597, 0},
        {"QuizScene\\eval_btn_up.plr", 393, 432},     {"QuizScene\\track.plr", 597, 63},
        {"QuizScene\\scrollu_btn_up.plr", 597, 42},   {"QuizScene\\scrolld_btn_up.plr", 597, 407},
        {"QuizScene\\Results\\notice_1.plr", 266, 42}};
    // The places of topics 1 to 11, in that order; the four arrays are read with the same index.
    // The closest rows are 21 pixels apart in the quizzes and 16 in the tips, so a tips button may
    // be no more than 16 high.
    const int quizX[11] = {68, 54, 45, 39, 37, 37, 42, 48, 59, 70, 89};
    const int quizY[11] = {122, 156, 178, 200, 221, 255, 278, 299, 321, 343, 364};
    const int tipsX[11] = {76, 69, 64, 61, 59, 58, 68, 74, 81, 90, 145};
    const int tipsY[11] = {149, 165, 181, 197, 213, 229, 287, 303, 319, 335, 393};
    std::vector<Placed> tips = {
        {"TipsScene\\main_btn_up.plr", 204, 0},      {"TipsScene\\quit_btn_up.plr", 597, 0},
        {"TipsScene\\back_btn_up.plr", 392, 432},    {"TipsScene\\next_btn_up.plr", 429, 432},
        {"TipsScene\\quorl.plr", 121, 356},          {"TipsScene\\playmovie.plr", 0, 371},
        {"TipsScene\\Tips\\topic01_01.plr", 252, 42}};
    for (int t = 0; t < 11; ++t) {
        char s[64];
        // Arrays count from 0 and names from 1, hence t + 1. The buffer can be used again below
        // because Placed keeps its own copy of the name.
        std::snprintf(s, sizeof s, "QuizScene\\topic%02d_btn_up.plr", t + 1);
        quiz.push_back({s, quizX[t], quizY[t]});
        std::snprintf(s, sizeof s, "TipsScene\\topic%02d_btn_up.plr", t + 1);
        tips.push_back({s, tipsX[t], tipsY[t]});
    }
    ExpectApart("quizzes", quiz);
    ExpectApart("tips", tips);
    ExpectApart("credits", {{"Credits\\next_btn_up.plr", 551, 0}, {"Credits\\main_btn_up.plr", 512, 0}});
}
