// Sound output: one device, buffers of PCM sound mixed into it by our own mixer, and two line
// volumes. The mixer, its lines and its buffers exist from the first call, device or not; the
// device only takes the mixed sound away (SDL's device on the desktop, a buffer that the virtual
// clock fills on headless). Without a device buffers can be made and played, but their cursors
// stay where they are. No system volume is ever changed.
//
// Every call may come from any thread: each takes the mixer's lock for what it reads or changes.
// A locked range is handed out as a copy that Unlock puts into the buffer under the lock, so the
// device never reads bytes while they are written; a writer still keeps its range out of the
// span the buffer is still to play (behind the play cursor), or that sound is replaced unheard.
//
// Streamed sound (movie sound, the CD stand-in's tracks): CreateStreamBuffer makes a ring that
// is played looping while its producer keeps it filled. The producer reads the cursors, locks
// the bytes from its last write up to just behind the play cursor (one span, or two when the
// range wraps the ring's end), copies the next bytes of its stream in, unlocks, and repeats
// before the play cursor comes round; the write cursor is where the mixer has read up to, so
// everything before it has been played. A decode thread may do this on its own, since every call
// takes the mixer's lock.
#pragma once

#include <cstdint>

namespace host::audio {

// A buffer's format, field by field as a wave file's format chunk holds it.
struct Format {
    uint16_t formatTag = 1; // 1 is PCM, the only kind a buffer takes
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

constexpr uint16_t kFormatPCM = 1;
constexpr uint32_t kMaxSampleRate = 384000;

// PCM of 8 (unsigned) or 16 (signed little-endian) bits, 1 or 2 channels, 1 to 384000 Hz, whose
// block alignment is channels x bytes a sample and whose byte rate is that times the rate.
bool IsPlayable(const Format& format);

enum class Result {
    kOk,
    kInvalidParam, // a size, offset or level out of range
    kOutOfMemory,
    kAllocated, // the device is in use by another program
    kNoDriver,  // no sound device
    kBadFormat, // not a format a buffer takes
};

// Opens the device at its own rate and format; opening an open device answers kOk.
Result OpenDevice();
// Playing buffers stop moving; buffers and lines stay.
void CloseDevice();
bool IsDeviceOpen();

// The line a buffer's sound goes through to the device.
enum class Line { kWaveOut, kCDAudio };
// Each line has one volume control from 0 (silent) to 65535 (full, where it starts).
constexpr uint32_t kLineMinimum = 0;
constexpr uint32_t kLineMaximum = 65535;
uint32_t GetLineVolume(Line line);
// Values above the maximum are taken as the maximum.
void SetLineVolume(Line line, uint32_t value);

struct Buffer;

// Buffer sizes: 4 bytes to 256 MB.
constexpr uint32_t kMinBufferBytes = 4;
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;

// A buffer of bytes of sound on the wave-out line, silent until written, stopped at position 0.
// Null (with the reason in result, when given) for a format that is not playable or a size out
// of range.
Buffer* CreateBuffer(const Format& format, uint32_t bytes, Result* result = nullptr);
// The same as a ring for streamed sound on the given line; see above.
Buffer* CreateStreamBuffer(const Format& format, uint32_t bytes, Line line, Result* result = nullptr);
// Stops and frees the buffer; null does nothing.
void DestroyBuffer(Buffer* buffer);

uint32_t GetBufferBytes(const Buffer* buffer);

// Part of a locked range.
struct Span {
    uint8_t* data = nullptr;
    uint32_t bytes = 0;
};

// The bytes from offset (0 to size - 1), 1 to size of them, as they stand: in first, and in
// second the part that wraps past the end to the start (empty when none). One lock at a time per
// buffer. False, with both spans empty, for a range out of bounds or a buffer already locked.
bool Lock(Buffer* buffer, uint32_t offset, uint32_t bytes, Span& first, Span& second);
// Ends a Lock, putting the spans' bytes into the buffer; false when they are not those of this
// buffer's lock.
bool Unlock(Buffer* buffer, const Span& first, const Span& second);

// Where the next play starts, or where a playing buffer goes on from (offset below its size).
bool SetPosition(Buffer* buffer, uint32_t offset);
// Play: the byte the mixer takes next; write: the first byte not yet taken. Both in the buffer's
// own bytes; they are equal here, since the mixer takes bytes only when the device asks for them.
bool GetCursors(Buffer* buffer, uint32_t* play, uint32_t* write);
// From the current position; a looping buffer starts over at its end, another one stops there
// and goes back to position 0. Playing a playing buffer only changes whether it loops.
bool Play(Buffer* buffer, bool loop);
// Keeps the position.
bool Stop(Buffer* buffer);

enum : uint32_t { kStatusPlaying = 0x1, kStatusLooping = 0x4 };
bool GetStatus(Buffer* buffer, uint32_t* status);

// Volume in hundredths of a decibel, -10000 (silent) to 0 (as written).
constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kVolumeMax = 0;
// Pan in hundredths of a decibel taken off the other side: -10000 only the left channel, 0 both
// at full, 10000 only the right.
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;
// False (level kept) for a value out of range.
bool SetVolume(Buffer* buffer, int32_t volume);
bool SetPan(Buffer* buffer, int32_t pan);

} // namespace host::audio
