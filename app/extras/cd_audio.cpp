#include "app/extras/cd_audio.h"

#include "host/cd.h"
#include "host/clock.h"

namespace {

// One status question's last answer.
struct Poll {
    bool asked = false; // the first question always reaches the drive, whatever the clock reads
    bool ok = false;
    long value = 0;
    uint32_t time = 0;
};

struct CDState {
    bool open = false;
    bool playStarted = false;
    long lastError = kCDAudioNoError;
    uint32_t lineMinimum = 0;
    uint32_t lineMaximum = 0;
    Poll trackCount;
    Poll currentTrack;
    Poll stopped;
};

CDState& State() {
    static CDState state;
    return state;
}

bool Fail(long code) {
    State().lastError = code;
    return false;
}

// The drive of an open module; false (wrong state) when not open.
bool Ready(host::CDDrive** drive) {
    if (!State().open)
        return Fail(kCDAudioWrongState);
    *drive = host::GetCDDrive();
    return *drive ? true : Fail(kCDAudioCommandFailed);
}

// Asks through ask only when more than the poll interval has passed since this question's last
// time; in between the last answer stands, a failure included.
template <class Ask> bool Polled(Poll& poll, long* out, Ask ask) {
    uint32_t now = host::Milliseconds();
    if (!poll.asked || uint32_t(now - poll.time) > kCDPollInterval) {
        poll.asked = true;
        poll.time = now;
        long value = poll.value;
        poll.ok = ask(&value);
        if (poll.ok)
            poll.value = value;
    }
    if (poll.ok)
        *out = poll.value;
    return poll.ok;
}

// What was asked before a play or a stop says nothing of the disc after it.
void ForgetPlayState() {
    State().currentTrack.asked = false;
    State().stopped.asked = false;
}

} // namespace

void CDResetModule() {
    State() = CDState{};
}

long CDGetLastError() {
    return State().lastError;
}

bool CDIsOpen() {
    return State().open ? true : Fail(kCDAudioWrongState);
}

bool CDOpenMixer() {
    host::CDDrive* drive = host::GetCDDrive();
    uint32_t minimum = 0, maximum = 0;
    if (!drive || drive->OpenLine(&minimum, &maximum) != host::kCDOk)
        return Fail(kCDAudioCommandFailed);
    State().lineMinimum = minimum;
    State().lineMaximum = maximum;
    return true;
}

bool CDCloseMixer() {
    host::CDDrive* drive = host::GetCDDrive();
    if (!drive || drive->CloseLine() != host::kCDOk)
        return Fail(kCDAudioCommandFailed);
    return true;
}

bool CDOpen() {
    CDState& s = State();
    if (s.open)
        return Fail(kCDAudioWrongState);
    host::CDDrive* drive = host::GetCDDrive();
    if (!drive)
        return Fail(kCDAudioOpenFailed);
    int error = drive->Open();
    if (error != host::kCDOk)
        return Fail(error == host::kCDErrorBusy ? kCDAudioDriveBusy : kCDAudioOpenFailed);
    // A half-made open is closed again, so the next open does not find the device taken.
    if (drive->SetTrackTimeFormat() != host::kCDOk) {
        drive->Close();
        return Fail(kCDAudioCommandFailed);
    }
    if (!CDOpenMixer()) {
        drive->Close();
        return false;
    }
    s.open = true;
    s.playStarted = false;
    s.trackCount.asked = false;
    ForgetPlayState();
    return true;
}

bool CDClose() {
    host::CDDrive* drive = nullptr;
    if (!Ready(&drive))
        return false;
    if (State().playStarted)
        CDStop();
    if (drive->Close() != host::kCDOk)
        return Fail(kCDAudioCommandFailed);
    if (!CDCloseMixer())
        return false;
    State().open = false;
    return true;
}

bool CDGetDiscTrackCount(long* count) {
    host::CDDrive* drive = nullptr;
    if (!Ready(&drive))
        return false;
    long n = 0;
    if (drive->NumberOfTracks(&n) != host::kCDOk)
        return Fail(kCDAudioCommandFailed);
    *count = n;
    return true;
}

bool CDFirstAudioTrack(long* track) {
    host::CDDrive* drive = nullptr;
    if (!Ready(&drive))
        return false;
    long first = 0;
    if (drive->StartTrack(&first) != host::kCDOk)
        return Fail(kCDAudioCommandFailed);
    // Every track before the first audio one moves it on by one; past the last track the search
    // ends, and a drive that never says so is not asked about more tracks than a disc holds.
    for (long n = 1; n <= kCDMaxTracks; ++n) {
        host::CDTrackType type = host::CDTrackType::kOther;
        int error = drive->TrackType(n, &type);
        if (error == host::kCDErrorOutOfRange ||
            (error == host::kCDOk && type == host::CDTrackType::kAudio)) {
            *track = first;
            return true;
        }
        if (error != host::kCDOk)
            return Fail(kCDAudioCommandFailed);
        ++first;
    }
    return Fail(kCDAudioCommandFailed);
}

bool CDGetTrackCount(long* count) {
    host::CDDrive* drive = nullptr;
    if (!Ready(&drive))
        return false;
    return Polled(State().trackCount, count, [](long* value) {
        long tracks = 0, first = 0;
        if (!CDGetDiscTrackCount(&tracks) || !CDFirstAudioTrack(&first))
            return false;
        *value = tracks + 1 - first;
        return true;
    });
}

bool CDGetCurrentTrack(long* track) {
    host::CDDrive* drive = nullptr;
    if (!Ready(&drive))
        return false;
    return Polled(State().currentTrack, track, [drive](long* value) {
        host::CDMode mode = host::CDMode::kNotReady;
        if (drive->Mode(&mode) != host::kCDOk)
            return Fail(kCDAudioCommandFailed);
        if (mode == host::CDMode::kOpen)
            return Fail(kCDAudioDiscOut);
        if (mode != host::CDMode::kPlaying) {
            *value = 0;
            return true;
        }
        long disc = 0, first = 0;
        if (drive->CurrentTrack(&disc) != host::kCDOk)
            return Fail(kCDAudioCommandFailed);
        if (!CDFirstAudioTrack(&first))
            return false;
        *value = disc - (first - 1);
        return true;
    });
}

bool CDIsStopped(long* stopped) {
    host::CDDrive* drive = nullptr;
    if (!Ready(&drive))
        return false;
    return Polled(State().stopped, stopped, [drive](long* value) {
        host::CDMode mode = host::CDMode::kNotReady;
        if (drive->Mode(&mode) != host::kCDOk)
            return Fail(kCDAudioCommandFailed);
        if (mode != host::CDMode::kStopped && mode != host::CDMode::kPlaying)
            return false;
        *value = mode == host::CDMode::kStopped ? 1 : 0;
        return true;
    });
}

bool CDPlayTrack(long track) {
    host::CDDrive* drive = nullptr;
    if (!Ready(&drive))
        return false;
    long first = 0;
    if (!CDFirstAudioTrack(&first))
        return false;
    // No disc numbers a track beyond 99; anything far outside is refused before it can overflow.
    if (track < -kCDMaxTracks || track > kCDMaxTracks)
        return Fail(kCDAudioCommandFailed);
    long disc = track + first - 1;
    // The last track plays to the end of the disc, any other to the start of the next one.
    long last = 0;
    drive->NumberOfTracks(&last);
    int error = disc == last ? drive->Play(disc, 0) : drive->Play(disc, disc + 1);
    if (error != host::kCDOk)
        return Fail(kCDAudioCommandFailed);
    State().playStarted = true;
    ForgetPlayState();
    return true;
}

bool CDStop() {
    host::CDDrive* drive = nullptr;
    if (!Ready(&drive))
        return false;
    if (drive->Stop() != host::kCDOk)
        return Fail(kCDAudioCommandFailed);
    ForgetPlayState();
    return true;
}

bool CDGetVolume(long* percent) {
    host::CDDrive* drive = nullptr;
    if (!Ready(&drive))
        return false;
    uint32_t value = 0;
    if (drive->ReadLine(&value) != host::kCDOk)
        return Fail(kCDAudioCommandFailed);
    const CDState& s = State();
    // A control without a range reads full; a value beyond the range reads 100.
    if (s.lineMaximum <= s.lineMinimum) {
        *percent = 100;
        return true;
    }
    uint64_t p = uint64_t(value) * 100 / (s.lineMaximum - s.lineMinimum);
    *percent = long(p > 100 ? 100 : p);
    return true;
}

bool CDSetVolume(long percent) {
    host::CDDrive* drive = nullptr;
    if (!Ready(&drive))
        return false;
    const CDState& s = State();
    long p = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    uint32_t range = s.lineMaximum > s.lineMinimum ? s.lineMaximum - s.lineMinimum : 0;
    if (drive->WriteLine(uint32_t(uint64_t(p) * range / 100)) != host::kCDOk)
        return Fail(kCDAudioCommandFailed);
    return true;
}
