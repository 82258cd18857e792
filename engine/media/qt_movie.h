// The QuickTime movie player: a movie opened through the host's movie decoder, drawn frame by
// frame into the element's buffer (or straight into the stage's window at the element's place),
// timed by its sound's play position or, without sound, by the engine clock, looped by rewinding.
#pragma once

#include "engine/media/movie.h"

#include <memory>

class TBuffer;
class TMovieSound;
class TStreamSound;
namespace host {
class MovieFile;
}

// State marks of the QuickTime player.
enum : uint32_t {
    kQTPlaying = 0x1,
    kQTLoaded = 0x4,
    kQTPaused = 0x8,
    kQTPrerolled = 0x400,
};
constexpr uint32_t kQTLoopFlag = 0x800;

class TQTMovie : public TBaseMovie {
public:
    TQTMovie(TBuffer* target, long x, long y, bool direct);
    ~TQTMovie() override;

    long Open(const char* name, int32_t location) override;
    void Play(long loop) override;
    void Stop() override;
    void Pause() override;
    void Resume(long loop) override;
    void PreRoll() override;
    void Load() override;
    void Close() override;
    void Idle() override;
    long GetPosition() override;
    void GetSize(long* width, long* height) override;
    long IsStopped() override;
    void SetVolume(long percent) override;
    void SetPan(long percent) override;
    long GetVolume() override { return fVolume; }
    long GetPan() override { return fPan; }

    // The volume on the movie's own 0..255 scale.
    long GetMovieVolume() const { return fMovieVolume; }
    // The movie's current time in milliseconds, and the frame last drawn (-1 before any).
    int64_t GetMovieTime();
    int64_t GetDrawnFrame() const { return fDrawnFrame; }
    host::MovieFile* GetMovie() const { return fMovie.get(); }
    // The movie's sound on the mixer; null for a silent movie or without the shared sound object.
    TStreamSound* GetSound() const;
    // Whether the sound's play position times the movie now.
    bool IsTimedBySound() const;

protected:
    // The library's movie task: draws the frame due now when it is not the one shown.
    void Task();
    void GoToBeginning();
    void StartMovie();
    void StopMovie();

    TBuffer* fTarget = nullptr;
    std::unique_ptr<host::MovieFile> fMovie;
    long fVolume = 100;
    long fPan = 50;
    long fX = 0, fY = 0;
    long fWidth = 0, fHeight = 0;

    long fMovieVolume = 255;
    bool fRunning = false;
    int64_t fTime = 0;     // the movie time while it is not running
    uint32_t fClockAt = 0; // the clock reading that corresponds to fTime while running
    int64_t fDrawnFrame = -1;

    TMovieSound* fSound = nullptr; // the movie's sound on the mixer, fed ahead of its play position
};

// Readies the movie decoders once; a failure shows "QT Initialize failure" once, and the program
// runs on without movies.
long QuickTimeStartup();
void QuickTimeShutdown();
// Whether the start-up succeeded and no shut-down followed.
bool QuickTimeStarted();
