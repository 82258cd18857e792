// The direction pad and the rocker switch: repeater buttons that fire once for a short press and,
// held, after their first delay and then at every interval, from the mouse or from held keys. The
// pad has eight directions on a 3 x 3 grid; the rocker two halves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/elements/button.h"

class TBuffer;

extern const TAction kDLeftAction;      // "Dleft"
extern const TAction kDUpAction;        // "Dup"
extern const TAction kDRightAction;     // "Dright"
extern const TAction kDDownAction;      // "Ddown"
extern const TAction kDUpLeftAction;    // "Dupleft"
extern const TAction kDUpRightAction;   // "Dupright"
extern const TAction kDDownLeftAction;  // "Ddownleft"
extern const TAction kDDownRightAction; // "Ddownright"
extern const TAction kRock1Action;      // "Rock1"
extern const TAction kRock2Action;      // "Rock2"

// What the pad and the rocker share: the pictures of their cells (shared within a copy family),
// the cell under the mouse and the cell shown, and the repeat timing, which runs on a pressed flag
// and clock differences so it holds across the clock's wrap and from a press at clock 0.
class GMCellButton : public VLRepeaterButton {
public:
    GMCellButton(const char* rest, const std::vector<std::string>& cells, long x, long y, long flags,
                 TScene* owner, unsigned long initialDelay, unsigned long interval, long tag);
    ~GMCellButton() override;

    void Load() override;
    void Unload() override;
    void HandleEvent(TEvent* event, TMedium* hit) override;
    void Idle() override;
    void Hide() override;
    // The shown cell's picture name, the rest picture's at rest.
    const char* GetFileName() const override;
    // Runs the shown cell's event, then "user".
    void Click() override;
    // "down" keeps the picture shown; "up" shows the rest picture.
    void SetDown(bool down) override { SetDown(down ? -1 : 0); }
    // Shows cell n (0 the rest picture); any other n keeps the picture.
    void SetDown(int32_t n);
    // The keys come in the cell lists of the subclasses.
    void SetKeys(const std::vector<int>&) override {}

    // The cell under the stage point, 0 when none.
    virtual int32_t HitTestCell(const TPoint& point) = 0;
    // The cell the mouse and the held keys ask for together; 0 while the element takes no input.
    virtual int32_t KeyCell() = 0;

    int32_t GetMouseCell() const { return fMouseCell; }
    int32_t GetShownCell() const { return fShownCell; }
    bool IsPressRunning() const { return fPressRunning; }

protected:
    // Whether the element may move anything now: in a scene taking input, visible, cursor shown.
    bool TakesInput() const;
    static bool Held(const std::vector<long>& keys);
    // Where the point lies in the bounds (scene coordinates); false outside or without a size.
    bool LocalOffset(const TPoint& point, int32_t& dx, int32_t& dy) const;
    virtual const TAction* CellAction(int32_t cell) const = 0;
    virtual const char* FailureText() const = 0;

    int32_t fMouseCell = 0;
    int32_t fShownCell = 0;

private:
    struct TCellPictures : THeapObject {
        TCellPictures() = default;
        TCellPictures(const TCellPictures&) = delete;
        TCellPictures& operator=(const TCellPictures&) = delete;
        ~TCellPictures();
        std::vector<TBuffer*> pictures;
        long holders = 0;
    };
    void ReleaseCells();
    void EndPress();

    std::vector<std::string> fCellFiles;
    TCellPictures* fCells = nullptr;
    uint32_t fDelay;
    uint32_t fRepeatInterval;
    uint32_t fPressStart = 0;
    uint32_t fLastRepeatTime = 0;
    bool fPressRunning = false;
    bool fRepeatedOnce = false;
};

class GMDPad : public GMCellButton {
public:
    enum : int32_t {
        kNone = 0,
        kLeft = 1,
        kUp = 2,
        kRight = 3,
        kDown = 4,
        kUpLeft = 5,
        kUpRight = 6,
        kDownLeft = 7,
        kDownRight = 8
    };

    GMDPad(const char* rest, const char* left, const char* up, const char* right, const char* down,
           const char* upLeft, const char* upRight, const char* downLeft, const char* downRight, long x,
           long y, long flags, TScene* owner, unsigned long initialDelay, unsigned long interval, long tag);

    bool IsType(uint32_t tag) const override {
        return tag == FourCC("DPad") || VLRepeaterButton::IsType(tag);
    }
    uint32_t GetTypeTag() const override { return FourCC("DPad"); }

    void SetLeftKeys(const std::vector<long>& keys) { fLeftKeys = keys; }
    void SetUpKeys(const std::vector<long>& keys) { fUpKeys = keys; }
    void SetRightKeys(const std::vector<long>& keys) { fRightKeys = keys; }
    void SetDownKeys(const std::vector<long>& keys) { fDownKeys = keys; }

    int32_t HitTestDirection(const TPoint& point) { return HitTestCell(point); }
    int32_t KeyDirection() { return KeyCell(); }
    int32_t HitTestCell(const TPoint& point) override;
    int32_t KeyCell() override;

protected:
    const TAction* CellAction(int32_t cell) const override;
    const char* FailureText() const override { return "GMDPad: could not load picture '%s'"; }

private:
    std::vector<long> fLeftKeys, fUpKeys, fRightKeys, fDownKeys;
};

class GMRockerSwitch : public GMCellButton {
public:
    GMRockerSwitch(const char* rest, const char* half1, const char* half2, long x, long y, long vertical,
                   long flags, TScene* owner, unsigned long initialDelay, unsigned long interval, long tag);

    bool IsType(uint32_t tag) const override {
        return tag == FourCC("Rock") || VLRepeaterButton::IsType(tag);
    }
    uint32_t GetTypeTag() const override { return FourCC("Rock"); }

    void SetHalf1Keys(const std::vector<long>& keys) { fHalf1Keys = keys; }
    void SetHalf2Keys(const std::vector<long>& keys) { fHalf2Keys = keys; }

    int32_t HitTestHalf(const TPoint& point) { return HitTestCell(point); }
    int32_t KeyHalf() { return KeyCell(); }
    int32_t HitTestCell(const TPoint& point) override;
    int32_t KeyCell() override;

protected:
    const TAction* CellAction(int32_t cell) const override;
    const char* FailureText() const override { return "GMRockerSwitch: could not load picture '%s'"; }

private:
    std::vector<long> fHalf1Keys, fHalf2Keys;
    int32_t fVertical;
};
