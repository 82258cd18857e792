#include "engine/media/avi_sound.h"

// Until the streamed sound is in the engine every AVI movie plays as video only.
TStreamSound* NewMovieSound(const uint8_t*) {
    return nullptr;
}
void DeleteMovieSound(TStreamSound*) {}
void MovieSoundPlay(TStreamSound*) {}
void MovieSoundStop(TStreamSound*) {}
void MovieSoundPause(TStreamSound*) {}
void MovieSoundResume(TStreamSound*) {}
void MovieSoundUpdate(TStreamSound*) {}
long MovieSoundMilliseconds(TStreamSound*) {
    return 0;
}
void MovieSoundQueue(TStreamSound*, uint8_t* data, size_t) {
    delete[] data;
}
