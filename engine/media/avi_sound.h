// The AVI player's sound: the streamed sound its audio units are queued on, reached through these
// few calls so the player's timing reads the same whether the sound has a ring or not.
#pragma once

#include <cstddef>
#include <cstdint>

class TStreamSound;

// A streamed sound for a 16-byte PCM format (volume 100, pan 50); null when there is no device or
// no ring, and the movie then plays as video only.
TStreamSound* NewMovieSound(const uint8_t* format);
void DeleteMovieSound(TStreamSound* sound);
void MovieSoundPlay(TStreamSound* sound);
void MovieSoundStop(TStreamSound* sound);
void MovieSoundPause(TStreamSound* sound);
void MovieSoundResume(TStreamSound* sound);
void MovieSoundUpdate(TStreamSound* sound);
// Milliseconds played (Sample (0)).
long MovieSoundMilliseconds(TStreamSound* sound);
// Queues a block of data (owned from here; null data marks the end of the stream).
void MovieSoundQueue(TStreamSound* sound, uint8_t* data, size_t bytes);
