/*
 * Checks the settings file from both sides: bytes are put into a folder, a PreferencesFile reads
 * them, and both its fields and the bytes it later writes are compared. Writing happens through an
 * explicit Write or by destroying the object, so the moment of destruction matters in these tests.
 * Folder entries and message boxes are counted as well, to show that no temporary file remains and
 * that failures stay silent.
 */
#include "app/extras/preferences.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "app/extras/extras_test_support.h"
#include "host/files.h"

namespace {

// Four little-endian words.
std::string Words(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Shifting puts the low byte first whatever the machine's own order: 0x474D2020 becomes 20 20
    // 4D 47.
    std::string s;
    for (uint32_t w : {a, b, c, d})
        for (int i = 0; i < 4; ++i)
            s += char(uint8_t(w >> (8 * i)));
    return s;
}

// The magic as it lies in the file, back to front because the word is little-endian. Spelled out
// by hand, it would expose a mistake that kMagic and Words had in common.
const std::string kMagicBytes = "\x20\x20\x4D\x47";

struct Record {
    bool moviesOn;
    int32_t lastTrack;
    bool loopAll;
    bool operator==(const Record&) const = default;
};

// Lets a failed comparison print the fields by name; it must share Record's namespace to be found.
std::ostream& operator<<(std::ostream& out, const Record& r) {
    return out << "{movies " << r.moviesOn << ", track " << r.lastTrack << ", loop " << r.loopAll << "}";
}

class PreferencesTest : public extrastest::ExtrasFileTest {
protected:
    std::unique_ptr<PreferencesFile> Open() { return std::make_unique<PreferencesFile>(root.c_str()); }
    static Record Of(const PreferencesFile& p) { return Record{p.moviesOn, p.lastTrack, p.loopAll}; }
    // Every entry of the folder, so a temporary file left behind shows.
    size_t FolderEntries() {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(root))
            n += entry.is_regular_file() ? 1 : 0;
        return n;
    }
};

// Reading is all or nothing: 12 bytes with a good magic still give the defaults, although the
// movies and track words are there. Any nonzero switch counts as on and is written back as 1, so 5
// and 9 both become 1. In the last case the text "GM  " is the magic in the wrong byte order; the
// file has 4 + 16 = 20 bytes, of which the new record replaces 16 and the final word stays.
TEST_F(PreferencesTest, TheFileCasesAsReadAndAsWrittenAtExit) {
    const Record defaults{true, 0, true};
    const std::string twenty = Words(PreferencesFile::kMagic, 0, 9, 1) + "tail";
    struct Case {
        const char* what;
        std::string before;
        Record read;
        std::string after;
    } cases[] = {
        {"the record",
         kMagicBytes + Words(1, 7, 0, 0).substr(0, 12),
         {true, 7, false},
         kMagicBytes + Words(1, 7, 0, 0).substr(0, 12)},
        {"12 bytes with the magic", Words(PreferencesFile::kMagic, 0, 4, 0).substr(0, 12), defaults,
         Words(PreferencesFile::kMagic, 1, 0, 1)},
        {"an empty file", "", defaults, Words(PreferencesFile::kMagic, 1, 0, 1)},
        {"a wrong magic", Words(FourCC("MG  "), 0, 3, 0), defaults, Words(PreferencesFile::kMagic, 1, 0, 1)},
        {"movies word 5",
         Words(PreferencesFile::kMagic, 5, 2, 9),
         {true, 2, true},
         Words(PreferencesFile::kMagic, 1, 2, 1)},
        {"last track -3",
         Words(PreferencesFile::kMagic, 0, uint32_t(-3), 0),
         {false, -3, false},
         Words(PreferencesFile::kMagic, 0, uint32_t(-3), 0)},
        {"20 bytes keep their last 4", twenty, {false, 9, true}, twenty},
        {"a short file with more after a wrong magic", "GM  " + Words(1, 1, 1, 1), defaults,
         Words(PreferencesFile::kMagic, 1, 0, 1) + Words(1, 1, 1, 1).substr(0, 4)},
    };
    for (const Case& c : cases) {
        Put(kPreferencesFileName, c.before);
        auto prefs = Open();
        EXPECT_EQ(Of(*prefs), c.read) << c.what;
        // Read and closed at start: the file is as it was until the end of the run.
        EXPECT_EQ(Get(kPreferencesFileName), c.before) << c.what;
        // Destroying the object stands for the end of the run and triggers the write.
        prefs.reset();
        EXPECT_EQ(Get(kPreferencesFileName), c.after) << c.what;
        EXPECT_EQ(FolderEntries(), 1u) << c.what;
    }
    EXPECT_EQ(Boxes(), 0u);
}

TEST_F(PreferencesTest, NoFileGivesTheDefaultsAndAnEmptyFileAtOnce) {
    auto prefs = Open();
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(Of(*prefs), (Record{true, 0, true}));
    ASSERT_TRUE(Exists(kPreferencesFileName));
    EXPECT_EQ(Get(kPreferencesFileName), "");
    prefs.reset();
    EXPECT_EQ(Get(kPreferencesFileName), Words(PreferencesFile::kMagic, 1, 0, 1));
}

TEST_F(PreferencesTest, ChangedFieldsAreWrittenWheneverAsked) {
    auto prefs = Open();
    // All three values differ from the defaults, so a field lost on the way out or back would
    // show.
    prefs->moviesOn = false;
    prefs->lastTrack = 12;
    prefs->loopAll = false;
    // The settings panel's close and the exception road write without waiting for the exit.
    ASSERT_TRUE(prefs->Write());
    EXPECT_EQ(Get(kPreferencesFileName), Words(PreferencesFile::kMagic, 0, 12, 0));
    // A second record reads what the first wrote: the file is not held open.
    PreferencesFile other(root.c_str());
    EXPECT_EQ(Of(other), (Record{false, 12, false}));
}

TEST_F(PreferencesTest, AFailedWriteLeavesTheOldFileWhole) {
    const std::string old = Words(PreferencesFile::kMagic, 1, 4, 1) + "more bytes";
    Put(kPreferencesFileName, old);
    auto prefs = Open();
    prefs->lastTrack = 5;
    // Only one write fails, as on a full disk. The second attempt succeeds without setting the
    // track again, so a failure must leave the fields alone too.
    host::FailNextFileWrite(ENOSPC);
    EXPECT_FALSE(prefs->Write());
    EXPECT_EQ(Get(kPreferencesFileName), old);
    EXPECT_EQ(FolderEntries(), 1u);
    EXPECT_TRUE(prefs->Write());
    EXPECT_EQ(Get(kPreferencesFileName), Words(PreferencesFile::kMagic, 1, 5, 1) + "more bytes");
}

TEST_F(PreferencesTest, AFolderThatCannotHoldTheFileGivesTheDefaultsSilently) {
    // The folder does not exist and must not be created by reading or writing.
    PreferencesFile prefs((root + "no such folder/").c_str());
    EXPECT_EQ(Of(prefs), (Record{true, 0, true}));
    prefs.lastTrack = 3;
    EXPECT_FALSE(prefs.Write());
    EXPECT_FALSE(Exists("no such folder"));
    EXPECT_EQ(Boxes(), 0u);

    // A folder named without its separator is joined with one.
    Put(kPreferencesFileName, Words(PreferencesFile::kMagic, 0, 8, 0));
    // root ends in a separator, which is cut off here.
    std::string folder = root.substr(0, root.size() - 1);
    EXPECT_EQ(Of(PreferencesFile(folder.c_str())), (Record{false, 8, false}));
}

// Most seeds repeat cases from the table above; negative_track.cfg combines two of them, the
// movies word 5 and the track -3.
TEST(PreferencesSeeds, TheCorpusHoldsTheFixtures) {
    extrastest::ExpectCorpus("preferences",
                             {
                                 {"record.cfg", kMagicBytes + Words(1, 7, 0, 0).substr(0, 12)},
                                 {"short.cfg", Words(PreferencesFile::kMagic, 0, 4, 0).substr(0, 12)},
                                 {"empty.cfg", ""},
                                 {"wrong_magic.cfg", Words(FourCC("MG  "), 0, 3, 0)},
                                 {"negative_track.cfg", Words(PreferencesFile::kMagic, 5, uint32_t(-3), 0)},
                                 {"tail.cfg", Words(PreferencesFile::kMagic, 0, 9, 1) + "tail"},
                             });
}

} // namespace
