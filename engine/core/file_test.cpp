/*
 * Tests the file layer against a real temporary folder: opening, editing, error codes, the folder
 * behind each location kind, and names made from patterns. The fixture makes the folder afresh for
 * each test and points the base, media and fast paths into it, and the tests compare what the
 * engine answers with what is on disk. Message boxes are recorded instead of shown, so they can be
 * counted and read. Write errors are injected through the host just before the call that should
 * meet them.
 */
#include "engine/core/file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/core/file_maker.h"
#include "engine/core/file_test_support.h"
#include "host/dialogs.h"
#include "host/files.h"

namespace {

constexpr uint32_t kText = 0x54455854; // "TEXT"
constexpr uint32_t kAny = 0x3F3F3F3F;  // "????"

using host::headless::MessageBoxCalls;

TEST_F(FileTest, MissingReadOnlyFileFailsTwiceWithOneBoxEachTime) {
    TFile file("Nothing\\here.txt", kLocationMedia, 0, kText, kAny);
    EXPECT_EQ(file.Open(), 0);
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_EQ(MessageBoxCalls()[0].text, root + "Media\\Nothing\\here.txt");
    EXPECT_EQ(MessageBoxCalls()[0].caption, "File Missing");
    EXPECT_EQ(MessageBoxCalls()[0].flags, host::kMB_OK);

    char buffer[4];
    // The failed open shows differently in each call: no bytes from Read, 0 from Seek and -1 from
    // Tell.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(file.Seek(2), 0);
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(Boxes(), 4u); // each later call tried again
    // A missing file in mode 0 sets no error code, so the return values and the box are the only
    // signs of it.
    EXPECT_EQ(file.fError, TFile::kNoError);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(Exists("Media/Nothing/here.txt"));
}

TEST_F(FileTest, ReadWriteFileIsCreatedEmptyAndEdited) {
    TFile file("Saved.dat", kLocationBase, 1, kText, kAny);
    ASSERT_EQ(file.Open(), 1);
    EXPECT_EQ(file.GetState() & TFile::kOpenState, TFile::kOpenState);
    EXPECT_EQ(Get("Saved.dat"), "");
    EXPECT_EQ(file.Open(), 1); // already open
    EXPECT_EQ(file.Write("0123456789", 10), 10u);
    EXPECT_EQ(file.Tell(), 10);
    EXPECT_EQ(file.GetLength(), 10);
    EXPECT_EQ(file.Seek(4), 4);
    file.SeekRelative(2);
    // The position is 4 + 2 = 6 here, so the cut keeps 012345 of the ten digits.
    file.Truncate();
    EXPECT_EQ(file.Seek(1), 1);
    char buffer[16] = {};
    // From position 1 to the end of six bytes there are five, although sixteen were asked for.
    // Such a short read is no error, and fError is still 0 below.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "12345");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(file.Close(), 1);
    // Closing a file that is already closed also answers 1.
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(Get("Saved.dat"), "012345");
    EXPECT_EQ(file.fError, TFile::kNoError);
    EXPECT_EQ(Boxes(), 0u);

    EXPECT_TRUE(file.Delete());
    EXPECT_FALSE(Exists("Saved.dat"));
    EXPECT_FALSE(file.Delete());
}

TEST_F(FileTest, WriteToReadOnlyFileSetsCode100AndKeepsAnEarlierCode) {
    Put("Media/a.txt", "abc");
    TFile file("a.txt", kLocationMedia, 0, kText, kAny);
    EXPECT_EQ(file.Write("x", 1), 0u);
    EXPECT_EQ(file.fError, TFile::kOtherError);
    EXPECT_EQ(Get("Media/a.txt"), "abc");
    char c;
    EXPECT_EQ(file.Read(&c, 1), 1u); // the file stays usable

    TFile full("a.txt", kLocationMedia, 0, kText, kAny);
    // Truncate meets the injected error even in mode 0. That gives the object a disk-full code,
    // which the refused Write after it must not replace with 100.
    host::FailNextFileWrite(ENOSPC);
    full.Truncate();
    ASSERT_EQ(full.fError, TFile::kDiskFull);
    EXPECT_EQ(full.Write("x", 1), 0u);
    EXPECT_EQ(full.fError, TFile::kDiskFull);
}

TEST_F(FileTest, WriteFailuresPickTheirCodes) {
    // Codes 1 and 2 replace whatever was set; 100 only fills an empty code.
    struct Step {
        int systemError;
        int32_t code;
    } steps[] = {{EIO, TFile::kOtherError},     {ENOSPC, TFile::kDiskFull}, {EIO, TFile::kDiskFull},
                 {EACCES, TFile::kDriveLocked}, {0, TFile::kDriveLocked},   {ENOSPC, TFile::kDiskFull}};
    TFile file("w.bin", kLocationBase, 1, kText, kAny);
    // All steps share one object, so each starts from the code the last one left: EIO fills the
    // empty code with 100, ENOSPC replaces it with 1, the next EIO leaves 1 alone, and EACCES
    // replaces it with 2. The successful write clears nothing, and ENOSPC then turns 2 back into
    // 1.
    for (const Step& step : steps) {
        host::FailNextFileWrite(step.systemError);
        uint32_t written = file.Write("abcd", 4);
        EXPECT_EQ(written, step.systemError ? 0u : 4u);
        EXPECT_EQ(file.fError, step.code) << step.systemError;
    }
    // Only the step with system error 0 reached the disk. Had a failed write moved the position,
    // there would be a gap before these four bytes.
    EXPECT_EQ(Get("w.bin"), "abcd");
}

TEST_F(FileTest, EachLocationKindResolvesItsFolder) {
    struct Case {
        int32_t location;
        std::string path;
    } cases[] = {{kLocationAsGiven, "pic.plr"},
                 {kLocationUser, "pic.plr"},
                 {kLocationMedia, root + "Media\\pic.plr"},
                 {kLocationFast, root + "Fast\\pic.plr"},
                 {kLocationBase, root + "pic.plr"}};
    for (const Case& c : cases) {
        TFile file("pic.plr", c.location, 0, kText, kAny);
        ASSERT_NE(file.GetResolvedPath(), nullptr);
        EXPECT_EQ(file.GetResolvedPath(), c.path) << c.location;
    }
    // An unknown kind has no path at all, so even mode 1, which creates missing files, creates
    // nothing, and the write ends with code 100.
    for (int32_t bad : {-1, 5, 99}) {
        TFile file("pic.plr", bad, 1, kText, kAny);
        EXPECT_EQ(file.GetResolvedPath(), nullptr);
        EXPECT_EQ(file.Open(), 0);
        EXPECT_EQ(file.Write("x", 1), 0u);
        EXPECT_EQ(file.fError, TFile::kOtherError);
    }
    EXPECT_FALSE(Exists("pic.plr"));
}

TEST_F(FileTest, MediaNamesMatchWithoutRegardToCase) {
    Put("Media/Cursors/Pointer.PLR", "cursor");
    // The name differs from the one on disk in the case of both its folder and its file part, and
    // in its separator, so each part has to be matched.
    TFile file("cursors\\POINTER.plr", kLocationMedia, 0, kText, kAny);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 6), 6u);
    EXPECT_STREQ(buffer, "cursor");
    EXPECT_EQ(Boxes(), 0u);
}

TEST_F(FileTest, NamesThatDoNotFitAreRefusedNotCut) {
    std::string longName(300, 'n');
    TFile file(longName.c_str(), kLocationBase, 1, kText, kAny);
    EXPECT_EQ(file.GetResolvedPath(), nullptr);
    EXPECT_EQ(file.Open(), 0);
    // GetName still shows the cut text, which is as much as the buffer holds beside its
    // terminator. It serves for messages but is not opened, since a cut name could belong to
    // another file.
    EXPECT_EQ(std::strlen(file.GetName()), kFolderNameSize - 1);

    // A folder and a name that fit their buffers always fit the joined one; a longer name
    // handed straight in does not.
    std::string folder = root + std::string(200, 'f') + "\\";
    // The folder must exist before SetMediaPath is called: a full path to a missing folder would
    // be put under the base, and the lengths computed below would no longer hold.
    std::filesystem::create_directories(root + std::string(200, 'f'));
    ASSERT_TRUE(SetMediaPath(folder.c_str()));
    // Folder and name together fill the joined buffer exactly here, which leaves no room for the
    // terminator. With one character less, on the next line, the path just fits.
    EXPECT_EQ(MakeMediaPath(std::string(kJoinedPathSize - folder.size(), 'x').c_str()), nullptr);
    EXPECT_NE(MakeMediaPath(std::string(kJoinedPathSize - folder.size() - 1, 'x').c_str()), nullptr);
    EXPECT_NE(MakeMediaPath("short"), nullptr);
}

TEST_F(FileTest, FileNameIsTheTextAfterTheLastSeparator) {
    // Both the backslash and the slash count as separators, and a name that ends in one has an
    // empty file name.
    struct Case {
        const char* name;
        const char* fileName;
    } cases[] = {{"Scenes\\Face\\eyes.plr", "eyes.plr"},
                 {"eyes.plr", "eyes.plr"},
                 {"Scenes\\", ""},
                 {"/home/me/pic.bmp", "pic.bmp"},
                 {"", ""}};
    // The result may point into the temporary TFile, which lives until the end of the whole
    // comparison.
    for (const Case& c : cases)
        EXPECT_STREQ(TFile(c.name, 0, 0, kText, kAny).GetFileName(), c.fileName) << c.name;
    EXPECT_STREQ(TFile(nullptr, 0, 0, kText, kAny).GetName(), "");
}

TEST_F(FileTest, ReportOpenFailureRunsTheCursorHooksAroundItsBox) {
    // The hooks are plain function pointers, so the lambdas cannot capture anything, and the trace
    // has to be static. It is cleared because a static keeps its text when the test is run again.
    static std::string trace;
    trace.clear();
    SetFileBoxHooks([] { trace += "before "; }, [] { trace += "after"; });
    TFile("Looks\\face.cvb", kLocationUser, 0, kText, kAny).ReportOpenFailure();
    // The hooks outlive the TFile and this test, so they are taken off before another test shows a
    // box.
    SetFileBoxHooks(nullptr, nullptr);
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_EQ(MessageBoxCalls()[0].text, "File Open failed in file Looks\\face.cvb");
    EXPECT_EQ(MessageBoxCalls()[0].caption, "Could Not Open File");
    EXPECT_EQ(trace, "before after");
}

TEST_F(FileTest, SetMediaPathTakesFullFoldersAsGivenAndTheRestFromTheBase) {
    Put("Existing/x", "");
    std::string full = root + "Existing/";
    struct Case {
        const char* path;
        std::string stored;
    } cases[] = {{".\\Media\\", root + "Media\\"},
                 {nullptr, root},
                 {full.c_str(), full},
                 {"Other\\", root + "Other\\"},
                 {".\\Data", root + "Data"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(SetMediaPath(c.path));
        EXPECT_EQ(GetMediaPath(), c.stored) << (c.path ? c.path : "null");
        ASSERT_TRUE(SetFastPath(c.path));
        EXPECT_EQ(GetFastPath(), c.stored);
    }
    // A full name without its final separator, or of no existing folder, goes under the base.
    std::string bare = root + "Existing";
    SetMediaPath(bare.c_str());
    // The base is put before the whole name, even though that name is already a full one: with a
    // root of /tmp/e/ the result is /tmp/e//tmp/e/Existing.
    EXPECT_EQ(GetMediaPath(), root + bare);
    // Too long: refused, the old one kept.
    SetMediaPath(".\\Media\\");
    EXPECT_FALSE(SetMediaPath(std::string(300, 'm').c_str()));
    EXPECT_EQ(GetMediaPath(), root + "Media\\");
    SetBasePath(nullptr);
    EXPECT_STREQ(GetBasePath(), ".\\");
}

TEST_F(FileTest, JoinedPathsShareOneBuffer) {
    const char* media = MakeMediaPath("a.plr");
    const char* fast = MakeFastPath("b.plr");
    EXPECT_EQ(media, fast);
    // Making the fast path has overwritten the media path, so the first pointer now shows the
    // second text. A caller that needs both must copy one before it makes the other.
    EXPECT_EQ(std::string(media), root + "Fast\\b.plr");
    EXPECT_EQ(std::string(MakeBasePath("c")), root + "c");
    EXPECT_EQ(MakeBasePath(nullptr), nullptr);
}

TEST_F(FileTest, FindMediaFileTriesTheKindsCandidatesInOrder) {
    EXPECT_EQ(FindMediaFile("f.wav", kLocationFast, true), nullptr);
    Put("Media/f.wav", "m");
    // The fast folder is still empty, so the search goes on to the media folder. The answer keeps
    // the caller's spelling, F.WAV, although the file on disk is f.wav.
    EXPECT_EQ(std::string(FindMediaFile("F.WAV", kLocationFast, true)), root + "Media\\F.WAV");
    Put("Fast/f.wav", "f");
    EXPECT_EQ(std::string(FindMediaFile("f.wav", kLocationFast, true)), root + "Fast\\f.wav");
    EXPECT_EQ(std::string(FindMediaFile("f.wav", kLocationMedia, true)), root + "Media\\f.wav");
    // The base kind has no other folder to fall back on: the file is in Fast and Media by now, but
    // not in the base folder.
    EXPECT_EQ(FindMediaFile("f.wav", kLocationBase, true), nullptr);

    // Kinds 0 and 1: the name itself, then the fast and media folders.
    const char* name = "f.wav";
    // This compares pointers: the caller's own string comes back, not a copy in the shared buffer,
    // so it is good only as long as the caller keeps it.
    EXPECT_EQ(FindMediaFile(name, kLocationUser, false), name);
    EXPECT_EQ(std::string(FindMediaFile(name, kLocationAsGiven, true)), root + "Fast\\f.wav");
    std::string direct = Put("f.wav", "d");
    EXPECT_EQ(FindMediaFile(direct.c_str(), kLocationAsGiven, true), direct.c_str());

    // Unchecked, the first candidate comes back untested.
    EXPECT_EQ(std::string(FindMediaFile("none.wav", kLocationFast, false)), root + "Fast\\none.wav");
    EXPECT_EQ(FindMediaFile(nullptr, kLocationMedia, false), nullptr);
    EXPECT_EQ(FindMediaFile("f.wav", 9, false), nullptr);
    EXPECT_EQ(FileExists((root + "Fast\\F.wav").c_str()), 1);
    // A folder does not count as an existing file.
    EXPECT_EQ(FileExists((root + "Fast").c_str()), 0);
}

TEST(FileMaker, FillsItsPatternIntoItsOwnBuffer) {
    VLFileMakerEx up("FaceMenu\\%s_btn_up.plr");
    VLFileMakerEx down("FaceMenu\\%s_btn_dn.plr");
    char* a = up.Make(1, "eyes");
    char* b = down.Make(1, "lips");
    EXPECT_STREQ(a, "FaceMenu\\eyes_btn_up.plr");
    EXPECT_STREQ(b, "FaceMenu\\lips_btn_dn.plr");
    // GetName hands out the result of the last Make, in the same buffer.
    EXPECT_EQ(up.GetName(), a);
    EXPECT_STREQ(VLFileMakerEx("Quiz\\q%02d.txt").Make(1, 7), "Quiz\\q07.txt");
    EXPECT_STREQ(VLFileMakerEx(nullptr).Make(0), "");

    // A name that would be cut is not handed out.
    std::string big(300, 'b');
    // The refused name also empties the maker's buffer, so the text that a points to is gone after
    // this call.
    EXPECT_STREQ(up.Make(1, big.c_str()), "");
    // Here the pattern itself is too long, and Make gives an empty name without formatting
    // anything.
    EXPECT_STREQ(VLFileMakerEx(big.c_str()).Make(0), "");
}

TEST(MediaNames, FromDocumentsMustStayInsideTheirRoot) {
    // Names that climb out through .. and names that start at the file system's root are refused,
    // and so is null.
    EXPECT_TRUE(IsContainedMediaName("Catalog\\hair01.plr"));
    EXPECT_FALSE(IsContainedMediaName("..\\..\\etc\\passwd"));
    EXPECT_FALSE(IsContainedMediaName("/etc/passwd"));
    EXPECT_FALSE(IsContainedMediaName(nullptr));
}

} // namespace
