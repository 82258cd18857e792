/*
 * Plays an AVI file by polling. Open finds the file, sets up its video stream and, if it can, its
 * sound; PreRoll queues the first audio and draws the first frame; Play starts the clock; Idle
 * then works out which frame is due, fetches it, draws it and keeps the sound fed. The frame due
 * comes from the sound's position or from the engine clock, so a slow pass skips frames. TMovie
 * draws into a target buffer, while TDirectMovie draws through a surface of its own into a window.
 * The stream objects only borrow the file, which TMovie owns.
 */
#include "engine/media/avi_movie.h"

#include "engine/core/debug.h"
#include "engine/core/media_path.h"
#include "engine/core/memory.h"
#include "engine/display/buffer.h"
#include "engine/display/stage.h"
#include "engine/display/window.h"
#include "engine/media/avi_sound.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/fourcc.h"
#include "host/movie.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

bool gAviLibrary = false; // the AVI library mark
// Raised by a successful Open and lowered by Close; the library mark is dropped when a movie is
// destroyed while this is 0.
long gOpenMovies = 0;

// Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 as an int
// would run into the sign bit.
uint32_t LE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

// --- TAVIFileGetStream ---

TAVIFileGetStream::~TAVIFileGetStream() {
    Close();
}

// Returns 0 without a file or a stream of this type. The file is borrowed and must outlive this
// object, because fInfo points into its header.
long TAVIFileGetStream::Init(host::AviFile* file, uint32_t type) {
    if (!file)
        return 0;
    const int stream = file->FindStream(type);
    if (stream < 0)
        return 0;
    fFile = file;
    fStream = stream;
    fHeld = true;
    fInfo = &file->Header().info[size_t(stream)];
    // Halving the limit lets start plus length fit in 32 bits whatever the file claims.
    fStart = int32_t(std::min<uint32_t>(fInfo->start, INT32_MAX / 2));
    fLength = int32_t(std::min<uint32_t>(fInfo->length, INT32_MAX / 2));
    // The end is the last sample, not one past it: start 0 and length 100 give 99, and an empty
    // stream ends one before its start.
    fEnd = fStart + fLength - 1;
    fStreaming = true;
    // The host decodes frames on demand; a codec it does not know fails at the first frame.
    if (type == host::FourCC("vids"))
        fDecoderOpen = true;
    return 1;
}

// Only forgets the file; deleting it is left to TMovie. A second call does nothing.
void TAVIFileGetStream::Close() {
    if (!fHeld)
        return;
    fDecoderOpen = false;
    fStreaming = false;
    fHeld = false;
    fFile = nullptr;
    fInfo = nullptr;
    fStream = -1;
}

uint32_t TAVIFileGetStream::InitialFrames() const {
    return fInfo ? fInfo->initialFrames : 0;
}
uint32_t TAVIFileGetStream::SuggestedBufferSize() const {
    return fInfo ? fInfo->suggestedBufferSize : 0;
}
uint32_t TAVIFileGetStream::SampleSize() const {
    return fInfo ? fInfo->sampleSize : 0;
}

// With a null buffer this only reports the size, so callers ask once, allocate and ask again. A
// short buffer gets the bytes that fit.
bool TAVIFileGetStream::ReadFormat(void* out, int32_t* size) {
    if (!fInfo || !size)
        return false;
    const int32_t have = int32_t(std::min<size_t>(fInfo->format.size(), INT32_MAX));
    if (out) {
        std::memcpy(out, fInfo->format.data(), size_t(std::min(*size, have)));
        if (*size < have) {
            *size = have;
            return false; // the buffer was too small: the caller learns the size
        }
    }
    *size = have;
    return true;
}

// Both results are zeroed before the checks, so a refused read leaves no stale counts. In a stream
// that starts at 10, sample 12 is asked for as chunk 2.
bool TAVIFileGetStream::Read(int32_t first, int32_t count, void* out, size_t capacity, size_t* bytes,
                             int32_t* samples) {
    *bytes = 0;
    *samples = 0;
    if (!fFile || !out)
        return false;
    int64_t got = 0;
    // Sample numbers count from the stream's start; the index counts its chunks from 0.
    const bool ok = fFile->Read(fStream, int64_t(first) - fStart, count, out, capacity, bytes, &got);
    *samples = int32_t(got);
    return ok;
}

const uint8_t* TAVIFileGetStream::GetFrame(int32_t n) {
    if (!fFile || !fDecoderOpen)
        return nullptr;
    std::string error;
    const uint8_t* dib = fFile->GetFrame(fStream, int64_t(n) - fStart, &error);
    if (!dib)
        DebugPrintf("TAVIFileGetStream: %s", error.c_str());
    return dib;
}

// The result is clamped to the range from -1 to INT32_MAX; -1 is also the answer without a file.
int32_t TAVIFileGetStream::TimeToSample(int64_t ms) const {
    if (!fFile)
        return -1;
    const int64_t s = fFile->TimeToSample(fStream, ms);
    return int32_t(std::clamp<int64_t>(s, -1, INT32_MAX));
}

// The search runs on numbers counted from 0 and the result is shifted back, so a stream starting
// at 10 with a key at chunk 5 answers 15. -1 means no key was found.
int32_t TAVIFileGetStream::FindPreviousKey(int32_t n) const {
    if (!fFile)
        return -1;
    const int64_t k = fFile->FindKeyBefore(fStream, int64_t(n) - fStart);
    return k < 0 ? -1 : int32_t(k + fStart);
}

// --- TMovie ---

TMovie::TMovie(TBuffer* target) {
    ClearFields();
    fTarget = target;
}

TMovie::~TMovie() {
    Close();
    if (gAviLibrary && gOpenMovies == 0)
        gAviLibrary = false; // AVIFileExit
}

long TMovie::OpenMovies() {
    return gOpenMovies;
}

bool TMovie::LibraryReady() {
    return gAviLibrary;
}

// Resets without freeing anything, so whatever the pointers own has to be deleted before this is
// called, as Close does.
void TMovie::ClearFields() {
    fStartTime = fClockBase = fPauseTime = 0;
    fCurrentFrame = fLastDrawn = fNextAudioBlock = 0;
    fPath[0] = 0;
    fVideoOnly = fRLEMode = false;
    fStreams = 0;
    fFile = nullptr;
    fVideoStream = fAudioStream = nullptr;
    mTheSound = nullptr;
    fAudioFormatSize = 18;
    std::memset(fAudioFormat, 0, sizeof fAudioFormat);
    fVideoFormatSize = fPaletteSize = 0;
    fVideoFormat.clear();
    fHeader = DibInfoHeader{};
    fFrameBits = nullptr;
    fFrameBytes = 0;
    fRawFrame.clear();
    fFramesDrawn = fLateFrames = 0;
    fFlags = 0;
    fState = 0;
}

// A movie that is already open is closed first, so one object can play several files in turn. A
// file that is not found leaves an empty path, which LoadTheMovie refuses.
long TMovie::Open(const char* name, int32_t location) {
    Close();
    const char* path = FindMediaFile(name, location, 0);
    std::snprintf(fPath, sizeof fPath, "%s", path ? path : "");
    if (!InitMovie()) {
        ClearState(kAviOpen);
        return 0;
    }
    ++gOpenMovies;
    // The open state has to be set before Rewind, because SetCurrentFrame ignores calls on a movie
    // that is not open.
    AssignState(kAviOpen);
    Rewind();
    return 1;
}

void TMovie::InitAVI() {
    if (!gAviLibrary)
        gAviLibrary = true; // AVIFileInit
}

// Video is required and sound is optional: the result of InitAudio is not looked at, and a movie
// whose sound fails still opens.
bool TMovie::InitMovie() {
    InitAVI();
    if (!LoadTheMovie())
        return false;
    if (!InitVideo())
        return false;
    if (!fVideoOnly)
        InitAudio();
    return true;
}

bool TMovie::LoadTheMovie() {
    std::string error;
    auto file = fPath[0] ? host::AviFile::Open(fPath, &error) : nullptr;
    if (!file) {
        // The reasons AVIFileOpen gave, as near as the reader can tell them.
        if (!fPath[0] || !host::FileExists(fPath))
            DebugPrintf("AVIERR_FILEOPEN%s", fPath);
        else
            DebugPrintf("badformat %s", fPath);
        DebugPrintf("LoadTheMovie Failed in AVIFileOpen on file %s", fPath);
        DebugPause();
        return false;
    }
    // From here the movie owns the file through a raw pointer.
    fFile = file.release();
    fStreams = fFile->Header().streams;
    // A single stream is taken to be the video, so InitAudio is not called at all.
    if (fStreams == 1)
        fVideoOnly = true;
    return true;
}

bool TMovie::InitVideo() {
    fVideoStream = new TAVIFileGetStream;
    if (!fVideoStream->Init(fFile, host::FourCC("vids"))) {
        delete fVideoStream;
        fVideoStream = nullptr;
        delete fFile;
        fFile = nullptr;
        DebugPrintf("Failure in initializing video stream in file : %s", fPath);
        return false;
    }
    // The first call only learns the size; the second fills a buffer of that size. A format
    // shorter than a bitmap header is refused before it is parsed.
    int32_t size = 0;
    fVideoStream->ReadFormat(nullptr, &size);
    fVideoFormat.assign(size_t(size), 0);
    if (size < int32_t(DibInfoHeader::kSize) || !fVideoStream->ReadFormat(fVideoFormat.data(), &size)) {
        DebugPrintf("%d Failure in getting bitmapinfoheader from video stream in file : %s", size, fPath);
        return false;
    }
    fVideoFormatSize = size;
    fHeader.Parse(fVideoFormat.data());
    // The colour table: biClrUsed entries (at most 256) or a full one, inside the format's bytes.
    const int64_t palette = host::AviPaletteBytes(fVideoFormat);
    if (palette < 0) {
        DebugPrintf("%d Failure in getting bitmapinfoheader from video stream in file : %s", size, fPath);
        return false;
    }
    fPaletteSize = int32_t(palette);
    // In this mode GetFrame reads the compressed chunks into fRawFrame and passes them on as they
    // are; otherwise the host hands over decoded frames.
    fRLEMode = fHeader.bitCount == 8 && fHeader.compression == DibInfoHeader::kRLE8 && gScreenDepth == 1;
    if (fRLEMode) {
        uint32_t bytes = fVideoStream->SuggestedBufferSize();
        // A file that suggests no buffer gets one its largest frame fits in.
        for (const host::AviIndexEntry& e :
             fFile->Header().samples[size_t(fFile->FindStream(host::FourCC("vids")))])
            bytes = std::max(bytes, e.size);
        fRawFrame.assign(bytes, 0);
    }
    // A negative height marks a bitmap stored top row first, so the buffer is made with its
    // absolute value.
    if (fTarget)
        fTarget->Create(fHeader.width, fHeader.height < 0 ? -fHeader.height : fHeader.height);
    return true;
}

bool TMovie::InitAudio() {
    fAudioStream = new TAVIFileGetStream;
    if (!fAudioStream->Init(fFile, host::FourCC("auds"))) {
        delete fAudioStream;
        fAudioStream = nullptr;
        fVideoOnly = true;
        return true;
    }
    fAudioFormatSize = 18;
    int32_t size = fAudioFormatSize;
    // A format longer than the buffer also returns false, but with its true size above 18; the
    // check on 16 below reports that case.
    if (!fAudioStream->ReadFormat(fAudioFormat, &size) && size <= 18)
        DebugPrintf("Failure in getting Waveformat from video stream in file : %s", fPath);
    fAudioFormatSize = size;
    // Only a format of exactly 16 bytes is accepted. Any other size, such as an 18-byte
    // WAVEFORMATEX, makes the movie play silently instead of failing.
    if (size != 16) {
        DebugPrintf("Waveformat from audio stream is not PCMWAVEFORMAT in file : %s %d", fPath, size);
        fVideoOnly = true;
        return true;
    }
    mTheSound = NewMovieSound(fAudioFormat);
    // Without a device or a ring the movie plays as video only, on the engine clock.
    if (!mTheSound)
        fVideoOnly = true;
    return true;
}

// Takes the stream's own sample size, or else the block alignment at byte 12 of the wave format:
// bytes 4 and 0 give 4. The result is never 0, because callers divide by it.
uint32_t TMovie::AudioSampleBytes() const {
    const uint32_t s = fAudioStream ? fAudioStream->SampleSize() : 0;
    if (s)
        return s;
    const uint16_t align = uint16_t(fAudioFormat[12] | fAudioFormat[13] << 8);
    return align ? align : 1;
}

uint32_t TMovie::AudioUnitBytes() const {
    const uint32_t s = fAudioStream ? fAudioStream->SuggestedBufferSize() : 0;
    if (s)
        return s;
    // About a tenth of a second, in whole samples.
    const uint32_t perSecond = LE32(fAudioFormat + 8);
    // At 22050 bytes a second and 4-byte samples, a tenth is 2205 bytes, which is 551 whole
    // samples or 2204 bytes. A very low rate still gets one sample.
    const uint32_t sample = AudioSampleBytes();
    return std::max<uint32_t>(sample, perSecond / 10 / sample * sample);
}

uint32_t TMovie::AudioLeadUnits() const {
    const uint32_t initial = fAudioStream ? fAudioStream->InitialFrames() : 0;
    if (initial)
        return initial;
    // A file that sets no lead (many writers leave it 0) would start the ring empty and let the play
    // cursor overtake every unit as it is queued; it gets about half a second.
    const uint32_t perSecond = LE32(fAudioFormat + 8);
    const uint32_t unit = AudioUnitBytes();
    if (!perSecond || !unit)
        return 1;
    // Rounds up to whole units: at 22050 bytes a second and units of 2204 bytes, (11025 + 2203) /
    // 2204 gives 6 units, a little over half a second.
    return std::max<uint32_t>(1, (perSecond / 2 + unit - 1) / unit);
}

void TMovie::Rewind() {
    fStartTime = fClockBase = fPauseTime = 0;
    SetCurrentFrame(fVideoStream ? fVideoStream->GetStart() : 0);
    if (fAudioStream)
        fNextAudioBlock = fAudioStream->GetStart();
}

void TMovie::SetCurrentFrame(int32_t n) {
    if (!(fState & kAviOpen) || !fVideoStream)
        return;
    // The upper bound is raised to the start because an empty stream ends before it begins, and
    // std::clamp needs its bounds in order.
    fCurrentFrame =
        std::clamp(n, fVideoStream->GetStart(), std::max(fVideoStream->GetStart(), fVideoStream->GetEnd()));
}

// Queues the whole audio lead in one read and draws the first frame, so that Play can start at
// once. It does nothing while playing, when the extra audio would land in the middle of the queue.
void TMovie::PreRoll() {
    if (fState & kAviPlaying)
        return;
    if (HasAudio() && fAudioStream) {
        const uint32_t unit = AudioUnitBytes(), sample = AudioSampleBytes();
        const uint64_t bytes = uint64_t(unit) * AudioLeadUnits();
        // A lead above 64 MB is skipped: nothing is queued here and fNextAudioBlock stays at the
        // start.
        if (bytes > 0 && bytes <= (uint64_t(64) << 20)) {
            auto* data = static_cast<uint8_t*>(AllocateMemory(size_t(bytes)));
            size_t got = 0;
            int32_t samples = 0;
            if (!data || !fAudioStream->Read(fAudioStream->GetStart(), int32_t(bytes / sample), data,
                                             size_t(bytes), &got, &samples)) {
                DebugPrintf("PreRoll Stream Read can't read initframes buffers in file : %s", fPath);
                // The buffer is freed here only when the read fails; once queued, it is no longer
                // this method's to free.
                FreeMemory(data);
            } else {
                QueueAudio(data, got);
                fNextAudioBlock = fAudioStream->GetStart() + int32_t(AudioLeadUnits());
            }
        }
    }
    SetCurrentFrame(fVideoStream ? fVideoStream->GetStart() : 0);
    GetCurrentFrame();
    // A nonzero argument sends the picture to the target buffer, in TDirectMovie too, so its
    // window shows nothing before Play.
    Draw(1);
    SetState(kAviPrerolled);
}

// What is read here is dropped: nothing is drawn or queued, and the current frame and next audio
// unit stay as they were.
void TMovie::Load() {
    if (!fVideoStream)
        return;
    for (int32_t f = fVideoStream->GetStart(); f < fVideoStream->GetEnd(); ++f)
        fVideoStream->GetFrame(f);
    if (HasAudio() && fAudioStream) {
        const uint32_t unit = AudioUnitBytes();
        std::vector<uint8_t> scratch(unit);
        for (int64_t at = fAudioStream->GetStart(); at <= fAudioStream->GetEnd(); at += unit) {
            size_t got = 0;
            int32_t samples = 0;
            if (!fAudioStream->Read(int32_t(at), int32_t(unit), scratch.data(), scratch.size(), &got,
                                    &samples))
                break;
        }
    }
}

// A paused movie is not restarted here; it goes on through Resume.
void TMovie::Play(long loop) {
    if (fState & (kAviPlaying | kAviPaused))
        return;
    // This has to come before the playing state is set, since PreRoll returns at once on a playing
    // movie. The prerolled state is then used up, so the next run queues its lead again.
    if (!(fState & kAviPrerolled))
        PreRoll();
    SetCurrentFrame(fVideoStream ? fVideoStream->GetStart() : 0);
    GetCurrentFrame();
    Draw(0);
    SetState(kAviPlaying);
    ClearState(kAviPrerolled);
    if (loop)
        SetFlags(kAviLoopFlag);
    else
        ClearFlags(kAviLoopFlag);
    // The clock starts after the first frame is decoded and drawn, so the time that took does not
    // count as playing time.
    fStartTime = fClockBase = host::Milliseconds();
    fPauseTime = 0;
    if (HasAudio())
        MovieSoundPlay(mTheSound);
}

// The movie stays open and goes back to its first frame. Clearing the prerolled state makes the
// next Play queue the audio from the start again.
void TMovie::Stop() {
    ClearState(kAviPlaying | kAviPaused | kAviPrerolled);
    ClearFlags(kAviLoopFlag);
    Rewind();
    if (HasAudio())
        MovieSoundStop(mTheSound);
}

void TMovie::Pause() {
    if (!(fState & kAviPlaying) || (fState & kAviPaused))
        return;
    // Pausing forgets the loop setting, so the caller of Resume has to give it again.
    ClearFlags(kAviLoopFlag);
    SetState(kAviPaused);
    fPauseTime = host::Milliseconds();
    if (HasAudio())
        MovieSoundPause(mTheSound);
}

void TMovie::Resume(long loop) {
    if (!(fState & kAviPlaying) || !(fState & kAviPaused))
        return;
    ClearState(kAviPaused);
    if (loop)
        SetFlags(kAviLoopFlag);
    else
        ClearFlags(kAviLoopFlag);
    // The clock moves by the length of this pause only, so repeated pauses never jump.
    fClockBase += host::Milliseconds() - fPauseTime;
    if (HasAudio())
        MovieSoundResume(mTheSound);
}

long TMovie::SoundMilliseconds() {
    return mTheSound ? MovieSoundMilliseconds(mTheSound) : 0;
}

void TMovie::QueueAudio(uint8_t* data, size_t bytes) {
    MovieSoundQueue(mTheSound, data, bytes);
}

// Picks the frame due from one of three sources: simply the next one when all frames must play
// without sound, the sound's position, or the engine clock.
int32_t TMovie::CalculateCurrentFrame() {
    if (!fVideoStream)
        return -1;
    if ((fFlags & k_PlayAllFrames) && fVideoOnly)
        return fCurrentFrame + 1;
    // The sound leads from frame 20 on, and only while audio is left to queue. With units of 2204
    // bytes, 4-byte samples and 7 as the next unit, the position is 3857 samples; once it reaches
    // the stream's end, the engine clock takes over.
    if (fCurrentFrame >= 20 && HasAudio() && fAudioStream) {
        const uint64_t pos =
            uint64_t(AudioUnitBytes()) * uint64_t(std::max(0, fNextAudioBlock)) / AudioSampleBytes();
        if (pos < uint64_t(std::max(0, fAudioStream->GetEnd()))) {
            const long t = SoundMilliseconds();
            if (t < 0) {
                DebugPrintf("mTheSound->Sample returned a NEGATIVE!!!");
                DebugPause();
            }
            return fVideoStream->TimeToSample(t);
        }
    }
    const uint32_t now = host::Milliseconds();
    if (int32_t(now - fClockBase) < 0) {
        DebugPrintf("CURTIME IS NEGATIVE!!!GetTimeFailed!!!!!!!!!!");
        DebugPause();
    }
    // The signed cast of an unsigned difference keeps the elapsed time right when the 32-bit clock
    // wraps.
    return fVideoStream->TimeToSample(int64_t(int32_t(now - fClockBase)));
}

void TMovie::Idle() {
    if (!(fState & kAviPlaying) || (fState & kAviPaused) || !fVideoStream)
        return;
    const int32_t end = fVideoStream->GetEnd();
    // The last frame is drawn in one pass and the end noticed in the next, so it stays up for at
    // least one idle interval.
    if (fCurrentFrame >= end) {
        DebugPrintf("played %d, %d percent skipped myfault %d / %d", fFramesDrawn,
                    end > 0 ? int(int64_t(fFramesDrawn) * 100 / end) : 0, fLateFrames, end);
        fFramesDrawn = 0;
        fLateFrames = 0;
        if (fFlags & kAviLoopFlag) {
            // Stop clears the loop flag, so Play is given 1 to set it again.
            Stop();
            Play(1);
        } else {
            Stop();
        }
        return;
    }
    const int32_t frame = CalculateCurrentFrame();
    if (frame == -1) {
        DebugPrintf("TMovie::Idle CalculateCurrentFrame failed");
        DebugPause();
    }
    // Nothing is due yet. This also catches a frame of -1, since the current frame is never below
    // 0.
    if (frame <= fCurrentFrame)
        return;
    // Taken before SetCurrentFrame, which may hold the frame at the stream's end, so the jump can
    // be larger than the distance really moved.
    const int32_t jump = frame - fCurrentFrame;
    SetCurrentFrame(frame);
    if (jump > 1) {
        SkipFrames(jump);
        DebugPrintf("Catching up by %ld frames", long(jump));
    }
    GetCurrentFrame();
    Draw(0);
    ++fFramesDrawn;
    // Frames are compared with audio units, which feeds about one unit a frame and keeps the lead
    // steady. With a lead of 6, frame 1 meets 6 - 6 and queues unit 6, then frame 2 meets 7 - 6
    // and queues unit 7.
    if (HasAudio() && fAudioStream && fCurrentFrame >= fNextAudioBlock - int32_t(AudioLeadUnits())) {
        FeedAudio(1);
        MovieSoundUpdate(mTheSound);
    }
    int64_t t;
    if (fCurrentFrame >= 20 && HasAudio())
        t = SoundMilliseconds();
    else
        t = int32_t(host::Milliseconds() - fClockBase);
    // The time is taken again after drawing: if a later frame is already due, this one counts as
    // late.
    if (fVideoStream->TimeToSample(t) > fCurrentFrame)
        ++fLateFrames;
}

// Makes up for the frames jumped over. The current frame is left to Idle, which fetches and draws
// it afterwards, and so is its audio unit, hence one less than the count.
void TMovie::SkipFrames(int32_t count) {
    if (HasAudio() && fAudioStream && fCurrentFrame >= fNextAudioBlock - int32_t(AudioLeadUnits()))
        FeedAudio(count - 1);
    if (fRLEMode) {
        // RLE8 frames between keys change only parts of the picture, so those before the current
        // one must be drawn first. With 30 drawn last and 40 due, a key at 36 means drawing 36 to
        // 39, while a key at 24 means drawing 30 to 39.
        const int32_t key = fVideoStream->FindPreviousKey(fCurrentFrame);
        if (key != fCurrentFrame) {
            fLastDrawn = std::max(fLastDrawn, key);
            DecodeFrames(fLastDrawn, fCurrentFrame - fLastDrawn);
        }
    }
}

// Reads the given number of units in one go and moves fNextAudioBlock on by as many. A failed read
// leaves it alone, so the same units are tried again next time.
void TMovie::FeedAudio(int32_t units) {
    if (!fAudioStream || units <= 0)
        return;
    const uint32_t unit = AudioUnitBytes(), sample = AudioSampleBytes();
    const uint64_t pos = uint64_t(unit) * uint64_t(std::max(0, fNextAudioBlock)) / sample;
    if (pos >= uint64_t(std::max(0, fAudioStream->GetEnd()))) {
        // A null buffer of 0 bytes is how the sound learns that no more data follows.
        QueueAudio(nullptr, 0); // the end of the stream
        return;
    }
    const uint64_t bytes = uint64_t(unit) * uint64_t(units);
    if (bytes > (uint64_t(64) << 20))
        return;
    auto* data = static_cast<uint8_t*>(AllocateMemory(size_t(bytes)));
    size_t got = 0;
    int32_t samples = 0;
    if (!data ||
        !fAudioStream->Read(int32_t(pos), int32_t(bytes / sample), data, size_t(bytes), &got, &samples)) {
        DebugPrintf("****Missed reading an audio set of bytes***");
        FreeMemory(data);
        return;
    }
    QueueAudio(data, got);
    fNextAudioBlock += units;
}

// Leaves the picture in fFrameBits and its size in fFrameBytes, described by fHeader. On failure
// fFrameBits is null, which the drawing methods take as nothing to draw.
void TMovie::GetFrame(int32_t frame) {
    if (!fVideoStream)
        return;
    if (!fRLEMode) {
        const uint8_t* dib = fVideoStream->GetFrame(frame);
        if (!dib) {
            DebugPrintf("GETFRAME::THERE IS A MAJOR ERROR in GetFrame!");
            fFrameBits = nullptr;
            return;
        }
        // Frame bits start after the header and its colour table.
        fFrameBits = dib + fHeader.size + uint32_t(fPaletteSize);
        fFrameBytes = size_t(host::codecs::BitmapRowBytes(fHeader.width, fHeader.bitCount)) *
                      size_t(fHeader.height < 0 ? -fHeader.height : fHeader.height);
        // The host has decoded the frame, so the header must no longer name the file's compression
        // when it goes into a TMemoryDib with these bits.
        fHeader.compression = DibInfoHeader::kRGB;
        fHeader.imageSize = uint32_t(fFrameBytes);
        return;
    }
    size_t bytes = 0;
    int32_t samples = 0;
    if (!fVideoStream->Read(frame, 1, fRawFrame.data(), fRawFrame.size(), &bytes, &samples)) {
        DebugPrintf("Can't read in frame of RLE8 : %s, Frame %d", fPath, fCurrentFrame);
        fFrameBits = nullptr;
        return;
    }
    if (samples != 1)
        DebugPrintf("Read %d samples of RLE8 : %s, Frame %d", samples, fPath, fCurrentFrame);
    // A compressed frame has no fixed size, so the header takes the number of bytes just read. The
    // bits lie in fRawFrame and last until the next read.
    fHeader.imageSize = uint32_t(bytes);
    fFrameBits = fRawFrame.data();
    fFrameBytes = bytes;
}

void TMovie::GetCurrentFrame() {
    GetFrame(fCurrentFrame);
}

void TMovie::Draw(long) {
    if (fFrameBits && fTarget) {
        TMemoryDib dib(&fHeader, fFrameBits, fFrameBytes);
        fTarget->LoadFromImage(&dib);
    }
    // Moves on even when there were no bits to draw, so a frame that failed is not drawn again by
    // itself.
    fLastDrawn = fCurrentFrame;
}

// Draws the frames from first up to, but not including, first + count, in order and onto the same
// buffer, because each may build on the picture before it.
void TMovie::DecodeFrames(int32_t first, int32_t count) {
    for (int32_t f = first; f < first + count; ++f) {
        GetFrame(f);
        if (fFrameBits && fTarget) {
            TMemoryDib dib(&fHeader, fFrameBits, fFrameBytes);
            fTarget->LoadFromImage(&dib);
        }
    }
}

void TMovie::Close() {
    if (!(fState & kAviOpen))
        return;
    // The streams go before the file, as they hold pointers into it.
    delete fVideoStream;
    delete fAudioStream;
    DeleteMovieSound(mTheSound);
    mTheSound = nullptr;
    fVideoStream = fAudioStream = nullptr;
    fRawFrame.clear();
    delete fFile;
    fFile = nullptr;
    fVideoFormat.clear();
    --gOpenMovies;
    ClearState(kAviOpen);
    // The target buffer belongs to the caller and is kept, so the same object can open another
    // file.
    TBuffer* target = fTarget;
    ClearFields();
    fTarget = target;
}

void TMovie::GetSize(long* width, long* height) {
    if (width)
        *width = fHeader.width;
    if (height)
        *height = fHeader.height < 0 ? -fHeader.height : fHeader.height;
}

// --- TDirectMovie ---

TDirectMovie::TDirectMovie(TBuffer* target, TWindow* window, long x, long y)
    : TMovie(target), fWindow(window), fX(x), fY(y) {}

TDirectMovie::~TDirectMovie() {
    delete fDrawDib;
    fDrawDib = nullptr;
}

long TDirectMovie::Open(const char* name, int32_t location) {
    return TMovie::Open(name, location) ? 1 : 0;
}

// The surface is not freed here; Stop or the destructor does that.
void TDirectMovie::Close() {
    if (fState & kAviOpen)
        TMovie::Close();
}

// Worked out anew for each copy, so the picture follows the stage when its origin moves. Without a
// stage the element's own position is used.
TPoint TDirectMovie::WindowPlace() {
    TPoint origin = gStage ? gStage->GetOrigin() : TPoint{};
    return TPoint{int32_t(fX + origin.x), int32_t(fY + origin.y)};
}

// The surface must exist before TMovie::Play runs, because that draws the first frame through it.
void TDirectMovie::Play(long loop) {
    if (!fDrawDib) {
        fDrawDib = new TCommonBuffer; // a surface, which a window copies from
        if (!fDrawDib)
            DebugPrintf("DrawDibOpen() returns NULL !");
    }
    if (fDrawDib) {
        long w = 0, h = 0;
        GetSize(&w, &h);
        fDrawDib->Create(int32_t(w), int32_t(h));
        fBegun = 1;
    }
    TMovie::Play(loop);
}

// Without show the frame only reaches the surface, which lets DecodeFrames build up a picture
// unseen.
void TDirectMovie::DrawDib(bool show) {
    if (!fDrawDib || !fFrameBits)
        return;
    TMemoryDib dib(&fHeader, fFrameBits, fFrameBytes);
    fDrawDib->LoadFromImage(&dib);
    if (show && fWindow) {
        const TPoint at = WindowPlace();
        fWindow->CopyFrom(fDrawDib, at.x, at.y, 0, 0, fDrawDib->GetWidth(), fDrawDib->GetHeight(), false,
                          nullptr, false, false);
    }
}

void TDirectMovie::Draw(long intoTarget) {
    // PreRoll passes 1 and fills the target; Play and Idle pass 0 and go through the surface to
    // the window.
    if (intoTarget) {
        TMovie::Draw(intoTarget);
        return;
    }
    DrawDib(true);
    fLastDrawn = fCurrentFrame;
}

void TDirectMovie::DecodeFrames(int32_t first, int32_t count) {
    for (int32_t f = first; f < first + count; ++f) {
        GetFrame(f);
        DrawDib(false);
    }
    // The window is updated once, after the last frame, so the frames caught up on do not flash
    // by.
    if (fDrawDib && fWindow) {
        const TPoint at = WindowPlace();
        fWindow->CopyFrom(fDrawDib, at.x, at.y, 0, 0, fDrawDib->GetWidth(), fDrawDib->GetHeight(), false,
                          nullptr, false, false);
    }
}

void TDirectMovie::Stop() {
    // The copy comes before the surface is deleted and takes the smaller of the two sizes, so it
    // stays inside both. A looping movie passes here at each turn, and Play then makes a new
    // surface.
    if (fDrawDib && fTarget) {
        // The element's picture keeps the last frame shown.
        fTarget->CopyFrom(fDrawDib, 0, 0, 0, 0, std::min(fDrawDib->GetWidth(), fTarget->GetWidth()),
                          std::min(fDrawDib->GetHeight(), fTarget->GetHeight()), false, nullptr, false,
                          false);
    }
    delete fDrawDib;
    fDrawDib = nullptr;
    fBegun = 0;
    TMovie::Stop();
}
