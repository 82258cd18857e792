// Radio buttons and their groups: a group knows its buttons, keeps which one is selected, turns
// the others off when the selection changes and then runs "radio changed". A radio button shows
// its down picture while on and a press picture ("click off" or "click on") while pressed.
#pragma once

#include "engine/core/action.h"
#include "engine/elements/button.h"

#include <vector>

extern const TAction kRadioChangedAction; // "radio changed"

class VLRadioButton;

// Not a medium: the group belongs to whoever made it, the buttons to their scene. Either may go
// first; neither is left pointing at the other.
class VLRadioButtonGroup : public TScriptable, public THeapObject {
public:
    VLRadioButtonGroup();
    // The buttons stay; they forget the group.
    ~VLRadioButtonGroup() override;

    virtual VLRadioButton* GetSelected() { return fSelected; }
    // The first button added becomes the selection and is on, without a redraw or a script.
    virtual void AddButton(VLRadioButton* button);
    // Makes a button of the group the selection and turns the others off ("up"); notify runs
    // "radio changed". It leaves button itself as it is: its callers turn it on.
    virtual void Select(VLRadioButton* button, bool notify);
    // Takes a button out of the group; a selection that leaves leaves none.
    void RemoveButton(VLRadioButton* button);

    void ShowAll();
    void HideAll();

    const std::vector<VLRadioButton*>& GetButtons() const { return fButtons; }

private:
    bool Holds(VLRadioButton* button) const;

    std::vector<VLRadioButton*> fButtons;
    VLRadioButton* fSelected = nullptr;
};

class VLRadioButton : public VLButton {
public:
    // clickOff, clickOn: pictures shown while the button is pressed off or on; null ones show the
    // down picture. group may be null.
    VLRadioButton(const char* up, const char* down, const char* clickOff, const char* clickOn,
                  VLRadioButtonGroup* group, long x, long y, long flags, TScene* owner, long tag);
    // Joins source's copy group and takes its file names; off, and in group when one is given.
    VLRadioButton(VLRadioButton* source, VLRadioButtonGroup* group, long x, long y, long flags, TScene* owner,
                  long tag);
    // Leaves its group first.
    ~VLRadioButton() override;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    // On shows the down picture and confirms the selection.
    void Show() override;
    // During a press the press picture's file, else the down file when on and the up file when off.
    const char* GetFileName() const override;
    void SetDown(bool down) override { SetVisualState(down ? 1 : 0); }
    // 1 on (selects it in its group), 0 off, -2 the click-off picture, -3 the click-on picture.
    virtual void SetVisualState(long state);
    virtual bool IsOn() const { return fOn; }
    // Turns it on with its down picture and selects it in its group.
    virtual void SetOn(bool notify);

    VLRadioButtonGroup* GetGroup() const { return fGroup; }
    TBuffer* GetClickOffPicture() const { return fPictures ? fPictures->clickOff : nullptr; }
    TBuffer* GetClickOnPicture() const { return fPictures ? fPictures->clickOn : nullptr; }

protected:
    void ReadPictures(TButtonPictures* pictures) override;
    void ShowPress(bool over) override;
    void ShowRelease() override { SetVisualState(1); }
    void OnEnter() override;

private:
    friend class VLRadioButtonGroup;

    void JoinGroup(VLRadioButtonGroup* group);
    // The picture of a press: click-on while on, click-off while off.
    long PressState() const { return fOn ? -3 : -2; }

    char* fClickOffFile = nullptr;
    char* fClickOnFile = nullptr;
    bool fOn = false;
    VLRadioButtonGroup* fGroup = nullptr;
};
