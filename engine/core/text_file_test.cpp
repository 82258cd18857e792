/*
 * Checks line reading and editing against small files with known bytes, then against random ones.
 * The table tests write a file, run one operation on it and compare the lines or the bytes left
 * behind. Those cover mixed line ends, lines at the buffer's limit, line seeks and edits at the
 * start, middle and end. The last test has no table: it runs the same random steps with two read
 * block sizes and requires equal results, so the slow byte-by-byte side serves as the reference.
 */
#include "engine/core/text_file.h"

#include <random>
#include <string>
#include <vector>

#include "engine/core/file_test_support.h"

namespace {

using LineList = std::vector<std::string>;

constexpr uint32_t kText = 0x54455854;
constexpr uint32_t kAny = 0x3F3F3F3F;

class TextFileTest : public FileTest {
protected:
    // Every line ReadLine delivers, until null.
    LineList Lines(TTextFile& file) {
        std::vector<std::string> lines;
        // Each line is copied at once, because the next ReadLine writes over the same line buffer.
        while (char* line = file.ReadLine())
            lines.emplace_back(line);
        return lines;
    }
    LineList Lines(const std::string& bytes) {
        Put("t.txt", bytes);
        TTextFile file("t.txt", kLocationBase, 0, kText, kAny);
        return Lines(file);
    }
};

// A CR takes a directly following LF with it, but an LF never takes a CR. So "\r\r\n\n" is three
// empty lines (CR, CR LF, LF), and "\n\rz" is two empty lines and "z".
TEST_F(TextFileTest, LinesEndInCrLfOrCrLf) {
    struct Case {
        std::string bytes;
        LineList lines;
    } cases[] = {
        {"one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
        {"", {}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\r\r\n\n", {"", "", ""}},
        {"last line without end", {"last line without end"}},
        {"x\r", {"x"}},
        {"\n\rz", {"", "", "z"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(c.bytes), c.lines) << c.bytes;
}

// The default buffer of 256 holds 255 characters and the terminator. A line of 254 never fills it,
// one of 255 fills it but is still whole, and one of 300 comes as 255 and 45.
TEST_F(TextFileTest, LongLinesComeInPiecesWithoutLosingAByte) {
    std::string l254(254, 'a'), l255(255, 'b'), l300(300, 'c');
    struct Case {
        std::string bytes;
        LineList lines;
        bool firstCut;
    } cases[] = {
        {l254 + "\r\nnext", {l254, "next"}, false},
        // Too long by the limit, yet whole: its CR LF is consumed and no empty line follows.
        {l255 + "\r\nnext", {l255, "next"}, false},
        {l255 + "\nnext", {l255, "next"}, false},
        {l255 + "\rnext", {l255, "next"}, false},
        {l255, {l255}, false},
        {l300 + "\r\nnext", {l300.substr(0, 255), l300.substr(255), "next"}, true},
        {l255 + "z\n", {l255, "z"}, true},
    };
    for (const Case& c : cases) {
        Put("t.txt", c.bytes);
        TTextFile file("t.txt", kLocationBase, 0, kText, kAny);
        ASSERT_NE(file.ReadLine(), nullptr);
        EXPECT_EQ(file.WasLineCut(), c.firstCut) << c.bytes.size();
        EXPECT_EQ(file.GetLineNumber(), 1);
        // Reads the same bytes again through a new file object, so the single read above doesn't
        // shift the comparison.
        EXPECT_EQ(Lines(c.bytes), c.lines) << c.bytes.size();
    }
}

TEST_F(TextFileTest, BufferSizeAndCallersBufferBoundTheLine) {
    std::string l400(400, 'q');
    Put("t.txt", l400 + "\n" + "tail");
    TTextFile file("t.txt", kLocationBase, 0, kText, kAny);
    file.SetBufferSize(512);
    EXPECT_EQ(file.GetBufferSize(), 512);
    EXPECT_EQ(Lines(file), (LineList{l400, "tail"}));

    TTextFile small("t.txt", kLocationBase, 0, kText, kAny);
    char dest[4] = {'#', '#', '#', '#'};
    ASSERT_EQ(small.ReadLine(dest, 4), dest);
    EXPECT_STREQ(dest, "qqq");
    // The refusal consumes nothing, so the next read goes on with the fourth q.
    EXPECT_EQ(small.ReadLine(dest, 1), nullptr); // no room for a character
    bool cut = false;
    // The remaining q's are passed over up to the line end, which is why the next call starts at
    // "tail".
    EXPECT_STREQ(small.ReadWholeLine(dest, sizeof dest, &cut), "qqq");
    EXPECT_TRUE(cut);
    EXPECT_STREQ(small.ReadWholeLine(dest, sizeof dest, &cut), "tai");
    EXPECT_TRUE(cut);
    EXPECT_EQ(small.ReadWholeLine(dest, sizeof dest, &cut), nullptr);
}

TEST_F(TextFileTest, SeekLineCountsWholeLines) {
    Put("t.txt", "zero\r\n" + std::string(600, 'x') + "\r\ntwo\rthree\n");
    TTextFile file("t.txt", kLocationBase, 0, kText, kAny);
    file.SeekLine(2);
    EXPECT_EQ(file.GetLineNumber(), 2);
    EXPECT_STREQ(file.ReadLine(), "two");
    // The position stays behind "two", so "three" comes next.
    file.SeekLine(-1); // nothing
    EXPECT_STREQ(file.ReadLine(), "three");
    file.SeekLine(0);
    EXPECT_STREQ(file.ReadLine(), "zero");
    file.SeekLine(10);
    // The file has four lines, so the counter stops there and not at the 10 asked for.
    EXPECT_EQ(file.GetLineNumber(), 4);
    EXPECT_EQ(file.ReadLine(), nullptr);
    file.Close();
    EXPECT_EQ(file.GetLineNumber(), 0);
}

TEST_F(TextFileTest, InsertReplaceAndDeleteLinesInPlace) {
    std::string big(700, 'B'); // longer than every block the file is moved in
    struct Edit {
        const char* what;
        int32_t line;
        std::string text;
    };
    struct Case {
        std::string before;
        Edit edit;
        std::string after;
    } cases[] = {
        {"a\r\nb\r\n", {"insert", 0, "new"}, "new\r\na\r\nb\r\n"},
        {"a\r\nb\r\n", {"insert", 1, "new"}, "a\r\nnew\r\nb\r\n"},
        {"a\r\nb\r\n", {"insert", 2, "new"}, "a\r\nb\r\nnew\r\n"},
        {"", {"insert", 0, ""}, "\r\n"},
        {"a\nb\rc", {"insert", 1, big}, "a\n" + big + "\r\nb\rc"},
        {std::string(1000, 'r'), {"insert", 0, big}, big + "\r\n" + std::string(1000, 'r')},
        {"a\r\nb\nc\rd", {"delete", 0, ""}, "b\nc\rd"},
        {"a\r\nb\nc\rd", {"delete", 1, ""}, "a\r\nc\rd"},
        {"a\r\nb\nc\rd", {"delete", 3, ""}, "a\r\nb\nc\r"},
        {"a\r\nb", {"delete", 5, ""}, "a\r\nb"},
        {"a\n" + big + "\r\nz", {"delete", 1, ""}, "a\nz"},
        {"a\r\nb\r\nc\r\n", {"replace", 1, "BEE"}, "a\r\nBEE\r\nc\r\n"},
    };
    for (const Case& c : cases) {
        Put("e.txt", c.before);
        TTextFile file("e.txt", kLocationBase, 1, kText, kAny);
        file.SeekLine(c.edit.line);
        std::string what = c.edit.what;
        if (what == "insert") {
            // SeekLine left the counter at the line's index and the insert adds one.
            EXPECT_EQ(file.InsertLine(c.edit.text.c_str()), c.edit.line + 1);
        } else if (what == "delete") {
            file.DeleteLine();
        } else {
            file.ReplaceLine(c.edit.text.c_str());
        }
        // Closed before the bytes are compared, so the check sees the finished file.
        file.Close();
        EXPECT_EQ(Get("e.txt"), c.after) << what << " " << c.edit.line << " in " << c.before.size();
        EXPECT_EQ(file.fError, TFile::kNoError);
    }
}

TEST_F(TextFileTest, InsertedLineIsFollowedByTheRest) {
    Put("e.txt", "one\r\ntwo\r\n");
    TTextFile file("e.txt", kLocationBase, 1, kText, kAny);
    file.SeekLine(1);
    file.InsertLine("middle");
    EXPECT_STREQ(file.ReadLine(), "two");
    // One line passed by the seek, one inserted and one read make three.
    EXPECT_EQ(file.GetLineNumber(), 3);
}

TEST_F(TextFileTest, EditingAReadOnlyFileLeavesItWhole) {
    Put("r.txt", "a\r\nb\r\n");
    TTextFile file("r.txt", kLocationBase, 0, kText, kAny);
    file.SeekLine(1);
    file.InsertLine("x");
    file.DeleteLine();
    file.ReplaceLine("y");
    file.SeekLine(0);
    file.DeleteLine();
    EXPECT_EQ(Get("r.txt"), "a\r\nb\r\n");
    EXPECT_EQ(file.fError, TFile::kOtherError);
    EXPECT_STREQ(file.ReadLine(), "a");
}

TEST_F(TextFileTest, AMissingFileReadsAsNothing) {
    TTextFile file("Quiz\\none.txt", kLocationMedia, 0, kText, kAny);
    EXPECT_EQ(file.ReadLine(), nullptr);
    EXPECT_EQ(Boxes(), 1u);
    EXPECT_EQ(file.Open(), 0);
}

// The read block against byte-by-byte reading (a block of one byte): random texts of every line
// end, read, sought and edited by the same random steps, give the same lines, positions and bytes.
TEST_F(TextFileTest, ReadBlockGivesWhatByteByByteReadingGives) {
    // A fixed seed makes every run use the same texts and steps, so a failing round can be
    // repeated.
    std::mt19937 rng(5);
    const char* pieces[] = {"\r\n", "\r", "\n", "\r\r", "\n\r", "a", "bc", "line", "="};
    for (int round = 0; round < 60; ++round) {
        std::string text;
        int parts = int(rng() % 200);
        // About one part in 40 is a run of 300 to 5299 characters, long enough to outgrow the line
        // buffer and at times the 4096-byte read block. The 9 is the number of pieces above and
        // must change with them.
        for (int i = 0; i < parts; ++i)
            text += rng() % 40 == 0 ? std::string(300 + rng() % 5000, 'L') : pieces[rng() % 9];
        uint32_t seed = rng();
        std::string results[2], files[2];
        for (int side = 0; side < 2; ++side) {
            std::string name = "r" + std::to_string(side) + ".txt";
            Put(name, text);
            TTextFile file(name.c_str(), kLocationBase, 1, kText, kAny);
            // Side 0 reads byte by byte. Side 1 uses 7 bytes in every third round, so block ends
            // fall inside lines and between a CR and its LF, and the full block otherwise.
            file.SetReadBlockSize(side == 0 ? 1 : round % 3 == 0 ? 7 : TTextFile::kReadBlockSize);
            // Odd rounds get line buffers of 3 to 61 bytes, which cut many lines and make
            // DeleteLine move the tail in small blocks.
            if (round % 2)
                file.SetBufferSize(int32_t(2 + round));
            // Seeded anew for each side, so both draw the same operations and arguments.
            std::mt19937 steps(seed);
            std::string& out = results[side];
            char dest[40];
            bool cut = false;
            for (int step = 0; step < 80; ++step) {
                char* line = nullptr;
                switch (steps() % 10) {
                case 0:
                    file.SeekLine(int32_t(steps() % 30));
                    break;
                case 1:
                    // The target can be one past the original text's length, so seeks at and
                    // beyond the end are compared as well.
                    out += "@" + std::to_string(file.Seek(int32_t(steps() % (text.size() + 2))));
                    break;
                case 2:
                    out += "T" + std::to_string(file.Tell());
                    break;
                case 3:
                    file.InsertLine("ins");
                    break;
                case 4:
                    file.DeleteLine();
                    break;
                case 5:
                    line = file.ReadWholeLine(dest, sizeof dest, &cut);
                    out += cut ? "c" : "w";
                    break;
                case 6: {
                    // The fifth byte stays zero and ends the text after a full read of four.
                    char raw[5] = {};
                    out += "R" + std::to_string(file.Read(raw, 4)) + raw;
                    break;
                }
                default:
                    line = file.ReadLine();
                    out += file.WasLineCut() ? "p" : "l";
                    break;
                }
                // A dash marks a step that gave no line, which keeps it apart from an empty line.
                out += line ? std::string(line) : "-";
                out += "#" + std::to_string(file.GetLineNumber()) + "|";
            }
            file.Close();
            files[side] = Get(name);
        }
        // The trace is compared before the files, so a difference in reading is reported ahead of
        // the damage it causes in later edits.
        ASSERT_EQ(results[1], results[0]) << "round " << round;
        ASSERT_EQ(files[1], files[0]) << "round " << round;
    }
}

} // namespace
