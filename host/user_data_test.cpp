/*
 * Runs the folder choice against real directories under a temporary root. SetUp makes the root and
 * remembers XDG_DATA_HOME, the tests change the environment as they need, and TearDown puts the
 * variable back and deletes the root.
 */
#include "host/user_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class UserDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvella-userdata-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fRoot = pattern + "/";
        const char* xdg = std::getenv("XDG_DATA_HOME");
        // Unset and empty are different states, so a flag records which one TearDown has to
        // restore.
        fHadXdg = xdg != nullptr;
        if (xdg)
            fXdg = xdg;
    }
    void TearDown() override {
        if (fHadXdg)
            setenv("XDG_DATA_HOME", fXdg.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    std::string fRoot, fXdg;
    bool fHadXdg = false;
};

TEST_F(UserDataTest, AWritableProgramFolderKeepsTheUserData) {
    // SetUp made only the root, so the program folder has to be made here to be writable.
    fs::create_directories(fRoot + "program");
    EXPECT_EQ(host::UserDataFolder(fRoot + "program"), fRoot + "program/");
    // Nothing is left behind by the test of the folder.
    EXPECT_TRUE(fs::is_empty(fRoot + "program"));
}

TEST_F(UserDataTest, AFolderThatCannotTakeFilesSendsItToTheDataHome) {
    // A missing program folder cannot take files, for root too.
    setenv("XDG_DATA_HOME", (fRoot + "data").c_str(), 1);
    EXPECT_EQ(host::UserDataFolder(fRoot + "missing"), fRoot + "data/corvella/");
    EXPECT_TRUE(fs::is_directory(fRoot + "data/corvella"));
}

TEST_F(UserDataTest, ARelativeDataHomeIsPassedOverForHome) {
    setenv("XDG_DATA_HOME", "relative/place", 1);
    const char* home = std::getenv("HOME");
    // Copied into a string because setenv may invalidate the pointer getenv gave.
    const std::string saved = home ? home : "";
    setenv("HOME", (fRoot + "home").c_str(), 1);
    // The missing program folder rules out the first choice and the relative path the second,
    // leaving HOME.
    EXPECT_EQ(host::UserDataFolder(fRoot + "missing"), fRoot + "home/.local/share/corvella/");
    if (home)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
}

} // namespace
