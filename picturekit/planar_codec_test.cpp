/*
 * Checks the codec from several sides: packed bytes against runs written by hand and against a
 * slow encoder kept here, unpacking by round trips and against the plain form, and the refusal of
 * bad arguments, layouts and data. Valid data comes mainly from Pack, which asks for the size,
 * packs and checks that both agree, so tests that go through it test the size call too. The random
 * generators have fixed seeds, so a failing round can be repeated.
 */
#include "picturekit/planar_codec.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Packs a block with the given layout; checks that the packed size is exact.
Bytes Pack(const Bytes& src, const PlanarLayout& layout) {
    int32_t predicted = -1;
    // The calls are checked with EXPECT because the ASSERT macros return without a value, which a
    // function returning Bytes cannot do. The size is asked for first since the buffer is made
    // from it.
    EXPECT_EQ(PlanarPackedSize(src.data(), &layout, &predicted), kPlanarOk);
    // Room beyond the prediction, marked, shows a packer that writes more than it said.
    Bytes out(size_t(predicted) + 16, 0xEE);
    int32_t size = -1;
    EXPECT_EQ(PlanarPack(src.data(), &layout, out.data(), &size), kPlanarOk);
    EXPECT_EQ(size, predicted);
    for (size_t i = size_t(predicted); i < out.size(); ++i) {
        EXPECT_EQ(out[i], 0xEE) << "packer wrote past its size at " << i;
    }
    out.resize(size_t(size));
    return out;
}

// A one-plane, one-byte row.
PlanarLayout Row(int32_t width) {
    return PlanarLayout{1, 1, width, width, 1};
}

struct RowCase {
    const char* name;
    Bytes row;
    Bytes packed;
};

Bytes Repeat(size_t n, uint8_t v) {
    return Bytes(n, v);
}

Bytes Distinct(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = uint8_t(i);
    }
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

TEST(PlanarCodec, RowsPackToTheExpectedRuns) {
    Bytes distinct130 = Distinct(130);
    Bytes distinct129 = Distinct(129);
    // A repeat's code is its length less one, a literal's the negated length. 200 equal elements
    // thus take 0x7F for 128 and 0x47 (71) for the other 72. In the mixed row 1, 1, 1 becomes
    // 0x02, the literal 2, 3 becomes 0xFE (-2), and the lone 5 at the end is a repeat of one,
    // 0x00.
    const RowCase cases[] = {
        {"mixed", {1, 1, 1, 2, 3, 4, 4, 5}, {0x02, 1, 0xFE, 2, 3, 0x01, 4, 0x00, 5}},
        {"200 equal", Repeat(200, 9), {0x7F, 9, 0x47, 9}},
        {"128 equal", Repeat(128, 9), {0x7F, 9}},
        {"129 equal", Repeat(129, 9), {0x7F, 9, 0x00, 9}},
        {"one", {7}, {0x00, 7}},
        {"two different", {7, 8}, {0xFE, 7, 8}},
        {"two equal", {7, 7}, {0x01, 7}},
        {"130 distinct", distinct130,
         Cat({{0x80}, Bytes(distinct130.begin(), distinct130.begin() + 128), {0xFE, 128, 129}})},
        // A full literal run leaves one element over, which becomes a repeat run of one.
        {"129 distinct", distinct129,
         Cat({{0x80}, Bytes(distinct129.begin(), distinct129.begin() + 128), {0x00, 128}})},
        // A literal stops in front of an equal pair; the pair and what follows become repeats.
        {"literal then pair", {1, 2, 3, 3}, {0xFE, 1, 2, 0x01, 3}},
        {"repeat then lone", {4, 4, 5}, {0x01, 4, 0x00, 5}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PlanarLayout layout = Row(int32_t(c.row.size()));
        EXPECT_EQ(Pack(c.row, layout), c.packed);
        Bytes back(c.row.size(), 0);
        // The expected bytes are unpacked, not what Pack returned, so the decoder is tested on its
        // own even when the encoder is wrong.
        ASSERT_EQ(PlanarUnpack(c.packed.data(), int32_t(c.packed.size()), &layout, back.data()), kPlanarOk);
        EXPECT_EQ(back, c.row);
    }
}

// The encoder's decisions one element at a time, as the format states them; the codec's own
// loops must make the same runs.
Bytes ReferencePackRow(const Bytes& e) {
    // cur is the first element not yet written, repeat the number of equal elements found after
    // it, and i the next element to look at. The row must hold at least one element, because the
    // last step reads e[cur] without a check.
    Bytes out;
    const int32_t w = int32_t(e.size());
    int32_t cur = 0, repeat = 0, i = 1;
    while (i < w) {
        // repeat leaves out the element at cur, so 127 means a run of 128, the longest a code byte
        // can state. One more equal element falls to the branch below, which writes 0x7F and
        // starts a new run with it.
        if (repeat < 127 && e[i] == e[cur]) {
            ++repeat;
            ++i;
        } else if (repeat > 0) {
            out.insert(out.end(), {uint8_t(repeat), e[cur]});
            cur = i++;
            repeat = 0;
        } else {
            // Here e[cur] differs from e[i], so n already counts e[cur]. The literal grows up to
            // 128 elements, the row's end or the first of an equal pair: {1, 2, 3, 3} stops at j =
            // 2 with n = 2. In {1, 2, 2} it stops at once, and the 1 becomes a literal of one,
            // 0xFF, not a repeat of one.
            int32_t j = i, n = 1;
            while (j < w && n < 128 && !(j + 1 < w && e[j] == e[j + 1])) {
                ++n;
                ++j;
            }
            out.push_back(uint8_t(-n));
            out.insert(out.end(), e.begin() + cur, e.begin() + cur + n);
            // The literal took the last element, so no run is pending; going on would write one
            // from cur = w, outside the row.
            if (j >= w) {
                return out;
            }
            // e[j] is not written yet and starts the next run. If it is the last element, the loop
            // ends and the final step writes it as a repeat of one.
            cur = j;
            i = j + 1;
        }
    }
    out.insert(out.end(), {uint8_t(repeat), e[cur]});
    return out;
}

TEST(PlanarCodec, RandomRowsPackAsTheEncodersDecisionsSay) {
    std::mt19937 rng(11);
    for (int round = 0; round < 400; ++round) {
        // Few distinct values and long stretches make runs of every length meet the 128 limit.
        const int32_t width = 1 + int32_t(rng() % 400);
        const uint32_t values = 1 + rng() % 4;
        // stay sets how rarely a value is drawn again: at 0 for every element, at 199 for about
        // one in 200, which lets stretches grow past 128.
        const uint32_t stay = rng() % 200;
        Bytes row(static_cast<size_t>(width));
        uint8_t v = 0;
        for (uint8_t& b : row) {
            if (rng() % 200 >= stay) {
                v = uint8_t(rng() % values);
            }
            b = v;
        }
        ASSERT_EQ(Pack(row, Row(width)), ReferencePackRow(row)) << "round " << round;
    }
}

TEST(PlanarCodec, OnePixelPictureIsFourRunsOfOne) {
    const uint32_t pixel = 0x80402010; // A 80, R 40, G 20, B 10
    Bytes mem(4);
    std::memcpy(mem.data(), &pixel, 4);
    int32_t size = -1;
    ASSERT_EQ(PlanarPackedSizePixels32(mem.data(), 4, 1, 1, &size), kPlanarOk);
    Bytes out(static_cast<size_t>(size));
    ASSERT_EQ(PlanarPackPixels32(mem.data(), 4, 1, 1, out.data(), &size), kPlanarOk);
    EXPECT_EQ(out, (Bytes{0x00, 0x80, 0x00, 0x40, 0x00, 0x20, 0x00, 0x10}));
}

// Fills a block in patterns that cross run and row boundaries: long flat stretches, short runs,
// noise, and runs that continue from one row into the next.
Bytes Picture(const PlanarLayout& l, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(size_t(l.rowBytes) * size_t(l.height), 0);
    const int32_t rowElements = l.width * l.planes * l.elementSize;
    for (int32_t y = 0; y < l.height; ++y) {
        for (int32_t k = 0; k < rowElements; ++k) {
            uint8_t v;
            // The pattern changes every 37 bytes and each row starts one pattern further on, so a
            // column meets another pattern in the row below. As 37 is prime, changes also fall
            // inside pixels.
            switch ((k / 37 + y) % 4) {
            case 0:
                v = 0x55;
                break;
            case 1:
                v = uint8_t(rng() & 1);
                break;
            case 2:
                v = uint8_t(rng());
                break;
            default:
                v = uint8_t(k / 3);
                break;
            }
            b[size_t(y) * l.rowBytes + k] = v;
        }
    }
    return b;
}

TEST(PlanarCodec, RoundTripIsLosslessAndLeavesRowPaddingAlone) {
    // Widths of 129, 130 and 257 leave one or two elements after full runs of 128. Others bring
    // padding, elements of two and three bytes, the limit of 32 planes and a single pixel.
    const PlanarLayout layouts[] = {
        {1, 1, 300, 300, 3},         {4, 1, 4 * 257, 257, 5},   {4, 1, 4 * 130 + 8, 130, 4},
        {3, 1, 3 * 129 + 3, 129, 7}, {2, 2, 2 * 2 * 64, 64, 3}, {1, 3, 3 * 200 + 1, 200, 2},
        {32, 1, 32 * 5, 5, 2},       {4, 1, 4, 1, 1},
    };
    uint32_t seed = 1;
    for (const PlanarLayout& l : layouts) {
        SCOPED_TRACE(testing::Message() << "P" << l.planes << " E" << l.elementSize << " W" << l.width);
        const Bytes src = Picture(l, seed++);
        const Bytes packed = Pack(src, l);
        // Picture leaves the source's padding at zero and this mark is not zero, so padding that
        // was copied or cleared is told from padding left alone.
        Bytes back(src.size(), 0xA5);
        ASSERT_EQ(PlanarUnpack(packed.data(), int32_t(packed.size()), &l, back.data()), kPlanarOk);
        const size_t rowElements = size_t(l.width) * l.planes * l.elementSize;
        for (int32_t y = 0; y < l.height; ++y) {
            for (size_t k = 0; k < size_t(l.rowBytes); ++k) {
                const size_t at = size_t(y) * l.rowBytes + k;
                ASSERT_EQ(back[at], k < rowElements ? src[at] : 0xA5) << "row " << y << " byte " << k;
            }
        }
    }
}

TEST(PlanarCodec, Pixels32FormMatchesPackingReversedRows) {
    const int32_t width = 150, height = 6, rowBytes = width * 4 + 12;
    const PlanarLayout layout = PlanarPictureLayout(rowBytes, width, height);
    const Bytes pixels = Picture(layout, 42);
    Bytes reversed = pixels;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &reversed[size_t(y) * rowBytes + size_t(x) * 4];
            // On a little-endian machine an ARGB word lies as B, G, R, A. Swapping the outer and
            // the inner bytes makes it A, R, G, B, so that byte p of a pixel belongs to plane p,
            // as the general form expects.
            std::swap(p[0], p[3]);
            std::swap(p[1], p[2]);
        }
    }
    const Bytes expected = Pack(reversed, layout);

    int32_t size = -1;
    ASSERT_EQ(PlanarPackedSizePixels32(pixels.data(), rowBytes, width, height, &size), kPlanarOk);
    ASSERT_EQ(size, int32_t(expected.size()));
    Bytes packed(static_cast<size_t>(size));
    const Bytes before = pixels;
    ASSERT_EQ(PlanarPackPixels32(pixels.data(), rowBytes, width, height, packed.data(), &size), kPlanarOk);
    EXPECT_EQ(packed, expected);
    EXPECT_EQ(pixels, before);

    Bytes back(pixels.size(), 0);
    ASSERT_EQ(PlanarUnpackPixels32(packed.data(), size, back.data(), rowBytes, width, height), kPlanarOk);
    for (int32_t y = 0; y < height; ++y) {
        EXPECT_EQ(0,
                  std::memcmp(&back[size_t(y) * rowBytes], &pixels[size_t(y) * rowBytes], size_t(width) * 4));
    }
}

TEST(PlanarCodec, MissingArgumentsAreReportedInOrderAndWriteNothing) {
    const PlanarLayout layout = Row(4);
    Bytes src{1, 2, 3, 4};
    Bytes dest(8, 0xEE);
    int32_t size = 99;
    // Each call supplies one more argument, so the codes show the order of the checks: source,
    // destination, layout. size starts at 99 to make the zero written on errors visible.
    EXPECT_EQ(PlanarPack(nullptr, nullptr, nullptr, &size), kPlanarNoSource);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(PlanarPack(src.data(), nullptr, nullptr, &size), kPlanarNoDest);
    EXPECT_EQ(PlanarPack(src.data(), nullptr, dest.data(), &size), kPlanarNoLayout);
    size = 99;
    EXPECT_EQ(PlanarPackedSize(nullptr, &layout, &size), kPlanarNoSource);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(PlanarPackedSize(src.data(), nullptr, &size), kPlanarNoLayout);
    EXPECT_EQ(PlanarUnpack(nullptr, 4, nullptr, nullptr), kPlanarNoSource);
    EXPECT_EQ(PlanarUnpack(src.data(), 4, nullptr, nullptr), kPlanarNoDest);
    EXPECT_EQ(PlanarUnpack(src.data(), 4, nullptr, dest.data()), kPlanarNoLayout);
    EXPECT_EQ(dest, Bytes(8, 0xEE));
}

TEST(PlanarCodec, NoPlanesAndEmptyBlocksAreNotErrors) {
    Bytes src{1, 2, 3}, dest(3, 0xEE);
    for (const PlanarLayout& l : {PlanarLayout{0, 1, 3, 3, 1}, PlanarLayout{-2, 1, 3, 3, 1},
                                  PlanarLayout{1, 1, 3, 0, 1}, PlanarLayout{1, 1, 3, 3, 0}}) {
        int32_t size = 99;
        EXPECT_EQ(PlanarPackedSize(src.data(), &l, &size), kPlanarOk);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(PlanarPack(src.data(), &l, dest.data(), &size), kPlanarOk);
        EXPECT_EQ(size, 0);
        // With no row to cover, zero bytes of data are enough. The same empty data is refused for
        // a row of four elements in the bad data test.
        EXPECT_EQ(PlanarUnpack(src.data(), 0, &l, dest.data()), kPlanarOk);
    }
    EXPECT_EQ(dest, Bytes(3, 0xEE));
}

TEST(PlanarCodec, LayoutsThatCannotDescribeABlockAreRefused) {
    Bytes src(64, 0), dest(64, 0xEE);
    // The row of 33 planes fits its row bytes, so only the plane count can refuse it. In the last
    // layout 4 * 0x40000000 is 2^32, which 32-bit arithmetic would wrap to 0 and take for a row
    // that fits.
    const PlanarLayout bad[] = {
        {4, 1, 4 * 4 - 1, 4, 2},   // rows overlap
        {1, 0, 4, 4, 1},           // no element size
        {1, -1, 4, 4, 1},          // negative element size
        {1, 1, 4, -1, 1},          // negative width
        {1, 1, 4, 4, -1},          // negative height
        {1, 1, -4, 4, 1},          // negative row bytes
        {33, 1, 33, 1, 1},         // more planes than a pixel has
        {4, 0x40000000, 16, 4, 1}, // row far beyond row bytes
    };
    for (const PlanarLayout& l : bad) {
        int32_t size = 99;
        EXPECT_EQ(PlanarPackedSize(src.data(), &l, &size), kPlanarBadLayout);
        EXPECT_EQ(PlanarPack(src.data(), &l, dest.data(), &size), kPlanarBadLayout);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(PlanarUnpack(src.data(), int32_t(src.size()), &l, dest.data()), kPlanarBadLayout);
        EXPECT_EQ(PlanarMinPackedSize(l), -1);
    }
    EXPECT_EQ(dest, Bytes(64, 0xEE));
}

struct BadData {
    const char* name;
    PlanarLayout layout;
    Bytes packed;
};

TEST(PlanarCodec, TruncatedAndMaliciousRunsAreRefused) {
    // The counts tell the cases apart: 0xFC (-4) asks for four elements where three follow, while
    // 0xFB (-5) has all its five bytes but a row of four. In the second run case two elements are
    // placed and three more would make five.
    const BadData cases[] = {
        {"empty data", Row(4), {}},
        {"repeat without its element", Row(4), {0x03}},
        {"literal cut short", Row(4), {0xFC, 1, 2, 3}},
        {"rows not all covered", PlanarLayout{1, 1, 4, 4, 2}, {0x03, 1}},
        {"planes not all covered", PlanarLayout{2, 1, 8, 4, 1}, {0x03, 1}},
        {"repeat past the row", Row(4), {0x04, 1}},
        {"literal past the row", Row(4), {0xFB, 1, 2, 3, 4, 5}},
        {"second run past the row", Row(4), {0x01, 1, 0xFD, 2, 3, 4}},
        {"wide element cut short", PlanarLayout{1, 2, 4, 2, 1}, {0x01, 0xAA}},
        {"longest repeat in a short row", Row(1), {0x7F, 1}},
        {"longest literal in a short row", Row(1), Cat({{0x80}, Repeat(128, 1)})},
    };
    for (const BadData& c : cases) {
        SCOPED_TRACE(c.name);
        const PlanarLayout& l = c.layout;
        // The destination is exactly the block: anything written outside it trips the sanitizer.
        const size_t blockSize =
            size_t(l.rowBytes) * (l.height - 1) + size_t(l.width) * l.planes * l.elementSize;
        std::vector<uint8_t> dest(blockSize);
        const uint8_t dummy = 0;
        // data() of an empty vector may be null, which would be reported as a missing source and
        // not as bad data.
        const void* data = c.packed.empty() ? &dummy : c.packed.data();
        EXPECT_EQ(PlanarUnpack(data, int32_t(c.packed.size()), &l, dest.data()), kPlanarBadData);
    }
    const uint8_t one[] = {0x00, 1};
    uint8_t dest[1];
    const PlanarLayout l = Row(1);
    // The bytes hold a valid run for this row, so only the negative size can be the reason for
    // refusal.
    EXPECT_EQ(PlanarUnpack(one, -1, &l, dest), kPlanarBadData);
}

TEST(PlanarCodec, EveryCutOfValidDataIsRefused) {
    const PlanarLayout l = PlanarPictureLayout(4 * 40, 40, 3);
    const Bytes packed = Pack(Picture(l, 7), l);
    Bytes dest(size_t(l.rowBytes) * l.height);
    for (size_t cut = 0; cut < packed.size(); ++cut) {
        ASSERT_EQ(PlanarUnpack(packed.data(), int32_t(cut), &l, dest.data()), kPlanarBadData) << cut;
    }
    // Bytes after the last run are not the codec's business.
    Bytes longer = packed;
    // 0x7F would be a repeat without its element if it were read, so success shows that decoding
    // stops once the last row is covered.
    longer.push_back(0x7F);
    EXPECT_EQ(PlanarUnpack(longer.data(), int32_t(longer.size()), &l, dest.data()), kPlanarOk);
}

TEST(PlanarCodec, MinPackedSizeIsAFloorForEveryPacking) {
    const PlanarLayout l{4, 1, 4 * 300, 300, 2};
    // 300 elements need three runs (128, 128 and 44), so 4 planes of 2 rows take 24 runs of two
    // bytes, 48 in all. The flat block below meets this floor exactly with 7F 3, 7F 3, 2B 3 in
    // each plane row.
    EXPECT_EQ(PlanarMinPackedSize(l), 4 * 2 * 3 * 2);
    EXPECT_EQ(PlanarMinPackedSize(PlanarLayout{0, 1, 0, 0, 0}), 0);
    Bytes flat(size_t(l.rowBytes) * l.height, 3);
    EXPECT_EQ(int64_t(Pack(flat, l).size()), PlanarMinPackedSize(l));
    EXPECT_GE(int64_t(Pack(Picture(l, 3), l).size()), PlanarMinPackedSize(l));
}

// The fast unpackers against the plane-by-plane form: random blocks of runs (every plane count to 6,
// widths 1 to 70, row padding, both byte orders), decoded whole and from damaged data, give the
// same result code and, on success, the same bytes; padding between rows stays untouched.
TEST(PlanarCodec, FastUnpackMatchesThePlainForm) {
    std::mt19937 rng(11);
    for (int32_t planes = 1; planes <= 6; ++planes)
        for (int32_t width = 1; width <= 70; ++width)
            for (int round = 0; round < 3; ++round) {
                const bool pixels32 = planes == 4 && round == 2;
                const int32_t height = 1 + int32_t(rng() % 4);
                const PlanarLayout l{planes, 1, planes * width + int32_t(rng() % 5), width, height};
                Bytes src(size_t(l.rowBytes) * height);
                // Each plane row in runs of 1 to 9 equal bytes or noise, a few bytes changed after.
                for (int32_t p = 0; p < planes; ++p)
                    for (int32_t y = 0; y < height; ++y)
                        for (int32_t k = 0; k < width;) {
                            const int32_t run = 1 + int32_t(rng() % 9);
                            const uint8_t v = uint8_t(rng());
                            const bool flat = rng() % 2;
                            for (int32_t n = 0; n < run && k < width; ++n, ++k)
                                src[size_t(y * l.rowBytes + k * planes + p)] = flat ? v : uint8_t(rng());
                        }
                for (uint8_t& b : src)
                    b ^= uint8_t(rng() % 8 == 0 ? rng() : 0);
                // The block is packed in general plane order even when the pixel form will decode
                // it. That is enough, because the two decoders are compared with each other and
                // not with src.
                Bytes packed = Pack(src, l);
                // 0 keeps the data whole, 1 replaces a byte, 2 cuts it to a shorter length,
                // possibly zero, and 3 adds a byte. A replaced byte can still leave valid data, so
                // the plain form's answer is the expected one.
                for (int damage = 0; damage < 4; ++damage) {
                    Bytes data = packed;
                    if (damage == 1 && !data.empty())
                        data[rng() % data.size()] = uint8_t(rng());
                    if (damage == 2 && !data.empty())
                        data.resize(rng() % data.size());
                    if (damage == 3)
                        data.push_back(uint8_t(rng()));
                    Bytes fast(src.size(), 0xEE), plain(src.size(), 0xEE);
                    const uint8_t dummy = 0;
                    const void* in = data.empty() ? &dummy : data.data();
                    const int32_t size = int32_t(data.size());
                    int32_t fastResult, plainResult;
                    if (pixels32) {
                        fastResult = PlanarUnpackPixels32(in, size, fast.data(), l.rowBytes, width, height);
                    } else {
                        fastResult = PlanarUnpack(in, size, &l, fast.data());
                    }
                    plainResult = PlanarUnpackPlain(in, size, &l, pixels32, plain.data());
                    ASSERT_EQ(fastResult, plainResult)
                        << planes << " planes, width " << width << " damage " << damage;
                    if (plainResult == kPlanarOk) {
                        ASSERT_EQ(fast, plain)
                            << planes << " planes, width " << width << " damage " << damage;
                    }
                }
            }
}

} // namespace
