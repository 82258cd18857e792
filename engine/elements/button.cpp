/*
 * Implements a button that swaps pictures under the mouse and runs action scripts, with repeating,
 * toggling and rollover variants. Load takes a picture set from a loaded sibling or reads one,
 * counts the holders, and points fBuffer into it without owning it. HandleEvent follows the press
 * and calls ShowPress, OnPress, ShowRelease and OnRelease; a click ends in Click, which runs the
 * user action. The variants change chosen steps: the repeater times its clicks in Idle, the toggle
 * inverts SetDown, and the rollover answers the mouse actions with a third picture.
 */
#include "engine/elements/button.h"

#include "engine/core/debug.h"
#include "engine/core/event.h"
#include "engine/core/event_handler.h"
#include "engine/core/exceptions.h"
#include "engine/core/media_path.h"
#include "engine/core/scene.h"
#include "engine/core/scene_stage.h"
#include "engine/display/buffer.h"
#include "engine/display/dib.h"
#include "engine/display/stage.h"
#include "host/clock.h"


const TAction kUpAction("up");
const TAction kDownAction("down");
const TAction kToggleAction("toggle");
const TAction kUserUpAction("user up");
const TAction kUserDownAction("user down");

namespace {

// How long a simulated click holds the button down.
constexpr uint32_t kSimulatedPressMs = 250;

template <class T> T* Made(T* object) {
    if (!object)
        throw VLAllocFailedException(long(sizeof(T)));
    return object;
}

// A press or a release at (0, 0) now, as the mouse would make it.
void SendMouse(VLButton* button, long type) {
    TEvent event;
    event.Set(type, 0, 0, host::Milliseconds(), GetModifierState());
    button->HandleEvent(&event, button);
}

void RedrawStageNow() {
    if (!gStage)
        return;
    // Scenes must draw the dirty areas first, or Flip would show the old pixels.
    gStage->RenderDirty();
    gStage->Flip();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// VLButton

VLButton::TButtonPictures::~TButtonPictures() {
    delete up;
    delete down;
    delete over;
    delete clickOff;
    delete clickOn;
}

VLButton::VLButton(const char* up, const char* down, long x, long y, long flags, TScene* owner, long tag)
    : VLPicture(up, x, y, flags, owner, tag), fDownFile(CopyEngineText(down)) {}

VLButton::VLButton(VLButton* source, long x, long y, long flags, TScene* owner, long tag)
    : VLPicture(source, x, y, flags, owner, tag) {
    if (!source)
        return;
    // The picture's copy asks the source for the file it shows; a button copies its up picture.
    SetFileName(source->TMedium::GetFileName());
    fDownFile = CopyEngineText(source->fDownFile);
}

VLButton::~VLButton() {
    FreeMemory(fDownFile);
    ReleasePictures();
    // The shown picture belongs to the set, never to the picture element.
    fBuffer = nullptr;
}

bool VLButton::IsType(uint32_t tag) const {
    return tag == FourCC("BUTN") || VLPicture::IsType(tag);
}

uint32_t VLButton::GetTypeTag() const {
    return FourCC("BUTN");
}

// Never returns null: without a path the picture is empty, and a failed read is reported but still
// gives the picture back. The failure text is a format that takes one string. The caller owns the
// result.
TBuffer* VLButton::ReadPicture(const char* path, const char* failure, const char* name) {
    TBuffer* picture = Made(new TBuffer);
    if (!path)
        return picture;
    picture->AssignFlags(fFlags);
    bool ok = false;
    TDib dib(path, (fFlags & k_FastMedia) ? kLocationFast : kLocationMedia, &ok, true);
    if (!ok || !picture->LoadFromImage(&dib))
        DebugPrintf(failure, name ? name : "");
    return picture;
}

void VLButton::ReadPictures(TButtonPictures* pictures) {
    // Asks TMedium directly, because this class's GetFileName gives the down file while the down
    // picture shows. Each picture goes straight into the set, so Load can release those already
    // read if a later one throws.
    const char* name = TMedium::GetFileName();
    pictures->up = ReadPicture(name, "VLButton: could not load up picture '%s'", name);
    pictures->down = ReadPicture(fDownFile, "VLButton: could not load down picture '%s'", name);
}

void VLButton::ReleasePictures() {
    TButtonPictures* pictures = fPictures;
    // Cleared before the count drops, so this button releases its share once. With two holders the
    // first release leaves 1, and the second reaches 0 and deletes the set.
    fPictures = nullptr;
    if (pictures && --pictures->holders <= 0)
        delete pictures;
}

void VLButton::Load() {
    if (IsLoaded())
        return;
    auto* sibling = dynamic_cast<VLButton*>(FindLoadedSibling());
    if (sibling && sibling->fPictures) {
        fPictures = sibling->fPictures;
        ++fPictures->holders;
    } else {
        fPictures = Made(new TButtonPictures);
        fPictures->holders = 1;
        try {
            ReadPictures(fPictures);
        } catch (...) {
            // The set has one holder here, so this deletes what was read before the exception goes
            // on.
            ReleasePictures();
            throw;
        }
    }
    // Loading starts from the up picture, whatever was shown before.
    TBase::ClearState(kGraphicDownShown);
    fBuffer = fPictures->up;
    TakeBufferSize();
    SetState(kMediumLoaded);
    RunScript(kLoadAction);
}

void VLButton::Unload() {
    if (!IsLoaded())
        return;
    ReleasePictures();
    fBuffer = nullptr;
    ClearState(kMediumLoaded);
    RunScript(kUnloadAction);
}

const char* VLButton::GetFileName() const {
    if (IsDownShown())
        return fDownFile;
    return TMedium::GetFileName();
}

void VLButton::Click() {
    RunScript(kUserAction);
}

// Redraws the union of old and new bounds: when a picture 40 wide gives way to one 30 wide, the 10
// columns left over must be painted too. Without a picture nothing is invalidated, and zeroSize
// decides whether the bounds collapse.
void VLButton::ShowPicture(TBuffer* picture, bool zeroSize) {
    fBuffer = picture;
    if (!picture) {
        if (zeroSize)
            fBounds.width = fBounds.height = 0;
        return;
    }
    TRect old = fBounds;
    TakeBufferSize();
    if (fOwner)
        fOwner->Invalidate(TStage::Union(old, fBounds));
}

void VLButton::SetDown(bool down) {
    if (down)
        SetState(kGraphicDownShown);
    else
        ClearState(kGraphicDownShown);
    TBuffer* picture = down ? GetDownPicture() : GetUpPicture();
    if (picture)
        ShowPicture(picture, false);
}

// Draws the press at once, holds it for the full time, then sends the release. The redraw flag
// affects the last drawing alone; an invisible button ignores the call.
void VLButton::SimulateClick(bool redraw) {
    if (!IsVisible())
        return;
    SendMouse(this, kEventMouseDown);
    RedrawStageNow();
    // Busy: nothing else is handled while the button is held down.
    uint32_t start = host::Milliseconds();
    // Waits again for the remainder if Wait returns early: after 100 ms, 150 are left. The
    // unsigned difference stays right when the clock wraps.
    for (uint32_t held; (held = host::Milliseconds() - start) < kSimulatedPressMs;)
        host::Wait(kSimulatedPressMs - held);
    SendMouse(this, kEventMouseUp);
    if (redraw)
        RedrawStageNow();
}

void VLButton::ShowPress(bool over) {
    SetDown(over);
}

void VLButton::ShowRelease() {
    SetDown(false);
}

void VLButton::OnRelease(bool click) {
    if (click)
        Click();
}

// A click needs both the press and the release on this button. Between them k_WantsNotify lets the
// button hear moves and releases elsewhere, so dragging off shows it up and dragging back shows it
// down.
void VLButton::HandleEvent(TEvent* event, TMedium* hit) {
    if (!event)
        return;
    switch (event->GetType()) {
    case kEventMouseDown:
        if (hit != this)
            break;
        SetState(kGraphicPressed);
        ShowPress(true);
        fAddedNotify = !(fFlags & k_WantsNotify);
        SetFlags(k_WantsNotify);
        RunScript(kMouseDownAction);
        OnPress();
        break;
    case kEventMouseMove:
        if (hit == this && gMouseOverGraphic != this) {
            RunScript(kMouseEnterAction);
            // The old one may have gone while the script ran; the global is cleared then.
            SendMouseLeave(gMouseOverGraphic);
            gMouseOverGraphic = this;
            OnEnter();
        }
        if (IsPressed()) {
            if (hit == this && !IsDownShown())
                ShowPress(true);
            else if (hit != this && IsDownShown())
                ShowPress(false);
        }
        break;
    case kEventMouseUp: {
        if (hit == this)
            RunScript(kMouseUpAction);
        bool click = false;
        if (IsPressed()) {
            ClearState(kGraphicPressed);
            // A button made to see every event keeps doing so after a press.
            if (fAddedNotify)
                ClearFlags(k_WantsNotify);
            fAddedNotify = false;
            click = hit == this;
            if (click)
                ShowRelease();
        }
        OnRelease(click);
        break;
    }
    default:
        break;
    }
    // The graphic's own steps: for a press on the button "mouse down" again, for a release on it
    // "mouse up" again, the event not passed on.
    VLPicture::HandleEvent(event, hit);
}

// Takes the point from the event handler minus the stage's origin, or from the scene stage when
// there is no handler, then makes it local to the owner before the hit test.
bool VLButton::MouseOverButton() {
    TPoint at;
    if (gEventHandler) {
        gEventHandler->GetMousePos(at);
        if (gStage) {
            TPoint origin = gStage->GetOrigin();
            at.x -= origin.x;
            at.y -= origin.y;
        }
    } else {
        at = GetSceneStage()->GetCursorPosition();
    }
    if (fOwner)
        fOwner->GlobalToLocal(at);
    return HitTest(at.x, at.y, GetSceneStage()->GetBackgroundPixel());
}

long VLButton::DoAction(TAction action, void* params) {
    if (action == kUpAction) {
        SetDown(false);
        return 1;
    }
    if (action == kDownAction) {
        SetDown(true);
        return 1;
    }
    return VLPicture::DoAction(action, params);
}

// ---------------------------------------------------------------------------------------------
// VLRepeaterButton

VLRepeaterButton::VLRepeaterButton(const char* up, const char* down, long x, long y, long flags,
                                   TScene* owner, unsigned long initialDelay, unsigned long interval,
                                   long tag)
    : VLButton(up, down, x, y, long(uint32_t(flags) | k_WantsIdle), owner, tag),
      fInitialDelay(uint32_t(initialDelay)), fInterval(uint32_t(interval)) {}

bool VLRepeaterButton::IsType(uint32_t tag) const {
    return tag == FourCC("RPBT") || VLButton::IsType(tag);
}

uint32_t VLRepeaterButton::GetTypeTag() const {
    return FourCC("RPBT");
}

void VLRepeaterButton::StartPress(uint32_t now) {
    fPressTime = now;
    fLastRepeat = 0;
    fPressRunning = true;
    fRepeated = false;
}

void VLRepeaterButton::EndRepeat() {
    fPressTime = 0;
    fLastRepeat = 0;
    fPressRunning = false;
    fRepeated = false;
}

void VLRepeaterButton::OnPress() {
    StartPress(host::Milliseconds());
}

void VLRepeaterButton::OnRelease(bool click) {
    // Once a repeat was due, the repeats were the clicks.
    if (click && fPressRunning && BeforeFirstRepeat(host::Milliseconds()))
        Click();
    EndRepeat();
}

// Has two jobs: it turns held keys into a press, which counts while the owner is active and the
// button and cursor are visible, and it issues the repeats for key and mouse presses alike.
void VLRepeaterButton::Idle() {
    uint32_t now = host::Milliseconds();
    if (!fKeys.empty() && fOwner && fOwner->IsNotifyActive() && IsVisible()) {
        bool held = false;
        if (GetSceneStage()->GetCursorLevel() > 0) {
            for (int key : fKeys) {
                if (IsKeyDown(key)) {
                    held = true;
                    break;
                }
            }
        }
        if (held) {
            // Starts the timing once; restarting at each idle would keep the first repeat from
            // coming due.
            if (!fPressRunning)
                StartPress(now);
            SetDown(true);
        } else if (!IsPressed() && IsDownShown()) {
            // A short key press clicks once when the key is let go; a mouse press ends at its release.
            SetDown(false);
            if (fPressRunning && BeforeFirstRepeat(now))
                Click();
            EndRepeat();
        }
    }
    // The first repeat comes when the initial delay is over, later ones after fInterval: with 100
    // and the last at 1500, idle at 1590 waits and idle at 1600 clicks. A late idle gives one
    // click, not the missed ones.
    if (fPressRunning && !BeforeFirstRepeat(now) &&
        (!fRepeated || uint32_t(now - fLastRepeat) >= fInterval)) {
        // A press dragged off the button keeps its timing but does not click.
        if (IsDownShown())
            Click();
        fLastRepeat = now;
        fRepeated = true;
    }
}

// Ends the press as well, or Idle would go on timing repeats for a hidden button.
void VLRepeaterButton::Hide() {
    SetDown(false);
    EndRepeat();
    VLPicture::Hide();
}

void VLRepeaterButton::SimulateClick(bool) {}

void VLRepeaterButton::SetKeys(const std::vector<int>& keys) {
    fKeys = keys;
}

// ---------------------------------------------------------------------------------------------
// VLToggleButton

VLToggleButton::VLToggleButton(const char* up, const char* down, long x, long y, long flags, TScene* owner,
                               long tag)
    : VLButton(up, down, x, y, flags, owner, tag) {}

bool VLToggleButton::IsType(uint32_t tag) const {
    return tag == FourCC("TOGB") || VLButton::IsType(tag);
}

uint32_t VLToggleButton::GetTypeTag() const {
    return FourCC("TOGB");
}

// The state goes back to 0 on a real load; a call on a loaded button keeps it.
void VLToggleButton::Load() {
    if (!IsLoaded())
        fToggleState = 0;
    VLButton::Load();
}

// In state 1 the resting picture is the down one, so a press shows up and a release shows down.
void VLToggleButton::SetDown(bool down) {
    VLButton::SetDown(fToggleState ? !down : down);
}

// SetDown comes before the flip because it reads the old state. From state 0 the down picture
// shows, the state becomes 1 and "user up" runs; from state 1 the up picture shows, the state
// becomes 0 and "user down" runs.
void VLToggleButton::Click() {
    SetDown(true);
    fToggleState = 1 - fToggleState;
    RunScript(fToggleState ? kUserUpAction : kUserDownAction);
    VLButton::Click();
}

// Calls the base SetDown, since its own would invert the picture by the state just set. No click
// script runs.
void VLToggleButton::SetToggleState(long state) {
    fToggleState = state != 0 ? 1 : 0;
    VLButton::SetDown(fToggleState != 0);
}

long VLToggleButton::DoAction(TAction action, void* params) {
    if (action == kToggleAction) {
        Click();
        return 1;
    }
    if (action == kUpAction) {
        SetToggleState(0);
        return 1;
    }
    if (action == kDownAction) {
        SetToggleState(1);
        return 1;
    }
    return VLButton::DoAction(action, params);
}

// ---------------------------------------------------------------------------------------------
// VLRolloverButton

VLRolloverButton::VLRolloverButton(const char* up, const char* down, const char* over, long x, long y,
                                   long flags, TScene* owner, long tag)
    : VLButton(up, down, x, y, flags, owner, tag), fOverFile(CopyEngineText(over)) {
    // The mouse scripts the graphic runs come back to this button's own DoAction.
    AddAction(kMouseEnterAction, this, kMouseEnterAction);
    AddAction(kMouseLeaveAction, this, kMouseLeaveAction);
    AddAction(kMouseUpAction, this, kMouseUpAction);
}

VLRolloverButton::~VLRolloverButton() {
    FreeMemory(fOverFile);
}

bool VLRolloverButton::IsType(uint32_t tag) const {
    return tag == FourCC("RLBT") || VLButton::IsType(tag);
}

uint32_t VLRolloverButton::GetTypeTag() const {
    return FourCC("RLBT");
}

void VLRolloverButton::ReadPictures(TButtonPictures* pictures) {
    const char* name = TMedium::GetFileName();
    pictures->over = ReadPicture(fOverFile, "VLRolloverButton: could not load over picture '%s'", name);
    VLButton::ReadPictures(pictures);
}

void VLRolloverButton::Kill() {
    if (IsLoaded())
        SetVisualState(-2);
    VLPicture::Kill();
}

const char* VLRolloverButton::GetFileName() const {
    if (IsOverShown())
        return fOverFile;
    return VLButton::GetFileName();
}

// 0 means at rest: the over picture while the mouse is on the button, else up. -1 asks for the
// over picture, -2 and -3 for the up picture without looking at the mouse, and other values for
// the down picture.
void VLRolloverButton::SetVisualState(long state) {
    switch (state) {
    case 0:
        if (gMouseOverGraphic == this)
            SetVisualState(-1);
        else
            VLButton::SetDown(false);
        return;
    case -1:
        // While the left button is held the shown picture stays, so entering during a drag does
        // not light the button.
        if (GetModifierState() & kModLeftButton)
            return;
        ClearState(kGraphicDownShown);
        ShowPicture(GetOverPicture(), true);
        return;
    case -2:
    case -3:
        VLButton::SetDown(false);
        return;
    default:
        VLButton::SetDown(state != 0);
        return;
    }
}

long VLRolloverButton::DoAction(TAction action, void* params) {
    if (action == kMouseEnterAction) {
        SetVisualState(-1);
        return 1;
    }
    if (action == kMouseLeaveAction) {
        SetVisualState(-3);
        return 1;
    }
    if (action == kMouseUpAction) {
        // On a release HandleEvent runs "mouse up" first while the button is still pressed, which
        // changes nothing here; the graphic's second run, after the press has ended, picks the
        // over or up picture.
        if (!IsPressed())
            SetVisualState(MouseOverButton() ? -1 : 0);
        return 1;
    }
    return VLButton::DoAction(action, params);
}
