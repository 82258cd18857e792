/*
 * Runs TConfigFile against small files and compares both what the lookups return and the bytes
 * left after edits. The fixture writes kConfig as config.ini before each test; some tests write
 * other content with Put, and Get reads a file back. Value() turns a lookup into one string, so
 * hits and misses are checked by the same kind of comparison. The third constructor argument is 1
 * where edits must take effect and 0 elsewhere.
 */
#include "engine/core/config_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/file_test_support.h"

namespace {

constexpr uint32_t kText = 0x54455854;
constexpr uint32_t kAny = 0x3F3F3F3F;

// Mixes CR LF with a lone LF after ShowMessages=1 and a lone CR after "[ Other ]", so each of them
// has to count as a line end. It also holds the awkward lines: a key before any header, a line
// without "=", an empty line, and blanks inside brackets and around "=".
const char* const kConfig = "top=nameless\r\n"
                            "; comment\r\n"
                            "[GLIMORA]\r\n"
                            "MediaPath=D:\\Corvella\\Media\\\r\n"
                            "FastPath =  C:\\Fast\\\r\n"
                            "no equals here\r\n"
                            "\r\n"
                            "ShowMessages=1\n"
                            "[ Other ]\r"
                            "NotFullScreen=1\r\n"
                            "[Other]\r\n"
                            "Key=other\r\n";

class ConfigFileTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        Put("config.ini", kConfig);
    }
    std::string Value(TConfigFile& config, const char* key) {
        char value[256] = "untouched";
        if (!config.GetValue(key, value, sizeof value))
            return "<none:" + std::string(value) + ">";
        return value;
    }
};

TEST_F(ConfigFileTest, SectionsMatchTheWholeLineInAnyCase) {
    TConfigFile config("config.ini", kLocationBase, 0, kText, kAny);
    EXPECT_EQ(config.FindSection("glimora"), 1);
    EXPECT_EQ(Value(config, "MediaPath"), "D:\\Corvella\\Media\\");
    EXPECT_EQ(config.FindSection("Missing"), 0);
    EXPECT_EQ(Value(config, "ShowMessages"), "1"); // the earlier section stays current
    EXPECT_EQ(config.FindSection(" Other "), 1);   // that header has blanks inside its brackets
    EXPECT_EQ(Value(config, "NotFullScreen"), "1");
    EXPECT_EQ(config.FindSection("OTHER"), 1);
    EXPECT_EQ(Value(config, "key"), "other");
    // The trailing blank makes the name 8 characters long, which calls for a 10-character line;
    // "[GLIMORA]" has 9.
    EXPECT_EQ(config.FindSection("GLIMORA "), 0);
    EXPECT_EQ(config.FindSection(nullptr), 0);
}

TEST_F(ConfigFileTest, KeysMatchAsACaseInsensitivePrefixAndValuesAreUntrimmed) {
    TConfigFile config("config.ini", kLocationBase, 0, kText, kAny);
    ASSERT_EQ(config.FindSection("GLIMORA"), 1);
    struct Case {
        const char* key;
        std::string value;
    } cases[] = {
        {"mediapath", "D:\\Corvella\\Media\\"},
        {"Media", "D:\\Corvella\\Media\\"}, // a prefix of the line's key
        {"FastPath", "  C:\\Fast\\"},       // blank before "=" still matches; blanks after it stay
        {"ShowMessages", "1"},
        {"NotFullScreen", "<none:untouched>"}, // behind the next "[" line
        {"no equals", "<none:untouched>"},
        {"top", "<none:untouched>"},
    };
    // "no equals" is a prefix of a real line, but that line has no "=" and is passed over; "top"
    // stands above the first header, out of this section's reach.
    for (const Case& c : cases)
        EXPECT_EQ(Value(config, c.key), c.value) << c.key;
}

TEST_F(ConfigFileTest, WithoutASectionTheLinesBeforeTheFirstHeaderAreSearched) {
    TConfigFile config("config.ini", kLocationBase, 0, kText, kAny);
    EXPECT_EQ(Value(config, "top"), "nameless");
    // MediaPath exists, but the search stops at "[GLIMORA]" above it.
    EXPECT_EQ(Value(config, "MediaPath"), "<none:untouched>");
}

TEST_F(ConfigFileTest, ValuesThatDoNotFitAreNotHandedOutCut) {
    Put("config.ini",
        "[S]\r\nlong=" + std::string(300, 'v') + "\r\nk=" + std::string(20, 'w') + "\r\nz=1\r\n");
    TConfigFile config("config.ini", kLocationBase, 0, kText, kAny);
    ASSERT_EQ(config.FindSection("S"), 1);
    EXPECT_EQ(Value(config, "long"), "<none:untouched>");
    char small[8] = "keep";
    // Twenty characters need 21 bytes, so an 8-byte buffer is refused before anything is copied.
    EXPECT_EQ(config.GetValue("k", small, sizeof small), 0);
    EXPECT_STREQ(small, "keep");
    EXPECT_EQ(Value(config, "z"), "1"); // the line after the long one is still its own
}

TEST_F(ConfigFileTest, WalksSectionsAndValues) {
    TConfigFile config("config.ini", kLocationBase, 0, kText, kAny);
    std::vector<std::string> names;
    char name[64];
    while (config.NextSection(name, sizeof name))
        names.emplace_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"GLIMORA", " Other ", "Other"}));
    // An ended walk stays ended until ResetSections.
    EXPECT_EQ(config.NextSection(name, sizeof name), 0);
    config.ResetSections();
    ASSERT_EQ(config.NextSection(name, sizeof name), 1);
    EXPECT_STREQ(name, "GLIMORA");
    // Exactly enough for "Other" and its terminator; " Other " would need 8 bytes.
    char tiny[6];
    EXPECT_EQ(config.NextSection(tiny, sizeof tiny), 1); // " Other " does not fit: passed over
    EXPECT_STREQ(tiny, "Other");
    EXPECT_EQ(config.NextSection(tiny, sizeof tiny), 0);

    char key[64], value[64];
    std::vector<std::string> pairs;
    while (config.NextValue(key, sizeof key, value, sizeof value))
        pairs.push_back(std::string(key) + "|" + value);
    // NextSection does not select a section, so the value walk still covers the lines before the
    // first header and stops there.
    EXPECT_EQ(pairs, (std::vector<std::string>{"top|nameless"}));

    ASSERT_EQ(config.FindSection("glimora"), 1);
    pairs.clear();
    while (config.NextValue(key, sizeof key, value, sizeof value))
        pairs.push_back(std::string(key) + "|" + value);
    // The blank before "=" stays in FastPath's key, and the two lines without "=" are left out.
    EXPECT_EQ(pairs, (std::vector<std::string>{"MediaPath|D:\\Corvella\\Media\\", "FastPath |  C:\\Fast\\",
                                               "ShowMessages|1"}));
    config.ResetValues();
    ASSERT_EQ(config.NextValue(key, sizeof key, value, sizeof value), 1);
    EXPECT_STREQ(key, "MediaPath");
}

TEST_F(ConfigFileTest, EditsSectionsAndValues) {
    Put("edit.ini", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    {
        TConfigFile config("edit.ini", kLocationBase, 1, kText, kAny);
        config.AddValue("lost", "no section yet"); // nothing without a current section
        ASSERT_EQ(config.FindSection("A"), 1);
        config.SetValue("Y", "two"); // replaces y=2
        config.SetValue("w", "new"); // added after the header
        config.DeleteValue("x");
        config.DeleteValue("missing");
        config.AddValue("v", " spaced ");
        ASSERT_EQ(config.FindSection("b"), 1);
        config.DeleteSection();
        // AddSection makes C the current section, so the next AddValue needs no FindSection.
        config.AddSection("C");
        config.AddValue("c", "3");
        EXPECT_EQ(Value(config, "c"), "3");
    }
    // Each added value goes directly below its header, which puts v above w, and C went to the top
    // of the file. Y is spelled as SetValue was given it, not as in the old y=2.
    EXPECT_EQ(Get("edit.ini"), "[C]\r\nc=3\r\n[A]\r\nv= spaced \r\nw=new\r\nY=two\r\n");
}

// A key added to a section whose header is the file's last line, with no line end after it, goes on
// a line of its own: the header and the value both survive (a fuzzing find, kept in the corpus as
// add_value_after_bare_last_header.ini).
TEST_F(ConfigFileTest, AValueAddedAfterABareLastHeaderGetsALineOfItsOwn) {
    // The cases differ in what follows the header: nothing, a lone CR, a lone LF, or CR LF and a
    // value without a line end. Existing line ends are kept; only a header with none gains CR LF
    // ahead of the new line.
    const struct {
        const char* file;
        const char* after;
    } cases[] = {
        {"[a]\r\nx=1\r\n[b]", "[a]\r\nx=1\r\n[b]\r\nkey=set\r\n"},
        {"[b]", "[b]\r\nkey=set\r\n"},
        {"[b]\r", "[b]\rkey=set\r\n"},
        {"[b]\n", "[b]\nkey=set\r\n"},
        {"[b]\r\nz=3", "[b]\r\nkey=set\r\nz=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Put("bare.ini", c.file);
        {
            TConfigFile config("bare.ini", kLocationBase, 1, kText, kAny);
            ASSERT_EQ(config.FindSection("b"), 1);
            config.SetValue("key", "set");
            EXPECT_EQ(Value(config, "key"), "set");
        }
        EXPECT_EQ(Get("bare.ini"), c.after);
    }
}

TEST_F(ConfigFileTest, RefusesLinesThatWouldNotReadBackAsWritten) {
    Put("edit.ini", "[A]\r\nx=1\r\n");
    const std::string before = Get("edit.ini");
    TConfigFile config("edit.ini", kLocationBase, 1, kText, kAny);
    ASSERT_EQ(config.FindSection("A"), 1);
    config.SetValue("x", "1\r\n[Forged]");
    config.AddValue("k\n", "v");
    config.AddSection("New]\r\n[Other");
    config.AddValue("long", std::string(300, 'l').c_str());
    EXPECT_EQ(Get("edit.ini"), before);
    config.SetValue("x", std::string(250, 'l').c_str()); // 252 characters: still read whole
    EXPECT_EQ(Value(config, "x"), std::string(250, 'l'));
}

// Opened with mode 0: the four edits must leave the bytes alone, and the error can be read through
// GetTextFile() afterwards.
TEST_F(ConfigFileTest, EditingAReadOnlyFileChangesNothing) {
    TConfigFile config("config.ini", kLocationBase, 0, kText, kAny);
    ASSERT_EQ(config.FindSection("GLIMORA"), 1);
    config.SetValue("ShowMessages", "0");
    config.AddSection("X");
    config.DeleteValue("MediaPath");
    config.DeleteSection();
    EXPECT_EQ(Get("config.ini"), kConfig);
    EXPECT_EQ(config.GetTextFile().fError, TFile::kOtherError);
}

// A failed open is not remembered: FindSection and GetValue each try again, and each shows a box.
TEST_F(ConfigFileTest, AMissingFileFindsNothing) {
    TConfigFile config("none.ini", kLocationBase, 0, kText, kAny);
    EXPECT_EQ(config.FindSection("GLIMORA"), 0);
    EXPECT_EQ(Value(config, "MediaPath"), "<none:untouched>");
    EXPECT_EQ(Boxes(), 2u); // one "File Missing" box for each
}

} // namespace
