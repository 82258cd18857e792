#include "app/glimora_app.h"

#include "app/dialog_helpers.h"
#include "app/extras/about_scene.h"
#include "app/extras/cd_player.h"
#include "app/extras/preferences.h"
#include "app/extras/prefs_scene.h"
#include "app/extras/quiz_scene.h"
#include "app/extras/scrapbook.h"
#include "app/extras/tips_scene.h"
#include "app/face_document.h"
#include "app/head_menu.h"
#include "app/main_menu.h"
#include "app/preload_scene.h"
#include "app/splash_scene.h"
#include "app/standin_scene.h"
#include "engine/core/config_file.h"
#include "engine/core/debug.h"
#include "engine/core/file.h"
#include "engine/core/fourcc.h"
#include "engine/core/media_path.h"
#include "engine/core/memory.h"
#include "engine/core/scene.h"
#include "engine/display/cursor.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/image.h"
#include "engine/display/pixel.h"
#include "engine/display/stage.h"
#include "host/cd.h"
#include "host/photo_service.h"
#include "host/user_data.h"
#include "picturekit/brush_set.h"
#include "picturekit/gbuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The longest values the keys take; a longer one is ignored, never cut.
constexpr size_t kMaxPathValue = 259;
constexpr size_t kMaxNumberValue = 24;
// Room for a line far longer than any value taken, so that an over-long one is seen and reported.
constexpr int32_t kConfigLineBuffer = 2048;

// Decimal with leading blanks and a sign; digits up to the first other character; 0 for none.
long DecimalValue(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

// A brush picture that is missing is noted in the diagnostics: opening it would ask the user
// about each of the nine in turn before the title has even shown.
bool ReadBrushIfPresent(const char* mediaName, GBuffer& out) {
    const char* path = FindMediaFile(mediaName, kLocationMedia, true);
    if (!path) {
        DebugPrintf("brush picture %s missing", mediaName);
        return false;
    }
    TFile file(path, kLocationAsGiven, 0, FourCC("PLNR"), FourCC("????"));
    return out.Load(&file);
}

} // namespace

// The face-document reader joins the kit's sources, so loading a "cvb" file gives its thumbnail.
GlimoraApp::GlimoraApp(const char* name) : TApplication(name), sourceSet(new GMFaceSource) {}

GlimoraApp::~GlimoraApp() {
    delete brushSet;
    brushSet = nullptr;
    delete preferences; // writes the record
    preferences = nullptr;
}

GlimoraApp* GlimoraApp::Current() {
    return dynamic_cast<GlimoraApp*>(gApplication);
}

void GlimoraApp::ReadConfig() {
    config = GMConfig();
    const char* path = MakeBasePath("config.ini");
    if (!path || !FileExists(path))
        return;
    TConfigFile file("config.ini", kLocationBase, 0, FourCC("TEXT"), FourCC("????"));
    file.GetTextFile().SetBufferSize(kConfigLineBuffer);
    std::vector<std::string> notes;
    if (file.FindSection("GLIMORA")) {
        config.found = true;
        // A missing key leaves its value empty; one longer than its room is noted and left out.
        auto read = [&](const char* key, size_t room) {
            std::vector<char> value(size_t(kConfigLineBuffer), '\0');
            if (!file.GetValue(key, value.data(), uint32_t(value.size())))
                return std::string();
            std::string text(value.data());
            if (text.size() > room) {
                notes.push_back(std::string("config.ini: ") + key + " is longer than " +
                                std::to_string(room) + " characters and was ignored");
                return std::string();
            }
            return text;
        };
        const std::string media = read("MediaPath", kMaxPathValue);
        const std::string fast = read("FastPath", kMaxPathValue);
        const std::string show = read("ShowMessages", kMaxNumberValue);
        const std::string window = read("NotFullScreen", kMaxNumberValue);
        if (!media.empty())
            SetMediaPath(media.c_str());
        if (!fast.empty())
            SetFastPath(fast.c_str());
        config.showMessages = DecimalValue(show);
        config.notFullScreen = DecimalValue(window);
    }
    file.GetTextFile().Close();
    if (config.showMessages != 0)
        SetDiagnosticsSwitch(true);
    for (const std::string& note : notes)
        DebugPrintf("%s", note.c_str());
}

void GlimoraApp::ChooseUserDataFolder() {
    userDataFolder = host::UserDataFolder(GetProgramFolder());
    if (userDataFolder.empty()) {
        DebugPrintf("no folder for the user's data");
        return;
    }
    host::SetPhotoServiceFolder(userDataFolder + "PhotoService");
}

long GlimoraApp::PreInit() {
    SetMediaPath(".\\Media\\");
    SetFastPath(".\\Media\\");
    SetDiagnosticsSwitch(false);
    ReadConfig();
    SetScreenDepth(2);
    gScreenWidth = 640;
    gScreenHeight = 480;
    gUseDirectDraw = true;
    gSwitchDisplayMode = true;
    gFullScreen = config.showMessages == 0 && config.notFullScreen == 0;
    ChooseUserDataFolder();
    host::UseVirtualDisc(GetMediaPath());
    cdPlayer = new GMCDPlayer([](const char* text) { return Alert(text, 0); });
    return 1;
}

void GlimoraApp::CreateScenes() {
    // One line per scene, in table order; each stand-in gives way to its scene.
    splashScene = new GMSplashScene;
    mainMenu = new GMMainMenu;
    prefsScene = new GMPrefsScene;
    headMenu = new GMHeadMenu(0);
    bodyMenu = new GMBodyMenu(0);
    scrapbook = new GMScrapbook(0);
    tipsScene = new GMTipsScene(0);
    quizScene = new GMQuizScene(0);
    aboutScene = new GMAboutScene;
    positionFaceScene = new GMPositionFaceScene(0);
    defineFaceScene = new GMDefineFaceScene(0);
    maskNeckScene = new GMMaskNeckScene(0);
    defineLipsScene = new GMDefineLipsScene(0);
    preloadScene = new GMPreloadScene(0);
    itemFeatureScene = new GMItemFeatureScene(0);
}

long GlimoraApp::PostInit() {
    SetMemoryLimits(16000000, 16000000);
    if (fStage)
        fStage->SetBackgroundPixel(TPixel(0, 255, 0));
    SetBrushPictureLoader(ReadBrushIfPresent);
    brushSet = new GMBrushSet;
    // The built-in arrow is the pointer until the splash scene registers the media's cursors.
    if (fStage && !fStage->FindCursor("pointer")) {
        TImage* arrow = NewArrowCursorImage(fStage->GetBackgroundPixel());
        fStage->AddCursor("pointer", new TCursor(arrow, 0, 0));
        delete arrow;
        fStage->SetDefaultCursor("pointer");
        fStage->SetCursor(fStage->FindCursor("pointer"));
        fStage->SetCursorLevel(1);
    }
    preferences = new PreferencesFile(userDataFolder.c_str());
    if (preferences && cdPlayer) {
        cdPlayer->SetAdvance(preferences->loopAll ? 1 : 0);
        cdPlayer->Stop();
    }
    return 1;
}

void GlimoraApp::Idle() {
    TApplication::Idle();
    if (cdPlayer)
        cdPlayer->Idle();
}

void GlimoraApp::Exit() {
    if (!cdPlayer)
        return;
    // The track playing now is the one the next run resumes; 0 when nothing plays.
    long track = 0;
    cdPlayer->GetCurrentTrack(&track);
    if (preferences)
        preferences->lastTrack = track > INT32_MAX ? 0 : int32_t(track);
    cdPlayer->Stop();
    delete cdPlayer; // closes the drive
    cdPlayer = nullptr;
}

void GlimoraApp::SaveBeforeFatal() {
    if (preferences)
        preferences->Write();
}

void GlimoraApp::RaiseScene(TScene* scene) {
    if (!scene || !fSceneList)
        return;
    if (fSceneList->Remove(scene))
        fSceneList->append(scene);
}

TApplication* CreateApplication() {
    return new GlimoraApp("Corvella");
}
