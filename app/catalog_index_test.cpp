/*
 * Writes small index files and reads them back through the index classes, checking fields, stop
 * rules and reloading. Make only builds the index; the file is read at the first Count, GetItem or
 * Load, so a test can rewrite it between uses. Records and loaded state are checked separately,
 * because a bad line keeps the records before it but withholds the loaded state. The last test
 * derives damaged copies of the six samples and compares them with the stored fuzz corpus.
 */
#include "app/catalog_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/file_test_support.h"
#include "engine/core/test_support.h"
#include "picturekit/picture_files_test_support.h"

namespace {

// Sample-like catalogs, one per kind, in the order the fuzz harness numbers the kinds.
const char* const kSamples[] = {
    "# scenes\r\n1,scenes\\beach_t.plr,scenes\\beach.plr,320,140,50,50,scenes\\beach_n.plr\r\n"
    "2,scenes\\city_t.plr,scenes\\city.plr,300,150,40,60,scenes\\city_n.plr\r\n",
    "1,Blush\\rose_t.plr,230,120,130,Blush\\rose_n.plr\r\n2,Blush\\peach_t.plr,250,170,140,Blush\\peach_n."
    "plr\r\n",
    "1,EyeShadow\\sky_t.plr,EyeShadow\\sky_c.plr,90,140,220,EyeShadow\\sky_n.plr\r\n"
    "2,EyeShadow\\moss_t.plr,,80,120,60,EyeShadow\\moss_n.plr\r\n",
    "\t# "
    "hair\n1,Hairstyles\\bob_t.plr,Hairstyles\\bob.plr,Hairstyles\\bob_b.plr,-12,-30,Hairstyles\\bob_n.plr\n"
    "2,Hairstyles\\bun_t.plr,Hairstyles\\bun.plr,,-5,-40,Hairstyles\\bun_n.plr\n",
    "1,Lipstick\\ruby_t.plr,200,20,40,80,Lipstick\\ruby_n.plr\r\n2,Lipstick\\nude_t.plr,210,150,140,35,\r\n",
    "1,Hats\\cap_t.plr,Hats\\cap.plr,60,-10,Hats\\cap_n.plr\r\n2,Hats\\none_t.plr,Hats\\none.plr,0,0,\r\n"
    "3,Hats\\brim_t.plr,Hats\\brim.plr,40,-25,Hats\\brim_n.plr\r\n",
};

// Each test gets the diagnostics switch turned on, and it is turned off again before the base
// class tears down, so it does not carry over into other tests.
struct CatalogTest : FileTest {
    void SetUp() override {
        FileTest::SetUp();
        SetDiagnosticsSwitch(true);
    }
    void TearDown() override {
        SetDiagnosticsSwitch(false);
        FileTest::TearDown();
    }
    // This path is where the index name Test\test.idx leads without the fast flag. Every call
    // replaces the same file, so a test has one ordinary index file at a time.
    void Write(const std::string& text) { Put("Media/Test/test.idx", text); }
    template <class Index> std::unique_ptr<Index> Make(const std::string& text) {
        Write(text);
        return std::make_unique<Index>("Test\\test.idx", 0, nullptr, -10);
    }
};

// The picture comes before the nameplate in the line but after it in the record, so each field is
// compared by name to catch readers called in the wrong order.
TEST_F(CatalogTest, EveryKindReadsItsFields) {
    auto body = Make<GMBodyIndex>(kSamples[0]);
    ASSERT_EQ(body->Count(), 2);
    EXPECT_TRUE(body->IsLoaded());
    const GMBodyItem* beach = body->GetItem(1);
    ASSERT_NE(beach, nullptr);
    EXPECT_EQ(beach->thumbnail, "scenes\\beach_t.plr");
    EXPECT_EQ(beach->picture, "scenes\\beach.plr");
    EXPECT_EQ(beach->faceX, 320);
    EXPECT_EQ(beach->faceY, 140);
    EXPECT_EQ(beach->saturation, 50);
    EXPECT_EQ(beach->lightness, 50);
    EXPECT_EQ(beach->nameplate, "scenes\\beach_n.plr");

    auto color = Make<GMColorIndex>(kSamples[1]);
    const GMColorItem* rose = color->GetItem(1);
    ASSERT_NE(rose, nullptr);
    EXPECT_EQ(rose->red, 230);
    EXPECT_EQ(rose->green, 120);
    EXPECT_EQ(rose->blue, 130);
    EXPECT_EQ(rose->nameplate, "Blush\\rose_n.plr");

    auto eye = Make<GMEyeshadowIndex>(kSamples[2]);
    ASSERT_EQ(eye->Count(), 2);
    EXPECT_EQ(eye->GetItem(1)->colourPicture, "EyeShadow\\sky_c.plr");
    // Two commas in a row make a field of length zero, which is accepted as no picture, and the
    // fields after it keep their places: blue is still 60.
    EXPECT_EQ(eye->GetItem(2)->colourPicture, "");
    EXPECT_EQ(eye->GetItem(2)->blue, 60);

    auto hair = Make<GMHairIndex>(kSamples[3]);
    ASSERT_EQ(hair->Count(), 2);
    EXPECT_EQ(hair->GetItem(1)->backPicture, "Hairstyles\\bob_b.plr");
    // Offsets may be negative, unlike the colour bytes and the opacity, which refuse anything
    // below 0.
    EXPECT_EQ(hair->GetItem(1)->x, -12);
    EXPECT_EQ(hair->GetItem(1)->y, -30);

    auto lipstick = Make<GMLipstickIndex>(kSamples[4]);
    ASSERT_EQ(lipstick->Count(), 2);
    EXPECT_EQ(lipstick->GetItem(1)->opacity, 80);
    // The line ends right after its last comma, so the nameplate is the empty rest of the line.
    // The comma itself is required.
    EXPECT_EQ(lipstick->GetItem(2)->nameplate, "");

    auto stuff = Make<GMStuffIndex>(kSamples[5]);
    ASSERT_EQ(stuff->Count(), 3);
    EXPECT_EQ(stuff->GetItem(3)->x, 40);
    EXPECT_EQ(stuff->GetItem(3)->picture, "Hats\\brim.plr");
    // An id that was not read gives null rather than an empty record.
    EXPECT_EQ(stuff->GetItem(9), nullptr);
}

TEST_F(CatalogTest, TypeTags) {
    Write("");
    GMStuffIndex stuff("Test\\test.idx", 0, nullptr, 0);
    GMBodyIndex body("Test\\test.idx", 0, nullptr, 0);
    // No index is loaded here; the tags come from the class alone.
    EXPECT_EQ(stuff.GetTypeTag(), FourCC("SIdx"));
    EXPECT_TRUE(stuff.IsType(FourCC("SIdx")));
    // IsType passes an unknown tag up the chain, so an index answers to its own kind, to the
    // common index tag and to the medium tag, but not to a sibling kind.
    EXPECT_TRUE(stuff.IsType(FourCC(" Idx")));
    EXPECT_TRUE(stuff.IsType(FourCC("MEDM")));
    EXPECT_FALSE(stuff.IsType(FourCC("BIdx")));
    EXPECT_EQ(body.GetTypeTag(), FourCC("BIdx"));
}

TEST_F(CatalogTest, CommentsAndBlankLinesLoadAnEmptyIndex) {
    auto index = Make<GMStuffIndex>("# a comment\r\n\r\n   \r\n\t\t\r\n  # words, with, commas\r\n");
    // A count of 0 is also what a file with a bad first line gives; only IsLoaded tells the two
    // apart.
    EXPECT_EQ(index->Count(), 0);
    EXPECT_TRUE(index->IsLoaded());
    // The message is printed after the loaded state is set, so it also shows that reading went
    // through to the end.
    EXPECT_EQ(testsupport::LastDiagnostic(), "Loading index \"Test\\test.idx\"");
}

// One line of input with both results expected from it: whether the index ends up loaded, and how
// many records it holds.
struct LineCase {
    const char* name;
    int kind; // 0 body, 1 colour, 4 lipstick, 5 stuff
    std::string line;
    bool loads;
    long count;
};

// Builds a new index for each call, so no records are left over from an earlier case to trip the
// duplicate check.
long CountOf(int kind, bool* loaded) {
    // The generic parameter takes each index type as a temporary, which lives until the call
    // returns, so Count and IsLoaded ask the same object. Count must come first, since it does the
    // loading.
    auto run = [&](auto&& index) {
        long n = index.Count();
        *loaded = index.IsLoaded();
        return n;
    };
    switch (kind) {
    case 0:
        return run(GMBodyIndex("Test\\test.idx", 0, nullptr, -10));
    case 1:
        return run(GMColorIndex("Test\\test.idx", 0, nullptr, -10));
    case 4:
        return run(GMLipstickIndex("Test\\test.idx", 0, nullptr, -10));
    // Kinds without a case of their own are read as stuff, so a new kind in the table needs a case
    // here too.
    default:
        return run(GMStuffIndex("Test\\test.idx", 0, nullptr, -10));
    }
}

TEST_F(CatalogTest, FieldRulesAndRangeChecks) {
    const std::string good = "1,t.plr,p.plr,3,4,n.plr\r\n";
    // The expected values follow from the field rules. An id of x# has no digits and reads as 0,
    // so the record is kept. In the duplicate case ids 1 and 3 are stored before the second 1
    // stops the reading, which leaves 2 records. The prefix 1,t,p,0,0, is 10 characters long, so
    // 244 more make 254, the longest line accepted, and 245 more make 255, which is refused.
    const LineCase cases[] = {
        {"letter before the hash is no comment", 5, "a# words\r\n", false, 0},
        {"letter id with all fields reads as 0", 5, "x#,t,p,1,2,n\r\n", true, 1},
        {"body ending after lightness", 0, "1,t,p,1,2,3,4\r\n", false, 0},
        {"body with an empty nameplate", 0, "1,t,p,1,2,3,4,\r\n", true, 1},
        {"red 256", 1, "1,t,256,0,0,n\r\n", false, 0},
        {"red -1", 1, "1,t,-1,0,0,n\r\n", false, 0},
        {"blue 255", 1, "1,t,0,0,255,n\r\n", true, 1},
        {"opacity 101", 4, "1,t,1,2,3,101,n\r\n", false, 0},
        {"opacity 100", 4, "1,t,1,2,3,100,n\r\n", true, 1},
        {"opacity 0", 4, "1,t,1,2,3,0,n\r\n", true, 1},
        {"a number beyond 32 bits", 5, "1,t,p,4294967296,0,n\r\n", false, 0},
        {"an id beyond 32 bits", 5, "99999999999,t,p,0,0,n\r\n", false, 0},
        {"the lowest 32-bit number", 5, "1,t,p,-2147483648,0,n\r\n", true, 1},
        {"a name leaving the media folder", 5, "1,..\\t.plr,p,0,0,n\r\n", false, 0},
        {"an absolute name", 5, "1,t,p,0,0,/etc/n\r\n", false, 0},
        {"records before the bad line stay", 5, good + "2,t,p,oops\r\n" + good, false, 1},
        {"duplicate id", 5, good + "3,t,p,0,0,n\r\n" + good, false, 2},
        {"a line of 254 characters", 5, "1,t,p,0,0," + std::string(244, 'n') + "\r\n", true, 1},
        {"a line of 255 characters", 5, "1,t,p,0,0," + std::string(245, 'n') + "\r\n", false, 0},
    };
    for (const LineCase& k : cases) {
        // Names the failing case in the output, since all cases share the same two checks.
        SCOPED_TRACE(k.name);
        Write(k.line);
        bool loaded = false;
        EXPECT_EQ(CountOf(k.kind, &loaded), k.count);
        EXPECT_EQ(loaded, k.loads);
    }
}

TEST_F(CatalogTest, LastFieldKeepsItsCommasAndTextKeepsBlanks) {
    // The blank before 12 is skipped by ReadIndex and the letters after it by the number reader,
    // so the id is 12. The blank before thumb.plr is part of the name and stays, while the one
    // before 7x is skipped as white space of a number. The nameplate takes the rest of the line
    // with its commas.
    auto index = Make<GMStuffIndex>(" 12abc, thumb.plr,pic.plr, 7x,-3,name.plr,with,commas\r\n");
    ASSERT_EQ(index->Count(), 1);
    const GMStuffItem* item = index->GetItem(12);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->thumbnail, " thumb.plr");
    EXPECT_EQ(item->x, 7);
    EXPECT_EQ(item->y, -3);
    EXPECT_EQ(item->nameplate, "name.plr,with,commas");
}

TEST_F(CatalogTest, DamagedIndexKeepsItsFirstRecordsAndNeverLoads) {
    // The third line has no comma after b, so its picture field cannot be read. Reading stops
    // there and the sound fourth line is never reached.
    auto index = Make<GMStuffIndex>("1,a,b,0,0,n\r\n2,a,b,0,0,n\r\n3,a,b\r\n4,a,b,0,0,n\r\n");
    EXPECT_EQ(index->Count(), 2);
    EXPECT_FALSE(index->IsLoaded());
    // Read again at each use: the second reading stops at the first id, already there.
    Write("1,a,b,0,0,n\r\n2,a,b,0,0,n\r\n3,a,b,0,0,n\r\n");
    // The file now holds three good lines, but Count reads it again into a table that still has
    // ids 1 and 2. Id 1 is refused as a duplicate, so id 3 is never added and the index stays
    // unloaded.
    EXPECT_EQ(index->Count(), 2);
    EXPECT_EQ(index->GetItem(3), nullptr);
    EXPECT_FALSE(index->IsLoaded());
    // Unload leaves an index that never loaded as it is.
    index->Unload();
    // Unload returns early when the loaded state is not set, so the two records stay in the table.
    EXPECT_EQ(index->Count(), 2);
}

TEST_F(CatalogTest, UnloadEmptiesAndTheNextUseReadsAgain) {
    auto index = Make<GMColorIndex>(kSamples[1]);
    ASSERT_EQ(index->Count(), 2);
    index->Unload();
    EXPECT_FALSE(index->IsLoaded());
    // Items does not load, so it shows the emptied table; a call to Count here would read the file
    // again.
    EXPECT_TRUE(index->Items().empty());
    Write("5,t,1,2,3,n\r\n");
    // Id 5 comes from the rewritten file. It can load because Unload cleared the old records as
    // well as the state; with those left in place the count would be 3.
    EXPECT_EQ(index->Count(), 1);
    EXPECT_NE(index->GetItem(5), nullptr);
}

TEST_F(CatalogTest, FastMediaIsReadUnderTheFastPath) {
    Put("Fast/Test/test.idx", "8,t,1,2,3,n\r\n");
    // The ordinary file is left empty, so a count of 1 can only come from the file under the fast
    // path.
    Write("");
    GMColorIndex index("Test\\test.idx", k_FastMedia, nullptr, -10);
    EXPECT_EQ(index.Count(), 1);
}

TEST_F(CatalogTest, MissingFileThrows) {
    GMHairIndex index("Test\\missing.idx", 0, nullptr, -10);
    // Both Count and GetItem load first, so the exception surfaces at the first use, not when the
    // index is built.
    EXPECT_THROW(index.Count(), VLMissingMediaException);
    EXPECT_THROW(index.GetItem(1), VLMissingMediaException);
    try {
        index.Load();
    } catch (const VLMissingMediaException& e) {
        // The message gives the location as well as the name, which shows that the ordinary media
        // path was searched.
        EXPECT_NE(e.GetMessage().find("Media: Test\\missing.idx missing"), std::string::npos);
    }
    // A catalog name that leaves the media folder is never opened.
    Put("outside.idx", "1,t,p,b,0,0,n\r\n");
    // The file exists and holds a complete hair record, so the exception comes from the check on
    // the name and not from a missing file.
    GMHairIndex outside("..\\outside.idx", 0, nullptr, -10);
    EXPECT_THROW(outside.Count(), VLMissingMediaException);
}

// The fuzz seeds: each sample and damaged copies of it, first byte the kind. The committed corpus
// must be what this writes (CORVELLA_WRITE_SEEDS rewrites it).
TEST_F(CatalogTest, SeedsAreTheSamplesAndTheirDamagedCopies) {
    // Pairs of file name and content, built first and checked in one loop afterwards.
    std::vector<std::pair<std::string, std::string>> seeds;
    const char* names[] = {"body", "color", "eyeshadow", "hair", "lipstick", "stuff"};
    for (int kind = 0; kind < 6; ++kind) {
        const std::string sample = kSamples[kind];
        // Everything up to and including the first line break. For body and hair that is the
        // comment line, for the other kinds it is the first record.
        const std::string first = sample.substr(0, sample.find('\n') + 1);
        // The kind is stored as a raw byte, so body seeds begin with a zero byte. The length
        // constructor keeps it, where a plain C string would end there.
        auto seed = [&](const char* what, const std::string& text) {
            seeds.emplace_back(std::string(names[kind]) + "_" + what + ".idx",
                               std::string(1, char(kind)) + text);
        };
        seed("sample", sample);
        // The second copy starts over with id 1, which is already in the table, so reading stops
        // there.
        seed("duplicate_id", sample + sample);
        std::string noComma = sample;
        // Removes the comma before the last nameplate. The number in front of it then has no comma
        // to end at, and the last record is refused.
        noComma.erase(noComma.rfind(','), 1);
        seed("missing_comma", noComma);
        // The number field before the nameplate, beyond what it may hold.
        std::string range = sample;
        // The last two commas of the sample enclose the number before the final nameplate, and
        // only the digits between them are replaced. For colour and eyeshadow that is blue, where
        // 256 is one too many for a byte; for lipstick it is the opacity, where 256 is over 100.
        // The other kinds hold 32-bit numbers there, so they need 4294967296.
        const size_t last = range.rfind(',');
        const size_t before = range.rfind(',', last - 1);
        range.replace(before + 1, last - before - 1,
                      (kind == 1 || kind == 2 || kind == 4) ? "256" : "4294967296");
        seed("out_of_range", range);
        // More than 300 characters cannot fit the line limit of 254, so reading stops after the
        // first line.
        seed("overlong_line", first + "7," + std::string(300, 'x') + "\r\n");
    }
    // Being set is enough, even to an empty value.
    const bool write = std::getenv("CORVELLA_WRITE_SEEDS") != nullptr;
    const char* source = std::getenv("CORVELLA_SOURCE_DIR");
    // Needed when writing too, because the path below is built from it and must not start from
    // null.
    ASSERT_NE(source, nullptr);
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        kittest::Bytes data(bytes.begin(), bytes.end());
        if (write)
            kittest::WriteSeed("catalog_index", name.c_str(), data);
        // Read back after any writing, so a run that rewrites the corpus also checks what reached
        // the disk. Binary mode keeps the carriage returns and the leading kind byte as they are.
        // A file that cannot be opened gives an empty string, which no seed equals.
        std::ifstream in(std::filesystem::path(source) / "fuzz" / "corpus" / "catalog_index" / name,
                         std::ios::binary);
        std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, bytes);
        // Only the samples themselves load.
        Write(bytes.substr(1));
        // The index gets the seed without its first byte, which only selects the class below.
        bool loaded = false;
        const int kind = bytes[0];
        // Returns nothing, unlike the helper in CountOf, because the number of records differs
        // from seed to seed and only the loaded state is compared.
        auto run = [&](auto&& index) {
            index.Count();
            loaded = index.IsLoaded();
        };
        switch (kind) {
        case 0:
            run(GMBodyIndex("Test\\test.idx", 0, nullptr, -10));
            break;
        case 1:
            run(GMColorIndex("Test\\test.idx", 0, nullptr, -10));
            break;
        case 2:
            run(GMEyeshadowIndex("Test\\test.idx", 0, nullptr, -10));
            break;
        case 3:
            run(GMHairIndex("Test\\test.idx", 0, nullptr, -10));
            break;
        case 4:
            run(GMLipstickIndex("Test\\test.idx", 0, nullptr, -10));
            break;
        default:
            run(GMStuffIndex("Test\\test.idx", 0, nullptr, -10));
            break;
        }
        // The seed name decides the expectation: a new kind of damage must not have _sample in its
        // name, and it has to stop the reading for all six kinds.
        EXPECT_EQ(loaded, name.find("_sample") != std::string::npos);
    }
}

} // namespace
