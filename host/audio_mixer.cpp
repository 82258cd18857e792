/*
 * Mixes playing PCM buffers into 16-bit or float device samples, converting rate and channel count
 * on the way. Mix works in blocks: it clears a 32-bit accumulator, MixVoice adds each playing
 * buffer to it, and only the finished sums are clamped and stored. Positions are 32.32 fixed-point
 * source frames, which Skip moves on without producing sound. The mixer owns its buffers, and
 * calls that take one look the pointer up in its list under the one lock before reading through
 * it. Sound is written through Lock, which hands out a staging copy, and Unlock, which copies it
 * in.
 */
#include "host/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace host::audio {

struct Buffer {
    Format format;
    Line line = Line::kWaveOut;
    // Kept as 16-bit words so the mixer may read 16-bit samples in place; Lock hands out bytes.
    std::unique_ptr<int16_t[]> words;
    // The same memory as words, seen as bytes; it is not freed separately.
    uint8_t* data = nullptr;
    uint32_t bytes = 0;
    // Whole frames only: 10 bytes of 4-byte frames make 2, and the last 2 bytes can be locked but
    // are never played.
    uint32_t frames = 0;
    // In frames of the buffer, 32 bits of fraction: rate conversion lands between frames.
    uint64_t position = 0;
    bool playing = false;
    bool looping = false;
    int32_t volume = 0;
    int32_t pan = 0;
    // Linear gains worked out from volume and pan by UpdateGains. The line volume is not in them;
    // MixVoice applies it.
    float left = 1.0f;
    float right = 1.0f;
    // A locked range is written here, outside the buffer, and copied in by Unlock under the lock.
    std::vector<uint8_t> staging;
    bool locked = false;
    uint32_t lockOffset = 0;
    uint32_t lockFirst = 0;
    uint32_t lockSecond = 0;
};

namespace {

constexpr uint64_t kOne = uint64_t(1) << 32;
// Frames mixed at a time, so the accumulator stays in the cache.
constexpr uint32_t kBlockFrames = 1024;
// Source frames decoded at a time for conversion.
constexpr uint32_t kScratchFrames = 4096;

// 2000 hundredths are a factor of ten, so -2000 gives 0.1. The minimum would still give 0.00001,
// hence the explicit zero.
float Attenuation(int32_t hundredthsDb) {
    if (hundredthsDb <= kVolumeMin)
        return 0.0f;
    return float(std::pow(10.0, double(hundredthsDb) / 2000.0));
}

void UpdateGains(Buffer& b) {
    float gain = Attenuation(b.volume);
    // Pan only lowers the opposite side: volume -1000 with pan 1000 gives 0.1 on the left and
    // 0.316 on the right.
    b.left = gain * (b.pan > 0 ? Attenuation(-b.pan) : 1.0f);
    b.right = gain * (b.pan < 0 ? Attenuation(b.pan) : 1.0f);
}

// Full gain is 32768, so a sample times it, shifted right by 15, comes back unchanged, and the
// product still fits 32 bits.
int32_t Q15(float gain) {
    return int32_t(std::lround(double(std::clamp(gain, 0.0f, 1.0f)) * 32768.0));
}

// Frames of the buffer from frame first on, as 16-bit samples in its own channel layout. Past the
// end a looping buffer starts over; another repeats its last frame (only ever interpolated with).
void Decode(const Buffer& b, uint64_t first, uint32_t count, int16_t* out) {
    const uint32_t ch = b.format.channels;
    uint32_t j = 0;
    while (j < count) {
        // Past the end of a buffer that does not loop, f stays on the last frame and run is 1, so
        // that frame is repeated one at a time.
        uint64_t f = first + j;
        if (f >= b.frames)
            f = b.looping ? f % b.frames : b.frames - 1;
        // The frames up to the buffer's end in one go.
        const uint32_t run = uint32_t(std::min<uint64_t>(count - j, b.frames - f));
        if (b.format.bitsPerSample == 8) {
            // Moves unsigned samples to signed 16 bits: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            const uint8_t* s = b.data + f * ch;
            for (uint32_t k = 0; k < run * ch; ++k)
                out[j * ch + k] = int16_t((int(s[k]) - 128) * 256);
        } else {
            std::memcpy(out + size_t(j) * ch, b.words.get() + f * ch, size_t(run) * ch * 2);
        }
        j += run;
    }
}

// Linear interpolation between the decoded frames s at 32.32 positions from p, scaled by the
// channels' Q15 gains and added into a.
template <int In, int Out>
void Interpolate(const int16_t* s, uint64_t p, uint64_t step, uint64_t n, int32_t* a, int32_t gl,
                 int32_t gr) {
    for (uint64_t i = 0; i < n; ++i, p += step) {
        // Frame j + 1 is read too, so the caller must decode one frame beyond the last whole
        // position.
        const uint32_t j = uint32_t(p >> 32);
        // The top 15 bits of the fraction. The widest step between samples, 65535 x 32767, just
        // fits an int32_t; one more bit would overflow.
        const int32_t f = int32_t((p >> 17) & 0x7FFF);
        int32_t l, r;
        if constexpr (In == 1) {
            const int32_t s0 = s[j], s1 = s[j + 1];
            // Halfway between 100 and 200, f is 16384 and the result is 150.
            l = r = s0 + (((s1 - s0) * f) >> 15);
        } else {
            const int32_t l0 = s[2 * j], l1 = s[2 * j + 2];
            const int32_t r0 = s[2 * j + 1], r1 = s[2 * j + 3];
            l = l0 + (((l1 - l0) * f) >> 15);
            r = r0 + (((r1 - r0) * f) >> 15);
        }
        if constexpr (Out == 2) {
            a[2 * i] += (l * gl) >> 15;
            a[2 * i + 1] += (r * gr) >> 15;
        } else {
            // The extra bit of shift halves the sum of the two sides, so equal sides at full gain
            // keep their level.
            a[i] += (l * gl + r * gr) >> 16;
        }
    }
}

} // namespace

uint32_t BytesPerFrame(const DeviceFormat& format) {
    return format.channels * (format.type == SampleType::kF32 ? 4u : 2u);
}

bool IsPlayable(const Format& f) {
    if (f.formatTag != kFormatPCM || (f.channels != 1 && f.channels != 2))
        return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
        return false;
    if (f.samplesPerSec < 1 || f.samplesPerSec > kMaxSampleRate)
        return false;
    return f.blockAlign == f.channels * f.bitsPerSample / 8 &&
           uint64_t(f.avgBytesPerSec) == uint64_t(f.blockAlign) * f.samplesPerSec;
}

Mixer::Mixer() = default;

Mixer::~Mixer() {
    for (Buffer* b : fBuffers)
        delete b;
}

bool Mixer::SetDeviceFormat(const DeviceFormat& format) {
    // StepOf divides by the rate, and the mixing loops handle only one or two output channels.
    if (format.rate == 0 || format.channels < 1 || format.channels > 2)
        return false;
    std::lock_guard<std::mutex> hold(fLock);
    fFormat = format;
    return true;
}

DeviceFormat Mixer::GetDeviceFormat() const {
    std::lock_guard<std::mutex> hold(fLock);
    return fFormat;
}

// Source frames to advance for each output frame: 22050 Hz on a 44100 Hz device gives one half, or
// 1 << 31. The caller holds fLock.
uint64_t Mixer::StepOf(const Buffer& b) const {
    return (uint64_t(b.format.samplesPerSec) << 32) / fFormat.rate;
}

// Adds up to frames output frames of one buffer to acc and advances its position. Mix calls it
// with fLock held, which also guards the shared scratch.
void Mixer::MixVoice(Buffer& b, int32_t* acc, uint32_t frames) {
    const uint32_t outCh = fFormat.channels;
    const uint32_t inCh = b.format.channels;
    const float line = float(fLines[int(b.line)]) / float(kLineMaximum);
    const int32_t gl = Q15(b.left * line);
    const int32_t gr = Q15(b.right * line);
    // An inaudible buffer still advances, so its cursors move and it ends when it would have ended
    // if heard.
    if (gl == 0 && gr == 0) {
        SkipVoice(b, frames);
        return;
    }
    const uint64_t step = StepOf(b);
    uint32_t done = 0;
    while (done < frames && b.playing) {
        uint64_t index = b.position >> 32;
        // Reached when a pass has run over the end, or when SetPosition pointed into the bytes
        // after the last whole frame.
        if (index >= b.frames) {
            if (!b.looping) {
                b.playing = false;
                b.position = 0;
                break;
            }
            // The remainder keeps the fraction and any overshoot, so a loop does not drift at its
            // seam.
            b.position %= uint64_t(b.frames) << 32;
            continue;
        }
        // Output frames before this pass over the buffer ends, and that the scratch can feed.
        uint64_t n = frames - done;
        // Rounded up: with one source frame left and a step of one half, two output frames still
        // start inside the buffer.
        const uint64_t untilEnd = ((uint64_t(b.frames) << 32) - b.position + step - 1) / step;
        // The last term keeps count at 4095 frames or fewer, and its leading 1 makes each pass
        // advance even when one step exceeds the scratch.
        n = std::min({n, untilEnd, uint64_t(1) + (uint64_t(kScratchFrames - 3) << 32) / step});
        int32_t* a = acc + size_t(done) * outCh;
        if (step == kOne && b.format.bitsPerSample == 16) {
            // Same rate, 16 bits: straight from the buffer.
            const int16_t* s = b.words.get() + index * inCh;
            if (inCh == 2 && outCh == 2) {
                for (uint64_t i = 0; i < n; ++i) {
                    a[2 * i] += (s[2 * i] * gl) >> 15;
                    a[2 * i + 1] += (s[2 * i + 1] * gr) >> 15;
                }
            } else if (inCh == 1 && outCh == 2) {
                for (uint64_t i = 0; i < n; ++i) {
                    a[2 * i] += (s[i] * gl) >> 15;
                    a[2 * i + 1] += (s[i] * gr) >> 15;
                }
            } else if (inCh == 1) {
                for (uint64_t i = 0; i < n; ++i)
                    a[i] += (s[i] * gl + s[i] * gr) >> 16;
            } else {
                for (uint64_t i = 0; i < n; ++i)
                    a[i] += (s[2 * i] * gl + s[2 * i + 1] * gr) >> 16;
            }
        } else {
            const uint64_t local = b.position & (kOne - 1);
            // Four output frames at a step of one half from 0 end at 1.5, which needs frames 0 to
            // 2: 1 + 2 = 3.
            const uint32_t count = uint32_t(((local + step * (n - 1)) >> 32) + 2);
            fScratch.resize(size_t(count) * inCh);
            int16_t* s = fScratch.data();
            // Decode wraps a looping buffer, so its last frame is interpolated towards its first.
            Decode(b, index, count, s);
            if (inCh == 1 && outCh == 2)
                Interpolate<1, 2>(s, local, step, n, a, gl, gr);
            else if (inCh == 1)
                Interpolate<1, 1>(s, local, step, n, a, gl, gr);
            else if (outCh == 2)
                Interpolate<2, 2>(s, local, step, n, a, gl, gr);
            else
                Interpolate<2, 1>(s, local, step, n, a, gl, gr);
        }
        b.position += step * n;
        done += uint32_t(n);
    }
    // A sound that ended on the last frame asked for is over now, not at the next call.
    if (b.playing && !b.looping && (b.position >> 32) >= b.frames) {
        b.playing = false;
        b.position = 0;
    }
}

void Mixer::SkipVoice(Buffer& b, uint64_t frames) {
    if (!b.playing)
        return;
    // 128 bits, because a step times a 64-bit frame count can exceed 64 bits.
    const unsigned __int128 end = (unsigned __int128)b.frames << 32;
    unsigned __int128 p = b.position + (unsigned __int128)StepOf(b) * frames;
    if (p < end) {
        b.position = uint64_t(p);
    } else if (b.looping) {
        // A 100-frame loop at 90 that skips 30 source frames lands on 20.
        b.position = uint64_t(p % end);
    } else {
        b.playing = false;
        b.position = 0;
    }
}

// out must have room for frames times BytesPerFrame. The lock is held throughout, so calls from
// other threads wait for the whole request.
void Mixer::Mix(void* out, uint32_t frames) {
    std::lock_guard<std::mutex> hold(fLock);
    const uint32_t ch = fFormat.channels;
    fAccumulator.resize(size_t(kBlockFrames) * ch);
    uint8_t* o = static_cast<uint8_t*>(out);
    for (uint32_t at = 0; at < frames; at += kBlockFrames) {
        // 2500 frames are mixed as 1024, 1024 and 452.
        const uint32_t n = std::min(kBlockFrames, frames - at);
        int32_t* acc = fAccumulator.data();
        std::fill(acc, acc + size_t(n) * ch, 0);
        for (Buffer* b : fBuffers)
            if (b->playing)
                MixVoice(*b, acc, n);
        const size_t samples = size_t(n) * ch;
        if (fFormat.type == SampleType::kS16) {
            int16_t* d = reinterpret_cast<int16_t*>(o);
            // Clamping waits for the full sum: 30000 + 30000 - 30000 stays 30000, where clamping
            // after each voice would give 2767.
            for (size_t i = 0; i < samples; ++i)
                d[i] = int16_t(std::clamp(acc[i], -32768, 32767));
            o += samples * 2;
        } else {
            float* d = reinterpret_cast<float*>(o);
            for (size_t i = 0; i < samples; ++i)
                d[i] = std::clamp(float(acc[i]) * (1.0f / 32768.0f), -1.0f, 1.0f);
            o += samples * 4;
        }
    }
}

void Mixer::Skip(uint64_t frames) {
    std::lock_guard<std::mutex> hold(fLock);
    for (Buffer* b : fBuffers)
        SkipVoice(*b, frames);
}

uint32_t Mixer::GetLineVolume(Line line) const {
    std::lock_guard<std::mutex> hold(fLock);
    return fLines[int(line)];
}

void Mixer::SetLineVolume(Line line, uint32_t value) {
    std::lock_guard<std::mutex> hold(fLock);
    fLines[int(line)] = std::min(value, kLineMaximum);
}

Buffer* Mixer::CreateBuffer(const Format& format, uint32_t bytes, Line line, Result* result) {
    auto answer = [&](Result r) {
        if (result)
            *result = r;
        return nullptr;
    };
    // Checked first, since a playable format has a block alignment of 1 to 4: the division below
    // is valid and at least one frame results, which the wrapping code relies on.
    if (!IsPlayable(format))
        return answer(Result::kBadFormat);
    if (bytes < kMinBufferBytes || bytes > kMaxBufferBytes ||
        (line != Line::kWaveOut && line != Line::kCDAudio))
        return answer(Result::kInvalidParam);
    auto* b = new (std::nothrow) Buffer;
    if (!b)
        return answer(Result::kOutOfMemory);
    // An odd size rounds up to a whole word: 5 bytes take 3 words.
    b->words.reset(new (std::nothrow) int16_t[(bytes + 1) / 2]);
    if (!b->words) {
        delete b;
        return answer(Result::kOutOfMemory);
    }
    b->format = format;
    b->line = line;
    b->data = reinterpret_cast<uint8_t*>(b->words.get());
    b->bytes = bytes;
    b->frames = bytes / format.blockAlign;
    // Silence until written: 8-bit samples centre on 128.
    std::memset(b->data, format.bitsPerSample == 8 ? 0x80 : 0, bytes);
    // Taken only once the buffer is filled, so allocating and clearing a large one does not hold
    // up Mix.
    std::lock_guard<std::mutex> hold(fLock);
    fBuffers.push_back(b);
    if (result)
        *result = Result::kOk;
    return b;
}

void Mixer::DestroyBuffer(Buffer* buffer) {
    std::lock_guard<std::mutex> hold(fLock);
    // A null pointer or one not in the list is ignored. Spans from an open Lock die with the
    // buffer, whose staging they point into.
    auto it = std::find(fBuffers.begin(), fBuffers.end(), buffer);
    if (it == fBuffers.end())
        return;
    fBuffers.erase(it);
    delete buffer;
}

// Pointers callers still hold are refused afterwards by Known; the device format is kept.
void Mixer::Reset() {
    std::lock_guard<std::mutex> hold(fLock);
    for (Buffer* b : fBuffers)
        delete b;
    fBuffers.clear();
    fLines[0] = fLines[1] = kLineMaximum;
}

// Compares addresses without reading through the pointer. The caller must already hold fLock,
// which cannot be taken twice by one thread.
bool Mixer::Known(const Buffer* buffer) const {
    return buffer && std::find(fBuffers.begin(), fBuffers.end(), buffer) != fBuffers.end();
}

uint32_t Mixer::GetBufferBytes(const Buffer* buffer) const {
    std::lock_guard<std::mutex> hold(fLock);
    return Known(buffer) ? buffer->bytes : 0;
}

bool Mixer::Lock(Buffer* b, uint32_t offset, uint32_t bytes, Span& first, Span& second) {
    first = second = Span{};
    std::lock_guard<std::mutex> hold(fLock);
    if (!Known(b) || b->locked || offset >= b->bytes || bytes == 0 || bytes > b->bytes)
        return false;
    // In a 100-byte buffer, 20 bytes from offset 90 split into 10 at the end and 10 from the
    // start. No range exceeds the buffer, so it wraps at most once.
    const uint32_t head = std::min(bytes, b->bytes - offset);
    // This may move the staging memory, which is why a second lock is refused while spans are out.
    b->staging.resize(bytes);
    // The range as it stands, so a lock also reads.
    std::memcpy(b->staging.data(), b->data + offset, head);
    std::memcpy(b->staging.data() + head, b->data, bytes - head);
    b->locked = true;
    b->lockOffset = offset;
    b->lockFirst = head;
    b->lockSecond = bytes - head;
    first = Span{b->staging.data(), head};
    if (head < bytes)
        second = Span{b->staging.data() + head, bytes - head};
    return true;
}

bool Mixer::Unlock(Buffer* b, const Span& first, const Span& second) {
    std::lock_guard<std::mutex> hold(fLock);
    // Spans that do not match leave the lock in place, so the right ones can still end it.
    if (!Known(b) || !b->locked || first.data != b->staging.data() || first.bytes != b->lockFirst ||
        second.bytes != b->lockSecond || (second.bytes && second.data != b->staging.data() + first.bytes))
        return false;
    std::memcpy(b->data + b->lockOffset, b->staging.data(), first.bytes);
    std::memcpy(b->data, b->staging.data() + first.bytes, second.bytes);
    b->locked = false;
    // A whole sound's worth is not kept for the next lock.
    if (b->staging.capacity() > (1u << 20))
        b->staging = {};
    return true;
}

bool Mixer::SetPosition(Buffer* b, uint32_t offset) {
    std::lock_guard<std::mutex> hold(fLock);
    if (!Known(b) || offset >= b->bytes)
        return false;
    // Rounds down to a whole frame and drops the fraction: offset 7 with 4-byte frames is frame 1.
    b->position = uint64_t(offset / b->format.blockAlign) << 32;
    return true;
}

bool Mixer::GetCursors(Buffer* b, uint32_t* play, uint32_t* write) {
    std::lock_guard<std::mutex> hold(fLock);
    if (!Known(b))
        return false;
    uint64_t frame = b->position >> 32;
    // A looping position can rest past the end until the next mix, so it is folded back to keep
    // the cursor inside the buffer.
    if (frame >= b->frames)
        frame = b->looping ? frame % b->frames : 0;
    const uint32_t at = uint32_t(frame) * b->format.blockAlign;
    if (play)
        *play = at;
    if (write)
        *write = at;
    return true;
}

bool Mixer::Play(Buffer* b, bool loop) {
    std::lock_guard<std::mutex> hold(fLock);
    if (!Known(b))
        return false;
    // The position is left alone: a stopped buffer resumes where it was, while one that ran out
    // was already put back to 0.
    b->playing = true;
    b->looping = loop;
    return true;
}

bool Mixer::Stop(Buffer* b) {
    std::lock_guard<std::mutex> hold(fLock);
    if (!Known(b))
        return false;
    b->playing = false;
    return true;
}

bool Mixer::GetStatus(Buffer* b, uint32_t* status) {
    std::lock_guard<std::mutex> hold(fLock);
    if (!Known(b) || !status)
        return false;
    *status = b->playing ? (uint32_t(kStatusPlaying) | (b->looping ? uint32_t(kStatusLooping) : 0u)) : 0u;
    return true;
}

bool Mixer::SetVolume(Buffer* b, int32_t volume) {
    std::lock_guard<std::mutex> hold(fLock);
    if (!Known(b) || volume < kVolumeMin || volume > kVolumeMax)
        return false;
    b->volume = volume;
    // Mixing reads only the cached gains, so a new level is not heard until they are recomputed.
    UpdateGains(*b);
    return true;
}

bool Mixer::SetPan(Buffer* b, int32_t pan) {
    std::lock_guard<std::mutex> hold(fLock);
    if (!Known(b) || pan < kPanLeft || pan > kPanRight)
        return false;
    b->pan = pan;
    UpdateGains(*b);
    return true;
}

Mixer& ProcessMixer() {
    // Built on the first call, once even if threads race for it; buffers still listed at exit are
    // freed by its destructor.
    static Mixer mixer;
    return mixer;
}

} // namespace host::audio
