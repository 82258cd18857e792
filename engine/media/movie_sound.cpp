/*
 * Streams a movie's decoded sound into a mixer stream and derives the movie's time from how far
 * that stream has played. Make builds the stream and fills it through Rewind; after that, Start
 * and Pause switch playback while repeated Feed calls keep the queue ahead of the play position.
 * Feed also decides when the sound has played out, and from then on Start and Feed do nothing
 * until the next Rewind.
 */
#include "engine/media/movie_sound.h"

#include "engine/media/sound_player.h"
#include "engine/media/stream_sound.h"
#include "host/movie.h"

#include <algorithm>

namespace {

constexpr int32_t kRate = 22050;
constexpr int64_t kLeadMs = 500;

} // namespace

TMovieSound* TMovieSound::Make(host::MovieFile* movie) {
    if (!movie || !movie->HasSound() || !GlobalDirectSoundExists())
        return nullptr;
    // Clamped to mono or stereo: a count of 0 gives 1, a count of 6 gives 2.
    const int32_t channels = std::min(2, std::max(1, int(movie->SoundChannels())));
    if (!movie->SetSoundOutput(kRate, channels))
        return nullptr;
    TWaveFormatEx format{};
    format.wFormatTag = kWaveFormatPCM;
    format.nChannels = uint16_t(channels);
    format.nSamplesPerSec = uint32_t(kRate);
    format.nBlockAlign = uint16_t(2 * channels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.wBitsPerSample = 16;
    auto* stream = new TStreamSound(&format, 100, 50);
    if (!stream || !stream->HasRing()) {
        delete stream;
        return nullptr;
    }
    auto* sound = new TMovieSound;
    if (!sound) {
        delete stream;
        return nullptr;
    }
    sound->fMovie = movie;
    sound->fStream = stream;
    sound->fRate = kRate;
    sound->fChannels = channels;
    sound->Rewind();
    return sound;
}

TMovieSound::~TMovieSound() {
    // Only the stream is owned; the movie is borrowed and must outlive calls to Rewind and Feed.
    delete fStream;
}

void TMovieSound::Rewind() {
    fStream->Stop();
    fMovie->RewindSound();
    fQueued = 0;
    fEnded = false;
    fPlayedOut = false;
    fStartMs = 0;
    Feed();
}

void TMovieSound::Start(int64_t atMs) {
    if (fPlayedOut)
        return;
    if (fStream->IsPaused()) {
        fStream->Resume(false);
    } else if (!fStream->IsPlaying()) {
        // Set on a fresh start only. A resumed stream keeps its old start time, so TimeMs carries
        // on from the pause.
        fStartMs = atMs;
        fStream->Play(false, 0);
    }
}

void TMovieSound::Pause() {
    fStream->Pause();
}

bool TMovieSound::IsTiming() const {
    return fStream->IsPlaying() && !fPlayedOut;
}

int64_t TMovieSound::TimeMs() const {
    return fStartMs + fStream->Sample(0);
}

void TMovieSound::Feed() {
    if (fPlayedOut)
        return;
    const int64_t unit = fRate / 10;
    for (int guard = 0; guard < 64 && !fEnded; ++guard) {
        // A full block is 2205 sample frames, or 100 ms. With the play position at 0, five blocks
        // bring fQueued to 11025, which is 500 ms, and the loop stops.
        if (fQueued * 1000 / fRate - fStream->Sample(0) >= kLeadMs)
            break;
        const size_t bytes = size_t(unit) * size_t(fChannels) * sizeof(int16_t);
        auto* data = static_cast<uint8_t*>(AllocateMemory(bytes));
        if (!data)
            break;
        const size_t frames = fMovie->ReadSound(reinterpret_cast<int16_t*>(data), size_t(unit));
        auto* block = new TSndBlock;
        if (frames == 0 || !block) {
            FreeMemory(data);
            fEnded = true; // an empty block marks the end of the stream
        } else if (!block->Set(data, int32_t(frames * size_t(fChannels) * sizeof(int16_t)))) {
            FreeMemory(data);
        } else {
            fQueued += int64_t(frames);
        }
        if (block)
            fStream->AddBlock(block);
    }
    if (fStream->IsPlaying())
        fStream->Update();
    if (fEnded && fStream->Sample(0) * fRate / 1000 >= fQueued)
        fPlayedOut = true;
}
