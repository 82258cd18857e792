/*
 * Checks the picture importers by building files in memory from known pixels, importing them and
 * comparing the result, exactly for most formats and within a tolerance for JPEG data. Samples()
 * gives one small valid file per format to the tests that probe, truncate or cap sizes. Tests of
 * damaged input expect a failed result, and nearly all of them also expect an empty picture. The
 * tests share no state and can run in any order. The last one reads stored crash inputs and needs
 * an environment variable naming the source folder.
 */
#include "host/fuzz_seeds_test_support.h"
#include "host/image_codecs.h"
#include "host/scratch_folder_test_support.h"

#include "host/codecs/test_pictures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace host {
namespace {

using namespace codecs::testing;

// Calls the importer by format, so a failure here comes from the decoder and not from the lookup.
// It returns a value, which rules out gtest's ASSERT macros, so after a failure it hands back an
// empty picture; callers that index into the pixels should assert the size first.
DecodedPicture MustImport(PictureFormat format, const Bytes& bytes) {
    DecodedPicture out;
    ImportResult result = ImportPictureAs(format, bytes, out);
    EXPECT_TRUE(result) << result.error;
    EXPECT_EQ(size_t(out.width) * size_t(out.height), out.pixels.size());
    return out;
}

TEST(ImageCodecs, ExtensionIsTakenFromTheFileNameOnly) {
    // Dots in folder names must not count, with either kind of slash. "C:\\Pics.d\\face.JPG" gives
    // "JPG" with its case kept, because ignoring case is left to FormatForExtension.
    struct Case {
        const char* name;
        const char* extension;
    } cases[] = {
        {"photo.jpg", "jpg"},
        {"C:\\Pics.d\\face.JPG", "JPG"},
        {"a/b.c/photo", ""},
        {"archive.tar.gz", "gz"},
        {"media\\dir.tga\\file", ""},
        {"trailing.", ""},
        {"/home/u/x.y/z.pict", "pict"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileExtension(c.name), c.extension) << c.name;
    }
    EXPECT_EQ(FileExtension(nullptr), "");
    EXPECT_EQ(FormatForExtension("TGA"), PictureFormat::kTarga);
    EXPECT_EQ(FormatForExtension("Jpeg"), PictureFormat::kJPEG);
    EXPECT_EQ(FormatForExtension("pct"), PictureFormat::kPICT);
    EXPECT_EQ(FormatForExtension("png"), PictureFormat::kUnknown);
    // The first character sits in the highest byte: 'G' is 0x47 and 'f' is 0x66. The space that
    // pads "BMP " counts too, as 0x20.
    EXPECT_EQ(FormatTypeCode(PictureFormat::kGIF), 0x47494666u);   // "GIFf"
    EXPECT_EQ(FormatTypeCode(PictureFormat::kBMP), 0x424D5020u);   // "BMP "
    EXPECT_EQ(FormatTypeCode(PictureFormat::kTarga), 0x54504943u); // "TPIC"
}

TEST(ImageCodecs, ImporterIsFoundByContentBeforeName) {
    std::vector<uint32_t> pixels = Pattern(4, 3, true);
    Bytes jpeg = MakeJPEG(4, 3, pixels), tga = MakeTGA(4, 3, pixels), bmp = MakeBMP(4, 3, pixels);
    Bytes pict = MakePICTDirect(4, 3, pixels);
    // The name says Targa but the bytes start with the JPEG signature, and the content wins.
    EXPECT_EQ(FindImporter(jpeg, "picture.tga"), PictureFormat::kJPEG);
    EXPECT_EQ(FindImporter(bmp, nullptr), PictureFormat::kBMP);
    EXPECT_EQ(FindImporter(pict, "no_extension"), PictureFormat::kPICT);
    EXPECT_EQ(FindImporter(tga, "SKIN.TGA"), PictureFormat::kTarga);
    EXPECT_EQ(FindImporter(tga, "skin"), PictureFormat::kUnknown);
    // The dot belongs to a folder here, so there is no extension to fall back on and the Targa
    // content is not recognised by itself.
    EXPECT_EQ(FindImporter(tga, "skin.tga/readme"), PictureFormat::kUnknown);

    // Named as JPEG but holding something else: the JPEG importer answers with its failure.
    DecodedPicture out;
    ImportResult result = ImportPicture(tga, "face.jpg", out);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.format, PictureFormat::kJPEG);
    EXPECT_TRUE(out.pixels.empty());
    // No row of the format table lists png, so no importer runs at all.
    EXPECT_FALSE(ImportPicture(tga, "face.png", out));
}

TEST(ImageCodecs, BmpReadsBackItsColours) {
    // The 24-bit cases use opaque pixels because that layout has no room for alpha; only the
    // 32-bit case can bring translucent ones back. Five pixels at 24 bits take 15 bytes, which BMP
    // pads to 16, so a reader that ignores row padding would shift the later rows.
    std::vector<uint32_t> opaque = Pattern(5, 4, false), translucent = Pattern(5, 4, true);
    struct Case {
        int bits;
        bool topDown;
        const std::vector<uint32_t>& pixels;
    } cases[] = {{24, false, opaque}, {24, true, opaque}, {32, false, translucent}};
    for (const Case& c : cases) {
        DecodedPicture out = MustImport(PictureFormat::kBMP, MakeBMP(5, 4, c.pixels, c.bits, c.topDown));
        ASSERT_EQ(out.width, 5);
        ASSERT_EQ(out.height, 4);
        EXPECT_EQ(out.pixels, c.pixels) << c.bits << " bits, top-down " << c.topDown;
    }
}

TEST(ImageCodecs, TargaKeepsItsAlpha) {
    std::vector<uint32_t> pixels = Pattern(6, 3, true);
    // All four combinations of packing and row order must give the same pixels, since an imported
    // picture is stored top row first however the file orders it.
    for (bool rle : {false, true}) {
        for (bool topDown : {false, true}) {
            DecodedPicture out = MustImport(PictureFormat::kTarga, MakeTGA(6, 3, pixels, rle, topDown));
            EXPECT_EQ(out.width, 6);
            EXPECT_EQ(out.pixels, pixels) << "rle " << rle << " top-down " << topDown;
        }
    }
}

TEST(ImageCodecs, GifFirstFrameOnItsScreenWithTransparency) {
    // The frame starts at column 2 and row 1 of a 6 x 5 screen and is 5 x 3, so it spans columns 2
    // to 6 and rows 1 to 3. Column 6 lies off the screen and must be dropped without spilling into
    // the next row.
    GifPicture gif;
    gif.screenWidth = 6;
    gif.screenHeight = 5;
    gif.left = 2;
    gif.top = 1;
    gif.width = 5; // two columns hang past the screen's right edge
    gif.height = 3;
    gif.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456};
    gif.transparent = 3;
    for (int i = 0; i < 15; ++i) {
        gif.indices.push_back(uint8_t(i % 4));
    }
    DecodedPicture out = MustImport(PictureFormat::kGIF, MakeGIF(gif));
    ASSERT_EQ(out.width, 6);
    ASSERT_EQ(out.height, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            uint32_t expected = 0; // outside the frame: transparent
            int fx = x - 2, fy = y - 1;
            if (fx >= 0 && fy >= 0 && fy < 3) {
                // The stride is the frame's width of 5, not the number of columns that show. At x
                // 4, y 2 this gives 1 * 5 + 2 = 7, and index 7 % 4 = 3 is the transparent one, so
                // 0 is expected.
                int index = gif.indices[size_t(fy * 5 + fx)];
                expected = index == 3 ? 0 : 0xFF000000 | gif.palette[size_t(index)];
            }
            EXPECT_EQ(out.pixels[size_t(y * 6 + x)], expected) << x << "," << y;
        }
    }
}

TEST(ImageCodecs, GifInterlacedRowsLandInPlace) {
    GifPicture gif;
    gif.screenWidth = gif.width = 2;
    gif.screenHeight = gif.height = 11;
    gif.interlace = true;
    // Each row gets a colour of its own, with green rising by 20 per row up to 200, so a row that
    // lands in the wrong place shows up as a wrong value. Eleven rows are enough for every
    // interlace pass to hold at least one.
    for (int y = 0; y < 11; ++y) {
        gif.palette.push_back(uint32_t(y * 20) << 8);
        gif.indices.insert(gif.indices.end(), {uint8_t(y), uint8_t(y)});
    }
    DecodedPicture out = MustImport(PictureFormat::kGIF, MakeGIF(gif));
    for (int y = 0; y < 11; ++y) {
        EXPECT_EQ(out.pixels[size_t(y * 2)], 0xFF000000 | (uint32_t(y * 20) << 8)) << y;
    }
}

TEST(ImageCodecs, JpegDecodesNearItsSource) {
    // Red rises with x and green with y, which makes a smooth gradient that lossy coding keeps
    // close to its source while a swap of axes or channels would still be noticed.
    std::vector<uint32_t> pixels(16 * 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            pixels[size_t(y * 16 + x)] = 0xFF000000 | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x80;
        }
    }
    DecodedPicture out = MustImport(PictureFormat::kJPEG, MakeJPEG(16, 16, pixels, 100));
    ASSERT_EQ(out.width, 16);
    ASSERT_EQ(out.height, 16);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // JPEG stores no alpha, so the importer has to supply an opaque one.
        ASSERT_EQ(Alpha(out.pixels[i]), 255);
        EXPECT_NEAR(Red(out.pixels[i]), Red(pixels[i]), 6) << i;
        EXPECT_NEAR(Green(out.pixels[i]), Green(pixels[i]), 6) << i;
        EXPECT_NEAR(Blue(out.pixels[i]), Blue(pixels[i]), 6) << i;
    }
}

TEST(ImageCodecs, PictDirectAndIndexedPixelMaps) {
    // 70 pixels make rows over 250 bytes, whose counts take two bytes.
    for (int width : {1, 5, 70}) {
        std::vector<uint32_t> pixels = Pattern(width, 4, false);
        // The modulo keeps these writes inside the first row: at width 1 all three land on pixel
        // 0, at width 5 on pixels 0, 1 and 2.
        pixels[0] = pixels[1 % width] = pixels[2 % width] = 0xFF204060; // a run for PackBits
        DecodedPicture out = MustImport(PictureFormat::kPICT, MakePICTDirect(width, 4, pixels));
        EXPECT_EQ(out.width, width);
        EXPECT_EQ(out.pixels, pixels) << "width " << width;
    }
    std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, 0xFF8000, 0x3060C0};
    for (int width : {3, 12}) {
        std::vector<uint8_t> indices;
        std::vector<uint32_t> expected;
        for (int i = 0; i < width * 3; ++i) {
            // The first six indices are all 2, then i * 7 % 4 runs through 2, 1, 0, 3, so the data
            // mixes a run with changing values. At width 3 there are nine indices and the cycle
            // ends at 0.
            uint8_t index = uint8_t(i < 6 ? 2 : (i * 7) % 4);
            indices.push_back(index);
            expected.push_back(0xFF000000 | palette[index]);
        }
        DecodedPicture out = MustImport(PictureFormat::kPICT, MakePICTIndexed(width, 3, indices, palette));
        EXPECT_EQ(out.pixels, expected) << "width " << width;
    }
}

TEST(ImageCodecs, PictVersion1BitmapWithoutFileHeader) {
    std::vector<uint8_t> bits;
    for (int i = 0; i < 20 * 3; ++i) {
        // Every third bit is set, counted across rows. As 20 is not a multiple of 3 the pattern
        // shifts from row to row, and as it is not a multiple of 8 each row ends in unused bits
        // that must be skipped.
        bits.push_back(uint8_t((i * 5) % 3 == 0));
    }
    Bytes pict = MakePICTVersion1Bitmap(20, 3, bits);
    DecodedPicture out;
    // Goes through the name, in capitals, because this kind of picture is not recognised by its
    // content.
    ImportResult result = ImportPicture(pict, "drawing.PCT", out);
    ASSERT_TRUE(result) << result.error;
    for (size_t i = 0; i < bits.size(); ++i) {
        // A set bit is black and a clear bit is white, both opaque.
        EXPECT_EQ(out.pixels[i], bits[i] ? 0xFF000000u : 0xFFFFFFFFu) << i;
    }
}

TEST(ImageCodecs, PictQuickTimeJpegIsPlacedOnWhite) {
    std::vector<uint32_t> pixels(8 * 8, 0xFF2060A0);
    // The 8 x 8 JPEG sits with its corner at x 3, y 2 on a 12 x 10 picture, so it covers columns 3
    // to 10 and rows 2 to 9. The white samples below include the pixels just left of it, at 2, 2,
    // and just right of it, at 11, 9.
    Bytes pict = MakePICTQuickTime(12, 10, MakeJPEG(8, 8, pixels, 100), 8, 8, 3, 2);
    DecodedPicture out = MustImport(PictureFormat::kPICT, pict);
    ASSERT_EQ(out.width, 12);
    ASSERT_EQ(out.height, 10);
    EXPECT_EQ(out.pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(out.pixels[size_t(2 * 12 + 2)], 0xFFFFFFFFu);
    EXPECT_EQ(out.pixels[size_t(9 * 12 + 11)], 0xFFFFFFFFu);
    uint32_t inside = out.pixels[size_t(5 * 12 + 6)];
    EXPECT_NEAR(Red(inside), 0x20, 4);
    EXPECT_NEAR(Green(inside), 0x60, 4);
    EXPECT_NEAR(Blue(inside), 0xA0, 4);
}

TEST(ImageCodecs, PictWithOnlyVectorDrawingIsRefused) {
    DecodedPicture out;
    ImportResult result = ImportPictureAs(PictureFormat::kPICT, MakePICTVectorOnly(16, 16), out);
    EXPECT_FALSE(result);
    // Compares the whole text, because this refusal should tell the user why the file is
    // unsuitable and not just call it damaged.
    EXPECT_EQ(result.error, "PICT picture holds only vector drawing, which cannot be imported");
    EXPECT_TRUE(out.pixels.empty());
}

// A valid file with the size that its importer should report.
struct Sample {
    PictureFormat format;
    Bytes bytes;
    int width, height;
};

// The size is 9 x 7 in all of them, 63 pixels, and the limits in the size cap test are chosen just
// below it: 8 for a side and 62 for the count. Change them together.
std::vector<Sample> Samples() {
    std::vector<uint32_t> pixels = Pattern(9, 7, true);
    GifPicture gif;
    gif.screenWidth = gif.width = 9;
    gif.screenHeight = gif.height = 7;
    gif.palette = {0x102030, 0x405060};
    gif.indices.assign(63, 1);
    return {
        {PictureFormat::kJPEG, MakeJPEG(9, 7, pixels), 9, 7},
        {PictureFormat::kGIF, MakeGIF(gif), 9, 7},
        {PictureFormat::kBMP, MakeBMP(9, 7, pixels), 9, 7},
        {PictureFormat::kTarga, MakeTGA(9, 7, pixels), 9, 7},
        {PictureFormat::kPICT, MakePICTDirect(9, 7, pixels), 9, 7},
    };
}

TEST(ImageCodecs, ProbeGivesTheSizeOfEveryFormat) {
    for (const Sample& s : Samples()) {
        int32_t width = 0, height = 0;
        // Targa is the one format here that needs a name; the others get none, which shows that
        // their content alone picks the importer.
        const char* name = s.format == PictureFormat::kTarga ? "x.tga" : nullptr;
        ImportResult result = ProbePicture(s.bytes, name, width, height);
        EXPECT_TRUE(result) << FormatName(s.format) << ": " << result.error;
        EXPECT_EQ(result.format, s.format);
        EXPECT_EQ(width, s.width) << FormatName(s.format);
        EXPECT_EQ(height, s.height) << FormatName(s.format);
    }
}

TEST(ImageCodecs, TruncatedFilesFailCleanly) {
    for (const Sample& s : Samples()) {
        // Cut inside the header, and inside the pixels.
        for (size_t keep : {size_t(0), size_t(5), s.bytes.size() / 2, s.bytes.size() - 4}) {
            // The importer is chosen by format below, so even an empty or five-byte piece reaches
            // the decoder under test instead of being turned away as an unknown file.
            Bytes cut(s.bytes.begin(), s.bytes.begin() + ptrdiff_t(keep));
            DecodedPicture out;
            ImportResult result = ImportPictureAs(s.format, cut, out);
            EXPECT_FALSE(result) << FormatName(s.format) << " cut to " << keep;
            EXPECT_FALSE(result.error.empty());
            EXPECT_TRUE(out.pixels.empty());
        }
    }
}

TEST(ImageCodecs, SizeIsCappedBeforeDecoding) {
    ImportLimits small;
    // The samples are 9 wide, one more than this allows, while their height of 7 passes; one side
    // over the limit must be enough.
    small.maxDimension = 8;
    for (const Sample& s : Samples()) {
        DecodedPicture out;
        ImportResult result = ImportPictureAs(s.format, s.bytes, out, small);
        EXPECT_FALSE(result) << FormatName(s.format);
        EXPECT_NE(result.error.find("too large"), std::string::npos) << result.error;
    }
    ImportLimits fewPixels;
    // One less than the 63 pixels of a sample. The sides are left at the default limit, so it is
    // the product that has to be refused.
    fewPixels.maxPixels = 62;
    for (const Sample& s : Samples()) {
        DecodedPicture out;
        EXPECT_FALSE(ImportPictureAs(s.format, s.bytes, out, fewPixels)) << FormatName(s.format);
    }
}

// Headers that claim pictures far larger than anything allowed, or none at all.
TEST(ImageCodecs, HeadersWithImpossibleSizesFail) {
    std::vector<uint32_t> pixels = Pattern(2, 2, true);
    // Most cases start from a valid file and overwrite only the bytes that hold its size, so that
    // the size is the reason for the refusal.
    struct Case {
        PictureFormat format;
        Bytes bytes;
    };
    std::vector<Case> cases;
    Bytes bmp = MakeBMP(2, 2, pixels);
    // BMP stores the width in bytes 18 to 21 and the height in 22 to 25, lowest byte first. The
    // highest byte of each is already 0 in a 2 x 2 file.
    bmp[18] = 0xFF, bmp[19] = 0xFF, bmp[20] = 0x00, bmp[22] = 0xFF, bmp[23] = 0xFF,
    bmp[24] = 0x00; // 65535 x 65535
    cases.push_back({PictureFormat::kBMP, bmp});
    Bytes tga = MakeTGA(2, 2, pixels);
    // Width and height are 16-bit fields at bytes 12 and 14, so both become 65535.
    tga[12] = tga[13] = tga[14] = tga[15] = 0xFF;
    cases.push_back({PictureFormat::kTarga, tga});
    Bytes tgaEmpty = MakeTGA(2, 2, pixels);
    // Only the width becomes 0, which takes the path for a picture without pixels.
    tgaEmpty[12] = tgaEmpty[13] = 0;
    cases.push_back({PictureFormat::kTarga, tgaEmpty});
    GifPicture g;
    g.screenWidth = g.width = 2;
    g.screenHeight = g.height = 2;
    g.palette = {0, 0xFFFFFF};
    g.indices = {0, 1, 1, 0};
    Bytes gif = MakeGIF(g);
    // These bytes hold the logical screen's size, so the screen claims 65535 x 65535 while the
    // frame stays 2 x 2. The frame passes its own check and the screen has to be refused
    // separately.
    gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;
    cases.push_back({PictureFormat::kGIF, gif});
    Bytes pict = MakePICTDirect(2, 2, pixels);
    Bytes huge = pict;
    // The frame follows the 512-byte file header and a two-byte size, highest byte first. A top of
    // -32768 and a bottom of 32767 make a height of 65535, more than a signed 16-bit subtraction
    // can hold.
    huge[512 + 2] = 0x80; // frame top -32768, bottom 32767
    huge[512 + 6] = 0x7F, huge[512 + 7] = 0xFF;
    huge[512 + 8] = 0x7F, huge[512 + 9] = 0xFF;
    huge[512 + 36] = 0x80, huge[512 + 37] = 0x00; // and the extended header's frame
    huge[512 + 40] = 0x7F, huge[512 + 41] = 0xFF;
    huge[512 + 42] = 0x7F, huge[512 + 43] = 0xFF;
    cases.push_back({PictureFormat::kPICT, huge});
    Bytes jpeg = MakeJPEG(2, 2, pixels);
    // The marker is followed by two bytes of length and one of precision, which puts the height at
    // i + 5 and the width at i + 7. The loop stops early enough for i + 8 to stay inside the file.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) { // start of frame: height and width follow
            jpeg[i + 5] = jpeg[i + 6] = jpeg[i + 7] = jpeg[i + 8] = 0xFF;
        }
    }
    cases.push_back({PictureFormat::kJPEG, jpeg});
    cases.push_back({PictureFormat::kBMP, Bytes{'B', 'M', 1, 2, 3}});
    // Long enough to leave 88 bytes after the 512-byte file header, so the refusal cannot come
    // just from the file being short.
    cases.push_back({PictureFormat::kPICT, Bytes(600, 0x11)});
    for (const Case& c : cases) {
        DecodedPicture out;
        ImportResult result = ImportPictureAs(c.format, c.bytes, out);
        EXPECT_FALSE(result) << FormatName(c.format);
        EXPECT_FALSE(result.error.empty());
        EXPECT_TRUE(out.pixels.empty());
    }
}

TEST(ImageCodecs, ImportsAFileByPath) {
    std::vector<uint32_t> pixels = Pattern(3, 2, true);
    const std::filesystem::path dir = testing::MakeScratchFolder("corvella-codecs");
    ASSERT_FALSE(dir.empty());
    // Targa content needs its extension, so this also shows that the path given to
    // ImportPictureFile is used as the file name, whatever its case.
    std::filesystem::path file = dir / "skin.TGA";
    Bytes tga = MakeTGA(3, 2, pixels);
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the import opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(tga.data()), std::streamsize(tga.size()));
    DecodedPicture out;
    ImportResult result = ImportPictureFile(file.c_str(), out);
    EXPECT_TRUE(result) << result.error;
    EXPECT_EQ(out.pixels, pixels);
    std::filesystem::remove_all(dir);
    // The same path again, now that the folder is gone: a file that cannot be opened is a failed
    // result, as is a null path.
    EXPECT_FALSE(ImportPictureFile(file.c_str(), out));
    EXPECT_FALSE(ImportPictureFile(nullptr, out));
}

// The importers' fuzz seeds (`make seeds`).
TEST(ImageCodecs, WriteFuzzSeeds) {
    auto write = [](const char* corpus, const char* name, const Bytes& bytes) {
        testing::WriteFuzzSeed(corpus, name, bytes);
    };
    std::vector<uint32_t> pixels = Pattern(9, 7, true);
    write("import_jpeg", "seed_444.jpg", MakeJPEG(9, 7, pixels, 90, TJSAMP_444));
    write("import_jpeg", "seed_420.jpg", MakeJPEG(17, 9, Pattern(17, 9, false), 75, TJSAMP_420));
    write("import_jpeg", "seed_gray.jpg", MakeJPEG(8, 8, Pattern(8, 8, false), 80, TJSAMP_GRAY));
    GifPicture gif;
    gif.screenWidth = 8;
    gif.screenHeight = 6;
    gif.left = 1;
    gif.top = 1;
    gif.width = 6;
    gif.height = 5;
    gif.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    gif.transparent = 2;
    // Thirty indices fill the 6 x 5 frame.
    for (int i = 0; i < 30; ++i) {
        gif.indices.push_back(uint8_t(i % 4));
    }
    write("import_gif", "seed_transparent.gif", MakeGIF(gif));
    // Changes the same object, so the seed_gif.bin written further down is interlaced and without
    // a transparent index as well.
    gif.interlace = true;
    gif.transparent = -1;
    write("import_gif", "seed_interlaced.gif", MakeGIF(gif));
    write("import_bmp", "seed_24.bmp", MakeBMP(9, 7, pixels, 24));
    write("import_bmp", "seed_32_topdown.bmp", MakeBMP(9, 7, pixels, 32, true));
    write("import_tga", "seed_raw.tga", MakeTGA(9, 7, pixels, false, false));
    write("import_tga", "seed_rle.tga", MakeTGA(9, 7, pixels, true, true));
    write("import_pict", "seed_direct.pict", MakePICTDirect(9, 7, pixels));
    std::vector<uint8_t> indices(12 * 5);
    for (size_t i = 0; i < indices.size(); ++i) {
        // Eight equal indices come first and then 2, 0, 1 in turn, so the packed rows hold runs as
        // well as single values. No index reaches 3, the size of the palette.
        indices[i] = uint8_t(i < 8 ? 1 : i % 3);
    }
    write("import_pict", "seed_indexed.pict",
          MakePICTIndexed(12, 5, indices, {0x000000, 0xFF8000, 0x3060C0}));
    std::vector<uint8_t> bits(20 * 3);
    for (size_t i = 0; i < bits.size(); ++i) {
        bits[i] = uint8_t(i % 3 == 0);
    }
    write("import_pict", "seed_v1_bitmap.pict", MakePICTVersion1Bitmap(20, 3, bits));
    write("import_pict", "seed_vector.pict", MakePICTVectorOnly(16, 16));
    write("import_pict", "seed_quicktime.pict",
          MakePICTQuickTime(12, 10, MakeJPEG(8, 8, Pattern(8, 8, false), 70), 8, 8, 2, 1));
    // The picture road's harness takes a screen byte (5: 16 bits, 5-6-5; 3: 32 bits), then the pick
    // of a file name (0 .bmp, 1 .jpg, 2 .gif, 3 .tga, 4 .pic, 8 .xyz: found by content).
    auto road = [&](const char* name, uint8_t screen, uint8_t pick, const Bytes& file) {
        // The two choice bytes come first and the picture file follows unchanged.
        Bytes b{screen, pick};
        b.insert(b.end(), file.begin(), file.end());
        write("picture_road", name, b);
    };
    road("seed_bmp.bin", 5, 0, MakeBMP(9, 7, pixels, 24));
    road("seed_jpeg.bin", 3, 1, MakeJPEG(9, 7, pixels, 90, TJSAMP_444));
    road("seed_gif.bin", 5, 2, MakeGIF(gif));
    road("seed_tga.bin", 3, 3, MakeTGA(9, 7, pixels, true, true));
    road("seed_pict.bin", 5, 4, MakePICTDirect(9, 7, pixels));
    // The name picked here matches no importer, so the file has to be found by its BMP signature.
    road("seed_bmp_by_content.bin", 3, 8, MakeBMP(9, 7, pixels, 32, true));
}

} // namespace
} // namespace host

namespace host {
namespace {

// Inputs that once crashed an importer under the sanitizers (kept in the fuzz corpora): each is now
// refused with a message, by the importer its harness drives and by the name a user would give it,
// and its size probe is refused too.
TEST(ImageCodecs, FormerCrashersAreRefusedCleanly) {
    const struct {
        const char* file;
        PictureFormat format;
        const char* error;      // from the importer its harness drives
        const char* namedError; // from the importer its content and name choose
    } cases[] = {
        {"import_bmp/crash_short_info_header.bmp", PictureFormat::kBMP, "BMP header could not be read",
         "BMP header could not be read"},
        // Begins like a BMP: by its name it goes to the BMP reader, whose probe once read past it.
        {"import_tga/crash_bmp_probe_short_header.tga", PictureFormat::kTarga, "not a Targa file",
         "BMP header could not be read"},
    };
    const char* source = std::getenv("CORVELLA_SOURCE_DIR");
    // Stops the test here, since a path cannot be built from a null pointer.
    ASSERT_NE(source, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path path = std::filesystem::path(source) / "fuzz" / "corpus" / c.file;
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as the
        // declaration of a function.
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A missing file also reads as empty and would be refused like a damaged one, so without
        // this the test could pass without its input.
        ASSERT_FALSE(bytes.empty());
        DecodedPicture out;
        ImportResult as = ImportPictureAs(c.format, bytes, out);
        EXPECT_FALSE(as);
        // rfind with position 0 matches only at the start, so this tests a prefix and leaves room
        // for details after the message.
        EXPECT_EQ(as.error.rfind(c.error, 0), 0u) << as.error;
        EXPECT_TRUE(out.pixels.empty());
        // Now the content and the name choose the importer. For the second file the BMP signature
        // outweighs the .tga extension, which is why the table holds two messages.
        ImportResult named = ImportPicture(bytes, path.filename().c_str(), out);
        EXPECT_FALSE(named);
        EXPECT_EQ(named.error.rfind(c.namedError, 0), 0u) << named.error;
        EXPECT_TRUE(out.pixels.empty());
        int32_t width = -1, height = -1;
        EXPECT_FALSE(ProbePicture(bytes, path.filename().c_str(), width, height));
    }
}

} // namespace
} // namespace host
