/*
 * Checks which addresses may reach the desktop's opener, which arguments they become, and how a
 * detached child is started. The fixture builds a photo-service folder with one order page under a
 * fresh temporary directory and installs it as the global folder that file addresses are checked
 * against. Launches go to the headless recorder, which keeps the argument vectors and can be
 * scripted with an answer. SpawnDetached is tried with a real shell that reports on itself through
 * /proc.
 */
#include "host/browser.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/fuzz_seeds_test_support.h"
#include "host/headless/headless_browser.h"
#include "host/photo_service.h"

namespace fs = std::filesystem;

namespace {

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvella-browser-XXXXXX").string();
        // mkdtemp fills in the six X's inside the string's own buffer, so afterwards pattern holds
        // the real name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Resolved first, so that a temporary directory reached through a link does not put that
        // link into the addresses built below.
        root = fs::canonical(pattern);
        // The blank in "My Data" gives FileAddress something to encode.
        fs::create_directories(root / "My Data" / "PhotoService" / "Outbox" / "order-1");
        host::SetPhotoServiceFolder((root / "My Data" / "PhotoService").string());
        page = root / "My Data" / "PhotoService" / "Outbox" / "order-1" / "order.html";
        std::ofstream(page) << "<html></html>";
        host::headless::ResetBrowser();
    }
    void TearDown() override {
        host::SetPhotoServiceFolder("");
        host::headless::ResetBrowser();
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root, page;
};

TEST_F(BrowserTest, WebAddressesWithAHostPassAndEverythingElseIsRefused) {
    const struct {
        std::string address;
        bool ok;
    } cases[] = {
        {"http://example.com", true},
        {"https://prints.example.com/order?id=42&size=4x6#top", true},
        {"HTTPS://Example.COM:8443/a/b", true},
        {"http://127.0.0.1/", true},
        {"http://", false},
        {"http:///path", false},
        {"http://-host/", false},
        {"http://.host/", false},
        {"http://user@host/", false},
        {"http://host:/", false},
        {"http://host:123456/", false},
        {"ftp://example.com/", false},
        {"javascript:alert(1)", false},
        {"example.com", false},
        {"-http://example.com", false},
        {"http://example.com/a b", false},
        {"http://example.com/\"quoted\"", false},
        {"http://example.com/it's", false},
        {"http://example.com/`id`", false},
        {"http://example.com/\x01", false},
        {"http://example.com/\t", false},
        {"http://example.com/caf\xc3\xa9", false},
        {"http://example.com/a\\b", false},
        {"http://example.com/" + std::string(host::kMaxBrowserAddress - 19, 'a'), true},
        {"http://example.com/" + std::string(host::kMaxBrowserAddress - 18, 'a'), false},
        {"", false},
        {std::string("http://example.com/\0x", 21), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host::IsBrowserAddress(c.address), c.ok) << c.address;
        // The arguments must agree with the check: the address unchanged as one element, or
        // nothing to start.
        const auto arguments = host::BrowserArguments(c.address);
        if (c.ok)
            EXPECT_EQ(arguments, (std::vector<std::string>{"xdg-open", c.address}));
        else
            EXPECT_TRUE(arguments.empty()) << c.address;
    }
}

TEST_F(BrowserTest, OnlyTheServicesOwnRegularFilesPassAsFileAddresses) {
    const std::string address = host::FileAddress(page.string());
    EXPECT_NE(address.find("My%20Data"), std::string::npos);
    EXPECT_TRUE(host::IsBrowserAddress(address));

    std::ofstream(root / "outside.html") << "x";
    // The link lies inside the folder and leads to an existing file outside it, so a check of the
    // path's text alone would let it through.
    fs::create_symlink(root / "outside.html", page.parent_path() / "link.html");
    const fs::path service = root / "My Data" / "PhotoService";
    // Each entry breaks one rule: outside the folder, a link, a directory, a missing file, an
    // unencoded blank, a query, a relative path, a cut escape, an encoded null. The three ".."
    // steps climb from Outbox to root, where outside.html does exist, so that refusal is not for a
    // missing file.
    const std::string refused[] = {
        host::FileAddress((root / "outside.html").string()),
        host::FileAddress((page.parent_path() / "link.html").string()),
        host::FileAddress(page.parent_path().string()),
        host::FileAddress((page.parent_path() / "missing.html").string()),
        host::FileAddress((service / "Outbox" / ".." / ".." / ".." / "outside.html").string()),
        "file://" + page.string(), // a blank unencoded
        host::FileAddress(page.string()) + "?x",
        "file://relative/order.html",
        "file://%2",
        "file://%00",
    };
    for (const std::string& a : refused)
        EXPECT_FALSE(host::IsBrowserAddress(a)) << a;
    // Without a service folder even the address that passed above is refused.
    host::SetPhotoServiceFolder("");
    EXPECT_FALSE(host::IsBrowserAddress(address));
}

TEST_F(BrowserTest, OpenBrowserHandsTheCheckedArgumentsOnAndRefusesTheRest) {
    EXPECT_EQ(host::OpenBrowser("http://example.com/x"), host::kBrowserStarted);
    host::headless::ScriptBrowserResult(host::kBrowserNotFound);
    EXPECT_EQ(host::OpenBrowser("https://example.com/"), host::kBrowserNotFound);
    EXPECT_EQ(host::OpenBrowser("http://example.com/; rm -rf ~"), host::kBrowserRefused);
    // Three calls but two launches: the refused address never reached the recorder, while the one
    // answered with kBrowserNotFound was still recorded.
    ASSERT_EQ(host::headless::BrowserLaunches().size(), 2u);
    EXPECT_EQ(host::headless::BrowserLaunches()[0],
              (std::vector<std::string>{"xdg-open", "http://example.com/x"}));
}

// The whole file as bytes; a file that cannot be opened gives an empty string.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(BrowserTest, ASpawnedProgramHasItsOwnGroupAndNoneOfOurFiles) {
    EXPECT_EQ(host::SpawnDetached({"corvella-no-such-opener", "http://example.com/"}),
              host::kBrowserNotFound);
    // An empty vector names no program, which counts as a failed start and not as a missing
    // opener.
    EXPECT_EQ(host::SpawnDetached({}), host::kBrowserStartFailed);

    // An open file without close-on-exec must not reach the child.
    const int leaked = open((root / "open.txt").c_str(), O_WRONLY | O_CREAT, 0600);
    // Descriptors 0 to 2 are expected in the child, so only a higher number can show a leak.
    ASSERT_GE(leaked, 3);
    const fs::path out = root / "child.txt";
    int pid = 0;
    // The output path travels as $0, so the script needs no quoting of it. $$ is the shell's own
    // process id, so ls lists the shell's descriptors and not those of ls.
    const long result = host::SpawnDetached(
        {"sh", "-c", "exec 1>\"$0\"; ls /proc/$$/fd; echo; cat /proc/$$/stat", out.string()}, &pid);
    // Closed only after the start, or there would be nothing to inherit, and before the assertion,
    // which may leave the test.
    close(leaked);
    ASSERT_EQ(result, host::kBrowserStarted);
    int status = 0;
    // Reaps the child and makes sure that its output is complete before it is read.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    std::istringstream text(Read(out));
    std::vector<std::string> fds;
    // The blank line from echo ends the descriptor list; the stat line follows it.
    for (std::string line; std::getline(text, line) && !line.empty();)
        fds.push_back(line);
    EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2"}));
    std::string stat;
    std::getline(text, stat);
    // The command name in parentheses may itself hold blanks or parentheses, so fields are counted
    // from the last ')'. "70 (sh) S 60 70" leaves "S 60 70": state, parent, group.
    const std::string fields = stat.substr(stat.rfind(')') + 2);
    std::istringstream parts(fields);
    std::string state, parent, group;
    parts >> state >> parent >> group;
    // A group number equal to the process id makes the child the leader of its own group.
    EXPECT_EQ(group, std::to_string(pid));
}

std::vector<std::pair<std::string, std::string>> Seeds() {
    return {{"web", "https://prints.example.com/order?id=42"},
            {"port", "http://example.com:8080/a#b"},
            {"blank", "http://example.com/a b"},
            {"quote", "http://example.com/\"x\""},
            {"no_host", "http:///x"},
            {"file", "file:///tmp/PhotoService/Outbox/order-1/order.html"},
            {"percent", "file://%2F%00"},
            {"shell", "http://x/;$(id)"}};
}

TEST_F(BrowserTest, WriteFuzzSeeds) {
    for (const auto& [name, text] : Seeds())
        host::testing::WriteFuzzSeed(
            "browser_address", name,
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace
