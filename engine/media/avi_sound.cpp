/*
 * Wraps the streamed sound in plain functions that accept a null sound, so the player can make the
 * same calls with or without one. Creation yields either a sound with a ring or null, and queued
 * data changes hands in every case.
 */
#include "engine/media/avi_sound.h"

#include "engine/core/memory.h"
#include "engine/media/stream_sound.h"

#include <cstring>

TStreamSound* NewMovieSound(const uint8_t* format) {
    TWaveFormatEx f;
    std::memset(&f, 0, sizeof f);
    // The PCM format has 16 bytes, fewer than the structure; the rest stays zero from the memset.
    std::memcpy(&f, format, 16);
    auto* sound = new TStreamSound(&f, 100, 50);
    if (!sound)
        return nullptr;
    if (!sound->HasRing()) {
        delete sound;
        return nullptr;
    }
    return sound;
}

void DeleteMovieSound(TStreamSound* sound) {
    delete sound;
}

void MovieSoundPlay(TStreamSound* sound) {
    if (sound)
        sound->Play(false, 0);
}

void MovieSoundStop(TStreamSound* sound) {
    if (sound)
        sound->Stop();
}

void MovieSoundPause(TStreamSound* sound) {
    if (sound)
        sound->Pause();
}

void MovieSoundResume(TStreamSound* sound) {
    if (sound)
        sound->Resume(false);
}

void MovieSoundUpdate(TStreamSound* sound) {
    if (sound)
        sound->Update();
}

long MovieSoundMilliseconds(TStreamSound* sound) {
    return sound ? sound->Sample(0) : 0;
}

// The caller must not touch data afterwards: it is freed here when there is no sound or the block
// refuses it.
void MovieSoundQueue(TStreamSound* sound, uint8_t* data, size_t bytes) {
    if (!sound) {
        FreeMemory(data);
        return;
    }
    auto* block = new TSndBlock;
    if (!block) {
        FreeMemory(data);
        return;
    }
    // A block without data marks the end of the stream.
    if (data && !block->Set(data, int32_t(bytes)))
        FreeMemory(data);
    sound->AddBlock(block);
}
