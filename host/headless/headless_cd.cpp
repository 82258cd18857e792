/*
 * Plays a CD drive in memory, with time taken from the virtual clock. Every drive command goes
 * through Take first, which records it and may answer a scripted failure before any state is
 * looked at or changed. Nothing runs in the background: a play is just a start time and a track
 * range, and Follow works out from the clock where the head is. Code that reads or ends a play
 * therefore calls Follow first. The volume line has its own open flag, independent of the drive's.
 */
#include "host/headless/headless_cd.h"

#include "host/clock.h"

namespace host::headless {

// Open state, forced mode and scripted failures survive a change of disc.
void ScriptedCDDrive::InsertDisc(std::vector<ScriptedTrack> tracks, long firstTrack) {
    fDisc = std::move(tracks);
    fFirstTrack = firstTrack;
    fPlaying = false;
    fPaused = false;
    fTrack = firstTrack;
}

void ScriptedCDDrive::Eject() {
    fDisc.reset();
    fPlaying = false;
    fPaused = false;
}

void ScriptedCDDrive::Pause() {
    // A play that has already run out must be stopped first, or it would be paused past its end.
    Follow();
    if (!fPlaying || fPaused)
        return;
    // Banks the time played so far; Follow then stops adding clock time while the pause lasts.
    fPlayedMs += Milliseconds() - fPlayStart;
    fPaused = true;
}

void ScriptedCDDrive::ForceMode(std::optional<CDMode> mode) {
    fForced = mode;
}

void ScriptedCDDrive::SetBusy(int opensUntilFree) {
    fBusyOpens = opensUntilFree;
}

void ScriptedCDDrive::FailCommand(CDCommand command, int error, int times) {
    // Replaces any earlier script for this command; times of 0 switches the failure off.
    fFailures[command] = Failure{error, times};
}

void ScriptedCDDrive::SetLine(uint32_t minimum, uint32_t maximum, uint32_t value) {
    fLineMin = minimum;
    fLineMax = maximum;
    fLineValue = value;
}

// Scripted failures stay in force.
void ScriptedCDDrive::ClearCommands() {
    fCommands.clear();
    fCounts.clear();
}

int ScriptedCDDrive::Count(CDCommand command) const {
    auto it = fCounts.find(command);
    return it == fCounts.end() ? 0 : it->second;
}

int ScriptedCDDrive::Take(CDCommand command, const std::string& text) {
    // Recorded and counted before the failure lookup, so refused commands show up too.
    fCommands.push_back(text);
    ++fCounts[command];
    auto it = fFailures.find(command);
    if (it == fFailures.end() || it->second.times == 0)
        return kCDOk;
    // A negative count is never lowered, so that failure repeats without end.
    if (it->second.times > 0)
        --it->second.times;
    return it->second.error;
}

void ScriptedCDDrive::Follow() {
    if (!fPlaying || !HasDisc())
        return;
    // Unsigned subtraction gives the right elapsed time even when the clock wraps between start
    // and now.
    uint32_t played = fPlayedMs + (fPaused ? 0 : Milliseconds() - fPlayStart);
    // The head walks the tracks of the play by their lengths.
    long track = fPlayFrom;
    uint64_t start = 0;
    // With three tracks of 60000 ms and a play from 1 to 3, 70000 ms passes the end of track 1 but
    // not 120000, so the head is on track 2. At 120000 ms track reaches 3, the end of the play,
    // and it stops there.
    while (track < fPlayTo) {
        uint64_t end = start + (*fDisc)[size_t(track - fFirstTrack)].lengthMs;
        if (played < end)
            break;
        start = end;
        ++track;
    }
    fTrack = track;
    if (track >= fPlayTo) {
        fPlaying = false;
        fPaused = false;
        // A play to the end of the disc runs to one past the last track, which is no track, so the
        // head rests on the last one.
        fTrack = track > LastTrack() ? LastTrack() : track;
    }
}

int ScriptedCDDrive::Open() {
    if (int error = Take(CDCommand::kOpen, "open cdaudio shareable"))
        return error;
    // Being busy is checked before the open flag, and a scripted failure returns earlier without
    // using up a busy count.
    if (fBusyOpens != 0) {
        if (fBusyOpens > 0)
            --fBusyOpens;
        return kCDErrorBusy;
    }
    if (fOpen)
        return kCDErrorFailed;
    fOpen = true;
    return kCDOk;
}

int ScriptedCDDrive::SetTrackTimeFormat() {
    if (int error = Take(CDCommand::kSetTimeFormat, "set cdaudio time format tmsf"))
        return error;
    return fOpen ? kCDOk : kCDErrorNotReady;
}

int ScriptedCDDrive::Close() {
    if (int error = Take(CDCommand::kClose, "close cdaudio"))
        return error;
    if (!fOpen)
        return kCDErrorNotReady;
    // A running play is left alone and goes on by the clock.
    fOpen = false;
    return kCDOk;
}

int ScriptedCDDrive::NumberOfTracks(long* count) {
    if (int error = Take(CDCommand::kNumberOfTracks, "status cdaudio number of tracks"))
        return error;
    if (!fOpen || !HasDisc())
        return kCDErrorNotReady;
    *count = long(fDisc->size());
    return kCDOk;
}

int ScriptedCDDrive::StartTrack(long* track) {
    if (int error = Take(CDCommand::kStartTrack, "status cdaudio start position"))
        return error;
    if (!fOpen || !HasDisc())
        return kCDErrorNotReady;
    *track = fFirstTrack;
    return kCDOk;
}

int ScriptedCDDrive::TrackType(long track, CDTrackType* type) {
    if (int error = Take(CDCommand::kTrackType, "status cdaudio type track " + std::to_string(track)))
        return error;
    if (!fOpen || !HasDisc())
        return kCDErrorNotReady;
    // This must come before the lookup, as the track number minus the first track is the index
    // into the table.
    if (track < fFirstTrack || track > LastTrack())
        return kCDErrorOutOfRange;
    *type = (*fDisc)[size_t(track - fFirstTrack)].audio ? CDTrackType::kAudio : CDTrackType::kOther;
    return kCDOk;
}

int ScriptedCDDrive::Mode(CDMode* mode) {
    if (int error = Take(CDCommand::kMode, "status cdaudio mode"))
        return error;
    // Unlike the track queries, this works without a disc and reports the empty drive as a mode.
    if (!fOpen)
        return kCDErrorNotReady;
    Follow();
    // A forced mode hides the real one but does not freeze it; Follow has already moved the play
    // on.
    if (fForced)
        *mode = *fForced;
    else if (!HasDisc())
        *mode = CDMode::kOpen;
    else if (fPlaying)
        *mode = fPaused ? CDMode::kPaused : CDMode::kPlaying;
    else
        *mode = CDMode::kStopped;
    return kCDOk;
}

int ScriptedCDDrive::CurrentTrack(long* track) {
    if (int error = Take(CDCommand::kCurrentTrack, "status cdaudio current track"))
        return error;
    if (!fOpen || !HasDisc())
        return kCDErrorNotReady;
    Follow();
    *track = fTrack;
    return kCDOk;
}

// A to of 0 means until the end of the disc and is left out of the recorded text. The text is
// built before the checks, so a bad range is recorded as it was asked for.
int ScriptedCDDrive::Play(long from, long to) {
    std::string text = "play cdaudio from " + std::to_string(from) + ":00:00:00";
    if (to != 0)
        text += " to " + std::to_string(to) + ":00:00:00";
    if (int error = Take(CDCommand::kPlay, text))
        return error;
    if (!fOpen || !HasDisc())
        return kCDErrorNotReady;
    // The end may be the start of any later track; a data track does not play.
    if (from < fFirstTrack || from > LastTrack() || (to != 0 && (to <= from || to > LastTrack())))
        return kCDErrorOutOfRange;
    // Only the starting track is checked; a data track later in the range just takes up its
    // length.
    if (!(*fDisc)[size_t(from - fFirstTrack)].audio)
        return kCDErrorFailed;
    fPlaying = true;
    fPaused = false;
    fPlayFrom = from;
    // The end is exclusive: on a disc with tracks 1 to 3, a play to the end stores 4.
    fPlayTo = to == 0 ? LastTrack() + 1 : to;
    fPlayStart = Milliseconds();
    fPlayedMs = 0;
    fTrack = from;
    return kCDOk;
}

int ScriptedCDDrive::Stop() {
    if (int error = Take(CDCommand::kStop, "stop cdaudio"))
        return error;
    if (!fOpen)
        return kCDErrorNotReady;
    // Settles the current track before the play flags go, since Follow does nothing once the play
    // is off.
    Follow();
    fPlaying = false;
    fPaused = false;
    return kCDOk;
}

int ScriptedCDDrive::OpenLine(uint32_t* minimum, uint32_t* maximum) {
    if (int error = Take(CDCommand::kOpenLine, "mixer open"))
        return error;
    // Needs neither an open drive nor a disc, and opening an open line succeeds again.
    fLineOpen = true;
    *minimum = fLineMin;
    *maximum = fLineMax;
    return kCDOk;
}

int ScriptedCDDrive::ReadLine(uint32_t* value) {
    if (int error = Take(CDCommand::kReadLine, "mixer read"))
        return error;
    if (!fLineOpen)
        return kCDErrorNotReady;
    *value = fLineValue;
    return kCDOk;
}

int ScriptedCDDrive::WriteLine(uint32_t value) {
    if (int error = Take(CDCommand::kWriteLine, "mixer write " + std::to_string(value)))
        return error;
    if (!fLineOpen)
        return kCDErrorNotReady;
    // The value is stored as given, without holding it to the line's minimum and maximum.
    fLineValue = value;
    return kCDOk;
}

int ScriptedCDDrive::CloseLine() {
    if (int error = Take(CDCommand::kCloseLine, "mixer close"))
        return error;
    if (!fLineOpen)
        return kCDErrorNotReady;
    fLineOpen = false;
    return kCDOk;
}

} // namespace host::headless
