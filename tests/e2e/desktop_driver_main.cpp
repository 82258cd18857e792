// The desktop run of the recorded session: starts the real program on the SDL backend under an X
// server, plays the recording's input as X events (so it passes through the backend's own
// mapping), answers the program's message boxes as a user would, and at each checkpoint saves the
// window as a PNG and compares it loosely with the headless frame of the same checkpoint.
// Usage: e2e_desktop_driver PROGRAM SESSION HEADLESS_FRAMES OUT_FRAMES
#include "tests/e2e/frame_files.h"
#include "tests/e2e/session_script.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Blocks outside the movies that may differ: the cursor and a caption's timing.
constexpr int kAllowedBlocks = 12;
constexpr int kStageWidth = 640, kStageHeight = 480;
// A change as small as a ticked box shows in its block.
constexpr int kAnyChange = 2;

struct Driver {
    Display* display = nullptr;
    Window root = 0;
    Window stage = 0;
    int stageX = 0, stageY = 0;
    pid_t child = -1;
    int status = 0;
    bool exited = false;
    std::string program, programFolder, headlessFolder, outFolder;
    std::deque<int> boxAnswers;
    // Answers for the GTK file, folder, colour and print dialogs, in the order they come up.
    std::deque<e2e::Step> dialogAnswers;
    std::string openedFile; // where the browser stand-in writes the addresses it was handed
    int boxesShown = 0, boxesAtCheck = 0;
    int lastX = 0, lastY = 0;
    long pings = 0;
    std::vector<Window> answered, seen;
    std::vector<std::string> failures;
    std::map<std::string, e2e::RgbFrame> shots;
    Clock::time_point start;

    bool Exited() {
        if (!exited && child > 0 && waitpid(child, &status, WNOHANG) == child)
            exited = true;
        return exited;
    }

    static std::string Name(Display* d, Window w) {
        char* name = nullptr;
        std::string out;
        if (XFetchName(d, w, &name) && name) {
            out = name;
            XFree(name);
        }
        return out;
    }

    // The viewable top-level windows.
    std::vector<Window> TopLevels() {
        std::vector<Window> out;
        Window r = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, root, &r, &parent, &children, &count))
            return out;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
                out.push_back(children[i]);
        }
        if (children)
            XFree(children);
        return out;
    }

    bool FindStage(int seconds) {
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < until && !Exited()) {
            for (Window w : TopLevels()) {
                XWindowAttributes a;
                XGetWindowAttributes(display, w, &a);
                if (a.width >= kStageWidth && a.height >= kStageHeight && !IsGtkDialog(w)) {
                    stage = w;
                    Window ignored;
                    XTranslateCoordinates(display, w, root, 0, 0, &stageX, &stageY, &ignored);
                    // A larger window shows the stage centred in it.
                    stageX += (a.width - kStageWidth) / 2;
                    stageY += (a.height - kStageHeight) / 2;
                    // Mapped is not drawn yet: the session starts with the first frame shown.
                    if (Drawn())
                        return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Something in the stage's four corners: every scene paints its whole area.
    bool Drawn() {
        const e2e::RgbFrame f = Capture();
        if (f.rgb.empty())
            return false;
        for (const auto& [x, y] : {std::pair{4, 4},
                                   {kStageWidth - 5, 4},
                                   {4, kStageHeight - 5},
                                   {kStageWidth - 5, kStageHeight - 5}}) {
            const size_t i = (size_t(y) * kStageWidth + size_t(x)) * 3;
            if (f.rgb[i] + f.rgb[i + 1] + f.rgb[i + 2] <= 24)
                return false;
        }
        return true;
    }

    void Click(int x, int y) {
        XTestFakeMotionEvent(display, -1, x, y, 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        XTestFakeButtonEvent(display, 1, True, 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        XTestFakeButtonEvent(display, 1, False, 0);
        XSync(display, False);
    }

    // The buttons of a box: runs of another colour than the box's across the row where they sit,
    // read from the screen (a box wider than the screen sticks out of it), in box coordinates.
    std::vector<std::pair<int, int>> Buttons(int boxX, int boxY, int width, int height) {
        std::vector<std::pair<int, int>> out;
        const int row = boxY + height - 26;
        const int left = std::max(0, boxX), right = std::min(DisplayWidth(display, 0), boxX + width);
        if (row < 0 || right - left < 8)
            return out;
        XImage* image = XGetImage(display, root, left, row, unsigned(right - left), 1, AllPlanes, ZPixmap);
        if (!image)
            return out;
        const unsigned long back = XGetPixel(image, 2, 0);
        int startX = -1;
        for (int x = 0; x <= right - left; ++x) {
            const bool inside = x < right - left && XGetPixel(image, x, 0) != back;
            if (inside && startX < 0)
                startX = x;
            if (!inside && startX >= 0) {
                if (x - startX >= 30)
                    out.push_back({left - boxX + startX, left - boxX + x});
                startX = -1;
            }
        }
        XDestroyImage(image);
        return out;
    }

    // GTK's windows carry the program's class with a capital; SDL's boxes and stage do not.
    bool IsGtkDialog(Window w) {
        XClassHint hint{};
        if (!XGetClassHint(display, w, &hint))
            return false;
        const bool gtk = hint.res_class && std::strcmp(hint.res_class, "Corvella") == 0;
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
        return gtk;
    }

    void Press(KeySym sym, bool shift = false, bool control = false, bool alt = false) {
        const KeyCode code = XKeysymToKeycode(display, sym);
        std::vector<KeyCode> held;
        if (shift)
            held.push_back(XKeysymToKeycode(display, XK_Shift_L));
        if (control)
            held.push_back(XKeysymToKeycode(display, XK_Control_L));
        if (alt)
            held.push_back(XKeysymToKeycode(display, XK_Alt_L));
        for (KeyCode k : held)
            XTestFakeKeyEvent(display, k, True, 0);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        for (auto k = held.rbegin(); k != held.rend(); ++k)
            XTestFakeKeyEvent(display, *k, False, 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }

    // Types text as keys; a character the keyboard map lacks fails the line.
    bool Type(const std::string& text) {
        for (char c : text) {
            char name[2] = {c, 0};
            KeySym sym = XStringToKeysym(name);
            switch (c) {
            case '/':
                sym = XK_slash;
                break;
            case '.':
                sym = XK_period;
                break;
            case '-':
                sym = XK_minus;
                break;
            case '_':
                sym = XK_underscore;
                break;
            case ' ':
                sym = XK_space;
                break;
            default:
                break;
            }
            if (sym == NoSymbol)
                return false;
            const KeyCode code = XKeysymToKeycode(display, sym);
            if (code == 0)
                return false;
            // A symbol on the key's second level needs the shift key.
            const bool shift = XkbKeycodeToKeysym(display, code, 0, 0) != sym;
            Press(sym, shift);
        }
        return true;
    }

    std::string InFolder(const std::string& path) const { return e2e::InProgramFolder(programFolder, path); }

    // Asks the program's window whether it takes events (the desktop's ping, which SDL answers from
    // its event pump) and waits for the answer: a program busy with a long save answers late.
    void WaitResponsive() {
        if (!stage || Exited())
            return;
        const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
        const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = stage;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(ping);
        event.xclient.data.l[1] = ++pings;
        event.xclient.data.l[2] = long(stage);
        XSendEvent(display, stage, False, NoEventMask, &event);
        XFlush(display);
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < until && !Exited()) {
            while (XPending(display)) {
                XEvent got;
                XNextEvent(display, &got);
                if (got.type == ClientMessage && got.xclient.message_type == protocols &&
                    Atom(got.xclient.data.l[0]) == ping && got.xclient.data.l[1] == pings)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // The part of a window on the screen, as 32-bit pixels (empty when none of it shows).
    std::vector<unsigned long> OnScreen(Window w) {
        std::vector<unsigned long> out;
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, w, &a))
            return out;
        int x = 0, y = 0;
        Window ignored;
        XTranslateCoordinates(display, w, root, 0, 0, &x, &y, &ignored);
        const int left = std::max(0, x), top = std::max(0, y);
        const int right = std::min(DisplayWidth(display, 0), x + a.width);
        const int bottom = std::min(DisplayHeight(display, 0), y + a.height);
        if (right <= left || bottom <= top)
            return out;
        XImage* image = XGetImage(display, root, left, top, unsigned(right - left), unsigned(bottom - top),
                                  AllPlanes, ZPixmap);
        if (!image)
            return out;
        for (int j = 0; j < bottom - top; j += 4)
            for (int i = 0; i < right - left; i += 4)
                out.push_back(XGetPixel(image, i, j));
        XDestroyImage(image);
        return out;
    }

    void WaitSettled(Window w) {
        const auto until = Clock::now() + std::chrono::seconds(15);
        std::vector<unsigned long> before = OnScreen(w);
        while (Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            std::vector<unsigned long> now = OnScreen(w);
            const bool drawn = !now.empty() && std::any_of(now.begin(), now.end(),
                                                           [&](unsigned long p) { return p != now[0]; });
            if (drawn && now == before)
                return;
            before = std::move(now);
        }
    }

    // A GTK dialog is answered from the keyboard as a user would: the path typed into the
    // location or name field and Return, the print dialogs' buttons by their mnemonics, Escape to
    // cancel.
    void AnswerGtkDialog(Window w) {
        answered.push_back(w);
        const auto began = Clock::now();
        // Keys sent before GTK has realised the dialog's widgets are lost: it is answered once it
        // has drawn itself and stands still.
        WaitSettled(w);
        XSetInputFocus(display, w, RevertToParent, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (dialogAnswers.empty()) {
            Press(XK_Escape);
            return;
        }
        const e2e::Step answer = dialogAnswers.front();
        dialogAnswers.pop_front();
        const bool confirm =
            answer.kind == e2e::Step::kAnswerPrint ? answer.value != 0 : !answer.text.empty();
        if (!confirm) {
            Press(XK_Escape);
        } else if (answer.kind == e2e::Step::kAnswerPrint) {
            // The button's mnemonic: Apply in page setup; in the print dialog the first printer is
            // picked in the list, a tab away from the page tabs (none is picked at first), then Print.
            if (Name(display, w) == "Page Setup") {
                Press(XK_a, false, false, true);
            } else {
                Press(XK_Tab);
                Press(XK_Home);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                Press(XK_p, false, false, true);
            }
        } else if (answer.kind == e2e::Step::kAnswerColor) {
            failures.push_back("line " + std::to_string(answer.line) +
                               ": a colour is not chosen on the desktop");
            Press(XK_Escape);
        } else {
            // Open and folder dialogs take a path in their location field; a save dialog in its name.
            if (answer.kind != e2e::Step::kAnswerSave)
                Press(XK_l, false, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Press(XK_a, false, true);
            if (!Type(InFolder(answer.text)))
                failures.push_back("line " + std::to_string(answer.line) + ": the path cannot be typed");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Press(XK_Return);
        }
        // The dialog goes, and no other GTK dialog stands in its place (a Return the name field's
        // completion took is given once more); the session's times move on by what answering took.
        auto open = [&]() -> Window {
            for (Window t : TopLevels()) {
                XWindowAttributes a;
                if (t != stage && XGetWindowAttributes(display, t, &a) && !a.override_redirect &&
                    IsGtkDialog(t))
                    return t;
            }
            return 0;
        };
        const auto retry = Clock::now() + std::chrono::seconds(3);
        const auto until = Clock::now() + std::chrono::seconds(10);
        bool retried = false;
        while (open() && Clock::now() < until) {
            if (!retried && confirm && Clock::now() > retry) {
                retried = true;
                if (Window again = open()) {
                    XSetInputFocus(display, again, RevertToParent, CurrentTime);
                    Press(XK_Return);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (Window still = open()) {
            int x = 0, y = 0;
            Window ignored;
            XTranslateCoordinates(display, still, root, 0, 0, &x, &y, &ignored);
            failures.push_back("line " + std::to_string(answer.line) + ": the dialog at " +
                               std::to_string(x) + "," + std::to_string(y) + " stayed open");
            e2e::WritePNGFile(Capture(), outFolder + "/line" + std::to_string(answer.line) + "-dialog.png");
            Press(XK_Escape);
        }
        // A save or an import the dialog started runs before the program takes input again.
        WaitResponsive();
        start += Clock::now() - began;
        XTestFakeMotionEvent(display, -1, stageX + lastX, stageY + lastY, 0);
        XSync(display, False);
    }

    // A message box is any other window that shows up: the button the recording answers is
    // clicked, found by the box's own layout (the program's order: OK, Cancel; Yes, No, Cancel;
    // Abort, Retry, Ignore; Retry, Cancel). No answer left takes the first button, as headless.
    void AnswerBoxes() {
        const std::vector<Window> shown = TopLevels();
        // A closed box's id may come back with the next box (the server reuses a gone client's ids).
        auto gone = [&](Window w) { return std::find(shown.begin(), shown.end(), w) == shown.end(); };
        answered.erase(std::remove_if(answered.begin(), answered.end(), gone), answered.end());
        seen.erase(std::remove_if(seen.begin(), seen.end(), gone), seen.end());
        for (Window w : shown) {
            if (w == stage || std::find(answered.begin(), answered.end(), w) != answered.end())
                continue;
            XWindowAttributes a;
            if (!XGetWindowAttributes(display, w, &a) || a.c_class != InputOutput || a.override_redirect)
                continue;
            if (IsGtkDialog(w)) {
                // Mapped is not ready: it is answered on a later look.
                if (std::find(seen.begin(), seen.end(), w) == seen.end()) {
                    seen.push_back(w);
                    continue;
                }
                AnswerGtkDialog(w);
                continue;
            }
            if (a.width >= kStageWidth && a.height >= kStageHeight)
                continue;
            // The box draws itself after it maps: it is looked at again on the next pass.
            if (std::find(seen.begin(), seen.end(), w) == seen.end()) {
                seen.push_back(w);
                continue;
            }
            int x = 0, y = 0;
            Window ignored;
            XTranslateCoordinates(display, w, root, 0, 0, &x, &y, &ignored);
            const std::vector<std::pair<int, int>> buttons = Buttons(x, y, a.width, a.height);
            if (buttons.empty())
                continue; // not drawn yet: the next look
            answered.push_back(w);
            ++boxesShown;
            const int answer = boxAnswers.empty() ? 0 : boxAnswers.front();
            if (!boxAnswers.empty())
                boxAnswers.pop_front();
            const size_t n = buttons.size();
            size_t index = 0;
            if (answer == 7 || (answer == 4 && n == 3))
                index = 1;
            else if (answer == 5 || answer == 2)
                index = n - 1;
            index = std::min(index, n - 1);
            Click(x + (buttons[index].first + buttons[index].second) / 2, y + a.height - 26);
            // The pointer goes back where the session left it.
            XTestFakeMotionEvent(display, -1, stageX + lastX, stageY + lastY, 0);
            XSync(display, False);
        }
    }

    void WaitUntil(Clock::time_point when) {
        while (Clock::now() < when) {
            AnswerBoxes();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        AnswerBoxes();
    }

    static KeySym SymOf(int vk) {
        if (vk >= 'A' && vk <= 'Z')
            return XK_a + (vk - 'A');
        if (vk >= '0' && vk <= '9')
            return XK_0 + (vk - '0');
        if (vk >= 0x70 && vk <= 0x7B)
            return XK_F1 + (vk - 0x70);
        switch (vk) {
        case 0x08:
            return XK_BackSpace;
        case 0x09:
            return XK_Tab;
        case 0x0D:
            return XK_Return;
        case 0x10:
            return XK_Shift_L;
        case 0x11:
            return XK_Control_L;
        case 0x12:
            return XK_Alt_L;
        case 0x1B:
            return XK_Escape;
        case 0x20:
            return XK_space;
        case 0x25:
            return XK_Left;
        case 0x26:
            return XK_Up;
        case 0x27:
            return XK_Right;
        case 0x28:
            return XK_Down;
        case 0x2E:
            return XK_Delete;
        default:
            return NoSymbol;
        }
    }

    e2e::RgbFrame Capture() {
        e2e::RgbFrame frame;
        XImage* image =
            XGetImage(display, root, stageX, stageY, kStageWidth, kStageHeight, AllPlanes, ZPixmap);
        if (!image)
            return frame;
        frame.width = kStageWidth;
        frame.height = kStageHeight;
        frame.rgb.resize(size_t(kStageWidth) * kStageHeight * 3);
        auto channel = [](unsigned long p, unsigned long mask) {
            int shift = 0;
            while (mask && !((mask >> shift) & 1))
                ++shift;
            const unsigned long max = mask >> shift;
            return uint8_t(max ? ((p & mask) >> shift) * 255 / max : 0);
        };
        uint8_t* at = frame.rgb.data();
        for (int y = 0; y < kStageHeight; ++y)
            for (int x = 0; x < kStageWidth; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                *at++ = channel(p, image->red_mask);
                *at++ = channel(p, image->green_mask);
                *at++ = channel(p, image->blue_mask);
            }
        XDestroyImage(image);
        return frame;
    }

    // Starts the program, with the document on its command line when there is one, and waits for
    // its first frame.
    bool Launch(const std::string& argument) {
        std::vector<std::string> words = {program};
        if (!argument.empty())
            words.push_back(InFolder(argument));
        std::vector<char*> args;
        for (std::string& w : words)
            args.push_back(w.data());
        args.push_back(nullptr);
        exited = false;
        stage = 0;
        answered.clear();
        seen.clear();
        if (posix_spawn(&child, program.c_str(), nullptr, nullptr, args.data(), environ) != 0) {
            std::fprintf(stderr, "e2e_desktop_driver: %s could not be started\n", program.c_str());
            return false;
        }
        if (!FindStage(20)) {
            std::fprintf(stderr, "e2e_desktop_driver: the program's window never showed\n");
            if (!Exited())
                kill(child, SIGKILL);
            return false;
        }
        return true;
    }

    void Restart(const e2e::Step& step) {
        if (!Exited()) {
            failures.push_back("line " + std::to_string(step.line) + ": the title still runs; no restart");
            return;
        }
        if (!Launch(step.text)) {
            failures.push_back("line " + std::to_string(step.line) + ": the title did not start again");
            return;
        }
        // The session's clock goes on from the new start.
        start = Clock::now() - std::chrono::milliseconds(step.atMs);
    }

    void Fail(const e2e::Step& step, const std::string& why) {
        failures.push_back("checkpoint " + step.text + " (line " + std::to_string(step.line) + "): " + why);
    }

    void Check(const e2e::Step& step) {
        for (const e2e::Expectation& e : step.expectations) {
            switch (e.kind) {
            case e2e::Expectation::kEnded: {
                const auto until = Clock::now() + std::chrono::seconds(10);
                while (!Exited() && Clock::now() < until)
                    WaitUntil(Clock::now() + std::chrono::milliseconds(50));
                if (!Exited())
                    Fail(step, "the title still runs");
                else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    Fail(step, "the title ended with status " + std::to_string(status));
                break;
            }
            case e2e::Expectation::kRunning:
                if (Exited())
                    Fail(step, "the title has quit");
                break;
            case e2e::Expectation::kOpened: {
                // The browser stand-in writes what it was handed; it runs apart, so it may be late.
                std::string said;
                for (int i = 0; i < 50 && said.find(e.text) == std::string::npos; ++i) {
                    std::ifstream in(openedFile);
                    said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                    if (said.find(e.text) == std::string::npos)
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                if (said.find(e.text) == std::string::npos)
                    Fail(step, "no address with \"" + e.text + "\" was opened");
                break;
            }
            case e2e::Expectation::kFile:
            case e2e::Expectation::kPicture: // read back in the headless run
            case e2e::Expectation::kNoFile: {
                std::error_code ec;
                const fs::path path = InFolder(e.text);
                const bool there = fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0;
                if (there != (e.kind != e2e::Expectation::kNoFile))
                    Fail(step, e.text + (there ? " exists" : " is missing or empty"));
                break;
            }
            case e2e::Expectation::kAsked:
                if (boxesShown == boxesAtCheck)
                    Fail(step, "no message box was shown");
                break;
            case e2e::Expectation::kNotAsked:
                if (boxesShown != boxesAtCheck)
                    Fail(step, "a message box was shown");
                break;
            default:
                // What plays inside the title shows in the frame, compared below.
                break;
            }
        }
        boxesAtCheck = boxesShown;
        if (Exited())
            return;
        WaitResponsive();
        const e2e::RgbFrame shot = Capture();
        e2e::WritePNGFile(shot, outFolder + "/" + step.text + ".png");
        for (const e2e::Expectation& e : step.expectations) {
            if (e.kind != e2e::Expectation::kDiffers)
                continue;
            const auto kept = shots.find(e.text);
            if (kept == shots.end())
                Fail(step, "no checkpoint " + e.text + " before");
            else if (e2e::CompareFrames(kept->second, shot, e2e::MovieAreas(), kAnyChange).differing == 0)
                Fail(step, "the window shows what it showed at " + e.text);
        }
        shots[step.text] = shot;
        e2e::RgbFrame headless;
        if (!e2e::ReadPPMFile(headlessFolder + "/" + step.text + ".ppm", &headless)) {
            Fail(step, "no headless frame to compare with");
            return;
        }
        e2e::WritePNGFile(headless, outFolder + "/" + step.text + "-headless.png");
        const e2e::FrameDifference d = e2e::CompareFrames(shot, headless, e2e::MovieAreas());
        if (d.differing > kAllowedBlocks)
            Fail(step, std::to_string(d.differing) + " of " + std::to_string(d.blocks) +
                           " blocks differ from the headless frame (at " + d.where + ")");
    }

    void Apply(const e2e::Step& step) {
        switch (step.kind) {
        case e2e::Step::kMove:
            lastX = step.x;
            lastY = step.y;
            XTestFakeMotionEvent(display, -1, stageX + step.x, stageY + step.y, 0);
            break;
        case e2e::Step::kPress:
        case e2e::Step::kRelease:
            XTestFakeButtonEvent(display, step.key == 0x01 ? 1 : 3, step.kind == e2e::Step::kPress, 0);
            break;
        case e2e::Step::kKeyDown:
        case e2e::Step::kKeyUp: {
            const KeySym sym = SymOf(step.key);
            if (sym == NoSymbol) {
                failures.push_back("line " + std::to_string(step.line) + ": no X key for this code");
                break;
            }
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), step.kind == e2e::Step::kKeyDown, 0);
            break;
        }
        case e2e::Step::kAnswerBox:
            boxAnswers.push_back(int(step.value));
            break;
        case e2e::Step::kAnswerOpen:
        case e2e::Step::kAnswerSave:
        case e2e::Step::kAnswerFolder:
        case e2e::Step::kAnswerColor:
        case e2e::Step::kAnswerPrint:
            dialogAnswers.push_back(step);
            break;
        case e2e::Step::kCheck:
            Check(step);
            break;
        case e2e::Step::kRestart:
            Restart(step);
            break;
        default:
            // Direct plays are the headless run's alone.
            std::printf("e2e_desktop_driver: line %d is not played on the desktop\n", step.line);
            break;
        }
        XSync(display, False);
    }
};

// A window that goes away while it is looked at answers an error: it is skipped, not fatal.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PROGRAM SESSION HEADLESS_FRAMES OUT_FRAMES\n", argv[0]);
        return 2;
    }
    e2e::Script script;
    std::string error;
    if (!e2e::ReadScriptFile(argv[2], &script, &error)) {
        std::fprintf(stderr, "e2e_desktop_driver: %s\n", error.c_str());
        return 1;
    }
    Driver driver;
    driver.programFolder = fs::path(argv[1]).parent_path().string() + "/";
    driver.headlessFolder = argv[3];
    driver.outFolder = argv[4];
    fs::create_directories(driver.outFolder);
    driver.display = XOpenDisplay(nullptr);
    if (!driver.display) {
        std::fprintf(stderr, "e2e_desktop_driver: no X display\n");
        return 1;
    }
    driver.root = DefaultRootWindow(driver.display);
    XSetErrorHandler(IgnoreXError);
    // The program's answers to pings come to the root window.
    XSelectInput(driver.display, driver.root, SubstructureNotifyMask);
    driver.program = argv[1];
    const char* opened = std::getenv("E2E_OPENED");
    driver.openedFile = opened ? opened : "";
    if (!driver.Launch(""))
        return 1;
    driver.start = Clock::now();
    for (const e2e::Step& step : script.steps) {
        driver.WaitUntil(driver.start + std::chrono::milliseconds(step.atMs));
        if (driver.Exited() && step.kind != e2e::Step::kCheck && step.kind != e2e::Step::kRestart) {
            driver.failures.push_back("line " + std::to_string(step.line) +
                                      ": the title quit before this step");
            break;
        }
        if (std::getenv("E2E_TRACE"))
            std::fprintf(stderr, "e2e: line %d at %u ms\n", step.line, step.atMs);
        driver.Apply(step);
    }
    if (!driver.Exited()) {
        // Asked to close as the desktop would; a program stuck in a box is killed after a while.
        kill(driver.child, SIGTERM);
        for (int i = 0; i < 50 && !driver.Exited(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!driver.Exited()) {
            kill(driver.child, SIGKILL);
            waitpid(driver.child, &driver.status, 0);
        }
    }
    for (const std::string& f : driver.failures)
        std::fprintf(stderr, "e2e_desktop_driver: %s\n", f.c_str());
    XCloseDisplay(driver.display);
    return driver.failures.empty() ? 0 : 1;
}
