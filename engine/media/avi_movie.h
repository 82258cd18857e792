// The AVI movie player: TMovie decodes the frame that is due into the element's buffer and feeds
// the file's sound, a unit at a time, to a streamed sound whose play position becomes the movie's
// clock once playing is under way; TDirectMovie draws each frame straight into the stage's window.
// TAVIFileGetStream holds one stream of the file, read through the host's AVI file reader.
#pragma once

#include "engine/display/dib.h"
#include "engine/media/movie.h"

#include <memory>
#include <vector>

class TBuffer;
class TStreamSound;
class TWindow;
namespace host {
class AviFile;
struct AviStreamInfo;
} // namespace host

// Marks of the AVI players' state word.
enum : uint32_t {
    kAviPlaying = 0x1,
    kAviOpen = 0x4,
    kAviPaused = 0x8,
    kAviPrerolled = 0x400,
};
constexpr uint32_t kAviLoopFlag = 0x800;

class TAVIFileGetStream : public THeapObject {
public:
    TAVIFileGetStream() = default;
    ~TAVIFileGetStream();
    TAVIFileGetStream(const TAVIFileGetStream&) = delete;
    TAVIFileGetStream& operator=(const TAVIFileGetStream&) = delete;

    // The first stream of the type ("vids", "auds") of the file; 1 or 0.
    long Init(host::AviFile* file, uint32_t type);
    void Close();

    // The stream's format bytes, as AVIStreamReadFormat gives them: size in, size out.
    bool ReadFormat(void* out, int32_t* size);
    // Samples [first, first + count) into out (capacity bytes); false when none could be read.
    bool Read(int32_t first, int32_t count, void* out, size_t capacity, size_t* bytes, int32_t* samples);
    // Frame n as a packed bitmap, decoded; null when the decoder is closed or the frame cannot be made.
    const uint8_t* GetFrame(int32_t n);
    int32_t TimeToSample(int64_t ms) const;
    // The key frame at or before n.
    int32_t FindPreviousKey(int32_t n) const;

    const host::AviStreamInfo* Info() const { return fInfo; }
    uint32_t InitialFrames() const;
    uint32_t SuggestedBufferSize() const;
    uint32_t SampleSize() const;
    int32_t GetStart() const { return fStart; }
    int32_t GetLength() const { return fLength; }
    int32_t GetEnd() const { return fEnd; }
    bool IsDecoderOpen() const { return fDecoderOpen; }

private:
    host::AviFile* fFile = nullptr;
    int fStream = -1;
    bool fHeld = false;
    bool fStreaming = false;
    bool fDecoderOpen = false;
    const host::AviStreamInfo* fInfo = nullptr;
    int32_t fStart = -1;
    int32_t fLength = -1;
    int32_t fEnd = -1;
};

class TMovie : public TBaseMovie {
public:
    explicit TMovie(TBuffer* target);
    ~TMovie() override;

    long Open(const char* name, int32_t location) override;
    void Play(long loop) override;
    void Stop() override;
    void Pause() override;
    void Resume(long loop) override;
    void PreRoll() override;
    void Load() override;
    void Close() override;
    void Idle() override;
    long GetPosition() override { return fCurrentFrame; }
    void GetSize(long* width, long* height) override;
    long IsStopped() override { return (fState & kAviPlaying) ? 0 : 1; }
    void SetVolume(long) override {}
    void SetPan(long) override {}
    long GetVolume() override { return 0; }
    long GetPan() override { return 0; }

    virtual void InitAVI();
    virtual bool InitMovie();
    virtual bool LoadTheMovie();
    virtual bool InitVideo();
    virtual bool InitAudio();
    virtual void Rewind();
    virtual void ClearFields();
    virtual void GetFrame(int32_t frame);
    virtual void GetCurrentFrame();
    virtual void Draw(long intoTarget);
    virtual void FeedAudio(int32_t units);
    virtual void SkipFrames(int32_t count);
    virtual void DecodeFrames(int32_t first, int32_t count);

    // The frame due now; -1 when it cannot be told.
    int32_t CalculateCurrentFrame();
    void SetCurrentFrame(int32_t n);

    // For tests: what the player holds.
    bool IsVideoOnly() const { return fVideoOnly; }
    bool IsRLEMode() const { return fRLEMode; }
    int32_t GetLastDrawn() const { return fLastDrawn; }
    int32_t GetNextAudioBlock() const { return fNextAudioBlock; }
    int32_t GetFramesDrawn() const { return fFramesDrawn; }
    int32_t GetLateFrames() const { return fLateFrames; }
    TStreamSound* GetSound() const { return mTheSound; }
    TAVIFileGetStream* GetVideoStream() const { return fVideoStream; }
    TAVIFileGetStream* GetAudioStream() const { return fAudioStream; }
    // The audio unit in bytes: the stream's suggested buffer size, or about a tenth of a second
    // when the file gives none.
    uint32_t AudioUnitBytes() const;
    uint32_t AudioSampleBytes() const;
    // The units queued ahead of the picture: the stream's dwInitialFrames, or about half a second
    // when the file gives none.
    uint32_t AudioLeadUnits() const;

    // The open movies (for the library mark's lifetime) and whether the library is ready.
    static long OpenMovies();
    static bool LibraryReady();

protected:
    // The sound's play position in milliseconds (Sample (0)).
    long SoundMilliseconds();
    void QueueAudio(uint8_t* data, size_t bytes);
    bool HasAudio() const { return !fVideoOnly && mTheSound; }

    uint32_t fStartTime = 0;
    uint32_t fClockBase = 0;
    uint32_t fPauseTime = 0;
    int32_t fCurrentFrame = 0;
    int32_t fLastDrawn = 0;
    int32_t fNextAudioBlock = 0;
    char fPath[1024] = {};
    bool fVideoOnly = false;
    bool fRLEMode = false;
    uint32_t fStreams = 0; // the file info's dwStreams
    host::AviFile* fFile = nullptr;
    TAVIFileGetStream* fVideoStream = nullptr;
    TAVIFileGetStream* fAudioStream = nullptr;
    TStreamSound* mTheSound = nullptr;
    TBuffer* fTarget = nullptr;
    int32_t fAudioFormatSize = 18;
    uint8_t fAudioFormat[18] = {};
    int32_t fVideoFormatSize = 0;
    int32_t fPaletteSize = 0;
    std::vector<uint8_t> fVideoFormat; // the header with its colour table
    DibInfoHeader fHeader;
    const uint8_t* fFrameBits = nullptr;
    size_t fFrameBytes = 0;
    std::vector<uint8_t> fRawFrame; // RLE mode: the frame as read
    int32_t fFramesDrawn = 0;
    int32_t fLateFrames = 0;
};

class TDirectMovie : public TMovie {
public:
    TDirectMovie(TBuffer* target, TWindow* window, long x, long y);
    ~TDirectMovie() override;

    long Open(const char* name, int32_t location) override;
    void Close() override;
    void Play(long loop) override;
    void Stop() override;
    void Draw(long intoTarget) override;
    void DecodeFrames(int32_t first, int32_t count) override;

protected:
    // Where the movie shows in the window: the element's place plus the stage's window origin.
    TPoint WindowPlace();
    // Decompresses the current frame bits into the scratch picture; with show, into the window too.
    void DrawDib(bool show);

    TWindow* fWindow = nullptr;
    long fX = 0, fY = 0;
    TBuffer* fDrawDib = nullptr; // stands for the DrawDib handle: the last decompressed picture
    long fBegun = 0;
};
