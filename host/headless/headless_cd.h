// A scripted CD drive for the tests: a disc given as a track table, plays that last the tracks'
// lengths on the virtual clock (silence), modes and failures set by the test, and a record of
// every command in the words of the system's command strings.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/cd.h"

namespace host::headless {

struct ScriptedTrack {
    bool audio = true;
    uint32_t lengthMs = 60000;
};

// What a command is, for scripting its failure and counting it.
enum class CDCommand {
    kOpen,
    kSetTimeFormat,
    kClose,
    kNumberOfTracks,
    kStartTrack,
    kTrackType,
    kMode,
    kCurrentTrack,
    kPlay,
    kStop,
    kOpenLine,
    kReadLine,
    kWriteLine,
    kCloseLine,
};

class ScriptedCDDrive : public CDDrive {
public:
    // No disc; the line volume runs from 0 to 65535 and stands at 0.
    ScriptedCDDrive() = default;

    // A disc whose first track is numbered firstTrack; the drive stops whatever it played.
    void InsertDisc(std::vector<ScriptedTrack> tracks, long firstTrack = 1);
    // From outside: the disc goes (mode "open") or the play pauses (mode "paused").
    void Eject();
    void Pause();
    // Every mode query answers this instead of the mode the disc is in; nullopt ends it.
    void ForceMode(std::optional<CDMode> mode);
    // While busy, Open answers kCDErrorBusy: another program holds the drive. Each Open while
    // busy takes one from opensUntilFree; at 0 the drive is free again (negative: busy for good).
    void SetBusy(int opensUntilFree);
    // The next times commands of that kind fail with error (negative times: every time).
    void FailCommand(CDCommand command, int error, int times = 1);
    void SetLine(uint32_t minimum, uint32_t maximum, uint32_t value);

    bool IsOpen() const { return fOpen; }
    bool IsLineOpen() const { return fLineOpen; }
    uint32_t LineValue() const { return fLineValue; }
    // Every command, answered or refused, in order, since the last clear.
    const std::vector<std::string>& Commands() const { return fCommands; }
    // Forgets the record and the counts.
    void ClearCommands();
    // How many commands of that kind came since the last clear.
    int Count(CDCommand command) const;

    int Open() override;
    int SetTrackTimeFormat() override;
    int Close() override;
    int NumberOfTracks(long* count) override;
    int StartTrack(long* track) override;
    int TrackType(long track, CDTrackType* type) override;
    int Mode(CDMode* mode) override;
    int CurrentTrack(long* track) override;
    int Play(long from, long to) override;
    int Stop() override;
    int OpenLine(uint32_t* minimum, uint32_t* maximum) override;
    int ReadLine(uint32_t* value) override;
    int WriteLine(uint32_t value) override;
    int CloseLine() override;

private:
    // Records the command and answers a scripted failure, or 0.
    int Take(CDCommand command, const std::string& text);
    // Brings the play up to the clock: a play that reached its end stops there.
    void Follow();
    bool HasDisc() const { return fDisc.has_value(); }
    long LastTrack() const { return fFirstTrack + long(fDisc->size()) - 1; }

    struct Failure {
        int error;
        int times;
    };

    std::optional<std::vector<ScriptedTrack>> fDisc;
    long fFirstTrack = 1;
    std::optional<CDMode> fForced;
    int fBusyOpens = 0;
    std::map<CDCommand, Failure> fFailures;
    std::map<CDCommand, int> fCounts;
    std::vector<std::string> fCommands;
    bool fOpen = false;
    bool fLineOpen = false;
    uint32_t fLineMin = 0, fLineMax = 65535, fLineValue = 0;

    // The play: from the start of fPlayFrom, until the start of fPlayTo (past the last: the end).
    bool fPlaying = false;
    bool fPaused = false;
    long fPlayFrom = 0;
    long fPlayTo = 0;
    uint32_t fPlayStart = 0; // clock at the start of the play
    uint32_t fPlayedMs = 0;  // up to a pause
    long fTrack = 1;         // where the head stands when not playing
};

} // namespace host::headless
