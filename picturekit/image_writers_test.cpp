/*
 * Checks the three writers byte by byte, then the registry and the whole-file save built on them.
 * ImageWriterTest exports into a scratch file and returns its bytes, so a test compares real
 * output with the picture's pixels. ExportRegistryTest adds a GMExportFormats object, whose
 * lifetime decides whether the registry has any writers to find. Expected sizes are worked out by
 * hand from header length plus row bytes times height.
 */
#include "picturekit/image_writers.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include "engine/core/fourcc.h"
#include "picturekit/export_formats.h"
#include "picturekit/gbuffer_imp_qt.h"
#include "picturekit/picture_files_test_support.h"
#include "picturekit/planar_source.h"

using namespace kittest;

// Export reports the writer's result through ok and returns whatever reached the file, so a
// failing case can also show that nothing was written.
class ImageWriterTest : public PictureFileTest {
protected:
    ::Bytes Export(ExportInterface& writer, GBuffer* picture, bool* ok) {
        // Removes the output of an earlier call, which could otherwise pass for the result of this
        // one.
        std::filesystem::remove(root + "out");
        {
            // The inner scope lets go of the file before Bytes reads it back.
            auto file = Open("out", 1);
            *ok = writer.Export(picture, file.get(), nullptr);
        }
        return Bytes("out");
    }
};

TEST_F(ImageWriterTest, BmpRowsArePaddedWithZerosAndStoredBottomUp) {
    bool ok = false;
    auto one = MakePicture(1, 1);
    DIBExport bmp;
    ::Bytes b = Export(bmp, one.get(), &ok);
    ASSERT_TRUE(ok);
    // 54 header bytes plus one row: 3 colour bytes padded to 4.
    ASSERT_EQ(b.size(), 58u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(LE32(b, 2), 58u);
    EXPECT_EQ(LE32(b, 10), 54u);
    EXPECT_EQ(LE32(b, 14), 40u);
    EXPECT_EQ(LE16(b, 28), 24u);
    EXPECT_EQ(b[57], 0); // the pad byte

    auto picture = MakePicture(3, 2);
    b = Export(bmp, picture.get(), &ok);
    ASSERT_TRUE(ok);
    // Three pixels take 9 bytes, padded to 12; two rows make 24, and 54 + 24 = 78.
    ASSERT_EQ(b.size(), 78u);
    EXPECT_EQ(LE32(b, 2), 78u);
    EXPECT_EQ(int32_t(LE32(b, 22)), 2); // positive height: bottom-up
    for (int32_t x = 0; x < 3; ++x) {
        const uint32_t p = kittest::Get(*picture, x, 1); // the first stored row is the bottom row
        // Colour bytes are stored lowest first, and the top byte of the 32-bit pixel is dropped.
        EXPECT_EQ(b[54 + x * 3], uint8_t(p));
        EXPECT_EQ(b[54 + x * 3 + 1], uint8_t(p >> 8));
        EXPECT_EQ(b[54 + x * 3 + 2], uint8_t(p >> 16));
    }
    // The first row starts at 54, so its padding is bytes 63 to 65; the second starts at 66 and
    // pads 75 to 77.
    EXPECT_EQ(::Bytes(b.begin() + 63, b.begin() + 66), ::Bytes(3, 0));
    EXPECT_EQ(::Bytes(b.begin() + 75, b.end()), ::Bytes(3, 0));
}

TEST_F(ImageWriterTest, TargaKeepsAlphaBottomUp) {
    bool ok = false;
    auto picture = MakePicture(2, 2);
    TargaExport tga;
    ::Bytes b = Export(tga, picture.get(), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(b.size(), 18u + 16);
    EXPECT_EQ(b[2], 2);
    EXPECT_EQ(LE16(b, 12), 2u);
    EXPECT_EQ(LE16(b, 14), 2u);
    EXPECT_EQ(b[16], 32);
    EXPECT_EQ(b[17], 8);
    // Whole 32-bit values are compared, so a lost or altered alpha byte would fail here.
    EXPECT_EQ(LE32(b, 18), kittest::Get(*picture, 0, 1));
    // Offset 12 is the fourth pixel: the right end of the second stored row, which is the
    // picture's top row.
    EXPECT_EQ(LE32(b, 18 + 12), kittest::Get(*picture, 1, 0));
}

TEST_F(ImageWriterTest, JpegIsTheCompressorOutput) {
    bool ok = false;
    auto picture = MakePicture(16, 8);
    JPEGExport jpeg;
    ::Bytes b = Export(jpeg, picture.get(), &ok);
    ASSERT_TRUE(ok);
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, sub = 0, space = 0;
    // Parsing the header is enough to show that the bytes form a JPEG stream of the right size;
    // the pixels are not decoded.
    EXPECT_EQ(tjDecompressHeader3(handle, b.data(), (unsigned long)b.size(), &width, &height, &sub, &space),
              0);
    tjDestroy(handle);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    // A plain storage has no compressor.
    GBuffer plain(new GBufferImpNormal(TRect(0, 0, 4, 4), 32));
    // Compression fails before WriteAll is reached, so the output stays empty.
    EXPECT_TRUE(Export(jpeg, &plain, &ok).empty());
    EXPECT_FALSE(ok);
}

// Writers read pixels only: the picture is the same after a success and after each failure.
TEST_F(ImageWriterTest, WritersLeaveThePixelsAsTheyWere) {
    auto picture = MakePicture(7, 5);
    // A copy of the storage bytes taken before any export, against which each later state is
    // compared.
    const ::Bytes before = StorageBytes(*picture);
    DIBExport bmp;
    TargaExport tga;
    JPEGExport jpeg;
    for (ExportInterface* writer : std::initializer_list<ExportInterface*>{&bmp, &tga, &jpeg}) {
        bool ok = false;
        Export(*writer, picture.get(), &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(StorageBytes(*picture), before);
        Put("readonly", "old");
        // Opened without write access, so the writer gets through its conversion and fails at the
        // write; the old content must survive.
        auto readOnly = Open("readonly", 0);
        EXPECT_FALSE(writer->Export(picture.get(), readOnly.get(), nullptr));
        EXPECT_EQ(StorageBytes(*picture), before);
        EXPECT_EQ(Get("readonly"), "old");
        EXPECT_FALSE(writer->Export(picture.get(), nullptr, nullptr));
        EXPECT_FALSE(writer->Export(nullptr, readOnly.get(), nullptr));
        EXPECT_FALSE(writer->ExportSet(PlaneSet{}, readOnly.get(), nullptr));
    }
    // A 16-bit picture is turned away by Writable. JPEGExport is left out of this loop because it
    // makes no depth check of its own.
    GBuffer shallow(TRect(0, 0, 3, 3), 16);
    for (ExportInterface* writer : std::initializer_list<ExportInterface*>{&bmp, &tga}) {
        // Starts as true so that the false expected below must come from the writer.
        bool ok = true;
        EXPECT_TRUE(Export(*writer, &shallow, &ok).empty());
        EXPECT_FALSE(ok);
    }
}

// The formats object is created after the base set-up and destroyed before the base tear-down, so
// the writers are registered only while a test runs.
class ExportRegistryTest : public ImageWriterTest {
protected:
    void SetUp() override {
        ImageWriterTest::SetUp();
        formats = std::make_unique<GMExportFormats>();
    }
    void TearDown() override {
        formats.reset();
        ImageWriterTest::TearDown();
    }
    std::unique_ptr<GMExportFormats> formats;
};

TEST_F(ExportRegistryTest, ListsWritersInTypeOrderAndFindsThemByExtension) {
    std::vector<std::string> extensions;
    for (const ExportFileType& t : ExportRegistry::GetAllFileTypes()) {
        extensions.push_back(t.extension);
        EXPECT_EQ(t.creator, FourCC("ogle"));
        EXPECT_TRUE(t.listed);
    }
    // The order follows the type codes, BMP, JPEG and TPIC, which here is also the order of the
    // extensions.
    EXPECT_EQ(extensions, (std::vector<std::string>{"bmp", "jpg", "tga"}));
    ExportInterface* bmp = ExportRegistry::FindByExtension("bmp", true);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->GetType(), FourCC("BMP "));
    EXPECT_EQ(ExportRegistry::FindByExtension("BmP", false), bmp);
    EXPECT_EQ(ExportRegistry::FindByExtension("png", false), nullptr);
    EXPECT_EQ(ExportRegistry::FindByExtension("TGA", true)->GetType(), FourCC("TPIC"));
    // Destroying the formats object takes its writers out of the registry, so pointers found
    // earlier must not be used after this.
    formats.reset();
    EXPECT_TRUE(ExportRegistry::GetAllFileTypes().empty());
    EXPECT_EQ(ExportRegistry::FindByExtension("bmp", false), nullptr);
}

TEST_F(ExportRegistryTest, WholeFileSavesReplaceTheTargetOnlyWhenComplete) {
    auto picture = MakePicture(4, 4);
    ExportInterface* tga = ExportRegistry::FindByExtension("tga", false);
    Put("Saved.tga", "old content");
    int32_t error = -1;
    ASSERT_TRUE(ExportToFile(tga, picture.get(), (root + "saved.TGA").c_str(), kLocationAsGiven, &error));
    EXPECT_EQ(error, TFile::kNoError);
    // An 18-byte header plus 4 x 4 pixels of 4 bytes each, found under the old spelling of the
    // name.
    EXPECT_EQ(Get("Saved.tga").size(), 18u + 64); // the name is matched without regard to case

    GBuffer shallow(TRect(0, 0, 3, 3), 16);
    Put("keep.bmp", "old content");
    // The BMP writer refuses 16-bit pixels, so the save fails and the existing target must keep
    // its content.
    EXPECT_FALSE(ExportToFile(ExportRegistry::FindByExtension("bmp", false), &shallow,
                              (root + "keep.bmp").c_str(), kLocationAsGiven, &error));
    EXPECT_EQ(Get("keep.bmp"), "old content");
    EXPECT_NE(error, TFile::kNoError);
    // No temporary file is left behind.
    size_t files = 0;
    for (auto& entry : std::filesystem::directory_iterator(root))
        files += entry.is_regular_file();
    // Just Saved.tga and keep.bmp: the replaced file and the one left alone.
    EXPECT_EQ(files, 2u);
    // The target's folder does not exist, so even a valid picture cannot be saved.
    EXPECT_FALSE(
        ExportToFile(tga, picture.get(), (root + "missing/x.tga").c_str(), kLocationAsGiven, &error));
}
