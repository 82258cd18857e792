/*
 * Builds small Windows and enhanced metafiles in memory, plays them onto a test canvas and checks
 * the pixels, the restored context and the status returned. Seeds() is the shared stock: the
 * playing and sniffing tests pick entries by position, one test compares all of them with the
 * files in the fuzz corpus, and the last one hands them to the seed writer. The refusal tests
 * instead damage a good file byte by byte, or build one bad record, and expect a given status.
 * Every test makes its own canvas, so no drawing carries over.
 */
#include "host/draw/metafile.h"
#include "host/fuzz_seeds_test_support.h"

#include "host/draw/metafile_test_support.h"
#include "host/draw/raster_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace host {
namespace {

using namespace host::testing;

// Canvas pixels hold red in the high byte, the reverse of these values: a shape drawn with kRedRef
// is counted as 0xFF0000 and text drawn with kBlueRef as 0x0000FF.
constexpr uint32_t kRedRef = 0x0000FF; // 0x00BBGGRR
constexpr uint32_t kBlueRef = 0xFF0000;

// Objects take the lowest free slot of the table, so the pen becomes 0 and the brush 1 simply by
// the order in which they are created. Swapping Pen and Brush would still select both.
WmfBuilder Shapes() {
    WmfBuilder w;
    w.Pen(0, 1, 0).Brush(0, kRedRef, 0).Select(0).Select(1).Rectangle(1, 1, 6, 5).MoveTo(0, 6).LineTo(7, 6);
    return w;
}

// The order matters: tests read seeds[0] to seeds[5] by number, so a new seed belongs at the end.
// A changed name or byte also has to be carried over to the committed corpus file.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Seeds() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    seeds.push_back({"shapes.wmf", Shapes().Bytes()});
    WmfBuilder text;
    // Record parameters are 16-bit words, so the 32-bit text colour goes in as low word, then high
    // word: 0xFF0000 becomes 0 and 0xFF.
    text.Font(-16, 700, "Arial").Select(0).Add(0x0209, {int32_t(kBlueRef & 0xFFFF), int32_t(kBlueRef >> 16)});
    // Background mode 1 is transparent, so no box is filled behind the text. Alignment 24 sets
    // both bits of the baseline choice, which makes Text() lift the drawing point by the ascent: y
    // = 14 is then the baseline, not the top. Byte 0x80 is the euro sign in Windows-1252 and
    // exercises a character beyond ASCII.
    text.Add(0x0102, {1}).Add(0x012E, {24}).TextOut(2, 14, "Hi \x80");
    seeds.push_back({"placeable_text.wmf", text.Bytes(true, {0, 0, 40, 20})});
    WmfBuilder bitmap;
    const std::vector<uint8_t> dib = Dib24(2, 2, {0xFF0000, 0x0000FF, 0x000000, 0xFFFFFF});
    // The parameters run backwards from the usual call order: the operation as low and high word
    // (0x00CC0020, a source copy), colour usage, source height, width, y, x, then destination
    // height, width, y, x. The 2 by 2 bitmap thus lands on a 4 by 4 square at (1, 1).
    bitmap.Add(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 4, 4, 1, 1}, dib);
    seeds.push_back({"bitmap.wmf", bitmap.Bytes()});
    WmfBuilder clip;
    // Saves the state, then clips to the box (1, 1) to (4, 4), given as bottom, right, top, left.
    // The window origin set last belongs to the saved state too, so the later restore undoes it
    // together with the clip and the brush.
    clip.Add(0x001E, {}).Add(0x0416, {4, 4, 1, 1}).Brush(2, 0, 4).Select(0).Add(0x020B, {-1, -1});
    // Restoring leaves the object table alone: the brush keeps slot 0 and the new pen gets slot 1.
    // The polyline record starts with its point count, 3, followed by x and y pairs.
    clip.Ellipse(0, 0, 6, 6).Add(0x0127, {-1}).Pen(1, 2, 0).Select(1).Add(0x0325, {3, 0, 0, 3, 0, 3, 3});
    // Two polygons: the count 2, then the points in each (3 and 3), then all six points in one
    // run. The counts must add up to the points that follow.
    clip.Add(0x0538, {2, 3, 3, 0, 0, 2, 0, 0, 2, 4, 4, 6, 4, 4, 6});
    seeds.push_back({"clip_save.wmf", clip.Bytes()});
    EmfBuilder emf;
    // Enhanced metafiles name their own slots, and slot 0 is refused by Put(), so numbering starts
    // at 1.
    emf.Pen(1, 0, 0, 0)
        .Brush(2, 2, kRedRef, 5)
        .Select(1)
        .Select(2)
        .Rectangle(0, 0, 5, 4)
        .Ellipse(5, 0, 10, 5);
    // A handle with the top bit set means a stock object. Number 5 is the hollow brush, so the
    // triangle is outlined without being filled.
    emf.Select(0x80000005).Polygon16({{0, 4}, {4, 4}, {2, 1}}).Add(54, {9, 4});
    seeds.push_back({"shapes.emf", emf.Bytes()});
    EmfBuilder mapped;
    // Map mode 8 lets the extents scale freely: a window of 100 by 50 on a viewport of 10 by 5
    // gives a factor of 0.1. With the window origin at x = -50, the rectangle from -50 to 50 maps
    // to 0 to 10 across and 0 to 5 down.
    mapped.Add(17, {8}).Add(9, {100, 50}).Add(11, {10, 5}).Add(10, {-50, 0}).Rectangle(-50, 0, 50, 50);
    seeds.push_back({"mapped.emf", mapped.Bytes()});
    return seeds;
}

// A bad file and how the player must refuse it.
struct BadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    MetafileStatus status;
};

// Works on its own copy, so the caller's good file can be patched again for the next case. It
// overwrites in place and never grows the file: at plus the number of new bytes must stay within
// b.
std::vector<uint8_t> Patched(std::vector<uint8_t> b, size_t at, const std::vector<uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
    return b;
}

TEST(MetafileTest, AWindowsMetafilePlaysAtItsOwnCoordinates) {
    TestCanvas t(8, 8);
    const MetafileResult result = PlayWindowsMetafile(t.context, Shapes().Bytes());
    ASSERT_TRUE(result) << result.message;
    // Right and bottom edges are exclusive: the rectangle (1, 1, 6, 5) covers columns 1 to 5 and
    // rows 1 to 4, and the line to (7, 6) stops at column 6.
    EXPECT_EQ(t.Art(), Rows({"........", ".#####..", ".#rrr#..", ".#rrr#..", ".#####..", "........",
                             "#######.", "........"}));
    // The context's own state is back as it was.
    EXPECT_EQ(t.context.Brush().color, kWhite);
    EXPECT_EQ(t.context.Position(), (RasterPoint{0, 0}));
}

TEST(MetafileTest, WindowOriginAndFrameMoveAndStretchThePicture) {
    WmfBuilder moved = Shapes();
    WmfBuilder w;
    // The window origin is given y first, so it is x = -2, y = -1. Subtracting it moves the corner
    // (1, 1) to (3, 2).
    w.Add(0x020B, {-1, -2}).Pen(0, 1, 0).Brush(0, kRedRef, 0).Select(0).Select(1).Rectangle(1, 1, 6, 5);
    TestCanvas t(10, 10);
    ASSERT_TRUE(PlayWindowsMetafile(t.context, w.Bytes()));
    EXPECT_EQ(t.Inked().left, 3);
    EXPECT_EQ(t.Inked().top, 2);

    // A placeable box of 10 by 5 stretched into a frame of 20 by 10 at (2, 3).
    WmfBuilder f;
    // Pen style 5 draws no outline, so only the fill decides the inked box.
    f.Pen(5, 1, 0).Brush(0, kRedRef, 0).Select(0).Select(1).Rectangle(0, 0, 11, 6);
    TestCanvas s(30, 20);
    const SurfaceRect frame{2, 3, 22, 13};
    ASSERT_TRUE(PlayWindowsMetafile(s.context, f.Bytes(true, {0, 0, 10, 5}), &frame));
    const SurfaceRect inked = s.Inked();
    EXPECT_EQ(inked.left, 2);
    EXPECT_EQ(inked.top, 3);
    // The scale is 20 / 10 = 2, so the right edge 11 becomes 22, less the one pixel a fill without
    // a pen leaves out, plus the frame's left edge: 23. That lies beyond the frame's own 22, so
    // the frame stretches the picture without clipping it.
    EXPECT_EQ(inked.right, 2 + 22 - 1);
    EXPECT_EQ(inked.bottom, 3 + 12 - 1);
}

TEST(MetafileTest, TextAndBitmapsPlay) {
    const auto seeds = Seeds();
    TestCanvas t(40, 20);
    ASSERT_TRUE(PlayWindowsMetafile(t.context, seeds[1].second));
    EXPECT_GT(t.Count(0x0000FF), 10);
    // Baseline alignment: the capital letters end on row 14.
    EXPECT_LE(t.Inked().top, 4);
    // Text pixels and untouched green background must add up to the whole canvas, which rules out
    // both a filled text background and blended edge pixels.
    EXPECT_EQ(t.Count(0x0000FF) + t.Count(0x00FF00), 40 * 20);

    TestCanvas b(6, 6);
    ASSERT_TRUE(PlayWindowsMetafile(b.context, seeds[2].second));
    // Each source pixel becomes a 2 by 2 block, and the asymmetric colours would reveal a picture
    // played upside down or mirrored.
    EXPECT_EQ(b.Art(), Rows({"......", ".rrbb.", ".rrbb.", ".##ww.", ".##ww.", "......"}));
}

TEST(MetafileTest, ClipAndSavedStatesApplyAndEnd) {
    WmfBuilder w;
    // Black goes to slot 0 and red to slot 1. Black is current at the save, so the restore brings
    // it back and red must be selected afterwards.
    w.Brush(0, 0, 0).Brush(0, kRedRef, 0).Select(0).Add(0x001E, {}).Add(0x0416, {4, 4, 1, 1});
    // The large rectangle is cut to the 3 by 3 clip. Level -1 goes back to the latest save, which
    // had no clip, so the second rectangle at (5, 5) can draw outside the old one.
    w.Rectangle(0, 0, 8, 8).Add(0x0127, {-1}).Select(1).Add(0x0102, {1}).Rectangle(5, 5, 8, 8);
    TestCanvas t(8, 8);
    const MetafileResult result = PlayWindowsMetafile(t.context, w.Bytes());
    ASSERT_TRUE(result) << result.message;
    EXPECT_EQ(t.Art(), Rows({"........", ".###....", ".###....", ".###....", "........", ".....###",
                             ".....#r#", ".....###"}));
    EXPECT_EQ(t.context.ClipRegion(), nullptr);
    // The seed with saved states and clipping plays whole.
    TestCanvas s(8, 8);
    EXPECT_TRUE(PlayWindowsMetafile(s.context, Seeds()[3].second));
}

TEST(MetafileTest, AnEnhancedMetafileFillsItsDestination) {
    // Frame 10 by 5 reference pixels into 20 by 10: twice as large.
    TestCanvas t(24, 12);
    const MetafileResult result = PlayEnhancedMetafile(t.context, Seeds()[4].second, {2, 1, 22, 11});
    ASSERT_TRUE(result) << result.message;
    EXPECT_EQ(t.Inked().left, 2);
    EXPECT_EQ(t.Inked().top, 1);
    EXPECT_EQ(t.Inked().right, 22);
    EXPECT_EQ(t.At(2, 1), 0x000000u);
    EXPECT_GT(t.Count(0xFF0000), 0);

    // Its own mapping: a window of 100 by 50 on a viewport of 10 by 5, origin at -50.
    TestCanvas m(12, 8);
    // The destination is the same size as the frame, so only the file's own mapping scales. Were
    // it ignored, the rectangle would run off the 12 by 8 canvas and the right and bottom edges
    // would not be 10 and 5.
    ASSERT_TRUE(PlayEnhancedMetafile(m.context, Seeds()[5].second, {0, 0, 10, 5}));
    EXPECT_EQ(m.Inked().left, 0);
    EXPECT_EQ(m.Inked().right, 10);
    EXPECT_EQ(m.Inked().bottom, 5);
}

TEST(MetafileTest, SniffsTheKinds) {
    const auto seeds = Seeds();
    EXPECT_EQ(SniffMetafile(seeds[0].second), MetafileKind::Windows);
    EXPECT_EQ(SniffMetafile(seeds[1].second), MetafileKind::Windows);
    EXPECT_EQ(SniffMetafile(seeds[4].second), MetafileKind::Enhanced);
    EXPECT_EQ(SniffMetafile({}), MetafileKind::None);
    const uint8_t bmp[] = {'B', 'M', 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(SniffMetafile(bmp), MetafileKind::None);
}

TEST(MetafileTest, BadWindowsMetafilesAreRefusedCleanly) {
    const std::vector<uint8_t> good = Shapes().Bytes();
    // Four rows of four 24-bit pixels take 48 bytes on top of the header, so the first 50 bytes
    // used below cannot hold them all.
    const std::vector<uint8_t> dib = Dib24(4, 4, std::vector<uint32_t>(16));
    // Offsets follow the 18-byte header: version at 4, file size in 16-bit words at 6, and the
    // first record's size at 18. A record needs at least three words, two for its size and one for
    // its function.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) { return Patched(good, at, bytes); };
    const BadCase cases[] = {
        {"empty", {}, MetafileStatus::NotMetafile},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 10), MetafileStatus::NotMetafile},
        {"bad version", with(4, {0x00, 0x02}), MetafileStatus::NotMetafile},
        {"size beyond the file", with(6, {0xFF, 0xFF, 0x00, 0x00}), MetafileStatus::Damaged},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 8), MetafileStatus::Damaged},
        {"record of two words", with(18, {2, 0, 0, 0}), MetafileStatus::Damaged},
        {"record past the end", with(18, {0xFF, 0xFF, 0, 0}), MetafileStatus::Damaged},
        {"no end record",
         [&] {
             std::vector<uint8_t> b(good.begin(), good.end() - 6);
             // Dropping the last six bytes removes the end record. The size field is rewritten in
             // words to match the shorter file, so that the missing end record is what gets
             // refused and not a wrong size.
             b[6] = uint8_t((b.size() / 2) & 0xFF);
             b[7] = uint8_t((b.size() / 2) >> 8);
             return b;
         }(),
         MetafileStatus::Damaged},
        {"unknown object", WmfBuilder().Select(3).Bytes(), MetafileStatus::Damaged},
        {"table full", WmfBuilder().Objects(1).Pen(0, 1, 0).Pen(0, 1, 0).Bytes(), MetafileStatus::Damaged},
        {"polygon count beyond its record", WmfBuilder().Add(0x0324, {100, 0, 0}).Bytes(),
         MetafileStatus::Damaged},
        {"huge bitmap",
         WmfBuilder()
             .Add(0x0F43, {0x20, 0xCC, 0, 1, 1, 0, 0, 1, 1, 0, 0},
                  {40, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 1, 0, 24, 0})
             .Bytes(),
         MetafileStatus::Damaged},
        {"bitmap shorter than its rows",
         WmfBuilder()
             .Add(0x0F43, {0x20, 0xCC, 0, 1, 1, 0, 0, 1, 1, 0, 0},
                  std::vector<uint8_t>(dib.begin(), dib.begin() + 50))
             .Bytes(),
         MetafileStatus::Damaged},
    };
    for (const BadCase& c : cases) {
        TestCanvas t(8, 8);
        const MetafileResult result = PlayWindowsMetafile(t.context, c.bytes);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_FALSE(result.message.empty()) << c.name;
    }
    // What came before the damaged record stays drawn.
    TestCanvas t(8, 8);
    std::vector<uint8_t> partial =
        WmfBuilder().Pen(0, 1, 0).Select(0).MoveTo(0, 0).LineTo(5, 0).Select(7).Bytes();
    EXPECT_EQ(PlayWindowsMetafile(t.context, partial).status, MetafileStatus::Damaged);
    // The line from 0 to 5 leaves out its end point, so five pixels remain although selecting the
    // empty slot 7 then stops the playing.
    EXPECT_EQ(t.Count(0x000000), 5);
}

TEST(MetafileTest, BadEnhancedMetafilesAreRefusedCleanly) {
    const std::vector<uint8_t> good = Seeds()[4].second;
    // In this format the signature is at 40 and the total size at 48. The first record after the
    // 88-byte header starts at 88, with its type first and its size at 92.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) { return Patched(good, at, bytes); };
    const BadCase cases[] = {
        {"empty", {}, MetafileStatus::NotMetafile},
        {"bad signature", with(40, {'X'}), MetafileStatus::NotMetafile},
        {"total beyond the file", with(48, {0xFF, 0xFF, 0xFF, 0x7F}), MetafileStatus::Damaged},
        {"record size not a multiple of four", with(92, {0x0A}), MetafileStatus::Damaged},
        {"record size zero", with(92, {0, 0, 0, 0}), MetafileStatus::Damaged},
        {"handle beyond the table", EmfBuilder().Pen(99, 0, 1, 0).Bytes(), MetafileStatus::Damaged},
        {"handle zero", EmfBuilder().Pen(0, 0, 1, 0).Bytes(), MetafileStatus::Damaged},
        {"polygon count beyond its record", EmfBuilder().Add(86, {0, 0, 0, 0, 1000}).Bytes(),
         MetafileStatus::Damaged},
        {"poly-polygon counts disagree", EmfBuilder().Add(91, {0, 0, 0, 0, 1, 9, 3, 0, 0, 0}).Bytes(),
         MetafileStatus::Damaged},
        {"text past its record",
         EmfBuilder().Add(84, {0, 0, 0, 0, 1, 0, 0, 0, 0, 5, 500, 0, 0, 0, 0, 0, 0}).Bytes(),
         MetafileStatus::Damaged},
        {"no frame",
         [] {
             std::vector<uint8_t> b = EmfBuilder(0, 0).Bytes();
             b[16] = 0xFF; // bounds right below left
             b[8] = 0x10;
             return b;
         }(),
         MetafileStatus::Damaged},
    };
    for (const BadCase& c : cases) {
        TestCanvas t(8, 8);
        const MetafileResult result = PlayEnhancedMetafile(t.context, c.bytes, {0, 0, 8, 8});
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.message;
    }
}

TEST(MetafileTest, TheCommittedSeedsPlay) {
    const char* root = std::getenv("CORVELLA_SOURCE_DIR");
    ASSERT_NE(root, nullptr) << "CORVELLA_SOURCE_DIR must name the source folder";
    const std::filesystem::path folder = std::filesystem::path(root) / "fuzz/corpus/metafile";
    int played = 0;
    for (const auto& [name, bytes] : Seeds()) {
        std::ifstream in(folder / name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
        // A mismatch means Seeds() or a builder changed without the corpus; `make seeds` brings
        // the files up to date. The check does not stop the loop, so every differing seed is
        // reported in one run.
        EXPECT_EQ(stored, bytes) << name << " differs from what the builder makes";
        TestCanvas t(64, 48);
        const MetafileResult r = SniffMetafile(bytes) == MetafileKind::Enhanced
                                     ? PlayEnhancedMetafile(t.context, bytes, {0, 0, 64, 48})
                                     : PlayWindowsMetafile(t.context, bytes);
        EXPECT_TRUE(r) << name << ": " << r.message;
        ++played;
    }
    EXPECT_GT(played, 0);
}

// A polygon outlined with the widest pen far outside the picture: its sides are cut to one point
// and draw nothing; the file then ends without its end record and is refused (a fuzzing find).
TEST(MetafileTest, APolygonWhoseSidesAreCutToAPointDrawsNothing) {
    const char* root = std::getenv("CORVELLA_SOURCE_DIR");
    ASSERT_NE(root, nullptr) << "CORVELLA_SOURCE_DIR must name the source folder";
    std::ifstream in(std::filesystem::path(root) / "fuzz/corpus/metafile/polygon_infinite_coordinate.emf",
                     std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened reads as empty, so this also catches a missing corpus file.
    ASSERT_FALSE(bytes.empty());
    TestCanvas t(64, 48);
    const MetafileResult r = PlayEnhancedMetafile(t.context, bytes, {0, 0, 64, 48});
    EXPECT_EQ(r.status, MetafileStatus::Damaged);
    // Reaching this message shows that the polygon record itself was accepted and playing went on
    // to the end of the file.
    EXPECT_EQ(r.message, "the metafile ends without its end record");
    EXPECT_EQ(t.Count(0x00FF00), 64 * 48);
}

// The player's fuzz seeds (`make seeds`).
TEST(MetafileTest, WriteFuzzSeeds) {
    // Uses the same list that TheCommittedSeedsPlay compares against, so names and contents agree
    // by construction.
    for (const auto& [name, bytes] : Seeds()) {
        testing::WriteFuzzSeed("metafile", name, bytes);
    }
}

} // namespace
} // namespace host
