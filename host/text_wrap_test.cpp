// Message texts broken into lines for boxes that show them unwrapped.
#include "host/text_wrap.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Besides plain wrapping, the cases hold empty text, a line exactly as long as the width (11),
// existing line ends, a word longer than the width, and width 0, which turns wrapping off.
TEST(WrapForBox, BreaksAtBlanksSoNoLinePassesTheWidth) {
    const struct {
        const char* text;
        size_t width;
        const char* wrapped;
    } cases[] = {
        {"", 10, ""},
        {"short", 10, "short"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"exactly ten", 11, "exactly ten"},
        {"kept\nline ends stay here", 10, "kept\nline ends\nstay here"},
        {"averyveryverylongword and more", 8, "averyveryverylongword\nand more"},
        {"no width", 0, "no width"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::WrapForBox(c.text, c.width), c.wrapped) << c.text;
}

TEST(WrapForBox, AQuestionOfTheTitleFitsAndLosesNothingButBlanks) {
    const std::string text =
        "You must open a face file before you can view a scene.  Would you like to open a face file now?";
    const std::string wrapped = host::WrapForBox(text, 60);
    std::istringstream lines(wrapped);
    std::string line, joined;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 60u) << line;
        // Each line end replaced one blank, so joining with one blank restores the text. Of the
        // two blanks after "scene." the second becomes the line end and the first stays, making a
        // line of 55.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text);
}

} // namespace
