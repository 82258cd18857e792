// Music from the audio CD: free functions over the host's CD drive and its line volume, with one
// module-wide state. Above this module tracks are counted from 1 among the disc's audio tracks;
// the module turns them into the disc's own numbers, so a disc that begins with data still shows
// its first audio track as track 1. The three status questions ask the drive at most once every
// 500 ms and answer their last result in between, since the idle pass asks continuously.
#pragma once

#include <cstdint>

// CDGetLastError's codes.
enum : long {
    kCDAudioNoError = 0,
    kCDAudioCommandFailed = 1, // a drive or line command failed
    kCDAudioWrongState = 2,    // any call while not open, or an open while open
    kCDAudioOpenFailed = 3,    // the drive could not be opened
    kCDAudioDiscOut = 4,       // the drive reported the mode "open"
    kCDAudioDriveBusy = 5,     // another program holds the drive
};

// How long a status answer is kept.
constexpr uint32_t kCDPollInterval = 500;
// The first-audio-track search looks at no more tracks than a disc can hold.
constexpr long kCDMaxTracks = 99;

bool CDOpen();
bool CDClose();
bool CDGetTrackCount(long* count);
// 0 (and success) when the disc is not playing.
bool CDGetCurrentTrack(long* track);
bool CDPlayTrack(long track);
bool CDStop();
// 1 stopped, 0 playing; any other mode (paused, seeking, not ready, open) fails without a code.
bool CDIsStopped(long* stopped);
// The CD line's volume in percent, 0 to 100.
bool CDGetVolume(long* percent);
// percent is held to 0 to 100.
bool CDSetVolume(long percent);
bool CDIsOpen();
// The code of the last failure; never cleared.
long CDGetLastError();
bool CDOpenMixer();
bool CDCloseMixer();
bool CDGetDiscTrackCount(long* count);
// The disc's number of its first audio track.
bool CDFirstAudioTrack(long* track);

// Tests only: forgets the module's state, as at the start of a run (the drive is not told).
void CDResetModule();
