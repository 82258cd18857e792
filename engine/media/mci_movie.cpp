/*
 * Plays an AVI file through an MCI device that draws into a child window. Open finds the file and
 * gets the device, PreRoll puts it on frame 0, and Play shows the window and starts it. The end of
 * a play comes back as a window message: NotifyProc looks the player up by window and hands the
 * code to Notify. A stop and a completed play both close the device, so a later Play goes through
 * PreRoll, which opens it again from fPath.
 */
#include "engine/media/mci_movie.h"

#include "engine/core/debug.h"
#include "engine/core/media_path.h"
#include "engine/display/stage.h"
#include "engine/display/window.h"
#include "host/window.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

// Not owned. Play sets it; Stop, a completed play and the destructor clear it if it still names
// that player.
TMCIMovie* gCurrentMCIMovie = nullptr;

// The child windows' user data: the player each window's procedure speaks for.
std::map<host::Window*, TMCIMovie*>& Players() {
    static std::map<host::Window*, TMCIMovie*> players;
    return players;
}

} // namespace

mci::DeviceId MCIOpenAVI(TChildWin* window, const char* path) {
    std::string error;
    const mci::DeviceId device = mci::Open(window, path, &error);
    if (!device) {
        DebugPrintf("error:%ld, %s", 275L, error.c_str());
        return 0;
    }
    return device;
}

TMCIMovie* TMCIMovie::Current() {
    return gCurrentMCIMovie;
}

TMCIMovie::TMCIMovie(TChildWin* window) : fWindow(window) {
    fFlags = 0;
    fState = 0;
    if (!fWindow)
        return;
    fWindow->SetWndProc(&TMCIMovie::NotifyProc);
    if (gStage) {
        fWindow->SetPalette(gStage->GetPalette());
        gStage->SetPalette(gStage->GetPalette());
    }
    if (fWindow->GetHandle())
        Players()[fWindow->GetHandle()] = this;
}

TMCIMovie::~TMCIMovie() {
    // Stop acts on a playing movie alone; Close then covers a device that was opened but not
    // started.
    Stop();
    Close();
    if (fWindow && fWindow->GetHandle()) {
        // The window outlives the player only until the element deletes it: it answers nothing more.
        fWindow->SetWndProc(host::DefWindowProc);
        Players().erase(fWindow->GetHandle());
    }
    if (gCurrentMCIMovie == this)
        gCurrentMCIMovie = nullptr;
}

long TMCIMovie::Open(const char* name, int32_t location) {
    const char* path = FindMediaFile(name, location, 0);
    // PreRoll and Notify pass fPath itself as the name, so the result may be that same buffer, and
    // snprintf must not copy a buffer onto itself.
    if (path != fPath)
        std::snprintf(fPath, sizeof fPath, "%s", path ? path : "");
    fDevice = MCIOpenAVI(fWindow, fPath);
    DebugPrintf("setMCImovie AFTER OPEN file is: %s", fPath);
    if (!fDevice) {
        DebugPrintf("*****TMCIMovie: AVIOpen Failed***");
        DebugPause();
        return 0;
    }
    int32_t w = 0, h = 0;
    // Without a size the open still succeeds, and GetSize goes on giving the earlier values, 100
    // by 100 at first.
    if (!mci::SourceSize(fDevice, &w, &h)) {
        DebugPrintf("MCI couldn't get the dimensions of this baby");
    } else {
        fWidth = int16_t(w);
        fHeight = int16_t(h);
        if (fWindow)
            fWindow->SetSize(fWidth, fHeight);
    }
    return 1;
}

void TMCIMovie::PreRoll() {
    if (!fDevice)
        Open(fPath, kLocationUser);
    // The device is put on its first frame, where the rest of the player expects it.
    if (fDevice)
        mci::Seek(fDevice, 0);
    SetState(kMCIPrerolled);
}

void TMCIMovie::Load() {
    DebugPrintf("TMCIMovie: Load not yet implemented");
}

void TMCIMovie::Play(long loop) {
    if (fState & kMCIPlaying)
        return;
    fLoop = loop != 0;
    // Stop clears the prerolled mark when it closes the device, so this is where a stopped movie
    // gets a new one.
    if (!(fState & kMCIPrerolled))
        PreRoll();
    SetState(kMCIPlaying);
    // One MCI movie at a time. The shared sound object and the process priority stay as they are:
    // the device's sound goes through our own mixer.
    if (gCurrentMCIMovie && gCurrentMCIMovie != this)
        gCurrentMCIMovie->Stop();
    if (fWindow)
        fWindow->Show();
    if (fDevice) {
        mci::Update(fDevice);
        mci::Play(fDevice, fWindow);
    }
    gCurrentMCIMovie = this;
}

void TMCIMovie::Stop() {
    if (!(fState & kMCIPlaying))
        return;
    fLoop = false;
    if (!mci::Stop(fDevice))
        DebugPrintf("Stoping failed MCIMovie");
    if (fWindow)
        fWindow->Hide();
    ClearState(kMCIPlaying | kMCIPrerolled | kMCIPaused);
    if (!mci::Close(fDevice))
        DebugPrintf("MCI couldn't close file: %s ", fPath);
    fDevice = 0;
    if (gCurrentMCIMovie == this)
        gCurrentMCIMovie = nullptr;
}

void TMCIMovie::Pause() {
    if (fState & kMCIPaused)
        return;
    SetState(kMCIPaused);
    // The frame is read before the device stops. kMCIPlaying stays set, so IsStopped gives 0
    // during a pause and Play returns at once; Resume is the way on.
    fPausePosition = GetPosition();
    if (!mci::Stop(fDevice))
        DebugPrintf("Pausing failed MCIMovie");
}

void TMCIMovie::Resume(long) {
    if (!(fState & kMCIPaused) || fPausePosition == -1)
        return;
    mci::Seek(fDevice, fPausePosition);
    mci::Play(fDevice, fWindow);
    ClearState(kMCIPaused);
    fPausePosition = -1;
}

long TMCIMovie::GetPosition() {
    int64_t frame = 0;
    if (!fDevice || !mci::Position(fDevice, &frame))
        return 0;
    return long(frame);
}

void TMCIMovie::GetSize(long* width, long* height) {
    if (width)
        *width = fWidth;
    if (height)
        *height = fHeight;
}

void TMCIMovie::Close() {
    if (!fDevice)
        return;
    if (mci::Close(fDevice)) {
        fDevice = 0;
        return;
    }
    DebugPrintf("MCI couldn't close the AVIitem");
    DebugPrintf("MCIerror: %s", mci::ErrorText().c_str());
    DebugPause();
}

intptr_t TMCIMovie::Notify(uintptr_t code) {
    switch (code) {
    case mci::kMCI_NOTIFY_SUCCESSFUL:
        // A success code that arrives after Stop finds the mark gone and changes nothing.
        if (fState & kMCIPlaying) {
            if (fWindow)
                fWindow->Hide();
            ClearState(kMCIPlaying | kMCIPrerolled);
            if (!mci::Close(fDevice))
                DebugPrintf("MCI couldn't close the file: %s ", fPath);
            fDevice = 0;
            if (gCurrentMCIMovie == this)
                gCurrentMCIMovie = nullptr;
            // The device is closed and kMCIPlaying cleared by now: Open overwrites fDevice without
            // closing it, and Play returns at once on a movie marked as playing.
            if (fLoop) {
                ClearState(kMCIPrerolled);
                Open(fPath, kLocationUser);
                Play(1);
            }
        }
        return 0;
    case mci::kMCI_NOTIFY_ABORTED:
        // Pause stops the device in the middle of its play, which is reported as aborted; the
        // state must stay as it is for Resume.
        DebugPrintf("MCINotify:Aborted");
        return 0;
    case mci::kMCI_NOTIFY_FAILURE:
        DebugPrintf("MCINotify:Failure");
        return 0;
    default:
        DebugPrintf("MCINotify:none of the above");
        return 1;
    }
}

intptr_t TMCIMovie::NotifyProc(host::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    auto it = Players().find(window);
    if (message != mci::kMM_MCINOTIFY || it == Players().end())
        return host::DefWindowProc(window, message, wParam, lParam);
    return it->second->Notify(wParam);
}
