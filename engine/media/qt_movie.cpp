/*
 * Plays a movie file by drawing, on each idle pass, the frame due at the movie's current time.
 * That time comes from the sound while it is playing, otherwise from the host clock counted on
 * from fTime, and it stands still in fTime while the movie is stopped. Open sets up the movie and
 * its sound, Play rewinds and starts them, and Idle runs Task, then loops or stops at the end. The
 * marks in fState record what the player was told to do; fRunning records whether time is
 * advancing.
 */
#include "engine/media/qt_movie.h"

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/media_path.h"
#include "engine/core/standin_hooks.h"
#include "engine/display/buffer.h"
#include "engine/display/stage.h"
#include "engine/media/movie_sound.h"
#include "host/clock.h"
#include "host/dialogs.h"
#include "host/movie.h"

#include <algorithm>
#include <string>

long QuickTimeStartup() {
    if (host::StartMovies())
        return 1;
    host::MessageBox("QT Initialize failure", ApplicationCaption(), host::kMB_OK);
    return 0;
}

void QuickTimeShutdown() {
    host::StopMovies();
}

bool QuickTimeStarted() {
    return host::MoviesStarted();
}

TQTMovie::TQTMovie(TBuffer* target, long x, long y, bool direct) : fTarget(target), fX(x), fY(y) {
    if (direct)
        SetFlags(k_Direct);
}

TQTMovie::~TQTMovie() {
    Close();
}

long TQTMovie::Open(const char* name, int32_t location) {
    ClearState(kQTLoaded | kQTPaused | kQTPlaying);
    const char* path = FindMediaFile(name, location, 0);
    if (!path || !QuickTimeStarted())
        return 0;
    std::string error;
    fMovie = host::MovieFile::Open(path, &error);
    if (!fMovie) {
        DebugPrintf("QTMovie %s", error.c_str());
        return 0;
    }
    if (!fTarget) {
        fMovie.reset();
        return 0;
    }
    fWidth = fMovie->Width();
    fHeight = fMovie->Height();
    // A direct movie draws into the target as it is, at the element's place; otherwise the target
    // is created at the movie's own size.
    if (fFlags & k_Direct) {
        DebugPrintf("direct %ld, %ld", fX, fY);
    } else {
        DebugPrintf("not direct");
        fTarget->Create(int32_t(fWidth), int32_t(fHeight));
    }
    fRunning = false;
    fTime = 0;
    // No frame has number -1, so the first Task always finds a new frame to draw.
    fDrawnFrame = -1;
    delete fSound;
    fSound = TMovieSound::Make(fMovie.get());
    return 1;
}

bool TQTMovie::IsTimedBySound() const {
    return fSound && fSound->IsTiming();
}

TStreamSound* TQTMovie::GetSound() const {
    return fSound ? fSound->GetStream() : nullptr;
}

int64_t TQTMovie::GetMovieTime() {
    if (!fMovie)
        return 0;
    if (fRunning && IsTimedBySound())
        return std::min(fSound->TimeMs(), fMovie->DurationMs());
    if (fRunning) {
        // The clock wraps; the difference of two readings does not.
        const int64_t now = fTime + int64_t(uint32_t(host::Milliseconds() - fClockAt));
        // A start at 0xFFFFFF00 read at 0x00000100 gives 512 ms elapsed. The cap keeps the time
        // from running past the movie's end.
        return std::min(now, fMovie->DurationMs());
    }
    return fTime;
}

void TQTMovie::StartMovie() {
    if (fRunning || !fMovie)
        return;
    // fTime keeps the position of the last stop, and the fresh clock reading keeps the time spent
    // stopped from being counted.
    fClockAt = host::Milliseconds();
    fRunning = true;
    if (fSound)
        fSound->Start(fTime);
}

void TQTMovie::StopMovie() {
    if (!fRunning)
        return;
    // Must come before fRunning is cleared: after that GetMovieTime would just return the old
    // fTime.
    fTime = GetMovieTime();
    fRunning = false;
    if (fSound)
        fSound->Pause();
}

void TQTMovie::GoToBeginning() {
    const bool running = fRunning;
    // StartMovie returns at once for a running movie, so the flag is cleared first; the restart
    // then takes a new clock reading and starts the rewound sound.
    fRunning = false;
    fTime = 0;
    if (fSound)
        fSound->Rewind();
    if (running)
        StartMovie();
}

void TQTMovie::Task() {
    if (!fMovie)
        return;
    if (fRunning && fSound && !fSound->HasPlayedOut()) {
        // Read before Feed, which may mark the sound as played out; from then on the sound no
        // longer gives the time.
        const int64_t soundTime = GetMovieTime();
        fSound->Feed();
        // Once the last sound has played, the clock goes on from where the sound left off.
        if (fSound->HasPlayedOut()) {
            fTime = soundTime;
            fClockAt = host::Milliseconds();
        }
    }
    if (fMovie->FrameCount() == 0)
        return;
    const int64_t frame = fMovie->FrameAtMs(GetMovieTime());
    if (frame == fDrawnFrame)
        return;
    std::string error;
    if (!fMovie->DecodeFrame(frame, &error)) {
        DebugPrintf("QTMovie frame %lld: %s", static_cast<long long>(frame), error.c_str());
        return;
    }
    const bool direct = (fFlags & k_Direct) != 0;
    TPoint origin = direct && gStage ? gStage->GetOrigin() : TPoint{};
    // The frame is noted only when the drawing succeeds, so a failed one is tried again on the
    // next pass.
    if (DrawMovieFrame(*fMovie, fTarget, direct ? int32_t(fX + origin.x) : 0,
                       direct ? int32_t(fY + origin.y) : 0))
        fDrawnFrame = frame;
}

void TQTMovie::Play(long loop) {
    // A paused movie goes on through Resume; Play would rewind it.
    if (fState & (kQTPlaying | kQTPaused))
        return;
    if (!(fState & (kQTPrerolled | kQTLoaded)))
        PreRoll();
    if (loop)
        SetFlags(kQTLoopFlag);
    else
        ClearFlags(kQTLoopFlag);
    GoToBeginning();
    StartMovie();
    Task();
    SetState(kQTPlaying);
}

void TQTMovie::Stop() {
    if (!fMovie || !(fState & kQTPlaying))
        return;
    StopMovie();
    ClearState(kQTPlaying | kQTPaused);
    ClearFlags(kQTLoopFlag);
}

void TQTMovie::Pause() {
    if (!fMovie || !(fState & kQTPlaying))
        return;
    StopMovie();
    // kQTPlaying stays set during a pause, so Stop still works on a paused movie.
    SetState(kQTPaused);
}

void TQTMovie::Resume(long) {
    if (!fMovie || !(fState & kQTPaused))
        return;
    StartMovie();
    ClearState(kQTPaused);
}

void TQTMovie::PreRoll() {
    if (!fMovie)
        return;
    // The first frame is decoded ahead, so the first task only converts it.
    std::string error;
    // An error is not reported here, since Task decodes the frame again and logs a failure.
    if (fMovie->FrameCount() > 0)
        fMovie->DecodeFrame(0, &error);
    SetState(kQTPrerolled);
}

void TQTMovie::Load() {
    if (!fMovie)
        return;
    if (fMovie->DurationMs() > 0) {
        std::string error;
        if (!fMovie->LoadAll(&error))
            DebugPrintf("QTMovie %s", error.c_str());
    }
    SetState(kQTLoaded);
}

void TQTMovie::Idle() {
    if (!fMovie)
        return;
    Task();
    // Checked after Task, so the frame due at the end is drawn before the movie rewinds or stops.
    if ((fState & kQTPlaying) && IsStopped()) {
        if (fFlags & kQTLoopFlag) {
            GoToBeginning();
            StartMovie();
        } else {
            ClearState(kQTPlaying);
            StopMovie(); // the sound ends with the picture
        }
    }
}

long TQTMovie::GetPosition() {
    if (!fMovie || fMovie->FrameCount() == 0)
        return 1; // no video samples: the first frame
    // The length of the first frame stands for all of them; a movie with a single frame uses its
    // whole duration.
    int64_t sample =
        fMovie->FrameCount() > 1 ? fMovie->FrameTimeMs(1) - fMovie->FrameTimeMs(0) : fMovie->DurationMs();
    if (sample <= 0)
        return 1;
    // Positions count from 1: with 100 ms frames, 250 ms gives 250 / 100 + 1 = 3.
    return int16_t(GetMovieTime() / sample + 1);
}

void TQTMovie::GetSize(long* width, long* height) {
    if (width)
        *width = fWidth;
    if (height)
        *height = fHeight;
}

long TQTMovie::IsStopped() {
    // A movie of zero length counts as stopped at once; without a movie the answer is 0.
    return fMovie && GetMovieTime() >= fMovie->DurationMs() ? 1 : 0;
}

void TQTMovie::SetVolume(long percent) {
    percent = std::clamp(percent, 0L, 100L);
    // 50 percent gives 127 and 100 gives 255. Without an open movie only the percentage is kept.
    if (fMovie)
        fMovieVolume = percent * 255 / 100; // trunc(v * 2.55) without the floating-point shortfall at 100
    fVolume = percent;
}

void TQTMovie::SetPan(long percent) {
    fPan = std::clamp(percent, 0L, 100L);
}

void TQTMovie::Close() {
    if (fMovie) {
        // Stopping reads the time from the sound and pauses it, so it comes before the delete. The
        // sound holds a plain pointer to the movie and therefore goes before it. A second Close
        // finds no movie and only clears the marks.
        StopMovie();
        delete fSound;
        fSound = nullptr;
        fMovie.reset();
    }
    ClearState(kQTLoaded | kQTPaused | kQTPlaying);
}
