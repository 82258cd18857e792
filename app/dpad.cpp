/*
 * Turns one graphic into a pad of numbered cells, each with its own picture and script, where 0
 * means no cell. Mouse events just record the cell under a pressed mouse; the idle pass merges
 * that with the held keys through KeyCell, shows the cell with SetDown and decides when Click runs
 * its script. A subclass supplies the geometry in HitTestCell, the merging in KeyCell and the
 * script in CellAction. Buttons may share one counted set of cell pictures, so Load and
 * ReleaseCells must stay in balance.
 */
#include "app/dpad.h"

#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "engine/core/scene_stage.h"
#include "engine/display/buffer.h"
#include "host/clock.h"

const TAction kDLeftAction("Dleft");
const TAction kDUpAction("Dup");
const TAction kDRightAction("Dright");
const TAction kDDownAction("Ddown");
const TAction kDUpLeftAction("Dupleft");
const TAction kDUpRightAction("Dupright");
const TAction kDDownLeftAction("Ddownleft");
const TAction kDDownRightAction("Ddownright");
const TAction kRock1Action("Rock1");
const TAction kRock2Action("Rock2");

// ---------------------------------------------------------------------------------------------
// GMCellButton

GMCellButton::TCellPictures::~TCellPictures() {
    for (TBuffer* picture : pictures)
        delete picture;
}

GMCellButton::GMCellButton(const char* rest, const std::vector<std::string>& cells, long x, long y,
                           long flags, TScene* owner, unsigned long initialDelay, unsigned long interval,
                           long tag)
    : VLRepeaterButton(rest, nullptr, x, y, flags, owner, initialDelay, interval, tag), fCellFiles(cells),
      fDelay(uint32_t(initialDelay)), fRepeatInterval(uint32_t(interval)) {}

GMCellButton::~GMCellButton() {
    ReleaseCells();
}

// Gives up this button's share, and the last holder deletes the set. Clearing fCells first makes a
// second call do nothing, as when the destructor follows Unload.
void GMCellButton::ReleaseCells() {
    TCellPictures* cells = fCells;
    fCells = nullptr;
    if (cells && --cells->holders <= 0)
        delete cells;
}

void GMCellButton::Load() {
    if (IsLoaded())
        return;
    // A set still held from a Load whose base part threw is used again, so the button is not
    // counted twice.
    if (!fCells) {
        auto* sibling = dynamic_cast<GMCellButton*>(FindLoadedSibling());
        if (sibling && sibling->fCells) {
            fCells = sibling->fCells;
        } else {
            fCells = new TCellPictures;
            // If reading one picture throws, the partial set and the pictures already in it are
            // deleted before the error goes on.
            try {
                for (const std::string& file : fCellFiles)
                    fCells->pictures.push_back(ReadPicture(file.c_str(), FailureText(), file.c_str()));
            } catch (...) {
                delete fCells;
                fCells = nullptr;
                throw;
            }
        }
        ++fCells->holders;
    }
    VLRepeaterButton::Load();
    fShownCell = 0;
}

void GMCellButton::Unload() {
    if (!IsLoaded())
        return;
    ReleaseCells();
    VLRepeaterButton::Unload();
}

const char* GMCellButton::GetFileName() const {
    if (fShownCell >= 1 && fShownCell <= int32_t(fCellFiles.size()))
        return fCellFiles[size_t(fShownCell - 1)].c_str();
    return TMedium::GetFileName();
}

// Runs the script of the shown cell, so it has to be called before SetDown(0) forgets that cell.
// It goes on to VLButton's click, passing over the repeater's.
void GMCellButton::Click() {
    if (const TAction* action = CellAction(fShownCell))
        RunScript(*action);
    VLButton::Click();
}

// Shows cell n, or the resting picture for 0; a number outside the list changes nothing. Idle
// calls this on every pass, and the comparison with fBuffer keeps an unchanged picture from being
// shown again.
void GMCellButton::SetDown(int32_t n) {
    TBuffer* picture = nullptr;
    if (n == 0) {
        fShownCell = 0;
        ClearState(kGraphicDownShown);
        picture = GetUpPicture();
    } else if (n >= 1 && n <= int32_t(fCellFiles.size())) {
        fShownCell = n;
        SetState(kGraphicDownShown);
        if (fCells && size_t(n - 1) < fCells->pictures.size())
            picture = fCells->pictures[size_t(n - 1)];
    }
    // A cell whose picture could not be read leaves the picture shown before.
    if (picture && picture->HasData() && picture->GetWidth() > 0 && picture != fBuffer)
        ShowPicture(picture, false);
}

bool GMCellButton::TakesInput() const {
    return fOwner && fOwner->IsNotifyActive() && IsVisible() && GetSceneStage() &&
           GetSceneStage()->GetCursorLevel() >= 1;
}

bool GMCellButton::Held(const std::vector<long>& keys) {
    for (long key : keys)
        if (IsKeyDown(int(key)))
            return true;
    return false;
}

// Gives the point's distance from the top left corner. The right and bottom edges are outside: at
// x 10 and width 90, local x 99 gives 89 and 100 is refused. On false, dx and dy are untouched.
bool GMCellButton::LocalOffset(const TPoint& point, int32_t& dx, int32_t& dy) const {
    if (!fOwner || fBounds.width <= 0 || fBounds.height <= 0)
        return false;
    TPoint local = point;
    fOwner->GlobalToLocal(local);
    if (local.x < fBounds.x || local.x >= fBounds.x + fBounds.width || local.y < fBounds.y ||
        local.y >= fBounds.y + fBounds.height)
        return false;
    dx = local.x - fBounds.x;
    dy = local.y - fBounds.y;
    return true;
}

void GMCellButton::EndPress() {
    fPressRunning = false;
    fRepeatedOnce = false;
    fPressStart = 0;
    fLastRepeatTime = 0;
}

// With a delay of 500 and an interval of 100, a press first seen at 1000 fires on the first pass
// at or after 1500, then 100 or more later. Let go at 1200, it fires once on that pass. Changing
// cells while held does not restart the delay.
void GMCellButton::Idle() {
    const uint32_t now = host::Milliseconds();
    const int32_t cell = KeyCell();
    // A press let go before the first repeat fires once, in the cell that was held.
    if (cell == 0 && fPressRunning && uint32_t(now - fPressStart) < fDelay)
        Click();
    // After the tap's click, which needs the old cell, and before the repeat's, which must run the
    // new one.
    SetDown(cell);
    if (cell == 0) {
        EndPress();
        return;
    }
    if (!fPressRunning) {
        fPressRunning = true;
        fRepeatedOnce = false;
        fPressStart = now;
    }
    // Unsigned differences stay right when the millisecond counter wraps: from 0xFFFFFFF0 to 0x10
    // is 32.
    if (uint32_t(now - fPressStart) >= fDelay &&
        (!fRepeatedOnce || uint32_t(now - fLastRepeatTime) >= fRepeatInterval)) {
        Click();
        fLastRepeatTime = now;
        fRepeatedOnce = true;
    }
}

void GMCellButton::Hide() {
    SetDown(int32_t(0));
    EndPress();
    fMouseCell = 0;
    VLRepeaterButton::Hide();
}

void GMCellButton::HandleEvent(TEvent* event, TMedium* hit) {
    if (!event)
        return;
    const TPoint at{int32_t(event->GetX()), int32_t(event->GetY())};
    switch (event->GetType()) {
    case kEventMouseDown:
        // The graphic's own handling below sets the pressed state and k_WantsNotify, keeps the
        // point and runs "mouse down".
        if (hit == this)
            fMouseCell = HitTestCell(at);
        break;
    case kEventMouseUp:
        // Never a click from the mouse: the idle pass fires. Ending the press here leaves the
        // graphic only "mouse up" to run.
        if (IsPressed()) {
            fMouseCell = 0;
            ClearState(kGraphicPressed);
            if (!fNotifyWasSet)
                ClearFlags(k_WantsNotify);
        }
        break;
    case kEventMouseMove:
        // Dragging off the button gives 0, which the next idle pass treats as letting go if no key
        // is held.
        if (IsPressed())
            fMouseCell = hit == this ? HitTestCell(at) : 0;
        break;
    default:
        break;
    }
    VLGraphic::HandleEvent(event, hit);
}

// ---------------------------------------------------------------------------------------------
// GMDPad

GMDPad::GMDPad(const char* rest, const char* left, const char* up, const char* right, const char* down,
               const char* upLeft, const char* upRight, const char* downLeft, const char* downRight, long x,
               long y, long flags, TScene* owner, unsigned long initialDelay, unsigned long interval,
               long tag)
    : GMCellButton(rest,
                   {left ? left : "", up ? up : "", right ? right : "", down ? down : "",
                    upLeft ? upLeft : "", upRight ? upRight : "", downLeft ? downLeft : "",
                    downRight ? downRight : ""},
                   x, y, flags, owner, initialDelay, interval, tag) {}

int32_t GMDPad::HitTestCell(const TPoint& point) {
    int32_t dx = 0, dy = 0;
    if (!LocalOffset(point, dx, dy))
        return kNone;
    // At width 90, dx 0 to 30 is the left column, 31 to 60 the middle and 61 to 89 the right. The
    // centre of the grid belongs to no cell.
    const int32_t w = fBounds.width, h = fBounds.height;
    const int32_t t = w / 3, u = h / 3;
    const int column = dx <= t ? 0 : (dx > w - t ? 2 : 1);
    const int row = dy <= u ? 0 : (dy > h - u ? 2 : 1);
    static constexpr int32_t kGrid[3][3] = {
        {kUpLeft, kUp, kUpRight}, {kLeft, kNone, kRight}, {kDownLeft, kDown, kDownRight}};
    return kGrid[row][column];
}

int32_t GMDPad::KeyCell() {
    if (!TakesInput())
        return kNone;
    const int32_t m = fMouseCell;
    // Mouse and keys add up on two axes: with the mouse on kLeft and an up key held, h is -1 and v
    // is 1, which picks kUpLeft. Left sets h and right adds to it, so opposite directions cancel;
    // the order of the tests matters for that.
    int h = 0, v = 0;
    if (m == kLeft || m == kUpLeft || m == kDownLeft || Held(fLeftKeys))
        h = -1;
    if (m == kUp || m == kUpLeft || m == kUpRight || Held(fUpKeys))
        v = 1;
    if (m == kRight || m == kUpRight || m == kDownRight || Held(fRightKeys))
        h += 1;
    if (m == kDown || m == kDownLeft || m == kDownRight || Held(fDownKeys))
        v -= 1;
    // Rows from v = 1 down to v = -1, columns from h = -1 to h = 1.
    static constexpr int32_t kByAxes[3][3] = {
        {kUpLeft, kUp, kUpRight}, {kLeft, kNone, kRight}, {kDownLeft, kDown, kDownRight}};
    return kByAxes[1 - v][h + 1];
}

const TAction* GMDPad::CellAction(int32_t cell) const {
    // In the order of the constructor's file list, so that cell n has picture n and action n
    // together.
    static const TAction* const kActions[] = {&kDLeftAction,     &kDUpAction,       &kDRightAction,
                                              &kDDownAction,     &kDUpLeftAction,   &kDUpRightAction,
                                              &kDDownLeftAction, &kDDownRightAction};
    return cell >= 1 && cell <= 8 ? kActions[cell - 1] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// GMRockerSwitch

GMRockerSwitch::GMRockerSwitch(const char* rest, const char* half1, const char* half2, long x, long y,
                               long vertical, long flags, TScene* owner, unsigned long initialDelay,
                               unsigned long interval, long tag)
    : GMCellButton(rest, {half1 ? half1 : "", half2 ? half2 : ""}, x, y, flags, owner, initialDelay, interval,
                   tag),
      fVertical(int32_t(vertical)) {}

int32_t GMRockerSwitch::HitTestCell(const TPoint& point) {
    int32_t dx = 0, dy = 0;
    if (!LocalOffset(point, dx, dy))
        return 0;
    // The middle pixel belongs to the first half: at height 40, dy 20 gives 1 and 21 gives 2.
    if (fVertical)
        return dy > fBounds.height / 2 ? 2 : 1;
    return dx > fBounds.width / 2 ? 2 : 1;
}

int32_t GMRockerSwitch::KeyCell() {
    if (!TakesInput())
        return 0;
    // Both halves at once cancel to 0, as opposite directions do on the pad.
    int s = 0;
    if (fMouseCell == 1 || Held(fHalf1Keys))
        s = -1;
    if (fMouseCell == 2 || Held(fHalf2Keys))
        s += 1;
    return s == -1 ? 1 : (s == 1 ? 2 : 0);
}

const TAction* GMRockerSwitch::CellAction(int32_t cell) const {
    return cell == 1 ? &kRock1Action : (cell == 2 ? &kRock2Action : nullptr);
}
