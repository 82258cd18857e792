/*
 * Checks the shared dialog rules with small inputs and expected results, then runs whole dialogs
 * to see that the hooks surround them. The rule tests are independent of each other. The hook test
 * changes process-wide state and has to clear it again before it ends.
 */
#include "host/file_dialogs.h"

#include "host/headless/headless_file_dialogs.h"

#include <gtest/gtest.h>

namespace {

TEST(FilePattern, MatchesWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.jpg", "photo.jpg", true},
        {"*.jpg", "PHOTO.JPG", true},
        {"*.JPG", "photo.jpg", true},
        {"*.jpg", "photo.jpeg", false},
        {"*.jpg", "photo.jpg.bak", false},
        {"*.jpg", ".jpg", true},
        {"*", "", true},
        {"?.bmp", "a.bmp", true},
        {"?.bmp", "ab.bmp", false},
        {"*.*", "noext", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"*.tga", "", false},
        {"", "", true},
        {"", "x", false},
    };
    // All cases share one expectation, so the message prints the pattern and name to show which
    // one failed.
    for (const Case& c : cases)
        EXPECT_EQ(host::MatchesFilePattern(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(FilePattern, FilterLooksAtTheFileNameOnly) {
    host::FileFilter filter{"Pictures", {"*.bmp", "*.tga"}};
    EXPECT_TRUE(host::MatchesFilter(filter, "/home/u/Pics.bmp/face.TGA"));
    // The folder ends in .bmp but the name "face" does not, so a match here would mean the whole
    // path was compared.
    EXPECT_FALSE(host::MatchesFilter(filter, "/home/u/pics.bmp/face"));
    // A filter without patterns matches nothing.
    EXPECT_FALSE(host::MatchesFilter(host::FileFilter{"None", {}}, "a.bmp"));
}

TEST(DefaultExtension, AddedOnlyToANameWithoutOne) {
    struct Case {
        const char* path;
        const char* ext;
        const char* result;
    } cases[] = {
        {"/tmp/untitled", "jpg", "/tmp/untitled.jpg"},
        {"/tmp/face.bmp", "jpg", "/tmp/face.bmp"},
        {"/tmp/face.", "jpg", "/tmp/face.jpg"},
        {"/tmp/.hidden", "jpg", "/tmp/.hidden.jpg"},
        {"/tmp.d/face", "jpg", "/tmp.d/face.jpg"},
        {"/tmp/face", "", "/tmp/face"},
        {"/tmp/", "jpg", "/tmp/"},
        {"", "jpg", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::WithDefaultExtension(c.path, c.ext), c.result) << c.path;
}

TEST(CustomColors, NewColourGoesFirstAndTheOldestDrops) {
    host::CustomColors colours{};
    for (uint32_t i = 0; i < 16; ++i)
        colours[i] = i + 1;
    host::RememberCustomColor(colours, 0xFF8000);
    // The slots held 1 to 16; the new colour pushes 16 out and leaves 15 in the last slot.
    EXPECT_EQ(colours[0], 0xFF8000u);
    EXPECT_EQ(colours[1], 1u);
    EXPECT_EQ(colours[15], 15u);
    host::RememberCustomColor(colours, 0x01FF8000); // the top byte is not part of the colour
    // Without the mask the colour would count as new and be inserted again, putting 0xFF8000 in
    // this slot instead of 1.
    EXPECT_EQ(colours[1], 1u);
    host::RememberCustomColor(colours, 7); // already there: nothing moves
    EXPECT_EQ(colours[0], 0xFF8000u);
}

TEST(NativeDialogHooks, FrameEveryDialog) {
    std::vector<std::string> events;
    host::SetNativeDialogHooks([&] { events.push_back("before"); }, [&] { events.push_back("after"); });
    host::headless::ResetFileDialogs();
    host::ShowOpenDialog({});
    uint32_t colour = 0;
    host::CustomColors custom{};
    host::ShowColorDialog("", colour, custom);
    host::ShowFolderDialog({});
    // The hooks capture the local events by reference, so they must be dropped before it goes out
    // of scope. Clearing them ahead of the save dialog also shows that empty hooks are skipped:
    // three dialogs leave six events and the fourth adds none.
    host::SetNativeDialogHooks(nullptr, nullptr);
    host::ShowSaveDialog({});
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after", "before", "after", "before", "after"}));
}

} // namespace
