// The settings panel over the main menu: the sound and music volumes, movies on or off, the disc's
// tracks with their scroll controls, stopping the music, and playing all tracks or repeating one.
#pragma once

#include "app/scene_base.h"
#include "engine/elements/scroll_scene.h"

class GMCDPlayer;
class PreferencesFile;
class GMTranslucentPicture;
class VLButton;
class VLPictFont;
class VLRadioButton;
class VLRadioButtonGroup;
class VLRepeaterButton;
class VLSliderControl;
class VLSound;
class VLToggleButton;

// The disc's tracks, one row a track; a click anywhere across a row plays it, and the row of the
// track now playing is marked across the whole list.
class GMCDTrackView : public VLScrollScene {
public:
    GMCDTrackView(GMCDPlayer* player, const TRect& bounds, long flags = 0);
    ~GMCDTrackView() override = default;

    void Play() override;
    void Stop() override;
    void Kill() override;
    TMedium* FindHitGraphic(const TPoint& local, const TPixel& key) override;
    void Idle() override;
    void Init() override;
    void Select(TMedium* medium, bool notify) override;
    long DoAction(TAction action, void* params) override;

    void BuildList();
    void ClearList();
    long GetRowCount() const { return fRows; }
    void SetPlayer(GMCDPlayer* player) { fPlayer = player; }

private:
    VLPictFont* fFont = nullptr;
    GMCDPlayer* fPlayer = nullptr;
    long fRows = 0;
};

class GMPrefsScene : public GMScene {
public:
    explicit GMPrefsScene(long flags = 0);
    ~GMPrefsScene() override;

    void BuildMedia() override;
    void ConnectActions() override;
    void OnStart() override;
    void Idle() override;
    void Stop() override;
    long HandleEvent(TEvent* event) override;

    long OnSoundVolume(uintptr_t);
    long OnMusicVolume(uintptr_t);
    long OnListSlider(uintptr_t);
    long OnScrollUp(uintptr_t);
    long OnScrollDown(uintptr_t);
    long OnStopMusic(uintptr_t);
    long OnLoopChanged(uintptr_t);
    long OnMainMenu(uintptr_t);
    void UpdateScrollControls(bool reset);
    // The player and the preferences to use instead of the application's (a test's own).
    void SetServices(GMCDPlayer* player, PreferencesFile* preferences) {
        ownPlayer = player;
        ownPreferences = preferences;
    }

    VLSliderControl* GetSoundSlider() const { return soundSlider; }
    VLSliderControl* GetMusicSlider() const { return musicSlider; }
    VLSliderControl* GetListSlider() const { return listSlider; }
    VLToggleButton* GetMoviesToggle() const { return moviesToggle; }
    VLRepeaterButton* GetScrollUp() const { return scrollUp; }
    VLRepeaterButton* GetScrollDown() const { return scrollDown; }
    VLButton* GetStopButton() const { return stopButton; }
    VLRadioButton* GetLoopAll() const { return loopAll; }
    VLRadioButton* GetLoopTrack() const { return loopTrack; }
    VLButton* GetMainButton() const { return mainButton; }
    GMCDTrackView* GetTrackList() const { return trackList; }

private:
    GMCDPlayer* Player() const;
    PreferencesFile* Preferences() const;

    GMCDPlayer* ownPlayer = nullptr;
    PreferencesFile* ownPreferences = nullptr;

    GMTranslucentPicture* panel = nullptr;
    VLSliderControl* soundSlider = nullptr;
    VLSliderControl* musicSlider = nullptr;
    VLToggleButton* moviesToggle = nullptr;
    VLSliderControl* listSlider = nullptr;
    VLRepeaterButton* scrollUp = nullptr;
    VLRepeaterButton* scrollDown = nullptr;
    VLButton* stopButton = nullptr;
    VLRadioButtonGroup* loopGroup = nullptr;
    VLRadioButton* loopAll = nullptr;
    VLRadioButton* loopTrack = nullptr;
    VLButton* mainButton = nullptr;
    GMCDTrackView* trackList = nullptr;
    VLSound* clickSound = nullptr;
    long cachedSoundVolume = 0;
    uint32_t lastPoll = 0;
};
