// The MCI movie player: an AVI file played by the "avivideo" device into a child window of the
// stage's window. The device plays by itself; its completion notification arrives as a message to
// the child window, whose procedure is the player's.
#pragma once

#include "engine/media/mci_device.h"
#include "engine/media/movie.h"

class TChildWin;
namespace host {
struct Window;
}

enum : uint32_t {
    kMCIPlaying = 0x1,
    kMCIPaused = 0x8,
    kMCIPrerolled = 0x400,
};

class TMCIMovie : public TBaseMovie {
public:
    explicit TMCIMovie(TChildWin* window);
    ~TMCIMovie() override;

    long Open(const char* name, int32_t location) override;
    void Play(long loop) override;
    void Stop() override;
    void Pause() override;
    void Resume(long loop) override;
    void PreRoll() override;
    void Load() override;
    void Close() override;
    void Idle() override {}
    long GetPosition() override;
    void GetSize(long* width, long* height) override;
    long IsStopped() override { return (fState & kMCIPlaying) ? 0 : 1; }
    void SetVolume(long) override {}
    void SetPan(long) override {}
    long GetVolume() override { return 0; }
    long GetPan() override { return 0; }

    // The child window's procedure: the device's notifications.
    static intptr_t NotifyProc(host::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    // The player whose play was started last, or null.
    static TMCIMovie* Current();

    mci::DeviceId GetDevice() const { return fDevice; }
    bool IsLooping() const { return fLoop; }

private:
    intptr_t Notify(uintptr_t code);

    char fPath[1024] = {};
    TChildWin* fWindow = nullptr;
    mci::DeviceId fDevice = 0;
    int64_t fPausePosition = -1;
    bool fLoop = false;
    long fWidth = 100, fHeight = 100;
};

// Opens the device over the file with its output in the given window; 0 when it cannot.
mci::DeviceId MCIOpenAVI(TChildWin* window, const char* path);
