/*
 * Runs a settings panel whose controls set the sound volume, the CD volume, the track to play and
 * the stored preferences, with the track rows held in a scroll scene of their own. OnStart fills
 * the controls from the current state, and the callbacks push changes back to the sound engine and
 * the player. Both scenes are kept current by Idle: the list compares its rows and selection with
 * what the player reports, and the panel shows or hides its buttons by what the list holds. The
 * preferences are stored in OnMainMenu, as the panel closes.
 */
#include "app/extras/prefs_scene.h"

#include <cstdio>
#include <vector>

#include "app/extras/cd_player.h"
#include "app/extras/preferences.h"
#include "app/glimora_app.h"
#include "app/picture_helpers.h"
#include "app/text_widgets.h"
#include "app/translucent_picture.h"
#include "engine/core/event.h"
#include "engine/core/flags.h"
#include "engine/core/list.h"
#include "engine/core/scene_graphic.h"
#include "engine/elements/button.h"
#include "engine/elements/font.h"
#include "engine/elements/radio.h"
#include "engine/elements/slider.h"
#include "engine/media/sound.h"
#include "host/clock.h"
#include "host/fourcc.h"

namespace {

const TAction kTrackSelect("trselect");
// These tags are given to the two radio buttons in BuildMedia and compared in OnLoopChanged and
// OnMainMenu, so both places must know any tag added here.
constexpr long kLoopAllTag = long(host::FourCC("All "));
constexpr long kLoopTrackTag = long(host::FourCC("One "));
constexpr uint32_t kPollInterval = 500;
constexpr long kEnterKey = 13;

} // namespace

GMCDTrackView::GMCDTrackView(GMCDPlayer* player, const TRect& bounds, long flags)
    : VLScrollScene(bounds, flags), fPlayer(player) {}

void GMCDTrackView::Init() {
    VLScrollScene::Init();
    fFont = new VLPictFont("Fonts\\Geneva10Black.spx", 0, this);
}

void GMCDTrackView::Play() {
    TScene::Play();
    BuildList();
}

void GMCDTrackView::Stop() {
    ClearList();
    VLScrollScene::Stop();
}

void GMCDTrackView::Kill() {
    ClearList();
    TScene::Kill();
}

long GMCDTrackView::DoAction(TAction action, void* params) {
    if (action == kTrackSelect) {
        // The track number arrives by address, so it is read through the pointer; a null pointer
        // is refused with 0. The row is not marked here: Idle does that once the player reports
        // the track.
        if (!params)
            return 0;
        if (fPlayer)
            fPlayer->PlayTrack(long(*static_cast<const uintptr_t*>(params)));
        return 1;
    }
    return VLScrollScene::DoAction(action, params);
}

// Rebuilds every row from the player's track count. Before Init has made the font it returns with
// fRows unchanged, so a later Idle still sees a differing count and tries again.
void GMCDTrackView::BuildList() {
    if (!(GetState() & kSceneInitialised) || !fFont)
        return;
    ClearList();
    long width = 0, rowHeight = 0;
    // The measured height is the row pitch: at a height of 14, track 3 starts at y = 2 * 14 = 28.
    fFont->MeasureString("@@@@", &width, &rowHeight, 4);
    long count = 0;
    if (fPlayer)
        fPlayer->GetTrackCount(&count);
    fRows = count;
    TRect bounds;
    GetBounds(bounds);
    for (long n = 1; n <= count; ++n) {
        char text[32];
        std::snprintf(text, sizeof text, " Track %ld", n);
        // The last argument tags the row with its track number, which is how Idle finds it through
        // FindMediaByTag. Numbering from 1 matters because ClearList takes tag 0 to mean "not a
        // row".
        auto* row = new GMTruncText(text, fFont, 0, (n - 1) * rowHeight, bounds.width, k_OpaqueHit, this,
                                    GMTruncText::kKeepBothEnds, false, n);
        row->AddAction("user", this, kTrackSelect, uintptr_t(n));
        row->DoAction("show", nullptr);
    }
    ScrollHome();
}

void GMCDTrackView::ClearList() {
    fRows = 0;
    // The rows are gathered first and removed afterwards, because removing media during the walk
    // would change the list under the iterator.
    std::vector<TMedium*> rows;
    if (fMedia) {
        TListIteratorForward<TMedium*> it(fMedia);
        while (auto* node = it.Next())
            if (node->data->GetTag() != 0)
                rows.push_back(node->data);
    }
    // The selection is dropped while its row still exists, so it is never left pointing at a
    // deleted row.
    if (GetSelection())
        VLScrollScene::Select(nullptr, false);
    for (TMedium* m : rows) {
        RemoveMedia(m);
        delete m;
    }
    if (VLCanvas* highlight = GetHighlight())
        highlight->DoAction("hide", nullptr);
}

void GMCDTrackView::Idle() {
    VLScrollScene::Idle();
    // Stop leaves fRows at 0, so without this test a stopped list would see a differing count and
    // build its rows again.
    if (!(GetState() & kScenePlaying))
        return;
    long count = 0;
    if (fPlayer)
        fPlayer->GetTrackCount(&count);
    // The rebuild comes before the lookup below, so the lookup sees the new rows. A disc with the
    // same number of tracks keeps the old rows, whose text depends on the number alone.
    if (count != fRows)
        BuildList();
    // Stays 0 when there is no player or it writes nothing; the row is then null and the mark is
    // cleared.
    long track = 0;
    if (fPlayer)
        fPlayer->GetCurrentTrack(&track);
    TMedium* row = track > 0 ? FindMediaByTag(track) : nullptr;
    if (row != GetSelection())
        Select(row, false);
}

void GMCDTrackView::Select(TMedium* medium, bool notify) {
    // Choosing the marked row again draws its mark again.
    if (medium && medium == GetSelection())
        VLScrollScene::Select(nullptr, false);
    VLScrollScene::Select(medium, notify);
    VLCanvas* highlight = GetHighlight();
    auto* graphic = dynamic_cast<TGraphicMedium*>(medium);
    if (!highlight || !graphic || GetSelection() != medium)
        return;
    // The mark runs across the whole list, not just the row's text.
    bool enabled = false;
    TPixel colour;
    long margin = 0;
    GetSelectionStyle(&enabled, &colour, &margin);
    TRect row, view;
    graphic->GetBounds(row);
    GetBounds(view);
    // The margin is added on both sides: a view 100 wide and a row 14 high with a margin of 2 give
    // a mark of 104 by 18, placed 2 pixels left of and above the row.
    highlight->SetSize(view.width + 2 * margin, row.height + 2 * margin);
    highlight->MoveTo(-margin, row.y - margin);
    highlight->SetPenSize(1, kPenNone);
    highlight->SetFillColor(colour);
    highlight->SetFillMode(kFillSolid);
    highlight->DrawRectangle(0, 0, view.width + 2 * margin, row.height + 2 * margin);
    highlight->Show();
    Invalidate(TRect(0, 0, view.width, view.height));
}

TMedium* GMCDTrackView::FindHitGraphic(const TPoint& local, const TPixel& key) {
    // Walks from the end of the list, so where two rows overlap the later one takes the hit.
    TListIteratorBackward<TMedium*> it(fVisible);
    while (auto* node = it.Next()) {
        auto* graphic = static_cast<TGraphicMedium*>(node->data);
        if (!(graphic->GetState() & kMediumLoaded))
            graphic->Load();
        // At the row's own left edge: a click anywhere across the list at a row's height hits it.
        TRect b;
        graphic->GetBounds(b);
        if (graphic->HitTest(b.x, local.y, key))
            return node->data;
    }
    return nullptr;
}

GMPrefsScene::GMPrefsScene(long flags) : GMScene(flags) {}

GMPrefsScene::~GMPrefsScene() {
    // The group is created without an owning scene, unlike the buttons that join it, so it is
    // deleted here.
    delete loopGroup;
}

// Looked up at each call instead of being stored, so a player given through SetServices takes
// effect at once. Callers must expect null when there is neither such a player nor an application.
GMCDPlayer* GMPrefsScene::Player() const {
    if (ownPlayer)
        return ownPlayer;
    GlimoraApp* app = GlimoraApp::Current();
    return app ? app->cdPlayer : nullptr;
}

PreferencesFile* GMPrefsScene::Preferences() const {
    if (ownPreferences)
        return ownPreferences;
    GlimoraApp* app = GlimoraApp::Current();
    return app ? app->preferences : nullptr;
}

void GMPrefsScene::BuildMedia() {
    delete loopGroup;
    loopGroup = nullptr;
    delete trackList;
    trackList = nullptr;

    panel = new GMTranslucentPicture("Settings\\settings.plr", 0, 0, k_Autoshow, this, 0);
    CentreOnStage(this, panel);
    soundSlider = new VLSliderControl("Settings\\gutter_03.plr", "Settings\\slider_03_up.plr",
                                      "Settings\\slider_03_dn.plr", 335, 109, 0, 100, 0, 0, 1, false, 10,
                                      k_Autoshow, this, 0);
    musicSlider = new VLSliderControl("Settings\\gutter_02.plr", "Settings\\slider_02_up.plr",
                                      "Settings\\slider_02_dn.plr", 229, 109, 0, 100, 0, 0, 1, true, 10,
                                      k_Autoshow, this, 0);
    moviesToggle = new VLToggleButton("Settings\\movies_on.plr", "Settings\\movies_off.plr", 405, 113,
                                      k_Autoshow, this, 0);
    listSlider =
        new VLSliderControl("Settings\\gutter_01.plr", "Settings\\slider_01_up.plr",
                            "Settings\\slider_01_dn.plr", 151, 85, 0, 100, 0, 0, 1, true, 10, 0, this, 0);
    scrollUp = new VLRepeaterButton("Settings\\scroll_up_up.plr", "Settings\\scroll_up_dn.plr", 149, 59, 0,
                                    this, 250, 50, 0);
    scrollDown = new VLRepeaterButton("Settings\\scroll_dn_up.plr", "Settings\\scroll_dn_dn.plr", 150, 213, 0,
                                      this, 250, 50, 0);
    stopButton = new VLButton("Settings\\stop_up.plr", "Settings\\stop_dn.plr", 22, 253, 0, this, 0);
    loopGroup = new VLRadioButtonGroup;
    loopAll = new VLRadioButton("Settings\\loop_all_up.plr", "Settings\\loop_all_dn.plr", nullptr, nullptr,
                                loopGroup, 134, 253, 0, this, kLoopAllTag);
    loopTrack = new VLRadioButton("Settings\\loop_track_up.plr", "Settings\\loop_track_dn.plr", nullptr,
                                  nullptr, loopGroup, 79, 253, 0, this, kLoopTrackTag);
    mainButton =
        new VLButton("Settings\\main_up.plr", "Settings\\main_dn.plr", 420, 247, k_Autoshow, this, 0);
    TRect listArea(25, 61, 123, 174);
    // The list is a separate scene, so its area, laid out relative to this one, is converted to
    // global coordinates, after CentreOnStage has run.
    LocalToGlobal(listArea);
    trackList = new GMCDTrackView(Player(), listArea);
    trackList->SetSelectionStyle(true, TPixel(191, 191, 252), 0);
    clickSound = new VLSound("Sounds\\click_1.wav", k_Preload, this);
}

void GMPrefsScene::ConnectActions() {
    soundSlider->AddCallback("slider", this, &GMPrefsScene::OnSoundVolume);
    musicSlider->AddCallback("slider", this, &GMPrefsScene::OnMusicVolume);
    listSlider->AddCallback("slider", this, &GMPrefsScene::OnListSlider);
    scrollUp->AddCallback("user", this, &GMPrefsScene::OnScrollUp);
    scrollDown->AddCallback("user", this, &GMPrefsScene::OnScrollDown);
    stopButton->AddCallback("user", this, &GMPrefsScene::OnStopMusic);
    loopGroup->AddCallback("radio changed", this, &GMPrefsScene::OnLoopChanged);
    mainButton->AddCallback("user", this, &GMPrefsScene::OnMainMenu);
}

void GMPrefsScene::OnStart() {
    GlimoraApp* app = GlimoraApp::Current();
    // The panel is raised first and the list after it, further down; the other order would put the
    // panel over its own rows.
    if (app)
        app->RaiseScene(this);
    cachedSoundVolume = VLSound::GetMasterVolume();
    lastPoll = host::Milliseconds();
    if (soundSlider)
        soundSlider->SetValue(100 - cachedSoundVolume, false);
    long music = 0;
    // A volume the drive did not deliver leaves the slider where it is.
    if (musicSlider && Player() && Player()->GetVolume(&music))
        musicSlider->SetValue(100 - music, false);
    PreferencesFile* prefs = Preferences();
    // "up" means movies on, matching the test for toggle state 0 in OnMainMenu. Without
    // preferences the panel starts with movies on and all tracks looping.
    if (moviesToggle)
        moviesToggle->DoAction(!prefs || prefs->moviesOn ? "up" : "down", nullptr);
    if (loopAll && loopTrack)
        (!prefs || prefs->loopAll ? loopAll : loopTrack)->SetOn(false);
    if (trackList) {
        // BuildMedia handed over the player of that moment; it is handed over again in case
        // SetServices has changed it since.
        trackList->SetPlayer(Player());
        if (app)
            app->RaiseScene(trackList);
        trackList->Play();
    }
    UpdateScrollControls(true);
}

void GMPrefsScene::UpdateScrollControls(bool reset) {
    if (!listSlider || !scrollUp || !scrollDown)
        return;
    // Passing true runs OnListSlider, so the list returns to its top together with the thumb.
    if (reset)
        listSlider->SetValue(0, true);
    const bool scrolls = trackList && trackList->CanScrollVertical(0);
    const char* action = scrolls ? "show" : "hide";
    listSlider->DoAction(action, nullptr);
    scrollUp->DoAction(action, nullptr);
    scrollDown->DoAction(action, nullptr);
}

void GMPrefsScene::Idle() {
    GMScene::Idle();
    if (!stopButton || !loopAll || !loopTrack)
        return;
    stopButton->DoAction(trackList && trackList->GetSelection() ? "show" : "hide", nullptr);
    const char* rows = trackList && trackList->GetRowCount() > 0 ? "show" : "hide";
    loopAll->DoAction(rows, nullptr);
    loopTrack->DoAction(rows, nullptr);
    const uint32_t now = host::Milliseconds();
    // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFF00 to
    // 0x00000100 it gives 512, which is past the interval.
    if (now - lastPoll > kPollInterval) {
        lastPoll = now;
        const long volume = VLSound::GetMasterVolume();
        if (volume != cachedSoundVolume) {
            cachedSoundVolume = volume;
            // The sliders run opposite to the volumes: volume 80 puts the thumb at 20, and value 0
            // is full volume.
            if (soundSlider)
                soundSlider->SetValue(100 - volume, false);
        }
        long music = 0;
        if (musicSlider && Player() && Player()->GetVolume(&music))
            musicSlider->SetValue(100 - music, false);
    }
    UpdateScrollControls(false);
}

void GMPrefsScene::Stop() {
    if (trackList)
        trackList->Stop();
    GMScene::Stop();
}

long GMPrefsScene::HandleEvent(TEvent* event) {
    // For a key event GetX carries the key code. Enter goes through the main button instead of
    // calling OnMainMenu, so both ways of leaving share one path.
    if (event && IsNotifyActive() && event->GetType() == kEventKeyDown && event->GetX() == kEnterKey &&
        mainButton) {
        mainButton->SimulateClick(true);
        return 1;
    }
    return TScene::HandleEvent(event);
}

long GMPrefsScene::OnSoundVolume(uintptr_t) {
    VLSound::SetMasterVolume(100 - soundSlider->GetValue());
    // Read back so that the next poll compares against what the engine really holds and does not
    // take this change for an outside one. The click then plays at the new volume.
    cachedSoundVolume = VLSound::GetMasterVolume();
    if (clickSound)
        clickSound->Play();
    return 0;
}

long GMPrefsScene::OnMusicVolume(uintptr_t) {
    if (Player())
        Player()->SetVolume(100 - musicSlider->GetValue());
    return 0;
}

long GMPrefsScene::OnListSlider(uintptr_t) {
    if (trackList)
        trackList->ScrollVerticalTo(listSlider->GetValue());
    return 0;
}

long GMPrefsScene::OnScrollUp(uintptr_t) {
    // Moves the slider, not the list; the slider's callback scrolls the rows, which keeps thumb
    // and list in step.
    listSlider->SetValue(listSlider->GetValue() - 5, true);
    return 0;
}

long GMPrefsScene::OnScrollDown(uintptr_t) {
    listSlider->SetValue(listSlider->GetValue() + 5, true);
    return 0;
}

long GMPrefsScene::OnStopMusic(uintptr_t) {
    // The mark and the stop button are left alone here; they follow in Idle once the player no
    // longer reports a current track.
    if (Player())
        Player()->Stop();
    return 0;
}

long GMPrefsScene::OnLoopChanged(uintptr_t) {
    VLRadioButton* selected = loopGroup ? loopGroup->GetSelected() : nullptr;
    if (!selected || !Player())
        return 0;
    // Advance 1 goes with all tracks and 0 with the single track. This changes the player at once,
    // while the stored preference waits for OnMainMenu.
    if (selected->GetTag() == kLoopAllTag)
        Player()->SetAdvance(1);
    else if (selected->GetTag() == kLoopTrackTag)
        Player()->SetAdvance(0);
    return 0;
}

long GMPrefsScene::OnMainMenu(uintptr_t) {
    GlimoraApp* app = GlimoraApp::Current();
    if (PreferencesFile* prefs = Preferences()) {
        if (moviesToggle)
            prefs->moviesOn = moviesToggle->GetToggleState() == 0;
        if (VLRadioButton* selected = loopGroup ? loopGroup->GetSelected() : nullptr) {
            if (selected->GetTag() == kLoopAllTag)
                prefs->loopAll = true;
            else if (selected->GetTag() == kLoopTrackTag)
                prefs->loopAll = false;
        }
        // Settings survive a later failure: they are written as the panel closes.
        prefs->Write();
    }
    if (app && app->mainMenu)
        app->mainMenu->ActivateNotify();
    // Stopping comes last, after the control states have been read and the menu reactivated, and
    // it happens even when there are no preferences to write.
    DoAction("stop", nullptr);
    return 0;
}
