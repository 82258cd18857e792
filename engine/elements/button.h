// The buttons: pictures the user presses. VLButton shows its down picture while pressed and runs
// "user" when clicked; VLRepeaterButton keeps clicking while held and answers hot keys;
// VLToggleButton flips between on and off at each click; VLRolloverButton shows a third picture
// while the mouse is over it. Button pictures are plain memory buffers shared by loaded copies.
#pragma once

#include "engine/core/action.h"
#include "engine/elements/picture.h"

#include <cstdint>
#include <vector>

// The actions buttons answer and run, built with the engine's other names.
extern const TAction kUpAction;       // "up"
extern const TAction kDownAction;     // "down"
extern const TAction kToggleAction;   // "toggle"
extern const TAction kUserUpAction;   // "user up"
extern const TAction kUserDownAction; // "user down"

class VLButton : public VLPicture {
public:
    // down may be null: the button then shows an empty picture while pressed.
    VLButton(const char* up, const char* down, long x, long y, long flags, TScene* owner, long tag);
    // Joins source's copy group and takes its file names; nothing is read until Load.
    VLButton(VLButton* source, long x, long y, long flags, TScene* owner, long tag);
    ~VLButton() override;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    // Takes a loaded copy's pictures or reads them; a picture that cannot be read stays empty and
    // the button is loaded all the same.
    void Load() override;
    // Lets go of the pictures; unlike a picture it neither kills a visible button nor reports.
    void Unload() override;
    void HandleEvent(TEvent* event, TMedium* hit) override;
    // The down picture's file while it is shown, else the up picture's.
    const char* GetFileName() const override;

    // Runs "user".
    virtual void Click();
    // Shows the down or the up picture and redraws the union of the old and new bounds.
    virtual void SetDown(bool down);
    // A press and, 250 ms of the clock later, a release, as if the mouse had clicked the button.
    // Only a visible button takes it. redraw: show the release on the screen at once.
    virtual void SimulateClick(bool redraw);

    // "up", "down"; the rest goes to VLPicture.
    long DoAction(TAction action, void* params) override;

    bool IsDownShown() const { return (fState & kGraphicDownShown) != 0; }
    const char* GetDownFileName() const { return fDownFile; }
    TBuffer* GetUpPicture() const { return fPictures ? fPictures->up : nullptr; }
    TBuffer* GetDownPicture() const { return fPictures ? fPictures->down : nullptr; }

protected:
    // Every picture of a button and its loaded copies; the last holder deletes them.
    struct TButtonPictures : THeapObject {
        TButtonPictures() = default;
        TButtonPictures(const TButtonPictures&) = delete;
        TButtonPictures& operator=(const TButtonPictures&) = delete;
        ~TButtonPictures();
        TBuffer* up = nullptr;
        TBuffer* down = nullptr;
        TBuffer* over = nullptr;
        TBuffer* clickOff = nullptr;
        TBuffer* clickOn = nullptr;
        long holders = 0;
    };

    // Fills a fresh picture set from the files; subclasses read their own pictures first.
    virtual void ReadPictures(TButtonPictures* pictures);
    // A new memory buffer holding the picture at path (empty when it cannot be read, with
    // failure printed with name). A null path reads nothing.
    TBuffer* ReadPicture(const char* path, const char* failure, const char* name);
    // Makes picture the one shown. With a picture the bounds take its size and the union of old
    // and new bounds is redrawn; without one, zeroSize empties the bounds.
    void ShowPicture(TBuffer* picture, bool zeroSize);
    // The steps of a press that subclasses show or time their own way. over: the mouse is over
    // the pressed button.
    virtual void ShowPress(bool over);
    // A release on the pressed button, before it clicks.
    virtual void ShowRelease();
    virtual void OnPress() {}
    virtual void OnEnter() {}
    // After every release; click: the press and the release were both on the button.
    virtual void OnRelease(bool click);
    void ReleasePictures();

    // Whether the stage's mouse position hits the button, in its scene's coordinates.
    bool MouseOverButton();

    TButtonPictures* fPictures = nullptr;
    char* fDownFile = nullptr;
    // The press added k_WantsNotify, so the release takes it away again.
    bool fAddedNotify = false;
};

class VLRepeaterButton : public VLButton {
public:
    // The button wants idle time, in which it repeats and reads its hot keys.
    VLRepeaterButton(const char* up, const char* down, long x, long y, long flags, TScene* owner,
                     unsigned long initialDelay, unsigned long interval, long tag);
    ~VLRepeaterButton() override = default;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    void Idle() override;
    // Ends a running press at once.
    void Hide() override;
    // A repeater is held, not clicked: nothing.
    void SimulateClick(bool redraw) override;
    // Windows virtual-key codes that press the button while held, tested in order.
    virtual void SetKeys(const std::vector<int>& keys);

    bool IsPressRunning() const { return fPressRunning; }

protected:
    void OnPress() override;
    void OnRelease(bool click) override;

private:
    void StartPress(uint32_t now);
    void EndRepeat();
    // The delays run on clock differences, which hold across the clock's wrap.
    bool BeforeFirstRepeat(uint32_t now) const { return uint32_t(now - fPressTime) < fInitialDelay; }

    uint32_t fPressTime = 0;
    uint32_t fLastRepeat = 0;
    uint32_t fInitialDelay;
    uint32_t fInterval;
    std::vector<int> fKeys;
    // Apart from the times, since any clock value, 0 too, is a valid press time.
    bool fPressRunning = false;
    bool fRepeated = false;
};

class VLToggleButton : public VLButton {
public:
    VLToggleButton(const char* up, const char* down, long x, long y, long flags, TScene* owner, long tag);
    ~VLToggleButton() override = default;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    // Every load starts off.
    void Load() override;
    // Flips the state and runs "user up" (now on) or "user down" (now off), then "user".
    void Click() override;
    // A pressed toggle shows the opposite of its resting picture.
    void SetDown(bool down) override;
    virtual long GetToggleState() const { return fToggleState; }
    // Any non-zero state is on. Shows the resting picture; no script runs.
    virtual void SetToggleState(long state);

    // "toggle" clicks; "up" and "down" set the state silently; the rest goes to VLButton.
    long DoAction(TAction action, void* params) override;

private:
    int32_t fToggleState = 0;
};

class VLRolloverButton : public VLButton {
public:
    // over may be null: the button then shows nothing while the mouse is over it.
    VLRolloverButton(const char* up, const char* down, const char* over, long x, long y, long flags,
                     TScene* owner, long tag);
    ~VLRolloverButton() override;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    void Kill() override;
    const char* GetFileName() const override;
    void SetDown(bool down) override { SetVisualState(down ? 1 : 0); }
    // 1 down, 0 up (over while the mouse is over it), -1 over (not while the left button is held),
    // -2 and -3 up.
    virtual void SetVisualState(long state);

    // "mouse enter", "mouse leave" and "mouse up" (which its own mouse scripts send it); the
    // rest goes to VLButton.
    long DoAction(TAction action, void* params) override;

    TBuffer* GetOverPicture() const { return fPictures ? fPictures->over : nullptr; }
    bool IsOverShown() const { return fBuffer && fBuffer == GetOverPicture(); }

protected:
    void ReadPictures(TButtonPictures* pictures) override;

private:
    char* fOverFile = nullptr;
};
