#include "engine/media/qt_movie.h"

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/media_path.h"
#include "engine/core/memory.h"
#include "engine/core/standin_hooks.h"
#include "engine/display/buffer.h"
#include "engine/display/stage.h"
#include "engine/media/sound_player.h"
#include "engine/media/stream_sound.h"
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
    if (fFlags & k_Direct) {
        DebugPrintf("direct %ld, %ld", fX, fY);
    } else {
        DebugPrintf("not direct");
        fTarget->Create(int32_t(fWidth), int32_t(fHeight));
    }
    fRunning = false;
    fTime = 0;
    fDrawnFrame = -1;
    OpenSound();
    return 1;
}

namespace {
constexpr int32_t kSoundRate = 22050;
constexpr int64_t kSoundLeadMs = 500;
} // namespace

void TQTMovie::OpenSound() {
    delete fSound;
    fSound = nullptr;
    if (!fMovie->HasSound() || !GlobalDirectSoundExists())
        return;
    fSoundChannels = std::min(2, std::max(1, int(fMovie->SoundChannels())));
    fSoundRate = kSoundRate;
    if (!fMovie->SetSoundOutput(fSoundRate, fSoundChannels))
        return;
    TWaveFormatEx format{};
    format.wFormatTag = kWaveFormatPCM;
    format.nChannels = uint16_t(fSoundChannels);
    format.nSamplesPerSec = uint32_t(fSoundRate);
    format.nBlockAlign = uint16_t(2 * fSoundChannels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.wBitsPerSample = 16;
    fSound = new TStreamSound(&format, 100, 50);
    if (fSound && !fSound->HasRing()) {
        delete fSound;
        fSound = nullptr;
    }
    RewindSound();
}

bool TQTMovie::IsTimedBySound() const {
    return fSound && fSound->IsPlaying() && !fSoundPlayedOut;
}

void TQTMovie::RewindSound() {
    if (!fSound)
        return;
    fSound->Stop();
    fMovie->RewindSound();
    fSoundQueued = 0;
    fSoundEnded = false;
    fSoundPlayedOut = false;
    fSoundStartMs = 0;
    FeedSound();
}

void TQTMovie::FeedSound() {
    if (!fSound)
        return;
    const int64_t unit = fSoundRate / 10;
    for (int guard = 0; guard < 64 && !fSoundEnded; ++guard) {
        const int64_t queuedMs = fSoundQueued * 1000 / fSoundRate;
        if (queuedMs - fSound->Sample(0) >= kSoundLeadMs)
            break;
        const size_t bytes = size_t(unit) * size_t(fSoundChannels) * sizeof(int16_t);
        auto* data = static_cast<uint8_t*>(AllocateMemory(bytes));
        if (!data)
            break;
        const size_t frames = fMovie->ReadSound(reinterpret_cast<int16_t*>(data), size_t(unit));
        auto* block = new TSndBlock;
        if (frames == 0 || !block) {
            FreeMemory(data);
            fSoundEnded = true; // an empty block marks the end of the stream
        } else if (!block->Set(data, int32_t(frames * size_t(fSoundChannels) * sizeof(int16_t)))) {
            FreeMemory(data);
        } else {
            fSoundQueued += int64_t(frames);
        }
        if (block)
            fSound->AddBlock(block);
    }
    if (fSound->IsPlaying())
        fSound->Update();
}

int64_t TQTMovie::GetMovieTime() {
    if (!fMovie)
        return 0;
    if (fRunning && IsTimedBySound())
        return std::min(fSoundStartMs + fSound->Sample(0), fMovie->DurationMs());
    if (fRunning) {
        // The clock wraps; the difference of two readings does not.
        const int64_t now = fTime + int64_t(uint32_t(host::Milliseconds() - fClockAt));
        return std::min(now, fMovie->DurationMs());
    }
    return fTime;
}

void TQTMovie::StartMovie() {
    if (fRunning || !fMovie)
        return;
    fClockAt = host::Milliseconds();
    fRunning = true;
    if (fSound && !fSoundPlayedOut) {
        if (fSound->IsPaused()) {
            fSound->Resume(false);
        } else if (!fSound->IsPlaying()) {
            fSoundStartMs = fTime;
            fSound->Play(false, 0);
        }
    }
}

void TQTMovie::StopMovie() {
    if (!fRunning)
        return;
    fTime = GetMovieTime();
    fRunning = false;
    if (fSound)
        fSound->Pause();
}

void TQTMovie::GoToBeginning() {
    const bool running = fRunning;
    fRunning = false;
    fTime = 0;
    RewindSound();
    if (running)
        StartMovie();
}

void TQTMovie::Task() {
    if (!fMovie)
        return;
    if (fRunning && fSound && !fSoundPlayedOut) {
        FeedSound();
        // Once the last sound has played, the clock goes on from where the sound left off.
        if (fSoundEnded && fSound->Sample(0) * fSoundRate / 1000 >= fSoundQueued) {
            fTime = GetMovieTime();
            fClockAt = host::Milliseconds();
            fSoundPlayedOut = true;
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
    if (DrawMovieFrame(*fMovie, fTarget, direct ? int32_t(fX + origin.x) : 0,
                       direct ? int32_t(fY + origin.y) : 0))
        fDrawnFrame = frame;
}

void TQTMovie::Play(long loop) {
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
    int64_t sample =
        fMovie->FrameCount() > 1 ? fMovie->FrameTimeMs(1) - fMovie->FrameTimeMs(0) : fMovie->DurationMs();
    if (sample <= 0)
        return 1;
    return int16_t(GetMovieTime() / sample + 1);
}

void TQTMovie::GetSize(long* width, long* height) {
    if (width)
        *width = fWidth;
    if (height)
        *height = fHeight;
}

long TQTMovie::IsStopped() {
    return fMovie && GetMovieTime() >= fMovie->DurationMs() ? 1 : 0;
}

void TQTMovie::SetVolume(long percent) {
    percent = std::clamp(percent, 0L, 100L);
    if (fMovie)
        fMovieVolume = percent * 255 / 100; // trunc(v * 2.55) without the floating-point shortfall at 100
    fVolume = percent;
}

void TQTMovie::SetPan(long percent) {
    fPan = std::clamp(percent, 0L, 100L);
}

void TQTMovie::Close() {
    if (fMovie) {
        StopMovie();
        delete fSound;
        fSound = nullptr;
        fMovie.reset();
    }
    ClearState(kQTLoaded | kQTPaused | kQTPlaying);
}
