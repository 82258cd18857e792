/*
 * Runs the bitmap readers over small pictures built byte by byte, as files or as blocks in memory,
 * and compares the pixels they deliver. The helpers assemble headers, colour table and rows; the
 * fixture opens the result, asks for its size and reads it into a block of exactly that size. The
 * screen format has to be chosen before a read, because the readers deliver pixels in it and the
 * block is sized by gScreenDepth. The last test checks nothing and only writes seed inputs for the
 * fuzz harnesses.
 */
#include "engine/display/dib.h"

#include <gtest/gtest.h>

#include "engine/display/pixel_test_support.h"
#include "engine/display/sprite_test_support.h"
#include "picturekit/image_writers.h"
#include "picturekit/picture_files_test_support.h"
#include "picturekit/source_set.h"

using ByteVec = kittest::Bytes;

namespace {

// Compression comes before image size and colour count here but last in the support helper; all
// three are uint32_t, so a mixed-up order would still compile.
ByteVec InfoHeader(int32_t width, int32_t height, int bits, uint32_t compression = 0, uint32_t imageSize = 0,
                   uint32_t colours = 0) {
    return spritetest::InfoHeader(width, height, bits, 1, imageSize, colours, compression);
}

// A bitmap file: a file header (whose magic is not checked), the info header, the colour table
// and the data.
ByteVec Bitmap(const ByteVec& info, size_t paletteBytes, const ByteVec& data, const char* magic = "BM") {
    ByteVec b = {uint8_t(magic[0]), uint8_t(magic[1])};
    // Apart from the magic, the 14-byte file header stays 0, its data offset included, so the
    // pixels have to be found by following the headers in order.
    b.resize(14, 0);
    b.insert(b.end(), info.begin(), info.end());
    // The table is filled with 0x77, a value no test expects as a pixel, so a table skipped by the
    // wrong length shows up in the result.
    b.resize(b.size() + paletteBytes, 0x77);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The 24-bit rows of a 3 x 2 picture, bottom row first, rows of 12 bytes.
ByteVec Rows24() {
    ByteVec b;
    for (int row = 0; row < 2; ++row) {
        // The 18 colour bytes all differ, so a swapped row, pixel or channel is noticed: the first
        // row starts 1, 9, 17, 31 and the second, at index 12, starts 101, 109, 117, 131. Three
        // zero bytes pad the nine colour bytes of a row to 12.
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c)
                b.push_back(uint8_t(row * 100 + x * 30 + c * 8 + 1));
        b.insert(b.end(), 3, 0);
    }
    return b;
}

} // namespace

class DibTest : public PictureFileTest {
protected:
    std::string Path(const std::string& name) { return root + name; }
    // Reads the first frame at the given screen depth into a block of the reported size.
    std::vector<uint8_t> Read(TDib& dib, int* result, uint8_t fill = 0xEE) {
        TPoint size;
        dib.GetSize(&size);
        // The rows are packed without padding, so for a width of 3 the second row starts at byte
        // 12 on a 32-bit screen, 9 at 24 bits, 6 at 16 bits and 3 at 8 bits.
        const int32_t rowBytes = size.x * gScreenDepth;
        std::vector<uint8_t> out(size_t(rowBytes) * size.y, fill);
        *result = dib.GetImageData(out.empty() ? nullptr : out.data(), rowBytes);
        return out;
    }
    // Opens a bitmap that must read, and reads it.
    std::vector<uint8_t> ReadBitmap(const std::string& name) {
        bool ok = false;
        TDib dib(Path(name).c_str(), kLocationAsGiven, &ok, false);
        EXPECT_TRUE(ok) << name;
        int result = 0;
        std::vector<uint8_t> out = Read(dib, &result);
        EXPECT_EQ(result, 1) << name;
        return out;
    }
};

TEST_F(DibTest, TwentyFourBitRowsWidenAndNarrowToTheScreen) {
    Put("a.bmp", kittest::ToString(Bitmap(InfoHeader(3, 2, 24), 0, Rows24(), "XX")));
    const ByteVec rows = Rows24();
    {
        ScopedScreenFormat screen(4, true);
        std::vector<uint8_t> out = ReadBitmap("a.bmp");
        ASSERT_EQ(out.size(), 3u * 2 * gScreenDepth);
        // Top row of memory is the file's second row.
        EXPECT_EQ(out[0], rows[12]);
        EXPECT_EQ(out[2], rows[14]);
        // Pixels take four bytes here: out[4] is the second pixel of the top row, and out[12]
        // starts the row below. The fourth byte of a pixel is not compared.
        EXPECT_EQ(out[4], rows[15]);
        EXPECT_EQ(out[12], rows[0]);
    }
    {
        ScopedScreenFormat screen(2, true);
        std::vector<uint8_t> out = ReadBitmap("a.bmp");
        ASSERT_EQ(out.size(), 3u * 2 * gScreenDepth);
        // The 16-bit layout is the display's; the converter notes it in gScreen565.
        EXPECT_EQ(out[0] | out[1] << 8, Pack16(rows[14], rows[13], rows[12], gScreen565));
        EXPECT_EQ(out[6] | out[7] << 8, Pack16(rows[2], rows[1], rows[0], gScreen565));
    }
}

TEST_F(DibTest, ColourTablesAreSkippedByTheirCount) {
    ScopedScreenFormat screen(1, false);
    const ByteVec indices = {1, 2, 3, 0, 4, 5, 6, 0};
    struct Case {
        // A count of 0 stands for the full 256 entries, 256 x 4 = 1024 bytes; 16 entries take 64.
        // If 0 were taken as no table, the pixels would come out as 0x77.
        uint32_t colours;
        size_t tableBytes;
    } cases[] = {{0, 1024}, {16, 64}};
    for (const Case& c : cases) {
        Put("p.bmp", kittest::ToString(Bitmap(InfoHeader(3, 2, 8, 0, 0, c.colours), c.tableBytes, indices)));
        bool ok = false;
        TDib dib(Path("p.bmp").c_str(), kLocationAsGiven, &ok, true); // no import on 8-bit screens
        ASSERT_TRUE(ok);
        EXPECT_FALSE(dib.IsImported());
        int result = 0;
        std::vector<uint8_t> out = Read(dib, &result);
        ASSERT_EQ(result, 1);
        // The bottom row 1 2 3 arrives last, and the fourth byte of each stored row is dropped as
        // padding.
        EXPECT_EQ(out, (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
    }
}

TEST_F(DibTest, TopDownBitmapsAreDecodedAndUndecodableDepthsAnswerZero) {
    ScopedScreenFormat screen(3, true);
    // A negative height marks rows stored top first: the size must still be reported as 2, and the
    // file's first row must land first in memory.
    Put("top.bmp", kittest::ToString(Bitmap(InfoHeader(3, -2, 24), 0, Rows24())));
    bool ok = false;
    TDib top(Path("top.bmp").c_str(), kLocationAsGiven, &ok, false);
    ASSERT_TRUE(ok);
    TPoint size;
    EXPECT_EQ(top.GetSize(&size)->y, 2);
    int result = 0;
    std::vector<uint8_t> out = Read(top, &result);
    ASSERT_EQ(result, 1);
    const ByteVec rows = Rows24();
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 9), ByteVec(rows.begin(), rows.begin() + 9));

    for (int bits : {1, 4, 12}) {
        // Eight pixels of 12 bits take 12 bytes, so two rows need 24 at most, and 64 follow; the 0
        // therefore comes from the depth and not from missing data.
        Put("odd.bmp", kittest::ToString(Bitmap(InfoHeader(8, 2, bits, 0, 0, 2), 8, ByteVec(64, 0))));
        TDib dib(Path("odd.bmp").c_str(), kLocationAsGiven, &ok, false);
        Read(dib, &result);
        EXPECT_EQ(result, 0) << bits;
    }
}

TEST_F(DibTest, BadFilesFailWithoutKeepingTheFile) {
    ScopedScreenFormat screen(4, true);
    const ByteVec rows = Rows24();
    // The files marked false fail while the headers are read: 10 of the 14 file header bytes, 30
    // of the 40 info header bytes, refused sizes, or a table of 200 x 4 = 800 bytes where 16
    // follow. The last one has sound headers and opens; its 23 of 24 row bytes fail only when the
    // pixels are read, although the lost byte is just padding.
    struct Case {
        const char* what;
        ByteVec bytes;
        bool opens;
    } cases[] = {
        {"short file header", ByteVec(10, 0), false},
        {"short info header", Bitmap(ByteVec(30, 0), 0, {}), false},
        {"width over the cap", Bitmap(InfoHeader(40000, 1, 24), 0, ByteVec(16, 0)), false},
        {"pixels over the cap", Bitmap(InfoHeader(32767, -32767, 24), 0, ByteVec(16, 0)), false},
        {"zero height", Bitmap(InfoHeader(4, 0, 24), 0, ByteVec(16, 0)), false},
        {"colour table past the end", Bitmap(InfoHeader(2, 2, 8, 0, 0, 200), 16, {}), false},
        {"rows past the end", Bitmap(InfoHeader(3, 2, 24), 0, ByteVec(rows.begin(), rows.end() - 1)), true},
    };
    for (const Case& c : cases) {
        Put("bad.bmp", kittest::ToString(c.bytes));
        // ok starts at the opposite of the expected answer, so a constructor that leaves it alone
        // fails the check.
        bool ok = !c.opens;
        TDib dib(Path("bad.bmp").c_str(), kLocationAsGiven, &ok, false);
        EXPECT_EQ(ok, c.opens) << c.what;
        EXPECT_EQ(dib.HasFile(), c.opens) << c.what;
        int result = -1;
        // Read asks for the size first, so a reader whose file was refused must answer both calls.
        Read(dib, &result);
        EXPECT_EQ(result, 0) << c.what;
    }
    bool ok = true;
    TDib missing(Path("missing.bmp").c_str(), kLocationAsGiven, &ok, false);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(missing.HasFile());
}

TEST_F(DibTest, RunLengthPicturesStayInsideThePicture) {
    ScopedScreenFormat screen(1, false);
    // Bottom row 1 1 1, end of line, then end of picture: the top row stays unchanged.
    const ByteVec runs = {3, 1, 0, 0, 0, 1};
    // Compression 1 selects run-length data; the single colour makes the table 4 bytes long.
    Put("r.bmp", kittest::ToString(Bitmap(InfoHeader(3, 2, 8, 1, uint32_t(runs.size()), 1), 4, runs)));
    bool ok = false;
    TDib dib(Path("r.bmp").c_str(), kLocationAsGiven, &ok, false);
    ASSERT_TRUE(ok);
    int result = 0;
    std::vector<uint8_t> out = Read(dib, &result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(out, (std::vector<uint8_t>{0xEE, 0xEE, 0xEE, 1, 1, 1}));

    // A run past the row's end and an image size beyond the file: bounded, no crash.
    const ByteVec wild = {200, 9, 0, 2, 90, 90, 5, 7};
    Put("w.bmp", kittest::ToString(Bitmap(InfoHeader(3, 2, 8, 1, 100000, 1), 4, wild)));
    TDib w(Path("w.bmp").c_str(), kLocationAsGiven, &ok, false);
    ASSERT_TRUE(ok);
    // The bound adds the 4 table bytes to the 8 data bytes, so it holds whether the size is
    // limited before or after the table is skipped.
    EXPECT_LE(w.GetHeader()->imageSize, 4 + wild.size()); // held to the bytes left
    out = Read(w, &result);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 3, out.end()), (std::vector<uint8_t>{9, 9, 9}));
}

TEST_F(DibTest, MultiDibDeliversEachFrameThenAnswersZero) {
    ScopedScreenFormat screen(4, true);
    ByteVec file = Bitmap(InfoHeader(3, 2, 24), 0, Rows24());
    for (int frame = 1; frame < 3; ++frame) {
        // Only the first frame has a file header; a later one is its 40-byte info header, one
        // 4-byte table entry and one pixel padded to a 4-byte row.
        ByteVec info = InfoHeader(1, 1, 8, 0, 0, 1);
        file.insert(file.end(), info.begin(), info.end());
        file.insert(file.end(), {0, 0, 0, 0, uint8_t(frame), 0, 0, 0});
    }
    Put("m.spr", kittest::ToString(file));
    bool ok = false;
    TMultiDib multi(Path("m.spr").c_str(), kLocationAsGiven, &ok, false);
    ASSERT_TRUE(ok);
    std::vector<int> results;
    // Four reads for three frames. Each read moves on to the next frame's headers, so Read must
    // ask for the size anew every time: 3 x 2 for the first frame, then 1 x 1.
    for (int i = 0; i < 4; ++i) {
        int result = 0;
        Read(multi, &result);
        results.push_back(result);
    }
    EXPECT_EQ(results, (std::vector<int>{1, 1, 1, 0}));
}

TEST_F(DibTest, OutsideEightBitScreensTheKitImports) {
    ScopedScreenFormat screen(2, true);
    GMSourceSet sources;
    auto picture = kittest::MakePicture(5, 4);
    {
        auto file = Open("photo.tga", 1);
        ASSERT_TRUE(TargaExport().Export(picture.get(), file.get(), nullptr));
    }
    bool ok = false;
    TDib imported(Path("photo.tga").c_str(), kLocationAsGiven, &ok, true);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(imported.IsImported());
    TPoint size;
    imported.GetSize(&size);
    EXPECT_EQ(size.x, 5);
    EXPECT_EQ(size.y, 4);
    int result = 0;
    Read(imported, &result);
    EXPECT_EQ(result, 1);
    // Without import the same file is taken for a bitmap, which it is not.
    TDib plain(Path("photo.tga").c_str(), kLocationAsGiven, &ok, false);
    EXPECT_FALSE(plain.IsImported());
    Put("junk.tga", "junk");
    // Four bytes are neither a picture to import nor a whole file header, so allowing the import
    // must not turn the failure into a success.
    TDib junk(Path("junk.tga").c_str(), kLocationAsGiven, &ok, true);
    EXPECT_FALSE(ok);
    Read(junk, &result);
    EXPECT_EQ(result, 0);
}

TEST_F(DibTest, MemoryBitmapsArriveUprightOnEveryScreen) {
    // Encoded bottom line 1 2 3, top line 4 5 6.
    const ByteVec runs = {0, 3, 1, 2, 3, 0, 0, 0, 0, 3, 4, 5, 6, 0, 0, 1};
    ByteVec info = InfoHeader(3, 2, 8, 1, uint32_t(runs.size()), 0);
    DibInfoHeader header;
    header.Parse(info.data());
    {
        ScopedScreenFormat screen(1, false);
        TMemoryDib dib(&header, runs.data(), runs.size());
        int result = 0;
        std::vector<uint8_t> out = Read(dib, &result);
        ASSERT_EQ(result, 1);
        EXPECT_EQ(out, (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
        // On an 8-bit screen the decoded indices are already the pixels, so the reader keeps no
        // decoded copy of its own.
        EXPECT_FALSE(dib.OwnsBits());
    }
    {
        ScopedScreenFormat screen(4, true);
        TMemoryDib dib(&header, runs.data(), runs.size());
        int result = 0;
        std::vector<uint8_t> out = Read(dib, &result);
        ASSERT_EQ(result, 1);
        // On a deeper screen the indices have to be decoded before they can be converted, and the
        // reader then owns the decoded bits.
        EXPECT_TRUE(dib.OwnsBits());
        // No palette: index i becomes grey i.
        EXPECT_EQ(out[0], 4);
        EXPECT_EQ(out[12], 1);
        // The decoded bits are kept: a second read gives the same.
        EXPECT_EQ(Read(dib, &result), out);
    }
    {
        ScopedScreenFormat screen(3, true);
        const ByteVec rows = Rows24();
        DibInfoHeader h24;
        h24.Parse(InfoHeader(3, 2, 24).data());
        TMemoryDib dib(&h24, rows.data(), rows.size());
        int result = 0;
        std::vector<uint8_t> out = Read(dib, &result);
        ASSERT_EQ(result, 1);
        EXPECT_EQ(out[0], rows[12]);
        // One byte short of the 24 the header calls for: the read must be refused, even though
        // that byte is only row padding.
        TMemoryDib cut(&h24, rows.data(), rows.size() - 1);
        Read(cut, &result);
        EXPECT_EQ(result, 0);
        TMemoryDib none(&h24, nullptr, 0);
        Read(none, &result);
        EXPECT_EQ(result, 0);
    }
}

TEST_F(DibTest, WriteFuzzSeeds) {
    // The harnesses take a first byte for the screen: 3 is 32 bits, 1 is 16 bits, 0 is 8 bits.
    auto withScreen = [](uint8_t screen, ByteVec b) {
        b.insert(b.begin(), screen);
        return b;
    };
    const ByteVec rows = Rows24();
    const ByteVec runs = {0, 3, 1, 2, 3, 0, 0, 2, 4, 0, 3, 4, 5, 6, 0, 0, 1};
    kittest::WriteSeed("dib", "seed_24.bmp", withScreen(3, Bitmap(InfoHeader(3, 2, 24), 0, rows)));
    kittest::WriteSeed("dib", "seed_24_topdown_16.bmp",
                       withScreen(5, Bitmap(InfoHeader(3, -2, 24), 0, rows)));
    kittest::WriteSeed("dib", "seed_rle8.bmp",
                       withScreen(0, Bitmap(InfoHeader(3, 2, 8, 1, uint32_t(runs.size()), 4), 16, runs)));
    ByteVec multi = Bitmap(InfoHeader(3, 2, 24), 0, rows);
    ByteVec second = Bitmap(InfoHeader(1, 1, 8, 0, 0, 1), 4, {7, 0, 0, 0});
    // The first 14 bytes are left out because frames after the first carry no file header.
    multi.insert(multi.end(), second.begin() + 14, second.end());
    kittest::WriteSeed("multi_dib", "seed_two_frames.spr", withScreen(3, multi));
    // A bitmap in memory has neither file header nor colour table here: the bits follow the info
    // header directly.
    ByteVec memory = InfoHeader(3, 2, 8, 1, uint32_t(runs.size()));
    memory.insert(memory.end(), runs.begin(), runs.end());
    kittest::WriteSeed("memory_dib", "seed_rle8_32.bin", withScreen(3, memory));
    kittest::WriteSeed("memory_dib", "seed_rle8_8.bin", withScreen(0, memory));
    ByteVec plain = InfoHeader(3, 2, 24);
    plain.insert(plain.end(), rows.begin(), rows.end());
    kittest::WriteSeed("memory_dib", "seed_24_16.bin", withScreen(1, plain));
}
