/*
 * Checks the planar reader and writer against each other through real files. Pictures and plane
 * sets are exported, compared with the expected header fields or bytes, and acquired again.
 * Damaged headers and runs must be refused with a null result. The last test writes sample files
 * for the fuzzer's seed set.
 */
#include "picturekit/planar_source.h"

#include <gtest/gtest.h>

#include "picturekit/picture_files_test_support.h"
#include "picturekit/planar_export.h"
#include "picturekit/source_bytes.h"

using namespace kittest;

class PlanarFileTest : public PictureFileTest {};

TEST_F(PlanarFileTest, ExportThenAcquireGivesThePictureBack) {
    auto picture = MakePicture(131, 5);
    const std::vector<uint32_t> before = PixelsOf(*picture);
    {
        // The inner block lets go of the writer's file before its bytes are read back below.
        auto file = Open("a.plr", 1);
        ASSERT_TRUE(PlanarExport().Export(picture.get(), file.get(), nullptr));
    }
    EXPECT_EQ(PixelsOf(*picture), before); // the writer never changes the picture
    ::Bytes bytes = Bytes("a.plr");
    // The header is six little-endian 32-bit fields: plane count, element size, width, height,
    // data offset and data size.
    EXPECT_EQ(LE32(bytes, 0), 4u);
    EXPECT_EQ(LE32(bytes, 4), 1u);
    EXPECT_EQ(LE32(bytes, 8), 131u);
    EXPECT_EQ(LE32(bytes, 12), 5u);
    EXPECT_EQ(LE32(bytes, 16), 24u);
    // The packed data runs to the end of the file, so its size is all but the 24 header bytes.
    EXPECT_EQ(LE32(bytes, 20), bytes.size() - 24);

    auto file = Open("a.plr");
    GBufferImp* imp = nullptr;
    ASSERT_TRUE(PlanarCompSource().Acquire(&imp, file.get(), 0));
    GBuffer read(imp);
    EXPECT_EQ(read.GetDepth(), 32);
    EXPECT_EQ(PixelsOf(read), before);
    // Acquire must stop right behind the packed data, so that a caller can read on from there.
    EXPECT_EQ(file->Tell(), int32_t(bytes.size()));
}

TEST_F(PlanarFileTest, OnePixelIsFourRunsAndTheOffsetFollowsThePosition) {
    auto picture = MakePicture(1, 1);
    auto file = Open("b.plr", 1);
    // Three bytes in front move the header off position 0, which tells an offset from the file's
    // start apart from one relative to the header.
    ASSERT_EQ(file->Write("xyz", 3), 3u);
    ASSERT_TRUE(PlanarExport().Export(picture.get(), file.get(), nullptr));
    file->Close();
    ::Bytes bytes = Bytes("b.plr");
    // 3 bytes in front, 24 of header, and four planes with one two-byte run each make 35.
    ASSERT_EQ(bytes.size(), 3u + 24 + 8);
    EXPECT_EQ(LE32(bytes, 3 + 16), 27u);
    EXPECT_EQ(LE32(bytes, 3 + 20), 8u);
    // Each run is a count byte and a value, where count 0 stands for one element. The planes
    // follow the pixel word from its top byte down to its lowest.
    const uint32_t p = kittest::Get(*picture, 0, 0);
    EXPECT_EQ(::Bytes(bytes.begin() + 27, bytes.end()),
              (::Bytes{0, uint8_t(p >> 24), 0, uint8_t(p >> 16), 0, uint8_t(p >> 8), 0, uint8_t(p)}));
}

TEST_F(PlanarFileTest, NonThirtyTwoBitPicturesAreNotWritten) {
    GBuffer picture(TRect(0, 0, 4, 4), 16);
    auto file = Open("c.plr", 1);
    EXPECT_FALSE(PlanarExport().Export(&picture, file.get(), nullptr));
    EXPECT_FALSE(PlanarExport().Export(nullptr, file.get(), nullptr));
    file->Close();
    // A refused export must not leave even a header behind.
    EXPECT_TRUE(Bytes("c.plr").empty());
}

// Every header a hostile file might carry is refused before a picture is made for it.
TEST_F(PlanarFileTest, RefusesHeadersThatDoNotDescribeTheirData) {
    // Eight zero bytes are four good runs for a 1 x 1 picture, so a refusal below is owed to the
    // header and not to the runs.
    const ::Bytes runs(8, 0);
    struct Case {
        const char* what;
        ::Bytes bytes;
    } cases[] = {
        {"three planes", PlanarHeaderBytes(3, 1, 1, 1, 24, 8)},
        {"element size 2", PlanarHeaderBytes(4, 2, 1, 1, 24, 8)},
        {"width 0", PlanarHeaderBytes(4, 1, 0, 1, 24, 8)},
        {"negative height", PlanarHeaderBytes(4, 1, 1, -1, 24, 8)},
        {"side over the cap", PlanarHeaderBytes(4, 1, 40000, 1, 24, 8)},
        {"product over the cap", PlanarHeaderBytes(4, 1, 32767, 32767, 24, 8)},
        {"data beyond the file", PlanarHeaderBytes(4, 1, 1, 1, 24, 9)},
        {"offset beyond the file", PlanarHeaderBytes(4, 1, 1, 1, 0x7FFFFFF0, 8)},
        {"negative offset", PlanarHeaderBytes(4, 1, 1, 1, -4, 8)},
        {"data too small to cover", PlanarHeaderBytes(4, 1, 2000, 1, 24, 8)},
        {"short header", ::Bytes(20, 0)},
    };
    for (Case& c : cases) {
        ::Bytes bytes = c.bytes;
        // Only whole headers get the runs; the 20-byte one stays too short to be read.
        if (bytes.size() == 24)
            bytes.insert(bytes.end(), runs.begin(), runs.end());
        auto file = Store("bad.plr", bytes);
        // The pointer starts as a non-null value that is never followed, which proves that Acquire
        // itself sets it to null on failure.
        GBufferImp* imp = reinterpret_cast<GBufferImp*>(1);
        EXPECT_FALSE(PlanarCompSource().Acquire(&imp, file.get(), 0)) << c.what;
        EXPECT_EQ(imp, nullptr) << c.what;
    }
    // Runs that pass the row's end.
    ::Bytes bytes = PlanarHeaderBytes(4, 1, 1, 1, 24, 8);
    // This header passes every check, so the refusal has to come from unpacking, after the storage
    // was made. The first count, 5, asks for more than the single element a row holds.
    bytes.insert(bytes.end(), {5, 1, 0, 2, 0, 3, 0, 4});
    auto file = Store("run.plr", bytes);
    GBufferImp* imp = nullptr;
    EXPECT_FALSE(PlanarCompSource().Acquire(&imp, file.get(), 0));
    EXPECT_EQ(imp, nullptr);
}

TEST_F(PlanarFileTest, PlaneSetsRoundTrip) {
    PlaneSet set;
    for (int p = 0; p < 3; ++p) {
        PlaneRecord plane;
        plane.width = 5;
        plane.height = 2;
        plane.rowBytes = 5;
        // Each plane mixes equal and changing bytes. Plane 1 has the rows 16 16 16 16 20 and 21 22
        // 23 24 25, and the base of p * 16 makes swapped planes show up.
        for (int i = 0; i < 10; ++i)
            plane.bytes.push_back(uint8_t(p * 16 + (i < 4 ? 0 : i)));
        set.planes.push_back(plane);
    }
    {
        auto file = Open("set.plr", 1);
        ASSERT_TRUE(PlanarExport().ExportSet(set, file.get(), nullptr));
    }
    auto file = Open("set.plr");
    PlaneSet read;
    PlanarCompSource source;
    ASSERT_TRUE(source.CanAcquirePlanes());
    ASSERT_TRUE(source.AcquirePlanes(read, file.get()));
    ASSERT_EQ(read.Count(), 3u);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(read.planes[p].bytes, set.planes[p].bytes);

    // The header has room for one width only, so a set whose planes differ in size cannot be
    // written.
    PlaneSet uneven = set;
    uneven.planes[1].width = 4;
    auto other = Open("uneven.plr", 1);
    EXPECT_FALSE(PlanarExport().ExportSet(uneven, other.get(), nullptr));
    EXPECT_FALSE(PlanarExport().ExportSet(PlaneSet(), other.get(), nullptr));
}

TEST(PlanarSource, KnowsItsFilesByExtension) {
    PlanarCompSource source;
    // The backslash counts as a separator, and only the last dot matters: "x.y.Plr" yields "Plr".
    for (const char* name : {"a.plr", "dir\\B.PLR", "x.y.Plr"}) {
        TFile file(name, kLocationAsGiven, 0, 0, 0);
        EXPECT_TRUE(source.CanRead(&file)) << name;
    }
    // The first name has no dot, the second ends in "bak", and in the third the dot belongs to the
    // directory, not to the last component.
    for (const char* name : {"plr", "a.plr.bak", "dir.plr\\noext"}) {
        TFile file(name, kLocationAsGiven, 0, 0, 0);
        EXPECT_FALSE(source.CanRead(&file)) << name;
    }
    ASSERT_EQ(source.GetFileTypes().size(), 1u);
    EXPECT_STREQ(source.GetFileTypes()[0].extension, "plr");
    EXPECT_EQ(source.GetFileTypes()[0].description, nullptr);
    EXPECT_TRUE(source.GetFileTypes()[0].canAcquirePlanes);
}

TEST_F(PlanarFileTest, WriteFuzzSeeds) {
    auto picture = MakePicture(9, 5);
    auto flat = MakePicture(140, 2);
    // Two halves of 70 equal pixels give each row long runs, in contrast to the pattern of the
    // other seed.
    Paint(*flat, [](int32_t x, int32_t) { return x < 70 ? 0xFF102030u : 0x80405060u; });
    {
        auto a = Open("seed.plr", 1);
        ASSERT_TRUE(PlanarExport().Export(picture.get(), a.get(), nullptr));
        auto b = Open("runs.plr", 1);
        ASSERT_TRUE(PlanarExport().Export(flat.get(), b.get(), nullptr));
    }
    WriteSeed("planar_source", "seed_pattern.plr", Bytes("seed.plr"));
    WriteSeed("planar_source", "seed_runs.plr", Bytes("runs.plr"));
}
