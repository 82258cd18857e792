/*
 * Checks the host file calls against the real file system, comparing both returned values and what
 * is left on disk. The plain tests cover the error mapping and the name check, which need no
 * files. The others run in a fixture that makes a fresh temporary folder before each test and
 * removes it afterwards, so they cannot see each other's files. Failures that permissions cannot
 * produce for the superuser are injected, and each injection has to be consumed within its test
 * because it is held in process-wide state.
 */
#include "host/files.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class HostFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and root
        // is set only once the folder exists.
        std::string pattern = (fs::temp_directory_path() / "corvella-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // Owner rights are added back to the root before removal. The error_code overloads keep a
        // failed cleanup from throwing out of TearDown.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    std::string Put(const std::string& relative, const std::string& bytes) {
        fs::path path = fs::path(root) / relative;
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // A file that cannot be opened reads as an empty string, so comparing with expected text also
    // detects a missing file.
    std::string Get(const std::string& relative) {
        std::ifstream in(fs::path(root) / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string root;
};

// EBUSY stands for a sharing conflict and shares the general code with errors such as ENOENT;
// callers that must tell them apart need systemError.
TEST(HostFileErrors, MapToTheEngineCodes) {
    struct Case {
        int systemError;
        int code;
    } cases[] = {{0, host::kFileErrorNone},         {ENOSPC, host::kFileErrorNoSpace},
                 {EDQUOT, host::kFileErrorNoSpace}, {EROFS, host::kFileErrorRefused},
                 {EACCES, host::kFileErrorRefused}, {EPERM, host::kFileErrorRefused},
                 {ENOENT, host::kFileErrorOther},   {EIO, host::kFileErrorOther},
                 {EBUSY, host::kFileErrorOther}};
    for (const Case& c : cases)
        EXPECT_EQ(host::FileErrorCode(c.systemError), c.code) << c.systemError;
}

// Covers both separators. "..foo\bar.." passes because whole components are compared, and "a/../b"
// is refused although it would resolve inside the root.
TEST(HostFileNames, ContainedNamesStayInsideTheirRoot) {
    struct Case {
        const char* name;
        bool contained;
    } cases[] = {{"Cursors\\pointer.plr", true},
                 {"a/b/c.txt", true},
                 {"..foo\\bar..", true},
                 {"a\\.\\b", true},
                 {"", false},
                 {"\\etc\\passwd", false},
                 {"/etc/passwd", false},
                 {"C:\\Windows\\x", false},
                 {"..\\secret", false},
                 {"Media\\..\\..\\x", false},
                 {"a/../b", false},
                 {"a\\..", false}};
    for (const Case& c : cases)
        EXPECT_EQ(host::IsContainedName(c.name), c.contained) << c.name;
    EXPECT_FALSE(host::IsContainedName(nullptr));
}

TEST_F(HostFiles, ResolvesBackslashesAndLetterCase) {
    Put("Media/Cursors/Pointer.PLR", "x");
    EXPECT_EQ(host::ResolvePath((root + "\\media\\CURSORS\\pointer.plr").c_str()),
              root + "/Media/Cursors/Pointer.PLR");
    // A missing leaf keeps its spelling below the matched folders, so it can be created there.
    EXPECT_EQ(host::ResolvePath((root + "/MEDIA\\new.TXT").c_str()), root + "/Media/new.TXT");
    // "missing" has no match, so the search stops and "Cursors" keeps its spelling; the closing
    // backslash survives as a slash.
    EXPECT_EQ(host::ResolvePath((root + "\\missing\\Cursors\\").c_str()), root + "/missing/Cursors/");
    EXPECT_TRUE(host::FileExists((root + "\\MEDIA\\cursors\\POINTER.plr").c_str()));
    EXPECT_TRUE(host::FolderExists((root + "\\media\\cursors\\").c_str()));
    // The path resolves in both of these cases; the answer is false because the entry is of the
    // other kind.
    EXPECT_FALSE(host::FileExists((root + "\\media\\cursors").c_str()));
    EXPECT_FALSE(host::FolderExists((root + "\\media\\cursors\\pointer.plr").c_str()));
}

// Needs a file system that tells letter case apart, otherwise the three Put calls would write one
// file.
TEST_F(HostFiles, AnExactNameWinsOverOthersInOtherCase) {
    Put("dir/ABC", "upper");
    Put("dir/abc", "lower");
    Put("dir/Abc", "mixed");
    EXPECT_EQ(host::ResolvePath((root + "/dir/abc").c_str()), root + "/dir/abc");
    // Without an exact one the first in name order is taken, the same on every run.
    EXPECT_EQ(host::ResolvePath((root + "/dir/aBC").c_str()), root + "/dir/ABC");
}

TEST_F(HostFiles, ReadOnlyOpenNeedsAnExistingRegularFile) {
    host::FileError error;
    EXPECT_EQ(host::OpenForReading((root + "/none").c_str(), &error), host::kNoFile);
    EXPECT_EQ(error.code, host::kFileErrorOther);
    EXPECT_EQ(error.systemError, ENOENT);
    EXPECT_FALSE(fs::exists(root + "/none"));

    // The system lets a folder be opened read-only, so this EISDIR comes from the file type check
    // made after the open.
    EXPECT_EQ(host::OpenForReading(root.c_str(), &error), host::kNoFile);
    EXPECT_EQ(error.systemError, EISDIR);

    // A pipe would block the reader for ever.
    std::string pipe = root + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(host::OpenForReading(pipe.c_str(), &error), host::kNoFile);
    // Opening for writing must refuse the pipe too, and must not take the existing name for a
    // missing file to create.
    EXPECT_EQ(host::OpenForReadWrite(pipe.c_str(), &error, nullptr), host::kNoFile);
}

TEST_F(HostFiles, ReadWriteOpenCreatesAndEditsTheFile) {
    std::string path = root + "/made.bin";
    host::FileError error;
    bool created = false;
    host::FileHandle f = host::OpenForReadWrite(path.c_str(), &error, &created);
    ASSERT_NE(f, host::kNoFile);
    EXPECT_TRUE(created);
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(host::WriteFile(f, "hello world", 11, &error), 11u);
    // Cutting at 5 leaves "hello". The end is then 5, two back from there is 3, and the read
    // returns the two bytes "lo"; the zeroed buffer supplies the terminator for the string
    // comparison.
    EXPECT_EQ(host::SeekFile(f, 5, host::SeekFrom::Start), 5);
    EXPECT_TRUE(host::TruncateFile(f, &error));
    EXPECT_EQ(host::SeekFile(f, 0, host::SeekFrom::End), 5);
    EXPECT_EQ(host::SeekFile(f, -2, host::SeekFrom::Current), 3);
    char buffer[8] = {};
    EXPECT_EQ(host::ReadFile(f, buffer, sizeof buffer, &error), 2u);
    EXPECT_STREQ(buffer, "lo");
    // At the end of the file a read gives 0 with no error, unlike a failed one.
    EXPECT_EQ(host::ReadFile(f, buffer, sizeof buffer, &error), 0u);
    EXPECT_EQ(error.code, host::kFileErrorNone);
    // A position before the start is refused.
    EXPECT_EQ(host::SeekFile(f, -1, host::SeekFrom::Start), -1);
    host::CloseFile(f);

    f = host::OpenForReadWrite(path.c_str(), &error, &created);
    ASSERT_NE(f, host::kNoFile);
    // created was true from the first open, so false here shows that the call resets it.
    EXPECT_FALSE(created);
    host::CloseFile(f);
    EXPECT_TRUE(host::DeleteFile(path.c_str()));
    EXPECT_FALSE(host::DeleteFile(path.c_str()));
}

// All the handles belong to one process, which works because the locks go with each open and not
// with the process.
TEST_F(HostFiles, ReadersShareAndAWriterStandsAlone) {
    std::string path = Put("shared.txt", "abc");
    host::FileError error;
    host::FileHandle a = host::OpenForReading(path.c_str(), &error);
    host::FileHandle b = host::OpenForReading(path.c_str(), &error);
    ASSERT_NE(a, host::kNoFile);
    ASSERT_NE(b, host::kNoFile);
    // The exclusive lock cannot be had while readers hold theirs, and the call fails at once
    // instead of waiting for them.
    EXPECT_EQ(host::OpenForReadWrite(path.c_str(), &error, nullptr), host::kNoFile);
    EXPECT_EQ(error.code, host::kFileErrorOther);
    host::CloseFile(a);
    host::CloseFile(b);

    // Closing both readers released their locks, so the same open now succeeds.
    host::FileHandle w = host::OpenForReadWrite(path.c_str(), &error, nullptr);
    ASSERT_NE(w, host::kNoFile);
    EXPECT_EQ(host::OpenForReading(path.c_str(), &error), host::kNoFile);
    host::CloseFile(w);
    host::FileHandle r = host::OpenForReading(path.c_str(), &error);
    EXPECT_NE(r, host::kNoFile);
    host::CloseFile(r);
}

// A refused open (a locked file or folder, a read-only medium) answers the engine's code 2 and
// neither makes nor changes a file. The failure is injected: permissions do not bind the superuser.
TEST_F(HostFiles, RefusedAccessGivesCode2) {
    const std::string existing = Put("locked/file.txt", "abc");
    const struct {
        const char* what;
        int systemError;
        std::string path;
        bool write;
    } cases[] = {
        {"locked file", EACCES, existing, true},
        {"locked folder", EACCES, root + "/locked/new.txt", true},
        {"read-only medium", EROFS, root + "/locked/new.txt", true},
        {"not permitted", EPERM, existing, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host::FailNextFileOpen(c.systemError);
        host::FileError error;
        // Starts as true so that a failed read/write open has to clear it. The reading case never
        // passes it on, which is why the check below looks at it only when c.write is set.
        bool created = true;
        const host::FileHandle f = c.write ? host::OpenForReadWrite(c.path.c_str(), &error, &created)
                                           : host::OpenForReading(c.path.c_str(), &error);
        EXPECT_EQ(f, host::kNoFile);
        EXPECT_EQ(error.code, host::kFileErrorRefused);
        EXPECT_EQ(error.systemError, c.systemError);
        EXPECT_FALSE(c.write && created);
    }
    // The injected error is taken before the create step, so the missing file must still be
    // missing.
    EXPECT_FALSE(fs::exists(root + "/locked/new.txt"));
    EXPECT_EQ(Get("locked/file.txt"), "abc");
    // The failure hit one open only.
    host::FileError error;
    const host::FileHandle f = host::OpenForReading(existing.c_str(), &error);
    EXPECT_NE(f, host::kNoFile);
    host::CloseFile(f);
}

TEST_F(HostFiles, AnInjectedFailureHitsOneWriteOnly) {
    host::FileError error;
    host::FileHandle f = host::OpenForReadWrite((root + "/f").c_str(), &error, nullptr);
    ASSERT_NE(f, host::kNoFile);
    host::FailNextFileWrite(ENOSPC);
    EXPECT_EQ(host::WriteFile(f, "abc", 3, &error), 0u);
    EXPECT_EQ(error.code, host::kFileErrorNoSpace);
    // The first call consumed the injection without writing, so this one stores all three bytes
    // and also clears the error left in the struct.
    EXPECT_EQ(host::WriteFile(f, "abc", 3, &error), 3u);
    EXPECT_EQ(error.code, host::kFileErrorNone);
    host::CloseFile(f);
}

} // namespace
