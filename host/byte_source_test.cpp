/*
 * Runs the bounded reader over eight known bytes: fields in both byte orders, overruns of several
 * kinds, and spans taken without a copy. The overrun cases share one set of checks, so a failure
 * must look the same whichever call caused it.
 */
#include "host/byte_source.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::MemoryBytes;

const std::vector<uint8_t> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

TEST(ByteSource, FieldsReadInBothByteOrders) {
    MemoryBytes le(kBytes);
    EXPECT_EQ(le.U8(), 0x01);
    EXPECT_EQ(le.LE16(), 0x0302);
    EXPECT_EQ(le.LE32(), 0x07060504u);
    EXPECT_EQ(le.Remaining(), 1u);
    MemoryBytes be(kBytes);
    EXPECT_EQ(be.BE16(), 0x0102);
    EXPECT_EQ(be.BE32(), 0x03040506u);
    EXPECT_EQ(be.BES16(), 0x0708);
    EXPECT_TRUE(be.AtEnd());
    EXPECT_FALSE(be.Failed());
}

// Every way past the end fails the source for good: later reads give zeros and nothing remains.
TEST(ByteSource, FailureIsSticky) {
    const struct {
        const char* what;
        // Answers whether the overrun seemed to succeed, so each case must give false.
        bool (*overrun)(MemoryBytes&);
    } cases[] = {
        {"read",
         [](MemoryBytes& s) {
             uint8_t b[9];
             return s.Read(b, sizeof b);
         }},
        {"field",
         [](MemoryBytes& s) {
             // Two bytes remain at position 6, and the field needs four.
             s.Seek(6);
             s.LE32();
             return !s.Failed();
         }},
        {"skip", [](MemoryBytes& s) { return s.Skip(9); }},
        {"seek", [](MemoryBytes& s) { return s.Seek(9); }},
        {"take", [](MemoryBytes& s) { return !s.Take(9).empty(); }},
        {"huge skip",
         [](MemoryBytes& s) {
             // From position 1 the huge count would wrap round to 0 if it were simply added.
             s.Skip(1);
             return s.Skip(~uint64_t(0));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryBytes source(kBytes);
        EXPECT_FALSE(c.overrun(source));
        EXPECT_TRUE(source.Failed());
        EXPECT_EQ(source.Remaining(), 0u);
        // Position 0 is valid in a fresh source, but going back does not clear the failure.
        EXPECT_FALSE(source.Seek(0));
        EXPECT_EQ(source.U8(), 0);
        // Starts non-zero, so the zero below must come from the failed read.
        uint8_t b[2] = {9, 9};
        EXPECT_FALSE(source.Read(b, 2));
        EXPECT_EQ(b[0], 0);
        EXPECT_TRUE(source.Take(1).empty());
    }
}

TEST(ByteSource, TakeGivesTheBytesInPlace) {
    MemoryBytes source(kBytes);
    source.Skip(2);
    std::span<const uint8_t> part = source.Take(3);
    ASSERT_EQ(part.size(), 3u);
    // The same pointer, not just equal bytes, shows that nothing was copied.
    EXPECT_EQ(part.data(), kBytes.data() + 2);
    EXPECT_EQ(source.Position(), 5u);
    EXPECT_TRUE(source.Take(3).size() == 3 && source.AtEnd());
}

} // namespace
