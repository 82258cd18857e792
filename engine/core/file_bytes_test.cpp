/*
 * These tests lay a byte source over an engine file and check that both share one position: reads
 * start where the file stands and move it along, and a failed read puts it back.
 */
#include "engine/core/file_bytes.h"

#include "engine/core/file.h"
#include "engine/core/file_test_support.h"

namespace {

constexpr uint32_t kAny = 0x3F3F3F3F; // "????"

TEST_F(FileTest, FileBytesRunFromTheFilesPositionToItsEnd) {
    Put("data.bin", "ABCDEFGH");
    TFile file("data.bin", kLocationBase, 0, kAny, kAny);
    ASSERT_EQ(file.Open(), 1);
    file.Seek(2);
    TFileBytes bytes(&file);
    ASSERT_FALSE(bytes.Failed());
    EXPECT_EQ(bytes.Position(), 2u);
    EXPECT_EQ(bytes.Size(), 8u);
    EXPECT_EQ(bytes.BE16(), 0x4344); // "CD"
    EXPECT_TRUE(bytes.Seek(7));
    EXPECT_EQ(bytes.U8(), 'H');
    EXPECT_EQ(file.Tell(), 8);
}

TEST_F(FileTest, FileBytesFailForGoodAndLeaveTheFileWhereTheyStood) {
    Put("data.bin", "ABCDEFGH");
    TFile file("data.bin", kLocationBase, 0, kAny, kAny);
    ASSERT_EQ(file.Open(), 1);
    TFileBytes bytes(&file);
    bytes.Skip(5);
    // Only bytes 5 to 7 are left, so the four-byte read is refused as a whole and gives 0 rather
    // than a partial value.
    EXPECT_EQ(bytes.LE32(), 0u); // three bytes remain
    EXPECT_TRUE(bytes.Failed());
    EXPECT_EQ(file.Tell(), 5);
    EXPECT_FALSE(bytes.Seek(0));
    EXPECT_EQ(bytes.U8(), 0);
    EXPECT_EQ(file.Tell(), 5);
}

TEST_F(FileTest, FileBytesOverNoFileHaveNothing) {
    TFileBytes none(nullptr);
    EXPECT_TRUE(none.Failed());
    EXPECT_EQ(none.Remaining(), 0u);
    uint8_t b = 7;
    EXPECT_FALSE(none.Read(&b, 1));
    // The failed read cleared the caller's byte, which held 7 before.
    EXPECT_EQ(b, 0);
}

} // namespace
