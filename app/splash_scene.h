// The first scene of every run: it enters the program's named cursors in the stage's table,
// shows the splash picture for three seconds, then the backdrop with the logo movie, and hands
// over to the beauty menu (a face document on the command line) or to the main menu, resuming
// the CD track that played when the program last ended. A press or a key skips each phase.
#pragma once

#include "app/scene_base.h"

class TFile;
class VLMovie;
class VLPicture;
class VLTimer;

struct GMNamedCursor {
    const char* name;
    const char* picture;
    long hotX, hotY;
};

class GMSplashScene : public GMScene {
public:
    static constexpr unsigned long kSplashMs = 3000;
    static constexpr int kCursorCount = 14;
    // In the order they are entered.
    static const GMNamedCursor kCursors[kCursorCount];

    explicit GMSplashScene(long flags = k_Autoplay);
    ~GMSplashScene() override = default;

    // While the scene listens, a mouse or key press stops the movie, then the timer; the event
    // then goes on as usual.
    long HandleEvent(TEvent* event) override;
    // The cursors, then the pictures, the movie and the timer.
    void BuildMedia() override;
    void ConnectActions() override;
    // The splash picture and its timer; without the picture the run ends.
    void OnStart() override;

    long OnTimerDone(uintptr_t = 0);
    // Once per play: the next scene, the progress overlay from now on, the stored CD track.
    long Finish(uintptr_t = 0);

    // Whether a command-line file name opens the beauty menu: "cvb" after its last dot, any case.
    static bool IsFaceDocumentName(const char* fileName);

    VLPicture* splashPicture = nullptr;
    VLPicture* backdrop = nullptr;
    VLMovie* logoMovie = nullptr;
    VLTimer* timer = nullptr;

private:
    void RegisterCursors();
    void ResumeMusic();
    bool fFinished = false;
};
