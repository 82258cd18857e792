// A movie's sound on the mixer: read from the host's movie decoder (resampled there), queued on a
// streamed sound about half a second ahead of its play position. The QuickTime player and the MCI
// device stand-in time their pictures by it while it plays.
#pragma once

#include "engine/core/memory.h"

#include <cstdint>

class TStreamSound;
namespace host {
class MovieFile;
}

class TMovieSound : public THeapObject {
public:
    // Null for a silent movie, without the shared sound object, or when no ring can be made.
    static TMovieSound* Make(host::MovieFile* movie);
    ~TMovieSound();
    TMovieSound(const TMovieSound&) = delete;
    TMovieSound& operator=(const TMovieSound&) = delete;

    // Stops and goes back to the start of the sound, queueing its first half second.
    void Rewind();
    // Starts playing (or resumes a paused sound); atMs is the movie time the sound's start stands for.
    void Start(int64_t atMs);
    void Pause();
    // Tops up what is queued ahead; notes when the last of the sound has played.
    void Feed();
    // Playing, with sound still to play: its position is the movie's time.
    bool IsTiming() const;
    int64_t TimeMs() const;
    bool HasPlayedOut() const { return fPlayedOut; }
    TStreamSound* GetStream() const { return fStream; }

private:
    TMovieSound() = default;

    host::MovieFile* fMovie = nullptr;
    TStreamSound* fStream = nullptr;
    int32_t fRate = 0, fChannels = 0;
    int64_t fQueued = 0;  // sample frames handed to the stream
    int64_t fStartMs = 0; // the movie time of the stream's start
    bool fEnded = false;  // the last sound has been queued
    bool fPlayedOut = false;
};
