/*
 * Drives the direction pad and the rocker with a simulated mouse, keys and clock, and checks which
 * cell they pick, which picture they show and when they fire. The fixture writes pictures of
 * different widths, so the width of the bounds tells which one is shown, and binds the cell events
 * to lines in the script log. Repeat timing moves on in Idle, so the timing tests step the clock
 * and idle together through Hold and compare milliseconds counted from a start they pass in.
 */
#include "app/dpad.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/elements/button_test_support.h"
#include "host/clock.h"
#include "host/input.h"

using elementtest::ButtonTest;
using elementtest::ScriptLog;
using elementtest::Strings;

namespace {

const char* const kDirections[] = {"Dleft",   "Dup",      "Dright",    "Ddown",
                                   "Dupleft", "Dupright", "Ddownleft", "Ddownright"};

// A 30 x 30 pad at (100, 100): cells of 10 pixels; each direction picture a size of its own.
class PadTest : public ButtonTest {
protected:
    // Direction n is 30 + n wide, so a width of 33 means cell 3, right; the rocker's halves are 21
    // and 22 wide against 20 at rest.
    void SetUp() override {
        ButtonTest::SetUp();
        WritePicture("pad_rest.plr", {30, 30});
        for (int i = 1; i <= 8; ++i)
            WritePicture("pad_" + std::to_string(i) + ".plr", {30 + i, 30});
        WritePicture("rock_rest.plr", {20, 40});
        WritePicture("rock_1.plr", {21, 40});
        WritePicture("rock_2.plr", {22, 40});
    }
    // A path given as missing stands in for the down-left picture, cell 7.
    GMDPad* Pad(const char* missing = nullptr) {
        auto* pad = new GMDPad("Btn\\pad_rest.plr", "Btn\\pad_1.plr", "Btn\\pad_2.plr", "Btn\\pad_3.plr",
                               "Btn\\pad_4.plr", "Btn\\pad_5.plr", "Btn\\pad_6.plr",
                               missing ? missing : "Btn\\pad_7.plr", "Btn\\pad_8.plr", 100, 100, 0, fScene,
                               250, 50, 0);
        Named(pad, "pad");
        BindExtra(pad, "pad",
                  {"Dleft", "Dup", "Dright", "Ddown", "Dupleft", "Dupright", "Ddownleft", "Ddownright"});
        pad->Show();
        // Drops whatever naming and showing the pad logged, so a test sees just the events it
        // causes.
        TakeLog();
        return pad;
    }
    GMRockerSwitch* Rocker(long vertical) {
        auto* rocker = new GMRockerSwitch("Btn\\rock_rest.plr", "Btn\\rock_1.plr", "Btn\\rock_2.plr", 200, 50,
                                          vertical, 0, fScene, 250, 50, 0);
        Named(rocker, "rock");
        BindExtra(rocker, "rock", {"Rock1", "Rock2"});
        rocker->Show();
        TakeLog();
        return rocker;
    }
    // Idle passes every 10 ms for ms; the time since start of each event fired.
    std::vector<std::pair<uint32_t, std::string>> Hold(GMCellButton* pad, uint32_t ms, uint32_t start) {
        std::vector<std::pair<uint32_t, std::string>> fired;
        // The clock moves before the idle pass, so the first pass comes 10 ms in and a hold of 100
        // ends with a pass at exactly 100.
        for (uint32_t t = 0; t < ms; t += 10) {
            host::headless::AdvanceClock(10);
            // Only entries past this mark belong to the coming pass; the log itself is left for
            // the caller.
            size_t before = ScriptLog().size();
            pad->Idle();
            // Click runs "user" after the cell's event, so that line is skipped to leave one entry
            // a click. The unsigned difference survives the wrap: from 0xFFFFFF00 to a clock of 4
            // it gives 260.
            for (size_t i = before; i < ScriptLog().size(); ++i)
                if (ScriptLog()[i] != "pad user" && ScriptLog()[i] != "rock user")
                    fired.emplace_back(host::Milliseconds() - start, ScriptLog()[i]);
        }
        return fired;
    }
    using Fired = std::vector<std::pair<uint32_t, std::string>>;
    static int32_t Width(VLGraphic* g) {
        TRect r;
        g->GetBounds(r);
        return r.width;
    }
};

TEST_F(PadTest, GridCells) {
    GMDPad* pad = Pad();
    EXPECT_EQ(pad->GetTypeTag(), FourCC("DPad"));
    EXPECT_TRUE(pad->IsType(FourCC("RPBT")));
    // The edges at a third and two thirds belong to the lower cell: offsets 0 to 10 are the first
    // column or row, 11 to 20 the middle, 21 to 29 the last. The centre is no direction, and
    // offset 30 is already outside.
    struct Cell {
        long x, y;
        int32_t direction;
    } cells[] = {{100, 100, 5}, {110, 100, 5}, {111, 100, 2}, {119, 105, 2}, {120, 100, 2},
                 {121, 100, 6}, {129, 129, 8}, {100, 115, 1}, {115, 115, 0}, {125, 115, 3},
                 {100, 125, 7}, {115, 125, 4}, {99, 115, 0},  {130, 115, 0}, {115, 130, 0}};
    for (const Cell& c : cells)
        EXPECT_EQ(pad->HitTestDirection(TPoint{int32_t(c.x), int32_t(c.y)}), c.direction)
            << c.x << "," << c.y;
    // The point is in stage coordinates.
    fScene->SetBounds(TRect(10, 20, 600, 400));
    // With the scene at (10, 20) the point becomes (100, 115) in the scene, offset (0, 15) in the
    // pad: left column, middle row.
    EXPECT_EQ(pad->HitTestDirection(TPoint{110, 135}), 1);

    // Without an owning scene no cell is found, even for a point near the corner.
    GMDPad bare("Btn\\pad_rest.plr", "", "", "", "", "", "", "", "", 0, 0, 0, nullptr, 250, 50, 0);
    EXPECT_EQ(bare.HitTestDirection(TPoint{1, 1}), 0);
    // The fixture writes no such picture, so the pad has no size and even its own corner lies
    // outside.
    GMDPad unsized("Btn\\none.plr", "", "", "", "", "", "", "", "", 0, 0, 0, fScene, 250, 50, 0);
    EXPECT_EQ(unsized.HitTestDirection(TPoint{0, 0}), 0);
}

TEST_F(PadTest, RockerHalves) {
    GMRockerSwitch* vertical = Rocker(1);
    EXPECT_EQ(vertical->GetTypeTag(), FourCC("Rock"));
    EXPECT_EQ(vertical->HitTestHalf(TPoint{205, 50}), 1);
    // The rocker spans y 50 to 89, so 70 is offset 20, half of 40; 90 is offset 40, just past the
    // end.
    EXPECT_EQ(vertical->HitTestHalf(TPoint{205, 70}), 1); // h / 2 belongs to the top
    EXPECT_EQ(vertical->HitTestHalf(TPoint{205, 71}), 2);
    EXPECT_EQ(vertical->HitTestHalf(TPoint{205, 90}), 0);
    GMRockerSwitch* across = Rocker(0);
    across->MoveTo(300, 50);
    // Split across, the middle is offset 10 of 20, which still belongs to the first half.
    EXPECT_EQ(across->HitTestHalf(TPoint{310, 60}), 1);
    EXPECT_EQ(across->HitTestHalf(TPoint{311, 60}), 2);
}

TEST_F(PadTest, KeysAndMouseCombine) {
    GMDPad* pad = Pad();
    // Either key alone is enough for left; the cases below use both of them.
    pad->SetLeftKeys({host::kVK_LEFT, 'A'});
    pad->SetUpKeys({host::kVK_UP});
    pad->SetRightKeys({host::kVK_RIGHT});
    pad->SetDownKeys({host::kVK_DOWN});
    // Opposite directions cancel and the rest combine: up, down and left together leave just left,
    // 1.
    struct Case {
        std::vector<int> keys;
        int32_t direction;
    } cases[] = {{{}, 0},
                 {{'A'}, 1},
                 {{host::kVK_UP}, 2},
                 {{host::kVK_LEFT, host::kVK_RIGHT}, 0},
                 {{host::kVK_LEFT, host::kVK_UP}, 5},
                 {{host::kVK_RIGHT, host::kVK_DOWN}, 8},
                 {{host::kVK_UP, host::kVK_DOWN, host::kVK_LEFT}, 1}};
    for (const Case& c : cases) {
        // Keys stay down in the simulated host until released, so each case lets go of its own
        // before the next.
        for (int key : c.keys)
            host::headless::PressKey(key);
        EXPECT_EQ(pad->KeyDirection(), c.direction);
        for (int key : c.keys)
            host::headless::ReleaseKey(key);
    }
    // The mouse held on "left" and the right key cancel out; the mouse on "up" and the left key
    // make up-left.
    Press(101, 115);
    EXPECT_EQ(pad->GetMouseCell(), 1);
    host::headless::PressKey(host::kVK_RIGHT);
    EXPECT_EQ(pad->KeyDirection(), 0);
    host::headless::ReleaseKey(host::kVK_RIGHT);
    Release(101, 115);
    Press(115, 101);
    host::headless::PressKey(host::kVK_LEFT);
    EXPECT_EQ(pad->KeyDirection(), 5);
    host::headless::ReleaseKey(host::kVK_LEFT);
    Release(115, 101);
    EXPECT_EQ(pad->GetMouseCell(), 0);
}

TEST_F(PadTest, NothingMovesWhileTheElementTakesNoInput) {
    GMDPad* pad = Pad();
    pad->SetUpKeys({host::kVK_UP});
    host::headless::PressKey(host::kVK_UP);
    // Shows first that the held key does ask for up, so the zeros below come from the changed
    // state and not from the key.
    ASSERT_EQ(pad->KeyDirection(), 2);
    fScene->DeactivateNotify();
    EXPECT_EQ(pad->KeyDirection(), 0);
    fScene->ActivateNotify();
    // Level 0 stands for a hidden cursor, one of the conditions for taking input.
    fStage.fLevel = 0;
    EXPECT_EQ(pad->KeyDirection(), 0);
    fStage.fLevel = 1;
    pad->Hide();
    EXPECT_EQ(pad->KeyDirection(), 0);
    // The key is still held and 400 ms is well past the 250 ms delay, so a visible pad would have
    // fired by now.
    EXPECT_TRUE(Hold(pad, 400, host::Milliseconds()).empty());
    host::headless::ReleaseKey(host::kVK_UP);
}

// A short press fires once at its release; a long one from the delay on at every interval and
// nothing at the release. Across the clock's wrap and from a press at clock 0 alike.
TEST_F(PadTest, RepeatTiming) {
    // 0xFFFFFF00 lies 256 ms before the wrap, so the first repeat at 260 falls after it; a start
    // at 0 shows that a press time near zero is not taken for no press.
    for (uint32_t clockStart : {uint32_t(host::headless::kStartMilliseconds), 0u, 0xFFFFFF00u}) {
        SCOPED_TRACE(clockStart);
        GMDPad* pad = Pad();
        host::headless::SetClock(clockStart);
        Press(101, 115);
        Fired fired = Hold(pad, 100, clockStart);
        EXPECT_TRUE(fired.empty());
        EXPECT_EQ(pad->GetShownCell(), 1);
        EXPECT_STREQ(pad->GetFileName(), "Btn\\pad_1.plr");
        Release(101, 115);
        fired = Hold(pad, 100, clockStart);
        // The mouse goes up at 100, and the next idle pass, at 110, notices the empty cell and
        // fires the short press.
        EXPECT_EQ(fired, (Fired{{110, "pad Dleft"}}));
        EXPECT_EQ(pad->GetShownCell(), 0);
        EXPECT_STREQ(pad->GetFileName(), "Btn\\pad_rest.plr");

        host::headless::SetClock(clockStart);
        Press(101, 115);
        fired = Hold(pad, 390, clockStart);
        // The press starts at the first idle pass that sees it, 10 ms after the mouse went down.
        EXPECT_EQ(fired, (Fired{{260, "pad Dleft"}, {310, "pad Dleft"}, {360, "pad Dleft"}}));
        Release(101, 115);
        EXPECT_TRUE(Hold(pad, 100, clockStart).empty());
        // A release in the mouse's own handling never fires.
        TakeLog();
        Press(101, 115);
        Release(101, 115);
        Strings log = TakeLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "pad Dleft"), 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), "pad mouse down"), 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "pad mouse up"), 1);
        pad->Idle();
        EXPECT_TRUE(TakeLog().empty()); // the press never reached an idle pass
        // The next round puts its own pad in the same place under the same name, so this one has
        // to go first.
        delete pad;
    }
}

// Changing direction keeps the press time; dragging out within the delay fires the last
// direction once, and coming back starts a new press.
TEST_F(PadTest, DraggingWhilePressed) {
    GMDPad* pad = Pad();
    uint32_t start = host::Milliseconds();
    Press(101, 115);
    Hold(pad, 200, start);
    MoveMouse(115, 101);
    // The press began at 10 and the move to up does not restart it, so the delay still ends at
    // 260, now with the new direction.
    EXPECT_EQ(Hold(pad, 60, start), (Fired{{260, "pad Dup"}}));
    MoveMouse(300, 300);
    // This press has already repeated, so leaving the pad owes no further click.
    EXPECT_TRUE(Hold(pad, 50, start).empty());
    EXPECT_EQ(pad->GetShownCell(), 0);
    EXPECT_EQ(Width(pad), 30);
    start = host::Milliseconds();
    // The button is still down, so moving back over the pad is enough to begin a press, at the
    // first pass 10 ms later.
    MoveMouse(129, 129);
    EXPECT_TRUE(Hold(pad, 100, start).empty());
    EXPECT_EQ(Width(pad), 38); // the down-right picture
    MoveMouse(300, 300);
    // Only 100 ms of the 250 ms delay have run, so leaving counts as a short press of the last
    // direction.
    EXPECT_EQ(Hold(pad, 10, start), (Fired{{110, "pad Ddownright"}}));
    Release(300, 300);
    EXPECT_FALSE(pad->IsPressed());
}

TEST_F(PadTest, MissingPictureKeepsThePictureShown) {
    GMDPad* pad = Pad("Btn\\gone.plr");
    const Strings lines = testsupport::DiagnosticLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GMDPad: could not load picture 'Btn\\gone.plr'"),
              lines.end());
    EXPECT_EQ(Width(pad), 30);
    // The cell changes although its picture is missing; the two are tracked apart.
    pad->SetDown(int32_t(7));
    EXPECT_EQ(pad->GetShownCell(), 7);
    EXPECT_EQ(Width(pad), 30); // still the rest picture
    pad->SetDown(int32_t(3));
    EXPECT_EQ(Width(pad), 33);
    // There is no cell 9, so the picture for right, 33 wide, stays.
    pad->SetDown(int32_t(9));
    EXPECT_EQ(Width(pad), 33);
    pad->SetDown(int32_t(0));
    EXPECT_EQ(Width(pad), 30);
}

TEST_F(PadTest, RockerFiresItsHalves) {
    GMRockerSwitch* rocker = Rocker(1);
    rocker->SetHalf1Keys({host::kVK_ADD});
    rocker->SetHalf2Keys({host::kVK_SUBTRACT});
    uint32_t start = host::Milliseconds();
    host::headless::PressKey(host::kVK_SUBTRACT);
    EXPECT_EQ(rocker->KeyHalf(), 2);
    Hold(rocker, 20, start);
    host::headless::ReleaseKey(host::kVK_SUBTRACT);
    // Passes at 10 and 20 see the key, and the one at 30 finds it released within the delay and
    // fires once.
    EXPECT_EQ(Hold(rocker, 10, start), (Fired{{30, "rock Rock2"}}));
    host::headless::PressKey(host::kVK_ADD);
    host::headless::PressKey(host::kVK_SUBTRACT);
    EXPECT_EQ(rocker->KeyHalf(), 0);
    host::headless::ReleaseKey(host::kVK_SUBTRACT);
    // No idle pass ran while both keys were down, so the press of the first half starts at 10 ms
    // from here and fires at 260 and 310.
    start = host::Milliseconds();
    Fired fired = Hold(rocker, 320, start);
    EXPECT_EQ(fired, (Fired{{260, "rock Rock1"}, {310, "rock Rock1"}}));
    EXPECT_EQ(Width(rocker), 21);
    host::headless::ReleaseKey(host::kVK_ADD);
    // After repeats the release adds nothing.
    EXPECT_TRUE(Hold(rocker, 20, start).empty());
}

} // namespace
