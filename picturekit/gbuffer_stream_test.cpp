/*
 * Checks the picture stream by writing pictures to files, looking at the bytes and reading them
 * back into other buffers. The fixture closes a file after writing and reopens it, so the readers
 * see only what reached the file. Several tests put streams one after another to prove that a
 * reader stops exactly where its own stream ends. Others damage one field at a time and expect the
 * target picture to survive. Reading the JPEG form needs a GMSourceSet alive in the test; writing
 * it does not.
 */
#include <gtest/gtest.h>

#include "picturekit/gbuffer_imp_qt.h"
#include "picturekit/picture_files_test_support.h"
#include "picturekit/picture_stream.h"
#include "picturekit/source_set.h"

using namespace kittest;

class PictureStreamTest : public PictureFileTest {
protected:
    // Writes, closes and reopens for reading.
    template <class F> std::unique_ptr<TFile> Written(const std::string& name, F write) {
        {
            // The inner scope destroys the writing file before the same name is opened again for
            // reading.
            auto file = Open(name, 1);
            write(file.get());
        }
        return Open(name);
    }
};

TEST_F(PictureStreamTest, OnePixelPlanarStreamLayout) {
    auto picture = MakePicture(1, 1);
    Written("s", [&](TFile* f) {
        // Two stray bytes move the stream away from the file's start, so an offset counted from
        // the file can be told from one counted from the stream.
        ASSERT_EQ(f->Write("ab", 2), 2u);
        ASSERT_TRUE(picture->Write(f, kStreamPlanar, true));
    });
    ::Bytes b = Bytes("s");
    // 2 stray bytes, 18 of stream header, 24 of planar header and 8 of packed data make 52.
    ASSERT_EQ(b.size(), 2u + 18 + 24 + 8);
    EXPECT_EQ(LE32(b, 2), 1u);
    EXPECT_EQ(LE32(b, 6), 1u);
    EXPECT_EQ(LE16(b, 10), 32u);
    EXPECT_EQ(LE32(b, 12), 8u);            // packed size, without the planar header
    EXPECT_EQ(LE32(b, 16), 2u);            // form
    EXPECT_EQ(LE32(b, 20), 4u);            // planes
    // 42 is the stream header's 18 plus the planar header's 24, and the 2 stray bytes bring the
    // stored offset to 44.
    EXPECT_EQ(LE32(b, 20 + 16), 2u + 42u); // data offset: the stream's start + 42
}

TEST_F(PictureStreamTest, EveryFormReadsBack) {
    GMSourceSet sources; // the JPEG form is read through the registered sources
    // Smooth colours, so the lossy form can be compared too.
    auto picture = MakePicture(13, 7);
    // No channel overflows its byte: at x 12 and y 6 alpha is 114, red 148 and green 90. Alpha
    // stays below 255, so the opaque check on the JPEG result means something.
    Paint(*picture, [](int32_t x, int32_t y) {
        return uint32_t(x * 9 + y) << 24 | uint32_t(100 + x * 4) << 16 | uint32_t(60 + y * 5) << 8 | 90;
    });
    auto file = Written("forms", [&](TFile* f) {
        ASSERT_TRUE(picture->Write(f, kStreamRaw, true));
        ASSERT_TRUE(picture->Write(f, kStreamPlanar, true));
        ASSERT_TRUE(picture->Write(f, kStreamJPEG, true));
        ASSERT_TRUE(picture->Write(f));
    });
    // The reads must follow the order of the writes, since each starts where the one before
    // stopped.
    GBuffer raw, planar, jpeg, last;
    ASSERT_TRUE(raw.Read(file.get()));
    EXPECT_EQ(StorageBytes(raw), StorageBytes(*picture)); // padding included
    ASSERT_TRUE(planar.Read(file.get()));
    EXPECT_EQ(PixelsOf(planar), PixelsOf(*picture));
    ASSERT_TRUE(jpeg.Read(file.get()));
    ASSERT_EQ(jpeg.GetWidth(), 13);
    ASSERT_EQ(jpeg.GetHeight(), 7);
    // JPEG is lossy: colours come back near, alpha opaque.
    const std::vector<uint32_t> want = PixelsOf(*picture), got = PixelsOf(jpeg);
    int worst = 0;
    // The shifts cover blue, green and red; alpha is left out because JPEG does not carry it.
    for (size_t i = 0; i < want.size(); ++i)
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(int((want[i] >> shift) & 0xFF) - int((got[i] >> shift) & 0xFF)));
    EXPECT_LT(worst, 24);
    EXPECT_EQ(got[0] >> 24, 0xFFu);
    ASSERT_TRUE(last.Read(file.get()));
    EXPECT_EQ(PixelsOf(last), PixelsOf(*picture));
    EXPECT_EQ(file->Tell(), file->GetLength());
    GBuffer none;
    // At the end of the file no header can be read, so Read answers false.
    EXPECT_FALSE(none.Read(file.get()));
}

TEST_F(PictureStreamTest, WritesThatCannotBeMadeWriteNothing) {
    GBuffer shallow(TRect(0, 0, 3, 3), 16);
    GBuffer plain(new GBufferImpNormal(TRect(0, 0, 3, 3), 32)); // has no compressor
    auto picture = MakePicture(2, 2);
    Written("none", [&](TFile* f) {
        EXPECT_FALSE(shallow.Write(f, kStreamPlanar, true));
        // Plain storage reports success with no data, so Write has to test the data pointer as
        // well as the error.
        EXPECT_FALSE(plain.Write(f, kStreamJPEG, true));
        EXPECT_FALSE(picture->Write(f, 3, true));
        EXPECT_FALSE(GBuffer(static_cast<GBufferImp*>(nullptr)).Write(f, kStreamRaw, true));
    });
    EXPECT_TRUE(Bytes("none").empty());
}

TEST_F(PictureStreamTest, WithoutHeaderTheStreamStartsWithThePlanarHeader) {
    auto picture = MakePicture(3, 2);
    auto file = Written("bare", [&](TFile* f) { ASSERT_TRUE(picture->Write(f, kStreamPlanar, false)); });
    ::Bytes b = Bytes("bare");
    EXPECT_EQ(LE32(b, 0), 4u);
    EXPECT_EQ(LE32(b, 16), 24u);
    GBuffer read;
    // Read takes the first 18 bytes for a stream header, so the plane count 4 lands in the width
    // and the rest does not make a valid stream.
    EXPECT_FALSE(read.Read(file.get()));
}

// Streams whose parts disagree are refused before the picture is touched.
TEST_F(PictureStreamTest, RefusesStreamsThatDoNotAgree) {
    auto picture = MakePicture(4, 3);
    Written("good", [&](TFile* f) { ASSERT_TRUE(picture->Write(f, kStreamPlanar, true)); });
    Written("raw", [&](TFile* f) { ASSERT_TRUE(picture->Write(f)); });
    const ::Bytes good = Bytes("good"), raw = Bytes("raw");
    // Returns a changed copy with v stored little-endian at the offset, so the good bytes serve
    // for every case.
    auto patch = [](::Bytes b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
        return b;
    };
    // Offsets below 18 hit the stream header, those from 18 on the planar header. Depth is only 16
    // bits wide, so its case patches four bytes at 8 and puts back the two low bytes of the data
    // size that follow at 10.
    struct Case {
        const char* what;
        ::Bytes bytes;
    } cases[] = {
        {"three planes", patch(good, 18, 3)},
        {"planar width differs", patch(good, 18 + 8, 5)},
        {"planar size differs", patch(good, 12, LE32(good, 12) + 1)},
        {"stream depth 16", patch(good, 8, 16 | (LE32(good, 10) & 0xFFFF) << 16)},
        {"unknown form", patch(good, 14, 7)},
        {"width over the cap", patch(good, 0, 40000)},
        {"planar data cut", ::Bytes(good.begin(), good.end() - 1)},
        {"raw size not rows x height", patch(raw, 10, LE32(raw, 10) - 4)},
        {"raw data cut", ::Bytes(raw.begin(), raw.end() - 1)},
        {"raw huge picture, few bytes", patch(patch(raw, 0, 30000), 4, 2000)},
        {"short header", ::Bytes(good.begin(), good.begin() + 17)},
    };
    for (Case& c : cases) {
        auto file = Store("bad", c.bytes);
        // The target differs in size from the stream's 4 x 3 and holds one marked pixel, so a
        // replaced storage would show in either check.
        GBuffer target(TRect(0, 0, 2, 2), 32);
        kittest::Set(target, 1, 1, 0x12345678);
        EXPECT_FALSE(target.Read(file.get())) << c.what;
        EXPECT_EQ(target.GetWidth(), 2) << c.what;
        EXPECT_EQ(kittest::Get(target, 1, 1), 0x12345678u) << c.what;
    }
    // The JPEG form without a registered JPEG reader.
    Written("jpeg", [&](TFile* f) { ASSERT_TRUE(picture->Write(f, kStreamJPEG, true)); });
    auto file = Open("jpeg");
    GBuffer target;
    // No GMSourceSet lives in this test, so the lookup by type finds nothing and the read is
    // refused.
    EXPECT_FALSE(target.Read(file.get()));
}

TEST_F(PictureStreamTest, AJpegStreamDecodesOnlyItsOwnBytes) {
    GMSourceSet sources;
    auto picture = MakePicture(8, 8);
    auto file = Written("j", [&](TFile* f) {
        ASSERT_TRUE(picture->Write(f, kStreamJPEG, true));
        ASSERT_TRUE(picture->Write(f, kStreamPlanar, true));
    });
    ::Bytes b = Bytes("j");
    // The data size sits at byte 10 of the header.
    const uint32_t jpegSize = LE32(b, 10);
    GBuffer first, second;
    ASSERT_TRUE(first.Read(file.get()));
    // The position must be 18 header bytes plus the JPEG size, whatever the decoder read;
    // otherwise the planar stream behind it could not be found.
    EXPECT_EQ(file->Tell(), int32_t(18 + jpegSize));
    ASSERT_TRUE(second.Read(file.get()));
    EXPECT_EQ(PixelsOf(second), PixelsOf(*picture));
}

TEST_F(PictureStreamTest, WriteFuzzSeeds) {
    auto picture = MakePicture(6, 4);
    Written("planar", [&](TFile* f) {
        // Two streams in one file give the second a start other than 0, which its stored data
        // offset depends on.
        ASSERT_TRUE(picture->Write(f, kStreamPlanar, true));
        ASSERT_TRUE(picture->Write(f, kStreamPlanar, true));
    });
    Written("raw", [&](TFile* f) { ASSERT_TRUE(picture->Write(f)); });
    Written("jpeg", [&](TFile* f) { ASSERT_TRUE(picture->Write(f, kStreamJPEG, true)); });
    WriteSeed("picture_stream", "seed_two_planar.stream", Bytes("planar"));
    WriteSeed("picture_stream", "seed_raw.stream", Bytes("raw"));
    WriteSeed("picture_stream", "seed_jpeg.stream", Bytes("jpeg"));
}
