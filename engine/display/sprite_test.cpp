/*
 * Checks the sprite reader against files built in memory: TwoFrames fills the parts, a test may
 * damage one, Build joins them, OpenSprite stores the bytes and opens a reader on them, and Frame
 * pulls one frame out. Each Frame call uses up a frame, so the order of the expectations within a
 * test matters. The fixture sets the global screen depth, 565 switch and current palette, which
 * decide the format frames arrive in, and restores them afterwards. Failures are told apart by the
 * last diagnostic line. Path and sequence arithmetic is tested without a file, and the closing
 * test writes fuzz seeds.
 */
#include "engine/display/sprite.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/test_support.h"
#include "engine/display/palette.h"
#include "engine/display/pixel.h"
#include "engine/display/sprite_test_support.h"
#include "picturekit/picture_files_test_support.h"

using namespace spritetest;
using ByteVec = spritetest::Bytes;

namespace {

// 2 x 2 frames with distinct bytes, top row first, in the screen's byte order.
ByteVec Pixels(int bytesPerPixel, uint8_t seed) {
    // One byte per pixel with seed 10 gives 10, 17, 24, 31. The longest frame has 16 bytes, so the
    // largest value is 100 + 15 * 7 = 205: nothing wraps and no byte repeats, so a swapped row or
    // channel shows up in a comparison.
    ByteVec b;
    for (int i = 0; i < 4 * bytesPerPixel; ++i)
        b.push_back(uint8_t(seed + i * 7));
    return b;
}

// A version 1 frame: rows bottom first, padded to 4 bytes.
ByteVec BottomUpRows(const ByteVec& pixels, int bytesPerPixel) {
    ByteVec b;
    const size_t row = size_t(2 * bytesPerPixel);
    for (int y = 1; y >= 0; --y) {
        // y * row is computed as size_t, which is fine because y stays at 0 or 1 inside the loop.
        b.insert(b.end(), pixels.begin() + ptrdiff_t(y * row), pixels.begin() + ptrdiff_t((y + 1) * row));
        // Rounds the whole buffer up, not just this row; that pads the row correctly because the
        // rows before it already end on a multiple of 4. At 24 bits a row of 6 bytes grows to 8,
        // at 8 bits 2 bytes grow to 4.
        b.resize((b.size() + 3) / 4 * 4, 0);
    }
    return b;
}

// Two frames of 2 x 2 at bits per pixel, for the version.
SpriteFile TwoFrames(uint32_t version, int bits, uint8_t seedA = 10, uint8_t seedB = 100) {
    SpriteFile f;
    f.SetVersion(version);
    f.frames = 2;
    const int bpp = bits / 8;
    for (int frame = 0; frame < 2; ++frame) {
        const ByteVec pixels = Pixels(bpp, frame ? seedB : seedA);
        const ByteVec data = version == 1 ? BottomUpRows(pixels, bpp) : PlanarFrame(pixels, 2, 2, bpp);
        // Version 1 frames state one plane, version 2 frames one plane per byte of a pixel. Both
        // 8-bit headers claim two colours, although only the first frame is followed by a table.
        Append(f.frameData, InfoHeader(2, 2, bits, uint16_t(version == 1 ? 1 : bpp), uint32_t(data.size()),
                                       bits == 8 ? 2 : 0));
        // The table sits between the first header and its pixels. Its two entries do not cover the
        // pixel values 10 and up, so a test that needs real colours must set gCurrentPalette.
        if (frame == 0 && bits == 8)
            f.frameData.resize(f.frameData.size() + 2 * 4, 0x33); // two colours
        Append(f.frameData, data);
    }
    return f;
}

} // namespace

// Gives each test a 32-bit, 565-flagged screen to start from and puts the previous globals back,
// so tests that change the depth or palette do not affect later ones.
class SpriteTest : public PictureFileTest {
protected:
    void SetUp() override {
        PictureFileTest::SetUp();
        host::headless::Reset();
        SetDiagnosticsSwitch(true);
        fDepth = gScreenDepth;
        f565 = gScreen565;
        fPalette = gCurrentPalette;
        gScreenDepth = 4;
        gScreen565 = true;
    }
    void TearDown() override {
        // Undoes SetUp in reverse, with the base class last. Restoring gCurrentPalette matters
        // because a test may have pointed it at a local palette that is gone by now.
        gScreenDepth = fDepth;
        gScreen565 = f565;
        gCurrentPalette = fPalette;
        SetDiagnosticsSwitch(false);
        host::headless::Reset();
        PictureFileTest::TearDown();
    }
    // Stores the file and opens a reader on it.
    bool OpenSprite(SpriteEx& sprite, const ByteVec& bytes, const char* name = "a.spx") {
        Put(name, kittest::ToString(bytes));
        // Starts as true so that a failed Open has to clear it; a reader that left it alone would
        // disagree with IsOpen below.
        bool ok = true;
        sprite.Open((root + name).c_str(), kLocationAsGiven, &ok);
        EXPECT_EQ(ok, sprite.IsOpen());
        return ok;
    }
    // The next frame at the screen depth; result receives GetImageData's answer.
    ByteVec Frame(SpriteEx& sprite, int* result) {
        // The size is taken before the read, because GetImageData moves on to the header of the
        // following frame.
        TPoint size;
        sprite.GetSize(&size);
        const int32_t rowBytes = size.x * gScreenDepth;
        // The extra byte keeps the vector non-empty even for a size of 0, so pop_back stays valid.
        // The 0xEE fill shows whether a call that answers 0 has written to the buffer.
        ByteVec out(size_t(rowBytes) * size_t(size.y) + 1, 0xEE);
        *result = sprite.GetImageData(out.data(), rowBytes);
        out.pop_back();
        return out;
    }
    std::string Last() { return testsupport::LastDiagnostic(); }

private:
    int32_t fDepth = 2;
    bool f565 = true;
    TPalette* fPalette = nullptr;
};

TEST_F(SpriteTest, BothVersionsDeliverTheirFramesInOrderThenStop) {
    for (uint32_t version : {1u, 2u}) {
        for (int bits : {8, 16, 24, 32}) {
            // The screen matches the frame's depth, so the bytes must come back exactly as Pixels
            // made them, with no conversion and no row padding.
            gScreenDepth = bits / 8;
            SpriteEx sprite;
            ASSERT_TRUE(OpenSprite(sprite, TwoFrames(version, bits).Build()))
                << version << " " << bits << Last();
            EXPECT_EQ(sprite.GetVersion(), version);
            EXPECT_EQ(sprite.GetFrameCount(), 2u);
            EXPECT_EQ(sprite.GetInfoWord3(), 7u);
            EXPECT_EQ(sprite.IsPaletteRead(), bits == 8);
            int result = 0;
            EXPECT_EQ(Frame(sprite, &result), Pixels(bits / 8, 10)) << version << " " << bits;
            EXPECT_EQ(result, 1);
            EXPECT_EQ(Frame(sprite, &result), Pixels(bits / 8, 100)) << version << " " << bits;
            EXPECT_EQ(result, 1);
            EXPECT_FALSE(sprite.HasFile()); // no header after the last frame
            // A third call must answer 0 and leave the buffer's fill bytes as they were.
            const ByteVec after = Frame(sprite, &result);
            EXPECT_EQ(result, 0);
            EXPECT_EQ(after, ByteVec(after.size(), 0xEE));
        }
    }
}

TEST_F(SpriteTest, FramesOfAnotherDepthAreConvertedThroughTheEnginePalette) {
    TPalette palette;
    ByteVec quads(1024, 0);
    // Entries are stored blue, green, red, reserved, so offset 2 is red and offset 1 green.
    // Indexes 10 and 17 are the first two pixels of the first frame.
    quads[10 * 4 + 2] = 255; // index 10 red
    quads[17 * 4 + 1] = 255; // index 17 green
    palette.SetFromRGBQuads(quads.data(), 256);
    gCurrentPalette = &palette;
    gScreenDepth = 2;
    for (uint32_t version : {1u, 2u}) {
        SpriteEx sprite;
        ASSERT_TRUE(OpenSprite(sprite, TwoFrames(version, 8).Build()));
        int result = 0;
        const ByteVec out = Frame(sprite, &result);
        ASSERT_EQ(result, 1);
        // The 16-bit pixel is put together low byte first: full red in 565 is 0xF800, full green
        // 0x07E0.
        EXPECT_EQ(out[0] | out[1] << 8, 0xF800) << version; // index 10
        EXPECT_EQ(out[2] | out[3] << 8, 0x07E0) << version; // index 17
    }
}

TEST_F(SpriteTest, DamagedFilesFailWithTheirMessage) {
    struct Case {
        const char* message;
        void (*damage)(SpriteFile&);
    };
    // Each case spoils one part of an otherwise good file, so its message names the first check
    // that fails. The inserted 12 shifts the size bytes 8, 0, 0, 0 to 12, 8, 0, 0, which reads as
    // 2060. Cutting the frame data to 44 bytes leaves the 40-byte header and one of its two
    // colours.
    const Case cases[] = {
        {"SpriteEx: first chunk is not a Vistrel2 file",
         [](SpriteFile& f) { f.container = Chunk("RIFF", 0); }},
        {"SpriteEx: type chunk is not a file header", [](SpriteFile& f) { f.fileHeader[0] ^= 1; }},
        {"SpriteEx: type chunk size wrong for file header",
         [](SpriteFile& f) { f.fileHeader.insert(f.fileHeader.begin() + 4, 12); }},
        {"SpriteEx: file header not SpriteEx",
         [](SpriteFile& f) {
             f.fileHeader = Chunk("VLFH", 8);
             PutCode(f.fileHeader, "SPRY");
             Put32(f.fileHeader, 2);
         }},
        {"SpriteEx: incorrect version", [](SpriteFile& f) { f.SetVersion(3); }},
        {"SpriteEx: info chunk is not a file header",
         [](SpriteFile& f) { f.info = Chunk("SPXJ", 16), f.info.resize(8 + 16); }},
        {"SpriteEx: info chunk size wrong for SpriteInfo",
         [](SpriteFile& f) { f.info = Chunk("SPXI", 12), f.info.resize(8 + 12); }},
        {"SpriteEx: there are <1 frames in this file", [](SpriteFile& f) { f.frames = 0; }},
        {"SpriteEx: there are <1 paths in this file", [](SpriteFile& f) { f.paths = 0; }},
        {"SpriteEx: no paths!", [](SpriteFile& f) { f.pathChunks.clear(); }},
        {"SpriteEx: there are no Sequences!", [](SpriteFile& f) { f.sequences = 2; }},
        {"SpriteEx: did not find an SPR chunk", [](SpriteFile& f) { f.spr = Chunk("SPRX", 0); }},
        {"SpriteEx: could not read the colour table", [](SpriteFile& f) { f.frameData.resize(40 + 4); }},
        {"SpriteEx: could not read the first frame's header", [](SpriteFile& f) { f.frameData.resize(30); }},
    };
    for (const Case& c : cases) {
        SpriteFile f = TwoFrames(2, 8);
        c.damage(f);
        SpriteEx sprite;
        EXPECT_FALSE(OpenSprite(sprite, f.Build())) << c.message;
        EXPECT_EQ(Last(), c.message);
        // Starts at 1 so that the 0 must come from GetImageData, which has to refuse a reader
        // whose opening failed.
        int result = 1;
        Frame(sprite, &result);
        EXPECT_EQ(result, 0) << c.message;
    }
    // Cut short in each of the header chunks.
    const ByteVec whole = TwoFrames(1, 24).Build();
    // Offsets in this file: container 0, file header chunk 8 with payload at 16, info chunk 24
    // with payload at 32, path chunk 48, SPR chunk 72, bitmap file header 80, frame data 94. Each
    // cut lands inside the part its message names, or, for 48, exactly before it. A change to the
    // builder's layout moves these numbers.
    const struct {
        size_t size;
        const char* message;
    } cuts[] = {
        {12, "SpriteEx: could not read type chunk"},
        {20, "SpriteEx: FileHeader not read"},
        {28, "SpriteEx: could not read type chunk"},
        {40, "SpriteEx: SpriteInfo not read"},
        {48, "SpriteEx: could not read Path chunk"},
        {5, "SpriteEx: could not read first chunk"},
        {86, "SpriteEx: could not read the frame's file header"},
    };
    for (const auto& cut : cuts) {
        SpriteEx sprite;
        EXPECT_FALSE(OpenSprite(sprite, ByteVec(whole.begin(), whole.begin() + ptrdiff_t(cut.size))));
        EXPECT_EQ(Last(), cut.message) << cut.size;
    }
    // The version is kept even when it is refused.
    SpriteFile v3 = TwoFrames(2, 8);
    v3.SetVersion(3);
    SpriteEx sprite;
    OpenSprite(sprite, v3.Build());
    EXPECT_EQ(sprite.GetVersion(), 3u);
    // An empty path gives the open failure it reports; a reader is opened only once.
    SpriteEx missing;
    bool ok = true;
    missing.Open((root + "none.spx").c_str(), kLocationAsGiven, &ok);
    EXPECT_FALSE(ok);
    SpriteEx twice;
    ASSERT_TRUE(OpenSprite(twice, TwoFrames(2, 8).Build()));
    // The refused second call reports false but must leave the first file open.
    twice.Open((root + "a.spx").c_str(), kLocationAsGiven, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(twice.IsOpen());
}

TEST_F(SpriteTest, PathAndSequenceChunksAreCheckedBeforeTheirCountsAndLeftOutWhenDamaged) {
    SpriteFile f = TwoFrames(2, 32);
    // Five path chunks follow a declared count of 3, and the fifth is still expected in the list,
    // so the chunks present decide what is read, not the declared number.
    f.paths = 3;
    f.sequences = 1;
    f.pathChunks = PathChunk({{5, 6}, {-7, 8}});
    Append(f.pathChunks, PathChunk({{1, 1}, {2, 2}}, 20)); // one point short of its count
    ByteVec tiny = Chunk("PTHI", 4);                       // too small to hold its count
    Put32(tiny, 0);
    Append(f.pathChunks, tiny);
    Append(f.pathChunks, PathChunk({{0x7FFFFFFF, -1}}, 16)); // a count whose size overflows 32 bits ...
    // The 16-byte payload ends the buffer, so size - 16 is the lowest byte of the little-endian
    // count and size - 13 its highest.
    f.pathChunks[f.pathChunks.size() - 16 + 0] = 0xFF;       // ... n = 0x200000FF, 8 + 8n wraps to 2040
    f.pathChunks[f.pathChunks.size() - 16 + 3] = 0x20;
    Append(f.pathChunks, PathChunk({{9, 10}}));
    f.sequenceChunks = SequenceChunk({4, 5, 6});
    // One frame number needs 4 + 4 = 8 bytes. The stated 12 is refused too: the size must match
    // the count exactly, not merely be large enough.
    Append(f.sequenceChunks, SequenceChunk({1}, 12));
    SpriteEx sprite;
    ASSERT_TRUE(OpenSprite(sprite, f.Build())) << Last();
    const auto lines = testsupport::DiagnosticLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SpriteEx: PathInfo size is unexpected!!!"), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SpriteEx: SequenceInfo size is unexpected!!!"), 1);

    // Only the first and last path chunks survive. That the last one, the sequences and the frame
    // below still read correctly shows that a refused chunk's payload is passed over in full.
    ASSERT_EQ(sprite.GetPaths()->GetCount(), 2);
    TPath* first = sprite.GetPaths()->Head()->data;
    // The payload's second word, 0x5A5A5A5A in these files, does not become the mode.
    EXPECT_EQ(first->GetMode(), 0);
    ASSERT_EQ(first->GetCount(), 2);
    EXPECT_EQ(first->GetPoints()[1].x, -7);
    EXPECT_EQ(sprite.GetPaths()->Tail()->data->GetPoints()[0].y, 10);
    ASSERT_EQ(sprite.GetSequences()->GetCount(), 1);
    // 7 modulo 3 is 1, the second entry.
    EXPECT_EQ(sprite.GetSequences()->Head()->data->GetFrame(7), 5);
    int result = 0;
    EXPECT_EQ(Frame(sprite, &result), Pixels(4, 10));

    // A chunk that claims more than the file holds is not read into memory: the reading ends.
    SpriteFile big = TwoFrames(2, 8);
    // FitPayload leaves sizes above 4096 alone, so the chunk keeps its 16 real bytes behind the
    // huge claim. Adding the 8 header bytes in 32 bits would wrap the size to 0.
    big.pathChunks = PathChunk({{1, 2}}, 0xFFFFFFF8);
    SpriteEx cut;
    EXPECT_FALSE(OpenSprite(cut, big.Build()));
    EXPECT_EQ(Last(), "SpriteEx: could not read Path chunk");
    EXPECT_EQ(testsupport::DiagnosticLines().end()[-2], "SpriteEx: PathInfo not read");
    SpriteFile bigSequence = TwoFrames(2, 8);
    bigSequence.sequenceChunks = SequenceChunk({1}, 0x10000);
    SpriteEx cutSequence;
    EXPECT_FALSE(OpenSprite(cutSequence, bigSequence.Build()));
    EXPECT_EQ(Last(), "SpriteEx: could not read Sequence chunk");
}

TEST_F(SpriteTest, PlanarFramesNeedOnePlanePerByteAndTheirPackedLength) {
    // Planes other than the bytes per pixel: that frame fails, the next one still reads.
    SpriteFile f = TwoFrames(2, 32);
    // Byte 12 of the information header is the low byte of the plane count, here 4 turned into 1.
    f.frameData[12] = 1;
    SpriteEx sprite;
    ASSERT_TRUE(OpenSprite(sprite, f.Build()));
    int result = 1;
    Frame(sprite, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Last(), "SpriteEx::GetImageData - error in decompression");
    EXPECT_EQ(Frame(sprite, &result), Pixels(4, 100));
    EXPECT_EQ(result, 1);

    // Packed data cut by the image size: the decoder stops at the frame's own bytes.
    SpriteFile shortFrame = TwoFrames(2, 16);
    const uint32_t size = kittest::LE32(shortFrame.frameData, 20);
    // Byte 20 starts the image size. Rewriting just its low byte lowers the size by one as long as
    // that byte is not 0.
    shortFrame.frameData[20] = uint8_t(size - 1);
    SpriteEx cut;
    ASSERT_TRUE(OpenSprite(cut, shortFrame.Build()));
    Frame(cut, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Last(), "SpriteEx::GetImageData - error in decompression");

    // A frame whose size passes the end of the file takes what is there and fails to decode.
    SpriteFile last = TwoFrames(2, 24);
    // Removes the end of the second frame only, so the first must still decode.
    last.frameData.resize(last.frameData.size() - 2);
    SpriteEx ending;
    ASSERT_TRUE(OpenSprite(ending, last.Build()));
    Frame(ending, &result);
    EXPECT_EQ(result, 1);
    Frame(ending, &result);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(ending.HasFile());
}

TEST_F(SpriteTest, AtMostTheFirst256ColoursAreRead) {
    SpriteFile f;
    f.SetVersion(1);
    // A 4 x 1 frame at 8 bits needs no row padding, so the 300-entry table is the only unusual
    // thing here.
    Append(f.frameData, InfoHeader(4, 1, 8, 1, 4, 300));
    for (int i = 0; i < 300; ++i)
        for (int c = 0; c < 4; ++c)
            f.frameData.push_back(uint8_t(c == 2 ? i : 0)); // red = index (mod 256)
    Append(f.frameData, {1, 2, 3, 4});
    gScreenDepth = 1;
    SpriteEx sprite;
    ASSERT_TRUE(OpenSprite(sprite, f.Build()));
    EXPECT_EQ(sprite.GetFramePalette()->GetPaletteEntries()[200].red, 200);
    int result = 0;
    // Had the 44 surplus entries not been skipped, the pixels would start with entry 256, whose
    // bytes are all 0.
    EXPECT_EQ(Frame(sprite, &result), (ByteVec{1, 2, 3, 4})); // the rest of the table was skipped
    EXPECT_EQ(result, 1);
}

TEST_F(SpriteTest, PathsAndSequencesAnswerModuloTheirCount) {
    const TPoint points[] = {{3, 4}, {10, 20}};
    TPath absolute(0, 2, points), relative(TPath::kRelative, 2, points), empty(0, 0, nullptr);
    int32_t x = 1, y = 1;
    // 5 modulo 2 is 1, the point {10, 20}. x and y carry over between the calls below, so their
    // order matters.
    absolute.GetPosition(5, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    absolute.GetPosition(-1, &x, &y); // negative remainder: unchanged
    EXPECT_EQ(x, 10);
    // 4 modulo 2 is 0, so {3, 4} is added to the 10 and 20 left by the absolute path.
    relative.GetPosition(4, &x, &y);
    EXPECT_EQ(x, 13);
    EXPECT_EQ(y, 24);
    empty.GetPosition(0, &x, &y);
    EXPECT_EQ(x, 13);

    const int32_t frames[] = {7, 8, 9};
    TSequence sequence(frames, 3), none(nullptr, 0);
    EXPECT_EQ(sequence.GetFrame(7), 8);
    EXPECT_EQ(sequence.GetFrame(-1), -1);
    EXPECT_EQ(sequence.GetCount(), 3);
    // An empty series must be caught before the modulo, which would otherwise divide by zero.
    EXPECT_EQ(none.GetFrame(0), -1);
}

TEST_F(SpriteTest, WriteFuzzSeeds) {
    // The harness takes a first byte for the screen: 3 is 32 bits, 1 is 16 bits, 0 is 8 bits.
    auto withScreen = [](uint8_t screen, ByteVec b) {
        b.insert(b.begin(), screen);
        return b;
    };
    // Checks nothing itself. The seeds pair 8-bit frames with a 16-bit screen, 24-bit with 32,
    // 32-bit with 32 and 16-bit with 8, so they cover both the converting and the direct way.
    kittest::WriteSeed("sprite", "seed_v1_8.spx", withScreen(1, TwoFrames(1, 8).Build()));
    kittest::WriteSeed("sprite", "seed_v1_24.spx", withScreen(3, TwoFrames(1, 24).Build()));
    kittest::WriteSeed("sprite", "seed_v2_32.spx", withScreen(3, TwoFrames(2, 32).Build()));
    SpriteFile paths = TwoFrames(2, 16);
    paths.paths = 2;
    paths.sequences = 1;
    // Joins the builder's default path, making the two that the count declares.
    Append(paths.pathChunks, PathChunk({{1, 2}, {3, 4}}));
    paths.sequenceChunks = SequenceChunk({1, 0, 1});
    kittest::WriteSeed("sprite", "seed_v2_16_paths.spx", withScreen(0, paths.Build()));
}
