/*
 * Keeps at most one button of a group selected and swaps a button's picture as it is pressed,
 * released or left. A press changes only the picture; the release goes through SetVisualState(1),
 * which turns the button on and calls the group's Select, and that sends "up" to the others that
 * are on. Group and button hold plain pointers to each other, so each destructor clears the
 * other's.
 */
#include "engine/elements/radio.h"

#include <algorithm>

const TAction kRadioChangedAction("radio changed");

// ---------------------------------------------------------------------------------------------
// VLRadioButtonGroup

VLRadioButtonGroup::VLRadioButtonGroup() = default;

VLRadioButtonGroup::~VLRadioButtonGroup() {
    for (VLRadioButton* button : fButtons)
        button->fGroup = nullptr;
}

bool VLRadioButtonGroup::Holds(VLRadioButton* button) const {
    return std::find(fButtons.begin(), fButtons.end(), button) != fButtons.end();
}

void VLRadioButtonGroup::AddButton(VLRadioButton* button) {
    if (!button || Holds(button))
        return;
    fButtons.push_back(button);
    // Also true after the selected button has left, so the next button added takes over even when
    // others remain.
    if (!fSelected) {
        fSelected = button;
        button->fOn = true;
    }
}

void VLRadioButtonGroup::RemoveButton(VLRadioButton* button) {
    auto at = std::find(fButtons.begin(), fButtons.end(), button);
    if (at == fButtons.end())
        return;
    fButtons.erase(at);
    if (fSelected == button)
        fSelected = nullptr;
}

void VLRadioButtonGroup::Select(VLRadioButton* button, bool notify) {
    if (!button || button == fSelected || !Holds(button))
        return;
    // Set before the other buttons are told, so that a nested Select of the same button returns at
    // once.
    fSelected = button;
    // A copy, since "up" reaches code that a subclass may let change the group.
    std::vector<VLRadioButton*> buttons = fButtons;
    // Holds compares the pointer alone, so a button removed or deleted during an earlier "up" is
    // skipped before it is used.
    for (VLRadioButton* other : buttons)
        if (other != button && Holds(other) && other->IsOn())
            other->DoAction(kUpAction, nullptr);
    // Comes last, so the script finds the new selection in place and the others already told.
    if (notify)
        RunScript(kRadioChangedAction);
}

void VLRadioButtonGroup::ShowAll() {
    std::vector<VLRadioButton*> buttons = fButtons;
    for (VLRadioButton* button : buttons)
        if (Holds(button))
            button->Show();
}

void VLRadioButtonGroup::HideAll() {
    std::vector<VLRadioButton*> buttons = fButtons;
    for (VLRadioButton* button : buttons)
        if (Holds(button))
            button->Hide();
}

// ---------------------------------------------------------------------------------------------
// VLRadioButton

VLRadioButton::VLRadioButton(const char* up, const char* down, const char* clickOff, const char* clickOn,
                             VLRadioButtonGroup* group, long x, long y, long flags, TScene* owner, long tag)
    : VLButton(up, down, x, y, flags, owner, tag), fClickOffFile(CopyEngineText(clickOff)),
      fClickOnFile(CopyEngineText(clickOn)) {
    JoinGroup(group);
}

VLRadioButton::VLRadioButton(VLRadioButton* source, VLRadioButtonGroup* group, long x, long y, long flags,
                             TScene* owner, long tag)
    : VLButton(source, x, y, flags, owner, tag) {
    if (source) {
        fClickOffFile = CopyEngineText(source->fClickOffFile);
        fClickOnFile = CopyEngineText(source->fClickOnFile);
    }
    // Whether source is on is not copied, but joining a group that has no selection still turns
    // the new button on.
    JoinGroup(group);
}

VLRadioButton::~VLRadioButton() {
    if (fGroup)
        fGroup->RemoveButton(this);
    FreeMemory(fClickOffFile);
    FreeMemory(fClickOnFile);
}

void VLRadioButton::JoinGroup(VLRadioButtonGroup* group) {
    if (!group)
        return;
    fGroup = group;
    group->AddButton(this);
}

bool VLRadioButton::IsType(uint32_t tag) const {
    return tag == FourCC("RABT") || VLButton::IsType(tag);
}

uint32_t VLRadioButton::GetTypeTag() const {
    return FourCC("RABT");
}

void VLRadioButton::ReadPictures(TButtonPictures* pictures) {
    // Without a file name the press shows the down picture instead.
    if (fClickOffFile)
        pictures->clickOff =
            ReadPicture(fClickOffFile, "VLRadioButton: could not load click off picture '%s'", fClickOffFile);
    if (fClickOnFile)
        pictures->clickOn =
            ReadPicture(fClickOnFile, "VLRadioButton: could not load click on picture '%s'", fClickOnFile);
    VLButton::ReadPictures(pictures);
}

void VLRadioButton::SetOn(bool notify) {
    fOn = true;
    // This class's own SetDown would go through SetVisualState(1) and select with notify true,
    // whatever the caller asked for.
    VLButton::SetDown(true);
    if (fGroup)
        fGroup->Select(this, notify);
}

void VLRadioButton::SetVisualState(long state) {
    switch (state) {
    case 1:
        fOn = true;
        // The base version must be named: this class's SetDown calls SetVisualState, so an
        // unqualified call would recurse without end.
        VLButton::SetDown(true);
        if (fGroup)
            fGroup->Select(this, true);
        ClearState(kGraphicDownShown);
        return;
    case 0:
        fOn = false;
        VLButton::SetDown(false);
        return;
    case -2:
    case -3: {
        // fOn stays untouched during a press, so moving off can restore the earlier state: an off
        // button goes from 0 to -2 and back to 0, or to 1 when released over it.
        TBuffer* press = state == -2 ? GetClickOffPicture() : GetClickOnPicture();
        if (!press)
            press = GetDownPicture();
        if (press)
            SetState(kGraphicDownShown);
        ShowPicture(press, true);
        return;
    }
    default:
        return;
    }
}

void VLRadioButton::ShowPress(bool over) {
    if (over)
        SetVisualState(PressState());
    else
        SetVisualState(fOn ? 1 : 0);
}

void VLRadioButton::OnEnter() {
    if (IsDownShown())
        SetVisualState(-3);
}

void VLRadioButton::Show() {
    VLPicture::Show();
    // For the button already selected, state 1 brings back the down picture while Select returns
    // early, so showing it runs no "radio changed".
    if (fOn)
        SetVisualState(1);
}

const char* VLRadioButton::GetFileName() const {
    const char* up = TMedium::GetFileName();
    if (fFlags & k_WantsNotify) {
        if (fOn)
            return fClickOnFile ? fClickOnFile : fDownFile;
        return fClickOffFile ? fClickOffFile : up;
    }
    return fOn ? fDownFile : up;
}
