// The audio CD drive and its line volume, with the meanings the system's multimedia commands gave:
// positions in track, minute, second, frame, tracks numbered as the disc numbers them, and an
// error number for every refused command. The program talks to whichever drive the backend (or a
// test) installed; without one there is no drive and nothing plays.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Answers of a drive command: 0, or why it was refused.
enum : int {
    kCDOk = 0,
    kCDErrorFailed = 1,       // the drive could not do it
    kCDErrorNotReady = 2,     // no disc, or the drive is not open
    kCDErrorBusy = 3,         // another program holds the drive
    kCDErrorNoDrive = 4,      // there is no such device
    kCDErrorOutOfRange = 282, // no such track
};

enum class CDMode { kNotReady, kOpen, kStopped, kPlaying, kPaused, kSeeking };

enum class CDTrackType { kAudio, kOther };

class CDDrive {
public:
    virtual ~CDDrive() = default;

    // The device, shared with other programs ("open cdaudio shareable"); kCDErrorBusy when another
    // program holds it.
    virtual int Open() = 0;
    // Positions from now on as track, minute, second, frame ("set cdaudio time format tmsf").
    virtual int SetTrackTimeFormat() = 0;
    virtual int Close() = 0;

    // The disc's number of tracks, data tracks included.
    virtual int NumberOfTracks(long* count) = 0;
    // The track of the disc's start position: the disc's first track number.
    virtual int StartTrack(long* track) = 0;
    // kCDErrorOutOfRange beyond the last track.
    virtual int TrackType(long track, CDTrackType* type) = 0;
    // kOpen: the tray is open or there is no disc.
    virtual int Mode(CDMode* mode) = 0;
    virtual int CurrentTrack(long* track) = 0;

    // Plays from the start of track from to the start of track to (exclusive), or with to 0 to the
    // end of the disc; the drive goes on by itself and stops there.
    virtual int Play(long from, long to) = 0;
    virtual int Stop() = 0;

    // The CD line's volume control of the mixer: its bounds, and the value of one channel.
    virtual int OpenLine(uint32_t* minimum, uint32_t* maximum) = 0;
    virtual int ReadLine(uint32_t* value) = 0;
    virtual int WriteLine(uint32_t value) = 0;
    virtual int CloseLine() = 0;
};

// The installed drive, or null. The drive stays the installer's.
CDDrive* GetCDDrive();
void SetCDDrive(CDDrive* drive);
// The program's drive: the virtual disc beside the media folder (host/av), unless one is installed.
void UseVirtualDisc(const std::string& mediaFolder);

} // namespace host
