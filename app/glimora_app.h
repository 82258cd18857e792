// The title's application object: reads the configuration, sets the media paths and the screen
// mode, builds the fifteen scenes once and keeps them in a table through which every scene finds
// every other, and holds the members that fill the kit's registries for the whole run.
#pragma once

#include "app/body_menu.h"
#include "app/define_face_scene.h"
#include "app/define_lips_scene.h"
#include "app/extras/about_scene.h"
#include "app/extras/quiz_scene.h"
#include "app/extras/scrapbook.h"
#include "app/extras/tips_scene.h"
#include "app/feature_scene.h"
#include "app/main_menu.h"
#include "app/mask_neck_scene.h"
#include "app/position_face_scene.h"
#include "app/splash_scene.h"
#include "engine/core/application.h"
#include "picturekit/export_formats.h"
#include "picturekit/source_set.h"
#include "picturekit/standard_tools.h"

#include <string>

class GMBrushSet;
class GMCDPlayer;
class GMPreloadScene;
class GMPrefsScene;
class GMScene;
class PreferencesFile;
class TScene;

// What config.ini set, kept for the diagnostics and the tests.
struct GMConfig {
    bool found = false; // the file and its section
    long showMessages = 0;
    long notFullScreen = 0;
};

class GlimoraApp : public TApplication {
public:
    explicit GlimoraApp(const char* name = "Corvella");
    ~GlimoraApp() override;

    long PreInit() override;
    void CreateScenes() override;
    long PostInit() override;
    long CheckConfig() override { return 1; }
    void Idle() override;
    void Exit() override;
    void SaveBeforeFatal() override;

    // To the end of the engine's scene list: drawn last, offered events first.
    void RaiseScene(TScene* scene);

    // The engine's current application object as the title's, or null.
    static GlimoraApp* Current();

    const GMConfig& GetConfig() const { return config; }
    // Where preferences, scrapbook and photo-service folders go, ending in '/'; set by PreInit.
    const std::string& GetUserDataFolder() const { return userDataFolder; }

    // The scene table, in creation order. A field holds the stand-in scene until its scene
    // arrives; its type then becomes that scene's class.
    GMSplashScene* splashScene = nullptr;
    GMMainMenu* mainMenu = nullptr;
    GMPrefsScene* prefsScene = nullptr;
    GMScene* headMenu = nullptr;
    GMBodyMenu* bodyMenu = nullptr;
    // Typed as the base: tests put probe scenes in these fields to watch the switches into them.
    GMScene* scrapbook = nullptr;
    GMScene* tipsScene = nullptr;
    GMScene* quizScene = nullptr;
    GMAboutScene* aboutScene = nullptr;
    GMPositionFaceScene* positionFaceScene = nullptr;
    GMDefineFaceScene* defineFaceScene = nullptr;
    GMMaskNeckScene* maskNeckScene = nullptr;
    GMDefineLipsScene* defineLipsScene = nullptr;
    GMPreloadScene* preloadScene = nullptr;
    GMItemFeatureScene* itemFeatureScene = nullptr;
    // Null when not made (tests, a failed start); every use allows that.
    GMCDPlayer* cdPlayer = nullptr;
    // Constructed in this order, so the sources, writers and tools exist before any hook runs.
    GMSourceSet sourceSet;
    GMExportFormats exportFormats;
    StandardToolSet toolSet;
    GMBrushSet* brushSet = nullptr;
    PreferencesFile* preferences = nullptr;

private:
    void ReadConfig();
    void ChooseUserDataFolder();

    GMConfig config;
    std::string userDataFolder;
};
