/*
 * Presents a folder of numbered sound files as a CD drive and plays them through a looping ring
 * buffer. Play builds a Producer, which Run drives on a thread, or Step on the caller's own calls;
 * each round, Produce measures how far the ring has played and Fill decodes ahead of that point.
 * Commands that depend on the play call Follow first, so a play that has ended is cleared away
 * before they answer. The producer owns its decoder, ring and file list while it runs, and EndPlay
 * must join the thread before any of them is freed.
 */
#include "host/av/virtual_disc.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>

#include "host/files.h"

namespace host {
namespace {

constexpr long kMaxTrackNumber = 99;
constexpr uint32_t kBytesPerFrame = uint32_t(VirtualDisc::kChannels) * 2;
// Kept free before the play cursor, so the producer never writes where the mixer reads next.
constexpr uint32_t kGuardBytes = 256 * kBytesPerFrame;
// The most that is decoded in one call, which bounds the scratch buffer.
constexpr size_t kScratchFrames = 4096;
// The pause between rounds must stay well below the ring's length, both to keep sound ahead of the
// play cursor and because Produce cannot see a whole lap gone by.
constexpr auto kThreadStep = std::chrono::milliseconds(10);

// The number of a name "trackNN.ext" (NN 01 to 99, any case, an extension the decoder reads), or 0.
long TrackNumber(const std::string& name) {
    // Eight characters are "track", two digits and the dot, so the indexes up to 7 below exist.
    if (name.size() < 8 || !AudioDecoder::IsTrackName(name.c_str()))
        return 0;
    std::string lower = name;
    // The cast matters: tolower is undefined for the negative values a plain char may have.
    for (char& c : lower)
        c = char(std::tolower((unsigned char)c));
    if (lower.compare(0, 5, "track") != 0 || !std::isdigit((unsigned char)lower[5]) ||
        !std::isdigit((unsigned char)lower[6]) || lower[7] != '.')
        return 0;
    // "Track07" with a known extension gives 7. "track00" gives 0, the same answer as a name that
    // is no track.
    long n = (lower[5] - '0') * 10 + (lower[6] - '0');
    return n >= 1 && n <= kMaxTrackNumber ? n : 0;
}

} // namespace

// Trailing slashes go first, or the last folder would be taken as empty. "C:\Game\Media\" gives
// "C:\Game\CDAudio/", and a bare "Media" gives "CDAudio/".
std::string VirtualDisc::FolderBeside(const std::string& mediaFolder) {
    std::string media = mediaFolder;
    while (!media.empty() && (media.back() == '/' || media.back() == '\\'))
        media.pop_back();
    size_t slash = media.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : media.substr(0, slash + 1)) + "CDAudio/";
}

// Without a thread, a play moves on only when a command reaches Step, so the caller has to keep
// calling.
VirtualDisc::VirtualDisc(std::string folder, bool threaded)
    : fFolder(std::move(folder)), fThreaded(threaded) {}

// Destroying a std::thread that is still joinable ends the process, so the play is ended first.
VirtualDisc::~VirtualDisc() {
    EndPlay();
}

// Reads the folder anew. An existing folder is a disc even when it holds no tracks. The result
// replaces fTracks, which is why a running play works from its own copy.
bool VirtualDisc::Scan() {
    fTracks.clear();
    const std::string folder = ResolvePath(fFolder.c_str());
    std::error_code ec;
    fHasDisc = std::filesystem::is_directory(folder, ec);
    if (!fHasDisc)
        return false;
    // Of two files with one number, the first name in order counts.
    std::map<long, std::string> found;
    // An error on opening the folder gives an empty range, so the disc then simply has no tracks.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::error_code kind;
        if (!entry.is_regular_file(kind))
            continue;
        const std::string name = entry.path().filename().string();
        long n = TrackNumber(name);
        if (n == 0)
            continue;
        auto it = found.find(n);
        // Directory order is not fixed, so the names are compared to make the choice the same on
        // each scan.
        if (it == found.end() || name < it->second)
            found[n] = name;
    }
    // The highest number sets the size. Files 2 and 5 give five entries, with 1, 3 and 4 left
    // empty, which stand for data tracks.
    if (!found.empty())
        fTracks.resize(size_t(found.rbegin()->first));
    for (const auto& [n, name] : found)
        fTracks[size_t(n - 1)] = (std::filesystem::path(folder) / name).string();
    return true;
}

bool VirtualDisc::IsAudio(long track) const {
    return track >= 1 && track <= long(fTracks.size()) && !fTracks[size_t(track - 1)].empty();
}

// Works on the list passed in, so that the producer thread can use its own. A null result covers a
// number out of range, a data track and a file that does not open; Play then fails, while Fill
// ends the play.
std::unique_ptr<AudioDecoder> VirtualDisc::OpenTrack(const std::vector<std::string>& files, long track) {
    if (track < 1 || track > long(files.size()) || files[size_t(track - 1)].empty())
        return nullptr;
    std::string error;
    return AudioDecoder::Open(files[size_t(track - 1)].c_str(), kRate, kChannels, &error);
}

void VirtualDisc::Fill(Producer& p) {
    // Both are running totals of bytes, not ring positions, so their difference is what has been
    // written but not yet played.
    const uint64_t ahead = p.filled - p.taken;
    if (ahead + kGuardBytes >= p.ringBytes)
        return;
    // In a ring of 100000 bytes with 60000 ahead and a guard of 1024, the room is 38976. It is cut
    // to whole frames so that the channels stay in step.
    uint32_t room = uint32_t(p.ringBytes - kGuardBytes - ahead);
    room -= room % kBytesPerFrame;
    if (room == 0)
        return;
    // A region that runs past the end of the ring comes back in two spans, the second at the
    // ring's start.
    audio::Span first, second;
    if (!audio::Lock(p.ring, uint32_t(p.filled % p.ringBytes), room, first, second))
        return;
    for (audio::Span span : {first, second}) {
        uint8_t* out = span.data;
        uint32_t left = span.bytes;
        while (left > 0) {
            if (p.decoded) {
                // After the last track the ring plays silence until the end is seen.
                std::memset(out, 0, left);
                break;
            }
            size_t frames = std::min<size_t>(left / kBytesPerFrame, kScratchFrames);
            p.scratch.resize(frames * kChannels);
            size_t got = frames ? p.decoder->Read(p.scratch.data(), frames) : 0;
            if (got == 0) {
                // The track ended: the next one of the play, unless it is the end, a data track
                // or a file that does not decode; then the play ends here.
                long next = p.track + 1;
                p.decoder = next < p.to ? OpenTrack(p.files, next) : nullptr;
                if (!p.decoder) {
                    p.decoded = true;
                    continue;
                }
                p.track = next;
                // Notes the byte at which the new track begins. Decoding runs ahead of what is
                // heard, so Produce needs this to name the track being heard.
                p.starts.emplace_back(p.sound, next);
                continue;
            }
            const uint32_t bytes = uint32_t(got * kBytesPerFrame);
            std::memcpy(out, p.scratch.data(), bytes);
            out += bytes;
            left -= bytes;
            // Counts decoded sound only. Silence is left out, so comparing this with taken tells
            // when the last real sample has played.
            p.sound += bytes;
        }
    }
    audio::Unlock(p.ring, first, second);
    // Advances by the whole room, silence included, since the loop fills both spans to their end.
    p.filled += room;
}

bool VirtualDisc::Produce(Producer& p) {
    uint32_t play = 0, write = 0;
    if (!audio::GetCursors(p.ring, &play, &write))
        return true;
    // The distance is taken around the ring: from 90000 to 5000 in a ring of 100000 is 15000
    // bytes. A full lap between two calls would go unnoticed.
    p.taken += (uint64_t(play) + p.ringBytes - p.lastPlay) % p.ringBytes;
    p.lastPlay = play;
    // The starts are in rising order, so the last one at or before the played position is the
    // track being heard.
    long current = p.starts.front().second;
    for (const auto& [at, track] : p.starts)
        if (at <= p.taken)
            current = track;
    fCurrent = current;
    // The end comes only when the last sound has been heard, not when it was decoded. The head
    // then rests on the track after the range, held to the last track of the disc.
    if (p.decoded && p.taken >= p.sound) {
        audio::Stop(p.ring);
        fCurrent = std::min(p.to, long(p.files.size()));
        // Only marks the end. The clean-up is left to Step on the caller's side, because this may
        // be running on the very thread that EndPlay joins.
        fPlaying = false;
        return false;
    }
    Fill(p);
    return true;
}

// Uses fPlay without a check, so it must be set before the thread starts and kept until the thread
// is joined.
void VirtualDisc::Run() {
    while (!fStopAsked && Produce(*fPlay))
        std::this_thread::sleep_for(kThreadStep);
}

void VirtualDisc::Step() {
    if (!fThreaded && fPlay && fPlaying)
        Produce(*fPlay);
    // Reached in both modes: a play that Produce has ended still holds its ring and perhaps a
    // finished thread.
    if (fPlay && !fPlaying)
        EndPlay();
}

void VirtualDisc::Follow() {
    Step();
    // A disc whose folder went is ejected, the play with it.
    if (fPlay && !FolderExists(fFolder.c_str())) {
        EndPlay();
        fHasDisc = false;
    }
}

// Does no harm when nothing plays. The order matters: ask, join, then free the ring and decoder
// that the thread was using. The flag is cleared after the join, or the next thread would stop at
// once.
void VirtualDisc::EndPlay() {
    fStopAsked = true;
    if (fThread.joinable())
        fThread.join();
    fStopAsked = false;
    if (fPlay) {
        audio::Stop(fPlay->ring);
        audio::DestroyBuffer(fPlay->ring);
        fPlay.reset();
        // Keeps the place for CurrentTrack once the play is gone.
        fHead = fCurrent;
    }
    fPlaying = false;
}

int VirtualDisc::Open() {
    // A second open without a close is refused. A first one succeeds even with no disc in the
    // drive.
    if (fOpen)
        return kCDErrorFailed;
    fOpen = true;
    Scan();
    return kCDOk;
}

int VirtualDisc::SetTrackTimeFormat() {
    return fOpen ? kCDOk : kCDErrorNotReady;
}

int VirtualDisc::Close() {
    if (!fOpen)
        return kCDErrorNotReady;
    EndPlay();
    fOpen = false;
    return kCDOk;
}

int VirtualDisc::NumberOfTracks(long* count) {
    Follow();
    if (!fOpen)
        return kCDErrorNotReady;
    // The folder is read again only while nothing plays, so the track list does not change under a
    // running play. The count is the highest track number, gaps included.
    if (!fPlay)
        Scan();
    if (!fHasDisc)
        return kCDErrorNotReady;
    *count = long(fTracks.size());
    return kCDOk;
}

int VirtualDisc::StartTrack(long* track) {
    Follow();
    if (!fOpen)
        return kCDErrorNotReady;
    if (!fPlay)
        Scan();
    if (!fHasDisc)
        return kCDErrorNotReady;
    *track = 1;
    return kCDOk;
}

int VirtualDisc::TrackType(long track, CDTrackType* type) {
    Follow();
    // Answers from the last scan and does not make a new one. A gap in the numbers counts as a
    // track but is reported as kOther.
    if (!fOpen || !fHasDisc)
        return kCDErrorNotReady;
    if (track < 1 || track > long(fTracks.size()))
        return kCDErrorOutOfRange;
    *type = IsAudio(track) ? CDTrackType::kAudio : CDTrackType::kOther;
    return kCDOk;
}

int VirtualDisc::Mode(CDMode* mode) {
    Follow();
    if (!fOpen)
        return kCDErrorNotReady;
    // A missing disc is no error here: it is reported as an open drive.
    if (!fPlay)
        Scan();
    *mode = !fHasDisc ? CDMode::kOpen : fPlaying ? CDMode::kPlaying : CDMode::kStopped;
    return kCDOk;
}

int VirtualDisc::CurrentTrack(long* track) {
    Follow();
    // During a play this is the track being heard; afterwards it is the one where the play stopped
    // or ended.
    if (!fOpen || !fHasDisc)
        return kCDErrorNotReady;
    *track = fPlaying ? fCurrent.load() : fHead;
    return kCDOk;
}

int VirtualDisc::Play(long from, long to) {
    Follow();
    if (!fOpen)
        return kCDErrorNotReady;
    // The earlier play ends before the new range is checked, so even a refused command leaves the
    // disc stopped.
    EndPlay();
    Scan();
    if (!fHasDisc)
        return kCDErrorNotReady;
    const long last = long(fTracks.size());
    // The end track is not played itself: 2 to 4 plays tracks 2 and 3. An end of 0 means through
    // the last track, stored as one past it, so 6 on a disc of 5.
    if (from < 1 || from > last || (to != 0 && (to <= from || to > last)))
        return kCDErrorOutOfRange;
    // A data track, or a file that does not decode, fails the command: never noise.
    auto p = std::make_unique<Producer>();
    // A copy, because a later Scan replaces fTracks while the producer may still be opening its
    // next file.
    p->files = fTracks;
    p->decoder = OpenTrack(p->files, from);
    if (!p->decoder)
        return kCDErrorFailed;
    p->track = from;
    p->to = to != 0 ? to : last + 1;
    p->starts.emplace_back(0, from);
    audio::Format format;
    format.formatTag = audio::kFormatPCM;
    format.channels = uint16_t(kChannels);
    format.samplesPerSec = uint32_t(kRate);
    format.blockAlign = uint16_t(kBytesPerFrame);
    format.avgBytesPerSec = uint32_t(kRate) * kBytesPerFrame;
    format.bitsPerSample = 16;
    // The product is taken in 64 bits so that it cannot overflow before the division.
    p->ringBytes = uint32_t(uint64_t(format.avgBytesPerSec) * kRingMs / 1000);
    p->ring = audio::CreateStreamBuffer(format, p->ringBytes, audio::Line::kCDAudio);
    if (!p->ring)
        return kCDErrorFailed;
    audio::SetPosition(p->ring, 0);
    // Sound is in the ring before it starts, and the cursor read next is the base from which
    // Produce measures its first distance.
    Fill(*p);
    uint32_t write = 0;
    audio::GetCursors(p->ring, &p->lastPlay, &write);
    // fPlay does not hold this producer yet, so EndPlay would not find the ring; it has to be
    // destroyed here.
    if (!audio::Play(p->ring, true)) {
        audio::DestroyBuffer(p->ring);
        return kCDErrorFailed;
    }
    // All of this is set before the thread starts. Run uses fPlay at once, and a very short play
    // could clear fPlaying, which a later assignment would wrongly set again.
    fCurrent = from;
    fPlaying = true;
    fPlay = std::move(p);
    if (fThreaded)
        fThread = std::thread(&VirtualDisc::Run, this);
    return kCDOk;
}

int VirtualDisc::Stop() {
    Follow();
    if (!fOpen)
        return kCDErrorNotReady;
    EndPlay();
    return kCDOk;
}

// The volume line has an open state of its own and works whether or not the disc is open.
int VirtualDisc::OpenLine(uint32_t* minimum, uint32_t* maximum) {
    fLineOpen = true;
    *minimum = audio::kLineMinimum;
    *maximum = audio::kLineMaximum;
    return kCDOk;
}

int VirtualDisc::ReadLine(uint32_t* value) {
    if (!fLineOpen)
        return kCDErrorNotReady;
    *value = audio::GetLineVolume(audio::Line::kCDAudio);
    return kCDOk;
}

int VirtualDisc::WriteLine(uint32_t value) {
    if (!fLineOpen)
        return kCDErrorNotReady;
    // Play creates its ring on this same line, so the value governs the disc's sound.
    audio::SetLineVolume(audio::Line::kCDAudio, value);
    return kCDOk;
}

int VirtualDisc::CloseLine() {
    if (!fLineOpen)
        return kCDErrorNotReady;
    fLineOpen = false;
    return kCDOk;
}

void UseVirtualDisc(const std::string& mediaFolder) {
    // A drive set earlier is kept. The disc is a static made once, so only the first media folder
    // to get this far counts.
    if (GetCDDrive())
        return;
    // Never deleted: the process's last statics (the mixer among them) may go before it would.
    static VirtualDisc* disc = new VirtualDisc(VirtualDisc::FolderBeside(mediaFolder), true);
    SetCDDrive(disc);
}

} // namespace host
