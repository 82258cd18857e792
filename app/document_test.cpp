// Face and fashion documents: round trips, byte layout, damaged and foreign files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/body_document.h"
#include "app/face_document.h"
#include "engine/core/file.h"
#include "engine/core/file_test_support.h"
#include "picturekit/gbuffer.h"

namespace {

// Fills a 32-bit picture from a formula, so equal arguments give equal pixels and the seed sets
// pictures of one size apart. With seed 13 the pixel at x 1, y 0 has the bytes 50, 20, 0 and 14
// from the top, that is 0x3214000E. Rows are stepped by GetRowBytes, which need not be the width
// times four.
std::unique_ptr<GBuffer> Picture(int w, int h, uint32_t seed) {
    auto b = std::make_unique<GBuffer>(TRect(0, 0, w, h), 32);
    GBufferLockScope lock(b.get());
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(b->GetBits()) + y * b->GetRowBytes());
        for (int x = 0; x < w; ++x)
            row[x] = (uint32_t((x * 37 + y * 11 + seed) % 256) << 24) | ((x * 7 + seed) & 0xFF) << 16 |
                     ((y * 5) & 0xFF) << 8 | ((x + y + seed) & 0xFF);
    }
    return b;
}

// Compares four bytes for each pixel of a row, leaving out any padding behind it, so it is meant
// for 32-bit pictures. Size and depth are checked first, which keeps the reads inside both
// pictures.
bool SamePixels(GBuffer* a, GBuffer* b) {
    if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() || a->GetDepth() != b->GetDepth())
        return false;
    GBufferLockScope la(a), lb(b);
    for (long y = 0; y < a->GetHeight(); ++y)
        if (std::memcmp(static_cast<uint8_t*>(a->GetBits()) + y * a->GetRowBytes(),
                        static_cast<uint8_t*>(b->GetBits()) + y * b->GetRowBytes(),
                        size_t(a->GetWidth()) * 4))
            return false;
    return true;
}

// A filled-in record that owns its pictures; doc holds plain pointers to them, so it must not
// outlive the Look.
struct Look {
    std::unique_ptr<GBuffer> pictures[8];
    GMFaceDocument doc;
    explicit Look(bool tiny = false) {
        // No two sizes are alike, so pictures swapped between slots fail the comparison. The tiny
        // set is 2 to 4 wide and 1 or 2 high; there pictures 0 and 6 are both 2 by 1 and differ by
        // their seeds, 0 and 78.
        const int sizes[8][2] = {{64, 51}, {40, 30}, {33, 41}, {20, 12}, {9, 7}, {50, 40}, {17, 19}, {3, 1}};
        for (int i = 0; i < 8; ++i)
            pictures[i] = tiny ? Picture(2 + i % 3, 1 + i % 2, uint32_t(i * 13))
                               : Picture(sizes[i][0], sizes[i][1], uint32_t(i * 13));
        doc.thumbnail = pictures[0].get();
        doc.fashionFace = pictures[1].get();
        doc.faceLayer = pictures[2].get();
        doc.neckLayer = pictures[3].get();
        doc.lipsLayer = pictures[4].get();
        doc.photograph = pictures[5].get();
        doc.eyeshadowLayer = pictures[6].get();
        doc.blushLayer = pictures[7].get();
        doc.facePosition = {-12, 40};
        doc.lipsPosition = {101, -3};
        doc.faceScale = 1.15;
        doc.hatId = -1;
        doc.hatPosition = {-5, -6};
        doc.hairId = 3;
        doc.hairPosition = {7, 8};
        doc.glassesId = 12;
        doc.glassesPosition = {0, 0};
        doc.jewelryId = -1;
        doc.jewelryPosition = {1, 2};
        doc.eyeshadowId = 4;
        doc.eyeshadowColor = 0x00A05080;
        doc.blushId = -1;
        doc.blushColor = 0x00FF8877;
        doc.lipstickId = 9;
        doc.lipstickColor = 0x00C01030;
        doc.lipsColored = 1;
    }
};

// A record to read into. The reader fills the buffers it finds in the slots, so they must be set
// beforehand; here they are empty ones owned by this struct. The slots are listed in the order
// Look fills them, which lets picture i be compared with picture i.
struct EmptyRecord {
    GBuffer pictures[8];
    GMFaceDocument doc;
    EmptyRecord() {
        GBuffer** slots[8] = {&doc.thumbnail, &doc.fashionFace, &doc.faceLayer,      &doc.neckLayer,
                              &doc.lipsLayer, &doc.photograph,  &doc.eyeshadowLayer, &doc.blushLayer};
        for (int i = 0; i < 8; ++i)
            *slots[i] = &pictures[i];
    }
};

class DocumentTest : public FileTest {
protected:
    std::string Path(const char* name) { return root + name; }
    bool WriteFace(const char* name, GMFaceDocument* doc) {
        TFile file(Path(name).c_str(), kLocationAsGiven, 1, 0, 0);
        GMFaceExport writer;
        return file.Open() && writer.Export(nullptr, &file, doc);
    }
    // The record is passed as a long, which must be wide enough to hold a pointer. No picture is
    // asked for, hence the null first argument.
    bool ReadFace(const char* name, GMFaceDocument* doc) {
        TFile file(Path(name).c_str(), kLocationAsGiven, 0, 0, 0);
        GMFaceSource reader;
        return file.Open() && reader.Acquire(nullptr, &file, reinterpret_cast<long>(doc));
    }
    bool WriteBody(const char* name, GBuffer* picture) {
        TFile file(Path(name).c_str(), kLocationAsGiven, 1, 0, 0);
        GMBodyExport writer;
        return file.Open() && writer.Export(picture, &file, nullptr);
    }
    // Null when the file cannot be opened or read. Otherwise the caller has the picture to look
    // after; the tests do so by wrapping it in a GBuffer.
    GBufferImp* ReadBody(const char* name) {
        TFile file(Path(name).c_str(), kLocationAsGiven, 0, 0, 0);
        GMBodySource reader;
        GBufferImp* imp = nullptr;
        if (!file.Open() || !reader.Acquire(&imp, &file, 0))
            return nullptr;
        return imp;
    }
    template <class Source> bool CanRead(const char* name) {
        TFile file(Path(name).c_str(), kLocationAsGiven, 0, 0, 0);
        Source source;
        return file.Open() && source.CanRead(&file);
    }
};

TEST_F(DocumentTest, FaceDocumentRoundTripsEveryPictureAndField) {
    Look look;
    ASSERT_TRUE(WriteFace("look.cvb", &look.doc));
    EmptyRecord back;
    ASSERT_TRUE(ReadFace("look.cvb", &back.doc));
    GBuffer* written[8] = {look.doc.thumbnail,      look.doc.fashionFace, look.doc.faceLayer,
                           look.doc.neckLayer,      look.doc.lipsLayer,   look.doc.photograph,
                           look.doc.eyeshadowLayer, look.doc.blushLayer};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(SamePixels(written[i], &back.pictures[i])) << "picture " << i;
    const GMFaceDocument& a = look.doc;
    const GMFaceDocument& b = back.doc;
    EXPECT_EQ(b.facePosition.x, -12);
    EXPECT_EQ(b.facePosition.y, 40);
    EXPECT_EQ(b.lipsPosition.x, 101);
    EXPECT_EQ(b.lipsPosition.y, -3);
    EXPECT_DOUBLE_EQ(b.faceScale, 1.15); // the nearest hundredth, not truncated to 1.14
    EXPECT_EQ(b.hatId, -1);
    EXPECT_EQ(b.hatPosition.x, -5);
    EXPECT_EQ(b.hairId, a.hairId);
    EXPECT_EQ(b.hairPosition.y, 8);
    EXPECT_EQ(b.glassesId, 12);
    EXPECT_EQ(b.jewelryId, -1);
    EXPECT_EQ(b.jewelryPosition.y, 2);
    EXPECT_EQ(b.eyeshadowId, 4);
    EXPECT_EQ(b.eyeshadowColor, 0x00A05080u);
    EXPECT_EQ(b.blushId, -1);
    EXPECT_EQ(b.blushColor, 0x00FF8877u);
    EXPECT_EQ(b.lipstickId, 9);
    EXPECT_EQ(b.lipstickColor, 0x00C01030u);
    EXPECT_EQ(b.lipsColored, 1);
}

TEST_F(DocumentTest, ScaleIsStoredAsTheNearestHundredth) {
    // Traced: 0.994 is 99.4 hundredths and goes down to 99, 0.995 is 99.5 and goes up to 100, and
    // a negative scale is held at 0 instead of wrapping in the unsigned result.
    const struct {
        double scale;
        uint32_t stored;
    } cases[] = {{1.0, 100},   {0.8, 80},  {1.15, 115}, {0.994, 99},
                 {0.995, 100}, {3.0, 300}, {0.0, 0},    {-1.0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(FaceScaleToStored(c.scale), c.stored) << c.scale;
}

TEST_F(DocumentTest, FaceDocumentLayoutIsDeterministicWithTheFirstDataOffsetAt46) {
    Look look;
    ASSERT_TRUE(WriteFace("a.cvb", &look.doc));
    // The same record written twice must give the same bytes, so nothing that varies from one
    // write to the next may be stored.
    ASSERT_TRUE(WriteFace("b.cvb", &look.doc));
    const std::string a = Get("a.cvb");
    EXPECT_EQ(a, Get("b.cvb"));
    // Keeps the read below in bounds: the offset sits at 4 + 18 + 16 = 38 and takes four bytes.
    ASSERT_GT(a.size(), 50u);
    EXPECT_EQ(a.substr(0, 4), "FbqZ"); // the code as a little-endian word
    uint32_t dataOffset = 0;
    std::memcpy(&dataOffset, a.data() + 4 + 18 + 16, 4);
    EXPECT_EQ(dataOffset, 46u);
}

TEST_F(DocumentTest, FaceExportWithAMissingPictureWritesNothing) {
    Look look;
    look.doc.photograph = nullptr;
    EXPECT_FALSE(WriteFace("none.cvb", &look.doc));
    // The file was opened for writing, so an empty one shows that no part of the document went out
    // before the missing picture was noticed.
    EXPECT_EQ(Get("none.cvb"), "");
    GMFaceExport writer;
    TFile file(Path("null.cvb").c_str(), kLocationAsGiven, 1, 0, 0);
    ASSERT_TRUE(file.Open());
    EXPECT_FALSE(writer.Export(nullptr, &file, nullptr));
}

TEST_F(DocumentTest, EveryCutOfAFaceDocumentFailsCleanly) {
    Look look(true); // small pictures, so that every cut can be tried
    ASSERT_TRUE(WriteFace("whole.cvb", &look.doc));
    const std::string whole = Get("whole.cvb");
    // Tries every length from 0 to one byte short of the whole. The record is new for each cut, so
    // pictures left by an earlier try cannot affect the next; the last read proves that the uncut
    // file is accepted.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        Put("cut.cvb", whole.substr(0, cut));
        EmptyRecord back;
        EXPECT_FALSE(ReadFace("cut.cvb", &back.doc)) << "cut at " << cut;
    }
    EmptyRecord back;
    EXPECT_TRUE(ReadFace("whole.cvb", &back.doc));
}

TEST_F(DocumentTest, WithoutARecordOnlyTheThumbnailIsRead) {
    Look look;
    ASSERT_TRUE(WriteFace("look.cvb", &look.doc));
    std::string bytes = Get("look.cvb");
    // Damage everything after the second stream: the thumbnail still comes back.
    for (size_t i = bytes.size() / 2; i < bytes.size(); ++i)
        bytes[i] = char(0xEE);
    Put("damaged.cvb", bytes);
    TFile file(Path("damaged.cvb").c_str(), kLocationAsGiven, 0, 0, 0);
    ASSERT_TRUE(file.Open());
    GMFaceSource reader;
    GBufferImp* imp = nullptr;
    // With 0 for the record the reader stops after the thumbnail and never meets the damaged half.
    ASSERT_TRUE(reader.Acquire(&imp, &file, 0));
    GBuffer thumbnail(imp);
    EXPECT_TRUE(SamePixels(&thumbnail, look.doc.thumbnail));
    EXPECT_EQ(thumbnail.GetBounds().x, 0);
    // A value that is neither null nor a picture, so the last check can tell that a failed Acquire
    // set it to null.
    GBufferImp* none = reinterpret_cast<GBufferImp*>(1);
    EXPECT_FALSE(reader.Acquire(nullptr, &file, 0));
    file.Seek(0);
    EmptyRecord partial;
    EXPECT_FALSE(reader.Acquire(&none, &file, reinterpret_cast<long>(&partial.doc)));
    EXPECT_EQ(none, nullptr);
}

TEST_F(DocumentTest, FashionDocumentLayoutAndRoundTrip) {
    auto white = std::make_unique<GBuffer>(TRect(0, 0, 483, 311), 32);
    {
        GBufferLockScope lock(white.get());
        for (long y = 0; y < 311; ++y)
            std::memset(static_cast<uint8_t*>(white->GetBits()) + y * white->GetRowBytes(), 0xFF, 483 * 4);
    }
    ASSERT_TRUE(WriteBody("white.cvf", white.get()));
    const std::string bytes = Get("white.cvf");
    // 28 header bytes and 9952 of data: 311 rows of four channels at 8 bytes each, since 311 * 4 *
    // 8 = 9952.
    ASSERT_EQ(bytes.size(), 9980u);
    uint32_t header[7];
    std::memcpy(header, bytes.data(), sizeof header);
    EXPECT_EQ(header[0], kFashionDocumentType);
    EXPECT_EQ(header[1], 4u);
    EXPECT_EQ(header[2], 1u);
    EXPECT_EQ(header[3], 483u);
    EXPECT_EQ(header[4], 311u);
    EXPECT_EQ(header[5], 28u);
    EXPECT_EQ(header[6], 9952u);
    // A repeat code is the run length less one, followed by the value: 0x7F three times gives 3 *
    // 128 = 384 and 0x62 gives 99, together the 483 bytes of a row.
    EXPECT_EQ(std::string(bytes.data() + 28, 8), std::string("\x7F\xFF\x7F\xFF\x7F\xFF\x62\xFF", 8));

    // The green byte is constant along a row of this picture while the other three change with x,
    // so both long runs and changing bytes pass through the coder.
    auto picture = Picture(483, 311, 5);
    ASSERT_TRUE(WriteBody("scene.cvf", picture.get()));
    ASSERT_TRUE(WriteBody("again.cvf", picture.get()));
    EXPECT_EQ(Get("scene.cvf"), Get("again.cvf"));
    GBufferImp* imp = ReadBody("scene.cvf");
    ASSERT_NE(imp, nullptr);
    GBuffer back(imp);
    EXPECT_TRUE(SamePixels(&back, picture.get()));

    auto narrow = Picture(1, 3, 2);
    ASSERT_TRUE(WriteBody("narrow.cvf", narrow.get()));
    const std::string n = Get("narrow.cvf");
    ASSERT_EQ(n.size(), 28u + 4 * 3 * 2);
    EXPECT_EQ(n[28], 0); // a row of one byte is one repeat code 0
}

TEST_F(DocumentTest, EachKindRefusesTheOtherAndShortFiles) {
    Look look;
    ASSERT_TRUE(WriteFace("look.cvb", &look.doc));
    auto picture = Picture(8, 8, 1);
    ASSERT_TRUE(WriteBody("scene.cvf", picture.get()));
    Put("short.cvb", "Zq");
    Put("short.cvf", "Fq");
    EXPECT_TRUE(CanRead<GMFaceSource>("look.cvb"));
    EXPECT_FALSE(CanRead<GMFaceSource>("scene.cvf"));
    EXPECT_FALSE(CanRead<GMFaceSource>("short.cvb"));
    EXPECT_TRUE(CanRead<GMBodySource>("scene.cvf"));
    EXPECT_FALSE(CanRead<GMBodySource>("look.cvb"));
    EXPECT_FALSE(CanRead<GMBodySource>("short.cvf"));
    EXPECT_EQ(ReadBody("look.cvb"), nullptr);
    EmptyRecord back;
    EXPECT_FALSE(ReadFace("scene.cvf", &back.doc));
    // CanRead leaves the position where it was.
    TFile file(Path("look.cvb").c_str(), kLocationAsGiven, 0, 0, 0);
    ASSERT_TRUE(file.Open());
    // A place other than the start: CanRead must still find the type at the front of the file and
    // then come back to 7.
    file.Seek(7);
    GMFaceSource source;
    EXPECT_TRUE(source.CanRead(&file));
    EXPECT_EQ(file.Tell(), 7);
}

TEST_F(DocumentTest, CutFashionDocumentsDeliverNothing) {
    auto picture = Picture(20, 9, 4);
    ASSERT_TRUE(WriteBody("scene.cvf", picture.get()));
    const std::string whole = Get("scene.cvf");
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        Put("cut.cvf", whole.substr(0, cut));
        EXPECT_EQ(ReadBody("cut.cvf"), nullptr) << "cut at " << cut;
    }
}

} // namespace

namespace {

// The fuzz seeds: a small face document and a fashion document on each road of the harness (its
// first byte), and cut copies. The committed corpus must be what this writes (CORVELLA_WRITE_SEEDS
// rewrites it).
TEST_F(DocumentTest, FuzzSeedsAreWrittenDocuments) {
    Look look(true);
    ASSERT_TRUE(WriteFace("look.cvb", &look.doc));
    auto picture = Picture(5, 4, 9);
    ASSERT_TRUE(WriteBody("scene.cvf", picture.get()));
    const std::string face = Get("look.cvb"), body = Get("scene.cvf");
    // The leading byte is built with a count because a zero byte in a plain literal would end the
    // string. The cut body keeps 40 bytes, the 28 of the header and 12 of data.
    const std::pair<const char*, std::string> seeds[] = {
        {"face_record.bin", std::string(1, '\0') + face},
        {"face_thumbnail.bin", std::string(1, '\1') + face},
        {"face_type.bin", std::string(1, '\2') + face},
        {"body_type.bin", std::string(1, '\2') + body},
        {"body.bin", std::string(1, '\3') + body},
        {"face_record_cut.bin", std::string(1, '\0') + face.substr(0, face.size() / 2)},
        {"body_cut.bin", std::string(1, '\3') + body.substr(0, 40)},
    };
    const char* source = std::getenv("CORVELLA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const auto dir = std::filesystem::path(source) / "fuzz" / "corpus" / "documents";
    for (const auto& [name, bytes] : seeds) {
        // The variable's presence counts, not its value: setting it to 0 rewrites the seeds too.
        // The comparison below then reads back what was written.
        if (std::getenv("CORVELLA_WRITE_SEEDS")) {
            std::filesystem::create_directories(dir);
            // The stream is a temporary, closed at the end of this statement, so the read below
            // finds the full file.
            std::ofstream(dir / name, std::ios::binary) << bytes;
        }
        std::ifstream in(dir / name, std::ios::binary);
        // A file that cannot be opened reads as empty and fails the comparison, as no seed is
        // empty. The extra parentheses keep this from being taken as a function declaration.
        const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, bytes) << name;
    }
}

} // namespace
