// The application's CD-music player: it remembers the track it started, whether a track that ends
// is followed by the next one or played again, and whether it believes the disc is playing. The
// application's idle pass drives it; it notices the end of a track only by asking the drive.
#pragma once

#include <cstdint>

#include "engine/core/memory.h"

// Asks the user an OK-or-Cancel question; true for OK.
using GMCDQuestion = bool (*)(const char* text);

constexpr const char* kCDBusyQuestion =
    "Another program is using your CD-ROM to play music.\nIf you would like to use Corvella to play your "
    "music,\n you must first quit the other program, then press OK.\nIf you press Cancel Corvella will still "
    "run, but will\n be unable to play your music.";

class GMCDPlayer : public THeapObject {
public:
    // Opens the drive. While another program holds it, ask puts the busy question (null: a
    // plain OK-or-Cancel message box): OK tries again, Cancel goes on without music. Any other
    // failure goes on without music, silently.
    explicit GMCDPlayer(GMCDQuestion ask = nullptr);
    // Closes the drive when it is still open.
    ~GMCDPlayer();
    GMCDPlayer(const GMCDPlayer&) = delete;
    GMCDPlayer& operator=(const GMCDPlayer&) = delete;

    bool Close();
    // Each writes 0 first, so a failure reads as an empty or silent disc.
    bool GetTrackCount(long* count);
    bool GetCurrentTrack(long* track);
    // A track below 1 plays track 1. The playing flag becomes the command's success.
    bool PlayTrack(long track);
    // The playing flag is cleared whatever the drive answers.
    void Stop();
    void SetVolume(long percent);
    bool GetVolume(long* percent);
    // Non-zero: a track that ends is followed by the next (the last by track 1); zero: it plays again.
    void SetAdvance(long advance) { fAdvance = advance; }
    // The advance-or-repeat step, once per idle pass.
    void Idle();

    long GetAdvance() const { return fAdvance; }
    bool IsPlaying() const { return fPlaying; }
    long GetTrack() const { return fTrack; }

private:
    int32_t fTrack = 1;
    long fAdvance = 1;
    bool fPlaying = false;
};
