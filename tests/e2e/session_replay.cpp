/*
 * Steps a running title through a parsed script against the headless host. Play takes the steps in
 * order: Run passes the main loop until a step is due, Apply turns the step into host input or a
 * queued dialog answer, and Check compares the result with the expectations. Start has to come
 * before Play or Run, because both use the app pointer as it is. Marks into the host's records of
 * message boxes, print jobs and browser launches let a checkpoint judge only the entries added
 * since the one before.
 */
#include "tests/e2e/session_replay.h"

#include "app/extras/prefs_scene.h"
#include "app/preload_scene.h"
#include "app/scene_base.h"
#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/core/scene.h"
#include "engine/display/stage.h"
#include "host/headless/headless.h"
#include "host/headless/headless_browser.h"
#include "host/headless/headless_dialogs.h"
#include "host/headless/headless_file_dialogs.h"
#include "host/headless/headless_print.h"
#include "host/window.h"
#include "picturekit/gbuffer.h"

#include <filesystem>
#include <fstream>

namespace e2e {

ReplayApp::ReplayApp(const std::string& programFolder) : GlimoraApp("Corvella") {
    // The scratch folder stands where the executable's folder would.
    fProgramFolder = programFolder;
    SetBasePath(fProgramFolder.c_str());
}

// Each stage runs only if the one before it succeeded. After a false answer SessionReplay still
// keeps the object, and EndApp calls Shutdown on it.
bool ReplayApp::Start() {
    if (!CheckConfig() || !PreInit())
        return false;
    if (!InitEngine())
        return false;
    if (!PostInit())
        return false;
    // What the loop does before its first pass.
    if (fStage)
        fStage->ShowWindow();
    TListIteratorForward<TScene*> it(fSceneList);
    while (auto* node = it.Next())
        if (node->data->GetFlags() & k_Autoplay)
            node->data->Play();
    return true;
}

void ReplayApp::Pass() {
    host::Message message;
    // The peek keeps GetMessage from being asked when nothing is queued. An answer of 0 means quit
    // and ends the draining; a negative one is not dispatched.
    while (!fQuit && host::PeekMessage(message, false)) {
        const int got = host::GetMessage(message);
        if (got == 0) {
            fQuit = true;
        } else if (got > 0 && !fFilters->Filter(&message)) {
            host::TranslateMessage(message);
            host::DispatchMessage(message);
        }
    }
    if (!fQuit && !(GetFlags() & kApplicationClosing))
        Idle();
}

const std::vector<std::string>& SceneFields() {
    static const std::vector<std::string> fields = {
        "splashScene",     "mainMenu",      "prefsScene",      "headMenu",     "bodyMenu",
        "scrapbook",       "tipsScene",     "quizScene",       "aboutScene",   "positionFaceScene",
        "defineFaceScene", "maskNeckScene", "defineLipsScene", "preloadScene", "itemFeatureScene"};
    return fields;
}

TScene* SceneByField(GlimoraApp* app, const std::string& name) {
    if (!app)
        return nullptr;
    // The order must match SceneFields, because the index found there picks the entry: "bodyMenu"
    // is index 4 and gives app->bodyMenu. Building the table on every call lets it follow scenes
    // created later. A null field answers like an unknown name.
    TScene* const table[] = {app->splashScene,       app->mainMenu,        app->prefsScene,
                             app->headMenu,          app->bodyMenu,        app->scrapbook,
                             app->tipsScene,         app->quizScene,       app->aboutScene,
                             app->positionFaceScene, app->defineFaceScene, app->maskNeckScene,
                             app->defineLipsScene,   app->preloadScene,    app->itemFeatureScene};
    const std::vector<std::string>& fields = SceneFields();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == name)
            return table[i];
    return nullptr;
}

namespace {

// A channel of the given mask widened to 8 bits.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
    // An empty mask has no set bit for the loop below to stop at.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    // The mask is taken as one unbroken run of bits. For 0xF800 the shift is 11 and max is 31, so
    // a field of 31 becomes 255 and one of 16 becomes 4080 / 31 = 131.
    const uint32_t max = mask >> shift;
    return uint8_t(((pixel & mask) >> shift) * 255 / max);
}

} // namespace

RgbFrame ToRgb(const host::headless::ScreenFrame& frame) {
    RgbFrame out;
    // A palette-indexed pixel holds no colour bits for the masks to pick out, so such a frame
    // gives an empty result.
    if (frame.width <= 0 || frame.height <= 0 || frame.format.paletteIndexed)
        return out;
    out.width = frame.width;
    out.height = frame.height;
    out.rgb.resize(size_t(frame.width) * size_t(frame.height) * 3);
    uint8_t* at = out.rgb.data();
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x) {
            const uint32_t p = frame.Pixel(x, y);
            *at++ = Channel(p, frame.format.redMask);
            *at++ = Channel(p, frame.format.greenMask);
            *at++ = Channel(p, frame.format.blueMask);
        }
    return out;
}

SessionReplay::SessionReplay(Options opts) : options(std::move(opts)) {
    // With an empty frame folder the path below would be /prints at the root of the disk. Clearing
    // the folder keeps an earlier run's pages out of this one's; errors go into ec and do not stop
    // the replay.
    if (!options.frameFolder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(options.frameFolder + "/prints", ec);
        std::filesystem::create_directories(options.frameFolder + "/prints", ec);
    }
}

SessionReplay::~SessionReplay() {
    EndApp();
}

void SessionReplay::EndApp() {
    // Shutdown needs the object alive, so it precedes the delete. Without a title only the paths
    // below are reset, which lets the destructor follow an earlier call.
    if (app) {
        app->Shutdown();
        delete app;
        app = nullptr;
        gApplication = nullptr;
    }
    SetBasePath(nullptr);
    SetMediaPath(nullptr);
    SetFastPath(nullptr);
}

bool SessionReplay::Start(const char* argument) {
    // Printed pages land beside the checkpoint frames.
    host::headless::RecordingPrinterConfig printer;
    if (!options.frameFolder.empty())
        printer.outputFolder = options.frameFolder + "/prints";
    host::headless::ConfigureRecordingPrinter(printer);
    app = new ReplayApp(options.programFolder);
    // Set before start-up, so code that start-up runs can already find the title through the
    // global.
    gApplication = app;
    // The program makes its argument absolute before start-up changes the current folder; the
    // recording's paths are below the program folder.
    if (argument && *argument)
        app->SetArguments(InProgramFolder(options.programFolder, argument).c_str());
    return app->Start();
}

bool SessionReplay::Restart(const Step& step, std::vector<std::string>* failures) {
    // A title that still runs is a recorded failure but answers true, so Play goes on; only a
    // failed start answers false and ends the replay.
    if (!app->Ended()) {
        failures->push_back("line " + std::to_string(step.line) + ": the title still runs; no restart");
        return true;
    }
    // Only the title is replaced. elapsed and the kept frames stay, so step times still count from
    // the first start and differs can compare across the restart.
    EndApp();
    if (Start(step.text.c_str()))
        return true;
    failures->push_back("line " + std::to_string(step.line) + ": the title did not start again");
    return false;
}

void SessionReplay::Run(uint32_t ms) {
    // Time moves in whole passes, so the span is rounded up: 25 ms at passMs 10 takes three passes
    // and adds 30 to elapsed. passMs has to be above 0, or the count would never reach ms.
    for (uint32_t done = 0; done < ms && !app->Ended(); done += options.passMs) {
        // Emptied first, so the frames read after the pass are its own. A pass that presents
        // nothing leaves lastFrame as it was.
        host::headless::ClearScreenRecord();
        app->Pass();
        const auto& presented = host::headless::PresentedFrames();
        if (!presented.empty())
            lastFrame = presented.back();
        host::headless::AdvanceClock(options.passMs);
        elapsed += options.passMs;
    }
}

void SessionReplay::AnswerBox(int answer) {
    // The headless boxes take a whole list of answers at once: what was not used yet stays queued.
    const size_t shown = host::headless::MessageBoxCalls().size();
    // Boxes shown since the last call used up answers from the front. With {6, 7} queued, one box
    // shown since and 2 as the new answer, {7, 2} is handed over. The minimum covers boxes that
    // came up after the answers had run out.
    const size_t used = std::min(shown - boxesAtScript, boxAnswers.size());
    boxAnswers.erase(boxAnswers.begin(), boxAnswers.begin() + long(used));
    boxAnswers.push_back(answer);
    host::headless::ScriptMessageBoxAnswers(boxAnswers);
    boxesAtScript = shown;
}

void SessionReplay::Apply(const Step& step) {
    namespace hh = host::headless;
    auto below = [&](const std::string& path) { return InProgramFolder(options.programFolder, path); };
    switch (step.kind) {
    case Step::kMove:
        hh::MoveMouse(step.x, step.y);
        break;
    case Step::kPress:
        hh::PressButton(step.key);
        break;
    case Step::kRelease:
        hh::ReleaseButton(step.key);
        break;
    case Step::kKeyDown:
        hh::PressKey(step.key);
        break;
    case Step::kKeyUp:
        hh::ReleaseKey(step.key);
        break;
    case Step::kAnswerBox:
        AnswerBox(int(step.value));
        break;
    case Step::kAnswerOpen:
    case Step::kAnswerSave: {
        hh::FileDialogScript s;
        // An empty path leaves the script at its default outcome, which stands for cancel. Only
        // the open dialog also gets a select action for the file.
        if (!step.text.empty()) {
            s.outcome = host::DialogOutcome::kConfirmed;
            s.paths = {below(step.text)};
            if (step.kind == Step::kAnswerOpen)
                s.actions.push_back({hh::FileDialogAction::kSelect, below(step.text), 0});
        }
        hh::ScriptFileDialog(s);
        break;
    }
    case Step::kAnswerColor: {
        hh::ColorDialogScript s;
        // Cancel is -1 because 0 is a colour of its own, black.
        if (step.value >= 0) {
            s.outcome = host::DialogOutcome::kConfirmed;
            s.colour = uint32_t(step.value);
        }
        hh::ScriptColorDialog(s);
        break;
    }
    case Step::kAnswerFolder: {
        hh::FolderDialogScript s;
        if (!step.text.empty()) {
            s.outcome = host::DialogOutcome::kConfirmed;
            s.path = below(step.text);
        }
        hh::ScriptFolderDialog(s);
        break;
    }
    case Step::kAnswerPrint: {
        hh::PrintDialogScript s;
        if (step.value)
            s.outcome = host::DialogOutcome::kConfirmed;
        hh::ScriptPrintDialog(s);
        break;
    }
    case Step::kPlay:
        if (TScene* scene = SceneByField(app, step.text))
            scene->Play();
        break;
    // Play deals with both itself: a restart never gets here, and a check is judged after one more
    // pass.
    case Step::kRestart:
    case Step::kCheck:
        break;
    }
}

void SessionReplay::Check(const Step& step, std::vector<std::string>* failures) {
    const auto& boxes = host::headless::MessageBoxCalls();
    auto fail = [&](const Expectation& e, const std::string& why) {
        failures->push_back("checkpoint " + step.text + " (line " + std::to_string(e.line) + "): " + why);
    };
    for (const Expectation& e : step.expectations) {
        switch (e.kind) {
        case Expectation::kPlaying:
        case Expectation::kStopped: {
            TScene* scene = SceneByField(app, e.text);
            if (!scene) {
                fail(e, "no scene field " + e.text);
                break;
            }
            const bool playing = (scene->GetState() & kScenePlaying) != 0;
            if (playing != (e.kind == Expectation::kPlaying))
                fail(e, e.text + (playing ? " plays" : " does not play"));
            break;
        }
        case Expectation::kFile:
        case Expectation::kNoFile: {
            std::error_code ec;
            const std::filesystem::path path = InProgramFolder(options.programFolder, e.text);
            // A folder or an empty file counts as not there, so nofile accepts it and file does
            // not.
            const bool there =
                std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0;
            if (there != (e.kind == Expectation::kFile))
                fail(e, e.text + (there ? " exists" : " is missing or empty"));
            break;
        }
        case Expectation::kAsked: {
            bool asked = false;
            for (size_t i = boxesSeen; i < boxes.size(); ++i)
                asked = asked || boxes[i].text.find(e.text) != std::string::npos;
            if (!asked)
                fail(e, "no message box said \"" + e.text + "\"");
            break;
        }
        case Expectation::kNotAsked:
            if (boxes.size() > boxesSeen)
                fail(e, "a message box said \"" + boxes[boxesSeen].text + "\"");
            break;
        case Expectation::kDiffers: {
            const auto kept = frames.find(e.text);
            // The current frame is stored only after this loop, so a check that names itself finds
            // an earlier check of that name or none.
            if (kept == frames.end())
                fail(e, "no checkpoint " + e.text + " before");
            else if (kept->second.pixels == lastFrame.pixels)
                fail(e, "the frame is the one of " + e.text);
            break;
        }
        case Expectation::kPrinted: {
            const auto jobs = host::headless::PrintJobs();
            long pages = 0;
            for (size_t i = jobsSeen; i < jobs.size(); ++i) {
                if (!jobs[i].finished)
                    continue;
                for (const auto& page : jobs[i].pages) {
                    ++pages;
                    int32_t w = 0, h = 0;
                    std::vector<uint32_t> pixels;
                    // A page written to a file must also read back; one without a file is just
                    // counted.
                    if (!page.file.empty() && !host::headless::ReadPpm(page.file, w, h, pixels))
                        fail(e, "the printed page " + page.file + " cannot be read");
                }
            }
            if (pages != e.value)
                fail(e, std::to_string(pages) + " pages were printed, not " + std::to_string(e.value));
            break;
        }
        case Expectation::kOpened: {
            const auto& launches = host::headless::BrowserLaunches();
            bool opened = false;
            for (size_t i = launchesSeen; i < launches.size(); ++i)
                for (const std::string& argument : launches[i])
                    opened = opened || argument.find(e.text) != std::string::npos;
            if (!opened)
                fail(e, "no address with \"" + e.text + "\" was opened");
            break;
        }
        case Expectation::kPicture: {
            TFile file(InProgramFolder(options.programFolder, e.text).c_str(), kLocationAsGiven, 0,
                       FourCC("????"), FourCC("????"));
            GBuffer picture;
            if (!picture.Load(&file) || !picture.HasStorage() || picture.GetWidth() <= 0)
                fail(e, e.text + " does not read back as a picture");
            break;
        }
        case Expectation::kEnded:
        case Expectation::kRunning:
            if (app->Ended() != (e.kind == Expectation::kEnded))
                fail(e, app->Ended() ? "the title has quit" : "the title still runs");
            break;
        }
    }
    // lastFrame carries over between passes, so one quiet pass does not trigger this. A title that
    // quit is excused.
    if (lastFrame.width == 0 && !app->Ended())
        failures->push_back("checkpoint " + step.text + ": no frame was presented");
    // Kept even when expectations failed, so later differs lines can use it; a repeated name
    // replaces the older frame.
    frames[step.text] = lastFrame;
    if (!options.frameFolder.empty() && lastFrame.width > 0) {
        std::filesystem::create_directories(options.frameFolder);
        WritePPMFile(ToRgb(lastFrame), options.frameFolder + "/" + step.text + ".ppm");
    }
    boxesSeen = boxes.size();
    jobsSeen = host::headless::PrintJobs().size();
    launchesSeen = host::headless::BrowserLaunches().size();
}

bool SessionReplay::Play(const Script& script, std::vector<std::string>* failures) {
    // The list may already hold failures from an earlier call; only new ones count for the answer.
    const size_t before = failures->size();
    for (const Step& step : script.steps) {
        // elapsed can be ahead of the step, through the rounding in Run or the extra pass of a
        // check. The test keeps the unsigned difference from wrapping, and the step is then
        // applied at once.
        if (step.atMs > elapsed)
            Run(step.atMs - elapsed);
        // Comes before the test for a quit title, since a restart needs exactly that state.
        if (step.kind == Step::kRestart) {
            // A title that did not start again has nothing to play the rest on.
            if (!Restart(step, failures))
                break;
            continue;
        }
        // Checks go on after a quit, so that an ended expectation can be confirmed.
        if (app->Ended() && step.kind != Step::kCheck) {
            failures->push_back("line " + std::to_string(step.line) + ": the title quit before this step");
            break;
        }
        Apply(step);
        if (step.kind == Step::kCheck) {
            // The frame that shows the checkpoint comes from a pass after the step before it.
            Run(options.passMs);
            Check(step, failures);
        }
    }
    return failures->size() == before;
}

} // namespace e2e
