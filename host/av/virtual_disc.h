// The stand-in for the audio CD: the folder CDAudio beside the media folder, whose files
// trackNN.wav, .flac, .ogg or .mp3 (NN from 01 to 99, any case, regular files only) are the
// disc's tracks. Tracks run from 1 to the highest number; a number without a file is a data
// track; no folder is a drive without a disc. A play decodes the tracks into a streamed ring on
// the mixer's CD line and goes on by itself to the start of the track named as its end; the
// drive's mode and current track follow the sound as the mixer takes it.
//
// Threaded, a decode thread of its own keeps the ring filled while a track plays, so the music
// goes on while the main loop waits in a dialog; it touches only its own producer state and the
// mixer's (locked) state, and tells the drive where it is through atomics. Stepped (the
// tests), every drive command first runs the same producer step on the calling thread, so what
// plays follows the virtual clock exactly.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/audio.h"
#include "host/audio_decoder.h"
#include "host/cd.h"

namespace host {

class VirtualDisc : public CDDrive {
public:
    // The folder CDAudio beside a media folder ("x/Media/" gives "x/CDAudio/").
    static std::string FolderBeside(const std::string& mediaFolder);

    // folder: the disc's folder (an engine path, matched without regard to case).
    VirtualDisc(std::string folder, bool threaded);
    ~VirtualDisc() override;
    VirtualDisc(const VirtualDisc&) = delete;
    VirtualDisc& operator=(const VirtualDisc&) = delete;

    // The producer step: brings the ring up to what the mixer has taken and fills it again.
    // Stepped discs run it before every command; a test may also run it.
    void Step();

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

    // The sound's format in the ring.
    static constexpr int32_t kRate = 44100;
    static constexpr int32_t kChannels = 2;
    // The ring holds this much sound; the producer must run more often than that.
    static constexpr uint32_t kRingMs = 4000;

private:
    // What a play needs; the decode thread owns it while it runs.
    struct Producer {
        audio::Buffer* ring = nullptr;
        uint32_t ringBytes = 0;
        uint32_t lastPlay = 0;
        uint64_t taken = 0;             // bytes the mixer has taken since the play began
        uint64_t filled = 0;            // bytes written into the ring, silence after the end included
        uint64_t sound = 0;             // bytes of the tracks' sound among them
        std::vector<std::string> files; // the disc's track files when the play began
        std::unique_ptr<AudioDecoder> decoder;
        long track = 0;       // the track being decoded
        long to = 0;          // the play ends at the start of this track
        bool decoded = false; // every track of the play is in the ring
        // Where each track's sound begins, in bytes since the play began.
        std::vector<std::pair<uint64_t, long>> starts;
        std::vector<int16_t> scratch;
    };

    // The files of the folder as it is now; false when there is no folder.
    bool Scan();
    bool IsAudio(long track) const;
    static std::unique_ptr<AudioDecoder> OpenTrack(const std::vector<std::string>& files, long track);
    // One producer step; false once the play has ended (the ring is stopped).
    bool Produce(Producer& p);
    void Fill(Producer& p);
    // Stops the thread and frees the play. The head stays at the track it reached.
    void EndPlay();
    // A stepped disc's command runs the producer first.
    void Follow();
    void Run();

    std::string fFolder;
    bool fThreaded;
    bool fOpen = false;
    bool fLineOpen = false;
    bool fHasDisc = false;
    std::vector<std::string> fTracks; // [n - 1]: the file of track n, empty for a data track
    long fHead = 1;                   // the current track while nothing plays

    std::unique_ptr<Producer> fPlay;
    std::thread fThread;
    std::atomic<bool> fPlaying{false};
    std::atomic<bool> fStopAsked{false};
    std::atomic<long> fCurrent{1};
};

// Installs a threaded virtual disc for the media folder as the host's drive, unless a drive is
// installed already (a test's). It lives until the process ends.
void UseVirtualDisc(const std::string& mediaFolder);

} // namespace host
