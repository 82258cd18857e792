// A recorded session: input events at times of the virtual clock, the answers the dialogs give
// when they come up, and named checkpoints with what the user must see there. One text line per
// step; the format is described in session.txt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct Expectation {
    enum Kind {
        kPlaying,  // the scene-table field `text` plays
        kStopped,  // ... does not play
        kFile,     // the file `text` (below the program folder) exists and is not empty
        kNoFile,   // ... does not exist
        kAsked,    // a message box whose text contains `text` was shown since the last checkpoint
        kNotAsked, // no message box was shown since the last checkpoint
        kEnded,    // the title has quit
        kRunning,  // the title has not quit
        kDiffers,  // the frame differs from the one kept at checkpoint `text`
        kPrinted,  // print jobs finished since the last checkpoint printed `value` pages in all
        kOpened,   // the browser was asked since the last checkpoint to open an address with `text`
        kPicture,  // the file `text` (below the program folder) reads back as a picture
    };
    Kind kind = kPlaying;
    std::string text;
    long value = 0;
    int line = 0;
};

struct Step {
    enum Kind {
        kMove,         // x, y
        kPress,        // button (kVK_LBUTTON or kVK_RBUTTON)
        kRelease,      // button
        kKeyDown,      // key: a virtual-key code
        kKeyUp,        // key
        kAnswerBox,    // value: the button id the next message box answers
        kAnswerOpen,   // text: the path an open dialog answers ("" cancels)
        kAnswerSave,   // text: the path a save dialog answers ("" cancels)
        kAnswerColor,  // value: 0xRRGGBB, or -1 to cancel
        kAnswerFolder, // text: the folder ("" cancels)
        kAnswerPrint,  // value: 1 when the next print or page-setup dialog is confirmed, 0 cancels
        kPlay,         // text: a scene-table field played directly, for a road not built yet
        kRestart,      // the title, ended, starts again; text: its command-line argument ("" none)
        kCheck,        // text: the checkpoint's name; expectations follow
    };
    Kind kind = kMove;
    uint32_t atMs = 0; // from the start of the replay
    int32_t x = 0, y = 0;
    int key = 0;
    long value = 0;
    std::string text;
    std::vector<Expectation> expectations;
    int line = 0;
};

struct Script {
    std::vector<Step> steps; // in time order
};

// Reads a recording. A line that cannot be read stops the reading: the answer is false and
// error names the line ("line 12: ...").
bool ParseScript(const std::string& text, Script* script, std::string* error);
bool ReadScriptFile(const std::string& path, Script* script, std::string* error);

// A recording's path: absolute as it stands, else below the program folder (which ends in '/').
std::string InProgramFolder(const std::string& programFolder, const std::string& path);

} // namespace e2e
