/*
 * Runs a page browser whose whole position is the pair topic and page. The topic buttons, back and
 * next change that pair and then call ShowPage, which replaces the page picture and decides which
 * arrows are visible. BuildMedia creates the media and ConnectActions wires them. Uninit drops the
 * media pointers but keeps the position, so a rebuilt scene resumes where it was. The movie is
 * separate from the paging: it is offered when the scene starts, and is toggled by the space key
 * or by clicks on its poster and on itself.
 */
#include "app/extras/tips_scene.h"

#include <cstdio>

#include "app/dialog_helpers.h"
#include "app/extras/preferences.h"
#include "app/glimora_app.h"
#include "app/picture_helpers.h"
#include "app/translucent_picture.h"
#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/core/file_maker.h"
#include "engine/core/media_path.h"
#include "engine/display/stage.h"
#include "engine/elements/button.h"
#include "engine/elements/picture.h"
#include "engine/elements/radio.h"
#include "engine/media/movie.h"
#include "engine/media/sound.h"

// Topic t is at index t - 1, and the counts add up to 68 pages. Each number must match the
// numbered page files, because paging crosses to the next topic by this table and not by looking
// at the disk.
const long GMTipsScene::kPageCounts[GMTipsScene::kTopicCount] = {12, 2, 4, 5, 13, 8, 2, 4, 2, 7, 9};

namespace {

// The first three codes are compared in HandleEvent. The two page keys are given to the repeating
// buttons instead, so holding one repeats as holding the button does.
constexpr long kSpaceKey = 32;
constexpr long kEnterKey = 13;
constexpr long kQKey = 81;
constexpr int kPageUpKey = 33;
constexpr int kPageDownKey = 34;

struct Place {
    long x, y;
};

// Entry i places the button of topic i + 1, so the order must follow the topic numbers.
const Place kTopicPlaces[GMTipsScene::kTopicCount] = {
    {76, 149}, {69, 165}, {64, 181}, {61, 197}, {59, 213},  {58, 229},
    {68, 287}, {74, 303}, {81, 319}, {90, 335}, {145, 393},
};

} // namespace

GMTipsScene::GMTipsScene(long flags) : GMScene(flags) {}

GMTipsScene::~GMTipsScene() {
    // A playing scene has to be killed first, because Uninit refuses to work while the scene plays
    // and the media would stay.
    if (GetState() & kScenePlaying)
        Kill();
    if (GetState() & kSceneInitialised)
        Uninit();
    delete topicGroup;
}

// Topics count from 1. PageCount(1) is 12 and PageCount(11) is 9, while 0 and 12 both give 0
// instead of reading outside the table.
long GMTipsScene::PageCount(long t) {
    return t >= 1 && t <= kTopicCount ? kPageCounts[t - 1] : 0;
}

void GMTipsScene::BuildMedia() {
    VLFileMakerEx up("TipsScene\\%s_btn_up.plr");
    VLFileMakerEx down("TipsScene\\%s_btn_dn.plr");
    // Made with the others, though no button of this scene has a picture of its own for it.
    VLFileMakerEx in("TipsScene\\%s_btn_in.plr");
    // Each call overwrites the names from the call before, so a button must be constructed before
    // the next stem is made. The stem "main" gives TipsScene\main_btn_up.plr for the up picture.
    auto names = [&](const char* stem) {
        up.Make(1, stem);
        down.Make(1, stem);
        in.Make(1, stem);
    };
    auto button = [&](const char* stem, long x, long y, long flags) {
        names(stem);
        return new VLButton(up.GetName(), down.GetName(), x, y, flags, this, 0);
    };
    auto repeater = [&](const char* stem, long x, long y, int key) {
        names(stem);
        // The 250 and 50 are milliseconds: a held button first acts after 250, then again every
        // 50.
        auto* b = new VLRepeaterButton(up.GetName(), down.GetName(), x, y, 0, this, 250, 50, 0);
        b->SetKeys({key});
        return b;
    };

    background = new VLPicture("TipsScene\\tips.plr", 0, 0, long(k_Opaque | k_Autoshow), this, 0);
    playMoviePicture = new VLPicture("TipsScene\\playmovie.plr", 0, 371, long(k_Autoshow), this, 0);
    movie =
        new VLMovie("TipsScene\\tips.mov", 0, 371, long(k_Preload | k_Opaque | k_Preroll | k_LoadAll), this);
    mask = new GMTranslucentPicture("TipsScene\\ts_mask.plr", 0, 371, long(k_Autoshow), this, 0);
    mainButton = button("main", 204, 0, k_Autoshow);
    quitButton = button("quit", 597, 0, k_Autoshow);
    backButton = repeater("back", 392, 432, kPageUpKey);
    nextButton = repeater("next", 429, 432, kPageDownKey);
    clickSound = new VLSound("Sounds\\click_1.wav", long(k_Preload), this);
    quorlPicture = new VLPicture("TipsScene\\quorl.plr", 121, 356, long(k_Opaque | k_Autoshow), this, 0);

    // ForgetMedia leaves the group in place, so a second build frees the old one here before
    // making a new one.
    delete topicGroup;
    // A new group comes up with topic 1's button on, so only a later topic needs selecting once
    // the buttons are made.
    topicGroup = new VLRadioButtonGroup;
    for (long i = 0; i < kTopicCount; ++i) {
        char stem[16];
        std::snprintf(stem, sizeof stem, "topic%02ld", i + 1);
        names(stem);
        // The tag is the topic number. TopicChosen reads it back from the selected button, and
        // SelectTopicButton finds the button by it.
        topicButtons[i] =
            new VLRadioButton(up.GetName(), down.GetName(), nullptr, nullptr, topicGroup, kTopicPlaces[i].x,
                              kTopicPlaces[i].y, long(k_Autoshow), this, i + 1);
    }
    // Built again after a purge: the button follows the topic the run is on.
    if (topic > 1)
        SelectTopicButton();
}

void GMTipsScene::ConnectActions() {
    mainButton->AddCallback(kUserAction, this, &GMTipsScene::StopMovie);
    quitButton->AddCallback(kUserAction, this, &GMTipsScene::StopMovie);
    // The poster gives way while the movie plays. Stopping the movie also raises its done action,
    // so the poster returns after a stop as well as at the end.
    movie->AddAction(kPlayAction, playMoviePicture, kHideAction);
    movie->AddAction(kDoneAction, playMoviePicture, kShowAction);
    GlimoraApp* app = GlimoraApp::Current();
    // Without a main menu the button still stops this scene; it just starts nothing in its place.
    if (app && app->mainMenu)
        mainButton->AddAction(kUserAction, app->mainMenu, kPlayAction);
    mainButton->AddAction(kUserAction, this, kStopAction);
    quitButton->AddCallback(kUserAction, this, &GMTipsScene::OnQuit);
    backButton->AddCallback(kUserAction, this, &GMTipsScene::Back);
    nextButton->AddCallback(kUserAction, this, &GMTipsScene::Next);
    // Fires when the user picks a different topic, but not when Back or Next moves the selection,
    // because SelectTopicButton changes it silently.
    topicGroup->AddCallback(kRadioChangedAction, this, &GMTipsScene::TopicChosen);
    playMoviePicture->AddAction(kUserAction, movie, kPlayAction);
    movie->AddAction(kUserAction, movie, kStopAction);
}

// Clears pointers and deletes nothing. The position, movieOffered and the radio group are left
// alone on purpose: the first two must outlast the media, and the group is freed by the next build
// or the destructor.
void GMTipsScene::ForgetMedia() {
    background = playMoviePicture = quorlPicture = pagePicture = nullptr;
    movie = nullptr;
    mask = nullptr;
    mainButton = quitButton = nullptr;
    backButton = nextButton = nullptr;
    clickSound = nullptr;
    for (VLRadioButton*& b : topicButtons)
        b = nullptr;
}

void GMTipsScene::Uninit() {
    if (GetState() & kScenePlaying)
        return; // refused while playing
    // The base class releases the media first, then the pointers are cleared. A stale pagePicture
    // would be deleted a second time by the next ShowPage.
    GMScene::Uninit();
    ForgetMedia();
}

// Shows the stored position, not page 1, so a later visit resumes where the last one ended. The
// flag is handed to the helper so that the movie starts by itself on the first visit at most.
void GMTipsScene::OnStart() {
    ShowPage();
    OfferMovieOnce(movie, movieOffered);
}

void GMTipsScene::ShowPage() {
    delete pagePicture;
    pagePicture = nullptr;
    VLFileMakerEx name("TipsScene\\Tips\\topic%.2ld_%.2ld.plr");
    // Both numbers are padded to two digits: topic 2, page 2 gives topic02_02.plr.
    name.Make(2, topic, page);
    pagePicture = new VLPicture(name.GetName(), 252, 42, long(k_Opaque), this, 0);
    // Back is hidden only at topic 1, page 1, and next only at topic 11, page 9. At topic 2, page
    // 1 both are visible, since back leads into topic 1.
    ShowIf(backButton, !(topic <= 1 && page <= 1));
    ShowIf(nextButton, !(topic >= kTopicCount && page >= PageCount(topic)));
    // A missing page stays hidden, without the engine's "File Missing" box: the page area shows
    // the background.
    if (FindMediaFile(pagePicture->GetFileName(), kLocationMedia, true))
        pagePicture->Show();
}

void GMTipsScene::SelectTopicButton() {
    TMedium* medium = FindMediaByTag(topic);
    // The false suppresses the notification; it does not turn the button off. With a notification
    // TopicChosen would run in the middle of Back or Next, click again and draw page 1.
    if (auto* button = dynamic_cast<VLRadioButton*>(medium))
        button->SetOn(false);
}

long GMTipsScene::TopicChosen(uintptr_t) {
    if (clickSound)
        clickSound->Play();
    if (VLRadioButton* selected = topicGroup ? topicGroup->GetSelected() : nullptr)
        topic = selected->GetTag();
    page = 1;
    ShowPage();
    return 0;
}

long GMTipsScene::Back(uintptr_t) {
    if (clickSound)
        clickSound->Play();
    // Going back from topic 2, page 1 makes the page 0, so the topic becomes 1 and the page 12.
    // The topic must change before PageCount is asked, or the old topic's length would be used.
    page = page - 1;
    if (page < 1) {
        topic = topic - 1 < 1 ? 1 : topic - 1;
        SelectTopicButton();
        page = PageCount(topic);
    }
    ShowPage();
    return 0;
}

long GMTipsScene::Next(uintptr_t) {
    if (clickSound)
        clickSound->Play();
    // Going on from topic 1, page 12 makes the page 13, which is past the count, so topic 2 opens
    // at page 1.
    page = page + 1;
    if (page > PageCount(topic)) {
        topic = topic + 1 > kTopicCount ? kTopicCount : topic + 1;
        SelectTopicButton();
        page = 1;
    }
    ShowPage();
    return 0;
}

long GMTipsScene::StopMovie(uintptr_t) {
    if (movie)
        movie->Stop();
    // Drawing at once puts the stopped state on screen before whatever the click leads to, such as
    // the quit question, without waiting for the next frame.
    if (gStage) {
        gStage->RenderDirty();
        gStage->Flip();
    }
    return 0;
}

long GMTipsScene::OnQuit(uintptr_t) {
    if (Alert("Are you sure you want to quit Corvella?", 0) && gApplication)
        gApplication->DoAction(kQuitAction, nullptr);
    return 0;
}

long GMTipsScene::HandleEvent(TEvent* event) {
    // Space is passed on to the base handler after toggling the movie, while Enter and Ctrl+Q
    // return 1 and end here. Both of those simulate a click, so they run the same actions as the
    // mouse. A plain Q is left to the base class.
    if (event && IsNotifyActive() && event->GetType() == kEventKeyDown) {
        const intptr_t key = event->GetX();
        if (key == kSpaceKey && movie) {
            if (movie->IsPlaying())
                movie->Stop();
            else
                movie->Play();
        } else if (key == kEnterKey && mainButton) {
            mainButton->SimulateClick(true);
            return 1;
        } else if (key == kQKey && (event->GetModifiers() & kModCtrl) && quitButton) {
            quitButton->SimulateClick(true);
            return 1;
        }
    }
    return TScene::HandleEvent(event);
}
