/*
 * Turns the text of a recording into a Script. ParseScript splits each line into words and skips
 * blank and # lines; an expect line joins the check step just before it, and a timed line adds one
 * step or more. The time of the latest step is carried from line to line, as the base for +N and
 * the limit below which no later time may fall. The steps gather in a local Script that is moved
 * out only at the end, so a failed reading leaves the caller's script as it was.
 */
#include "tests/e2e/session_script.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

// A whole number of the given range in decimal or 0x hexadecimal; nothing after it.
bool Number(const std::string& word, long low, long high, long* out) {
    // strtol would read an empty word as 0 with nothing left over, and it would pass.
    if (word.empty())
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose: 0x10 is 16, and a leading zero means octal, so 010 is 8.
    const long v = std::strtol(word.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    *out = v;
    return true;
}

// Keys by name for the ones a session uses most; any other as its virtual-key code.
bool KeyCode(const std::string& word, int* out) {
    static const struct {
        const char* name;
        int code;
    } names[] = {{"enter", 0x0D}, {"esc", 0x1B},   {"space", 0x20}, {"left", 0x25},
                 {"up", 0x26},    {"right", 0x27}, {"down", 0x28},  {"tab", 0x09}};
    for (const auto& n : names)
        if (word == n.name) {
            *out = n.code;
            return true;
        }
    // Names must match the table exactly. A letter key has no name here, so A is written as 65 or
    // 0x41.
    long v = 0;
    if (!Number(word, 1, 255, &v))
        return false;
    *out = int(v);
    return true;
}

// The rest of the line after the first `skip` words, blanks around it dropped.
std::string Rest(const std::string& line, size_t skip) {
    // Blanks inside the rest survive, which the split words would lose: "+50 open my faces/a.bmp"
    // with skip 2 gives "my faces/a.bmp".
    std::istringstream in(line);
    std::string word;
    for (size_t i = 0; i < skip; ++i)
        in >> word;
    std::string rest;
    std::getline(in, rest);
    const size_t first = rest.find_first_not_of(" \t");
    const size_t last = rest.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : rest.substr(first, last - first + 1);
}

constexpr long kMaxCoordinate = 4095;
// Time the press of a click or key is held before its release.
constexpr uint32_t kHoldMs = 80;

} // namespace

bool ParseScript(const std::string& text, Script* script, std::string* error) {
    Script out;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    uint32_t previous = 0;
    // Always answers false, so a caller can report and leave in one return; error may be null.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // ReadScriptFile reads in binary, so lines ending in CR LF still carry the CR here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty() || w[0][0] == '#')
            continue;
        if (w[0] == "expect") {
            // Any event line after a check closes its list, because only the last step is looked
            // at.
            if (out.steps.empty() || out.steps.back().kind != Step::kCheck)
                return fail("an expectation belongs after a check line");
            Expectation e;
            e.line = number;
            const std::string what = w.size() > 1 ? w[1] : "";
            const std::string rest = Rest(line, 2);
            if (what == "printed") {
                e.kind = Expectation::kPrinted;
                if (w.size() != 3 || !Number(w[2], 0, 1000, &e.value))
                    return fail("expect printed takes a number of pages");
            } else if (what == "playing" || what == "stopped" || what == "file" || what == "nofile" ||
                       what == "asked" || what == "differs" || what == "opened" || what == "picture") {
                if (rest.empty())
                    return fail("expect " + what + " needs a name");
                // The last branch stands for differs alone, since the condition above admits no
                // other name. A name added there but not here would become kDiffers.
                e.kind = what == "playing"   ? Expectation::kPlaying
                         : what == "stopped" ? Expectation::kStopped
                         : what == "file"    ? Expectation::kFile
                         : what == "nofile"  ? Expectation::kNoFile
                         : what == "asked"   ? Expectation::kAsked
                         : what == "opened"  ? Expectation::kOpened
                         : what == "picture" ? Expectation::kPicture
                                             : Expectation::kDiffers;
                e.text = rest;
            } else if (what == "notasked" || what == "ended" || what == "running") {
                if (w.size() != 2)
                    return fail("expect " + what + " takes nothing more");
                e.kind = what == "notasked" ? Expectation::kNotAsked
                         : what == "ended"  ? Expectation::kEnded
                                            : Expectation::kRunning;
            } else {
                return fail("unknown expectation '" + what + "'");
            }
            out.steps.back().expectations.push_back(e);
            continue;
        }
        // A time: milliseconds from the start, or +N after the line before.
        long t = 0;
        // After a step at 1200, +50 means 1250. The base includes the hold of a click or key, so
        // after a click at 1000 it is 1080.
        const bool relative = w[0][0] == '+';
        if (!Number(relative ? w[0].substr(1) : w[0], 0, 0x7FFFFFFF, &t))
            return fail("'" + w[0] + "' is not a time in milliseconds");
        // Added in 64 bits, so the limit test below sees the true total and not a wrapped one.
        const uint64_t at = relative ? uint64_t(previous) + uint64_t(t) : uint64_t(t);
        // Equal times are accepted, and such steps keep the order of their lines.
        if (at < previous)
            return fail("the time goes back");
        if (at > 0x7FFFFFFF)
            return fail("the time is too far");
        previous = uint32_t(at);
        if (w.size() < 2)
            return fail("a time needs an event");
        Step s;
        s.atMs = previous;
        s.line = number;
        const std::string& verb = w[1];
        auto point = [&](Step& step) {
            long x = 0, y = 0;
            if (w.size() != 4 || !Number(w[2], -kMaxCoordinate, kMaxCoordinate, &x) ||
                !Number(w[3], -kMaxCoordinate, kMaxCoordinate, &y))
                return false;
            step.x = int32_t(x);
            step.y = int32_t(y);
            return true;
        };
        auto button = [&](Step& step) {
            if (w.size() != 3 || (w[2] != "left" && w[2] != "right"))
                return false;
            step.key = w[2] == "left" ? 0x01 : 0x02;
            return true;
        };
        // Open, save and folder dialogs answer a path or cancel.
        auto path = [&](Step& step) {
            // The word cancel becomes the empty text that Apply takes as cancel, while a missing
            // path is an error.
            step.text = Rest(line, 2);
            if (step.text.empty())
                return false;
            if (step.text == "cancel")
                step.text.clear();
            return true;
        };
        if (verb == "move") {
            s.kind = Step::kMove;
            if (!point(s))
                return fail("move takes x and y");
        } else if (verb == "press" || verb == "release") {
            s.kind = verb == "press" ? Step::kPress : Step::kRelease;
            if (!button(s))
                return fail(verb + " takes left or right");
        } else if (verb == "click") {
            // A move, a press and its release: one line for the commonest gesture.
            s.kind = Step::kMove;
            if (!point(s))
                return fail("click takes x and y");
            // A click at 1000 gives a move and a press at 1000 and a release at 1080. The release
            // is added by the shared push at the end of the loop, and an absolute time of 1050 on
            // the next line would go back.
            out.steps.push_back(s);
            s.kind = Step::kPress;
            s.key = 0x01;
            out.steps.push_back(s);
            s.kind = Step::kRelease;
            s.atMs += kHoldMs;
            previous = s.atMs;
        } else if (verb == "keydown" || verb == "keyup" || verb == "key") {
            if (w.size() != 3 || !KeyCode(w[2], &s.key))
                return fail(verb + " takes a key name or a virtual-key code");
            s.kind = verb == "keyup" ? Step::kKeyUp : Step::kKeyDown;
            if (verb == "key") {
                // Only the press is added here; s then turns into the release for the shared push.
                out.steps.push_back(s);
                s.kind = Step::kKeyUp;
                s.atMs += kHoldMs;
                previous = s.atMs;
            }
        } else if (verb == "box") {
            s.kind = Step::kAnswerBox;
            if (w.size() != 3 || !Number(w[2], 1, 11, &s.value))
                return fail("box takes a button id from 1 to 11");
        } else if (verb == "open" || verb == "save" || verb == "folder") {
            s.kind = verb == "open"   ? Step::kAnswerOpen
                     : verb == "save" ? Step::kAnswerSave
                                      : Step::kAnswerFolder;
            if (!path(s))
                return fail(verb + " takes a path or cancel");
        } else if (verb == "color") {
            s.kind = Step::kAnswerColor;
            // Set first because Number is not called for cancel, and the default 0 would mean a
            // confirmed black.
            s.value = -1;
            if (w.size() != 3 || (w[2] != "cancel" && !Number(w[2], 0, 0xFFFFFF, &s.value)))
                return fail("color takes 0xRRGGBB or cancel");
        } else if (verb == "print") {
            s.kind = Step::kAnswerPrint;
            if (w.size() != 3 || (w[2] != "ok" && w[2] != "cancel"))
                return fail("print takes ok or cancel");
            s.value = w[2] == "ok" ? 1 : 0;
        } else if (verb == "restart") {
            s.kind = Step::kRestart;
            // The argument is optional, so an empty rest is no error here.
            s.text = Rest(line, 2);
        } else if (verb == "play" || verb == "check") {
            s.kind = verb == "play" ? Step::kPlay : Step::kCheck;
            // One word only, since a check's name also becomes the file name of its frame.
            if (w.size() != 3)
                return fail(verb + " takes one name");
            s.text = w[2];
        } else {
            return fail("unknown event '" + verb + "'");
        }
        out.steps.push_back(s);
    }
    *script = std::move(out);
    return true;
}

std::string InProgramFolder(const std::string& programFolder, const std::string& path) {
    // An empty path stays empty and does not turn into the program folder itself. With /tmp/run/
    // as the folder, faces/a.bmp becomes /tmp/run/faces/a.bmp.
    return path.empty() || path[0] == '/' ? path : programFolder + path;
}

bool ReadScriptFile(const std::string& path, Script* script, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = path + ": cannot be read";
        return false;
    }
    // An empty file is not an error: it gives a script without steps.
    std::ostringstream text;
    text << in.rdbuf();
    return ParseScript(text.str(), script, error);
}

} // namespace e2e
