// The headless replay of a recorded session: the title on a program folder of its own, its main
// loop stepped by the virtual clock, the recording's input and dialog answers given when their
// time comes, and at each checkpoint the expectations checked and the frame kept.
#pragma once

#include "app/glimora_app.h"
#include "host/headless/headless_screen.h"
#include "tests/e2e/frame_files.h"
#include "tests/e2e/session_script.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GMScene;
class TScene;

namespace e2e {

// The title with its loop taken apart, so a driver can run one pass at a time.
class ReplayApp : public GlimoraApp {
public:
    explicit ReplayApp(const std::string& programFolder);
    // The start-up Run does, then the autoplay scenes; false when a step failed.
    bool Start();
    // Every queued message, then one idle pass, as the loop does.
    void Pass();
    bool Ended() const { return fQuit; }
};

// The scene of the table field `name` ("headMenu", "prefsScene" ...), or null.
TScene* SceneByField(GlimoraApp* app, const std::string& name);
// The table's field names, in table order.
const std::vector<std::string>& SceneFields();

// The frame in 8-bit RGB.
RgbFrame ToRgb(const host::headless::ScreenFrame& frame);

class SessionReplay {
public:
    struct Options {
        std::string programFolder; // ends in '/'
        std::string frameFolder;   // checkpoint frames go here as NAME.ppm; empty: kept in memory only
        uint32_t passMs = 10;      // virtual time between two loop passes
    };
    explicit SessionReplay(Options options);
    ~SessionReplay();

    // argument: the command line's document, as the program takes it (null: none).
    bool Start(const char* argument = nullptr);
    // Plays the steps up to the end; what failed at the checkpoints goes into failures
    // ("checkpoint NAME (line N): ..."). False when anything failed.
    bool Play(const Script& script, std::vector<std::string>* failures);
    // Passes of the loop for `ms` of virtual time, the input stopped.
    void Run(uint32_t ms);

    ReplayApp* App() const { return app; }
    uint32_t Elapsed() const { return elapsed; }
    const std::map<std::string, host::headless::ScreenFrame>& Frames() const { return frames; }
    const host::headless::ScreenFrame& LastFrame() const { return lastFrame; }

private:
    void Apply(const Step& step);
    void Check(const Step& step, std::vector<std::string>* failures);
    void AnswerBox(int answer);
    // False when the title did not start again.
    bool Restart(const Step& step, std::vector<std::string>* failures);
    void EndApp();

    Options options;
    ReplayApp* app = nullptr;
    uint32_t elapsed = 0;
    host::headless::ScreenFrame lastFrame;
    std::map<std::string, host::headless::ScreenFrame> frames;
    size_t boxesSeen = 0; // message boxes shown before the last checkpoint
    std::vector<int> boxAnswers;
    size_t boxesAtScript = 0;
    size_t jobsSeen = 0;     // print jobs recorded before the last checkpoint
    size_t launchesSeen = 0; // browser launches before the last checkpoint
};

} // namespace e2e
