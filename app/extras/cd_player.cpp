#include "app/extras/cd_player.h"

#include "app/extras/cd_audio.h"
#include "host/dialogs.h"

namespace {

bool AskWithMessageBox(const char* text) {
    return host::MessageBox(text, "Corvella", host::kMB_OKCANCEL | host::kMB_ICONQUESTION) != host::kIDCANCEL;
}

} // namespace

GMCDPlayer::GMCDPlayer(GMCDQuestion ask) {
    if (!ask)
        ask = AskWithMessageBox;
    // Only a drive held by another program is worth a question; the user can free it and retry.
    while (!CDOpen() && CDGetLastError() == kCDAudioDriveBusy)
        if (!ask(kCDBusyQuestion))
            return;
}

GMCDPlayer::~GMCDPlayer() {
    if (CDIsOpen())
        CDClose();
}

bool GMCDPlayer::Close() {
    return CDClose();
}

bool GMCDPlayer::GetTrackCount(long* count) {
    *count = 0;
    long n = 0;
    if (!CDGetTrackCount(&n))
        return false;
    *count = n < 0 ? 0 : n;
    return true;
}

bool GMCDPlayer::GetCurrentTrack(long* track) {
    *track = 0;
    long n = 0;
    if (!CDGetCurrentTrack(&n))
        return false;
    *track = n < 0 ? 0 : n;
    return true;
}

bool GMCDPlayer::PlayTrack(long track) {
    if (track < 1)
        track = 1;
    fTrack = track > INT32_MAX ? INT32_MAX : int32_t(track);
    fPlaying = CDPlayTrack(fTrack);
    return fPlaying;
}

void GMCDPlayer::Stop() {
    CDStop();
    fPlaying = false;
}

void GMCDPlayer::SetVolume(long percent) {
    CDSetVolume(percent);
}

bool GMCDPlayer::GetVolume(long* percent) {
    return CDGetVolume(percent);
}

void GMCDPlayer::Idle() {
    if (!CDIsOpen() || !fPlaying)
        return;
    long stopped = 0;
    // A pause, an ejected disc or a failed question ends the advance until a track is played again.
    if (!CDIsStopped(&stopped)) {
        fPlaying = false;
        return;
    }
    if (!stopped)
        return;
    if (!fAdvance) {
        PlayTrack(fTrack);
        return;
    }
    long count = 0;
    GetTrackCount(&count);
    PlayTrack(fTrack >= count ? 1 : fTrack + 1);
}
