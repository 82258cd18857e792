/*
 * Copies queued PCM blocks into a looping ring buffer and works out from the ring's cursors how
 * much has been played. Play empties the ring and makes the first fill; each Update then reads the
 * play cursor and either tops the ring up or, if the cursor has left the filled part, lets CatchUp
 * discard the late bytes first. Both ways lead through WriteRange, which splits a range at the
 * ring's end, to WriteFromBlocks, which writes silence once an end block has been met.
 * fPlayPosition and fLastWritten bound the filled part, so they must change together with what is
 * written. Update has to run before the ring drains.
 */
#include "engine/media/stream_sound.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/core/debug.h"
#include "host/audio.h"

// ---- TSndBlock

TSndBlock::~TSndBlock() {
    if (fData)
        FreeMemory(fData);
}

long TSndBlock::Set(uint8_t* data, int32_t size) {
    // A refusal returns 0 and leaves data with the caller, who still has to free it.
    if (fData || !data)
        return 0;
    fData = data;
    // A negative size becomes 0, which the stream reads as an end marker.
    fSize = size < 0 ? 0 : size;
    fReadPosition = 0;
    return 1;
}

int32_t TSndBlock::Take(uint8_t** out, int32_t n) {
    if (!fData || fReadPosition >= fSize || n <= 0) {
        *out = nullptr;
        return 0;
    }
    const int32_t left = fSize - fReadPosition;
    // A block of 3 bytes asked for 2 and then 5 gives 2, then 1, then 0. The pointer leads into
    // the block's own memory and dies with the block.
    const int32_t count = n < left ? n : left;
    *out = fData + fReadPosition;
    fReadPosition += count;
    return count;
}

// ---- TSndBlockQueue

TSndBlockQueue::~TSndBlockQueue() {
    while (Front())
        PopFront();
}

void TSndBlockQueue::Append(TSndBlock* block) {
    append(block);
}

TSndBlock* TSndBlockQueue::Front() const {
    return Head() ? Head()->data : nullptr;
}

void TSndBlockQueue::PopFront() {
    TListNode* node = removeHead();
    if (!node)
        return;
    // The pointer is read before Recycle, after which the node's contents cannot be relied on.
    TSndBlock* block = static_cast<Node*>(node)->data;
    Recycle(node);
    delete block;
}

// ---- TStreamSound

TStreamSound::TStreamSound(const TWaveFormatEx* format, long volume, long pan) : TDirectSound(volume, pan) {
    fFormat = static_cast<TWaveFormatEx*>(AllocateMemory(sizeof(TWaveFormatEx)));
    if (!fFormat)
        return;
    // Fields past the first 16 bytes stay zero. A null format stays zero throughout and is turned
    // away by the check below.
    std::memset(fFormat, 0, sizeof(TWaveFormatEx));
    if (format)
        std::memcpy(fFormat, format, 16);
    // Sample divides by both values, so no ring may exist when either is 0.
    if (fFormat->nAvgBytesPerSec == 0 || fFormat->nBlockAlign == 0) {
        DebugPrintf("TStreamSound: a stream without a byte rate or block alignment cannot play");
        return;
    }
    // Computed in 64 bits so that a huge byte rate cannot wrap round and slip under the limit.
    const uint64_t ring = uint64_t(fFormat->nAvgBytesPerSec) * 8;
    if (!GlobalDirectSoundExists() || ring > host::audio::kMaxBufferBytes)
        return;
    host::audio::Format f;
    f.formatTag = fFormat->wFormatTag;
    f.channels = fFormat->nChannels;
    f.samplesPerSec = fFormat->nSamplesPerSec;
    f.avgBytesPerSec = fFormat->nAvgBytesPerSec;
    f.blockAlign = fFormat->nBlockAlign;
    f.bitsPerSample = fFormat->wBitsPerSample;
    fBuffer = host::audio::CreateStreamBuffer(f, uint32_t(ring), host::audio::Line::kWaveOut);
    if (!fBuffer)
        return;
    fRingSize = uint32_t(ring);
    host::audio::SetPosition(fBuffer, 0);
    fPlayPosition = 0;
    // One behind the play position is how an empty ring is recorded.
    fLastWritten = fRingSize - 1;
    SetState(kLoaded);
}

TStreamSound::~TStreamSound() {
    if (IsPlaying())
        Stop();
    delete fQueue;
    fQueue = nullptr;
}

// In a ring of 8000, Wrap(0, -1) is 7999 and Wrap(7999, 1) is 0. Going back adds the ring size
// just once, so delta must not be below minus the ring size; going forward may pass the end many
// times.
uint32_t TStreamSound::Wrap(uint32_t position, int64_t delta) const {
    if (fRingSize == 0)
        return 0;
    int64_t p = int64_t(position) + delta;
    if (p < 0)
        p += fRingSize;
    else if (p > int64_t(fRingSize) - 1)
        p %= fRingSize;
    return uint32_t(p);
}

// With 8000 bytes, from 7998 to 1 is 4. The result is never 0: from p + 1 round to p gives the
// whole ring, so emptiness needs its own test.
uint32_t TStreamSound::Distance(uint32_t a, uint32_t b) const {
    return a <= b ? b - a + 1 : fRingSize - a + b + 1;
}

bool TStreamSound::IsEmpty() const {
    return fLastWritten == Wrap(fPlayPosition, -1);
}

// One byte is always left unused, or a full ring would look like an empty one. With play at 0 in
// 8000 bytes, 7999 means empty and 7998 full.
bool TStreamSound::IsFull() const {
    return fLastWritten == Wrap(fPlayPosition, -2);
}

bool TStreamSound::InFilledSpan(uint32_t p) const {
    if (IsEmpty())
        return false;
    // Unwrapped, the filled part is one run. Wrapped, it is two, such as 3000 to 7999 and 0 to
    // 2998, and an offset in either counts.
    if (fLastWritten >= fPlayPosition)
        return p >= fPlayPosition && p <= fLastWritten;
    return p >= fPlayPosition || p <= fLastWritten;
}

void TStreamSound::AddBlock(TSndBlock* block) {
    if (!block)
        return;
    if (fEndReached) {
        delete block;
        return;
    }
    if (!fQueue)
        fQueue = new TSndBlockQueue;
    if (!fQueue) {
        delete block;
        return;
    }
    fQueue->Append(block);
}

void TStreamSound::Play(bool, uint32_t) {
    if (!IsPlaying() && fBuffer) {
        ClearState(kPaused);
        if (!host::audio::SetPosition(fBuffer, 0)) {
            DebugPrintf("Unable to set position");
            DebugPrintf("Unable to play the sound");
        } else {
            fPosition = 0;
            fPlayPosition = 0;
            fLastWritten = fRingSize - 1;
            // Filled before the mixer starts, so the first bytes are there to be heard. Stopping
            // at ring size - 2 keeps the unused byte.
            WriteRange(0, fRingSize - 2);
            if (host::audio::Play(fBuffer, true))
                SetState(kPlaying);
            else
                DebugPrintf("Unable to play the sound");
        }
    }
    DebugPrintf("TStreamSound::Play end");
}

void TStreamSound::Stop() {
    // Clearing the end mark lets AddBlock accept blocks for a new stream; blocks still queued from
    // the old one are deleted below.
    fEndReached = 0;
    fPlayPosition = 0;
    fLastWritten = fRingSize ? fRingSize - 1 : 0;
    ClearState(kPaused);
    if (fBuffer) {
        host::audio::Stop(fBuffer);
        host::audio::SetPosition(fBuffer, 0);
    }
    delete fQueue;
    fQueue = nullptr;
    fTotalWritten = 0;
    ClearState(kPlaying);
}

void TStreamSound::Pause() {
    if (!IsPlaying() || IsPaused() || !fBuffer)
        return;
    if (host::audio::Stop(fBuffer))
        SetState(kPaused);
}

void TStreamSound::Resume(bool) {
    if (!IsPaused() || !fBuffer)
        return;
    if (host::audio::Play(fBuffer, true))
        ClearState(kPaused);
}

void TStreamSound::Update() {
    if (!IsPlaying() || !fBuffer)
        return;
    uint32_t play = 0, write = 0;
    if (!host::audio::GetCursors(fBuffer, &play, &write))
        return;
    if (InFilledSpan(play)) {
        fPlayPosition = play;
        // On a full ring the range would start just behind the play cursor and run right round,
        // overwriting everything not yet played.
        if (!IsFull())
            WriteRange(Wrap(fLastWritten, 1), Wrap(fPlayPosition, -2));
        return;
    }
    // Also reached while the ring is empty, since an empty ring has no filled span.
    CatchUp(play, write);
    DebugPrintf("error in tstrmsound overflow");
}

void TStreamSound::CatchUp(uint32_t playCursor, uint32_t writeCursor) {
    // Both ends count, so the skip ends one byte past the write cursor: from 999 to 1500 is 502,
    // and writing resumes at 1502.
    const uint32_t n = Distance(fLastWritten, writeCursor);
    const uint32_t skipped = SkipBytes(n);
    if (skipped < n)
        DebugPrintf("Cannot Catch, must quit %ld %ld", long(skipped), long(n));
    // Skipped bytes count as written, which keeps Sample in step with the stream's own time.
    fTotalWritten += skipped;
    fLastWritten = Wrap(fLastWritten, skipped);
    fPlayPosition = playCursor;
    WriteRange(Wrap(fLastWritten, 1), Wrap(fPlayPosition, -2));
}

uint32_t TStreamSound::SkipBytes(uint32_t n) {
    uint32_t skipped = 0;
    while (skipped < n && fQueue && fQueue->Front()) {
        TSndBlock* block = fQueue->Front();
        if (block->GetSize() == 0) {
            fQueue->PopFront();
            fEndReached = 1;
            break;
        }
        uint8_t* bytes = nullptr;
        const int32_t want = int32_t(std::min<uint32_t>(n - skipped, INT32_MAX));
        const int32_t got = block->Take(&bytes, want);
        // A used-up block is noticed only on the next Take, which returns 0 and adds nothing to
        // skipped.
        if (got == 0)
            fQueue->PopFront();
        skipped += uint32_t(got);
    }
    return skipped;
}

void TStreamSound::WriteRange(uint32_t from, uint32_t to) {
    if (from <= to) {
        const uint32_t c = WriteFromBlocks(from, to);
        fTotalWritten += c;
        fLastWritten = Wrap(fLastWritten, c);
        return;
    }
    const uint32_t c = WriteFromBlocks(from, fRingSize - 1);
    fTotalWritten += c;
    fLastWritten = Wrap(fLastWritten, c);
    // The second piece is written only if the first was filled completely; otherwise stale bytes
    // would lie between the two.
    if (c == fRingSize - from) {
        const uint32_t c2 = WriteFromBlocks(0, to);
        fTotalWritten += c2;
        fLastWritten = Wrap(fLastWritten, c2);
    }
}

uint32_t TStreamSound::WriteFromBlocks(uint32_t from, uint32_t to) {
    // Tested only on entry: when the end turns up midway, the rest of the range waits for the next
    // call to fill it with silence.
    if (fEndReached)
        return FillSilence(from, to);
    if (!fQueue || !fQueue->Front())
        return 0;
    const uint32_t length = to - from + 1;
    host::audio::Span first, second;
    // Nothing has left the queue yet, so a failed lock loses no data and a later Update can try
    // again.
    if (!host::audio::Lock(fBuffer, from, length, first, second)) {
        DebugPrintf("Fail to lock sound buffer");
        return 0;
    }
    uint32_t written = 0;
    while (written < length && fQueue->Front()) {
        TSndBlock* block = fQueue->Front();
        if (block->GetSize() == 0) {
            fEndReached = 1;
            fQueue->PopFront();
            break;
        }
        uint8_t* bytes = nullptr;
        const int32_t got = block->Take(&bytes, int32_t(std::min<uint32_t>(length - written, INT32_MAX)));
        if (got == 0) {
            fQueue->PopFront();
            continue;
        }
        // WriteRange never passes a range that crosses the ring's end, so the first span alone
        // takes the copy.
        std::memcpy(first.data + written, bytes, size_t(got));
        written += uint32_t(got);
    }
    if (!host::audio::Unlock(fBuffer, first, second))
        DebugPrintf("Fail to unlock sound buffer");
    return written;
}

uint32_t TStreamSound::FillSilence(uint32_t from, uint32_t to) {
    host::audio::Span first, second;
    if (!host::audio::Lock(fBuffer, from, to - from + 1, first, second)) {
        DebugPrintf("Fail to lock sound buffer in silence");
        return 0;
    }
    // 8-bit PCM is unsigned with its midpoint at 0x80; wider samples are signed and rest at 0.
    const uint8_t silence = fFormat->wBitsPerSample == 8 ? 0x80 : 0;
    std::memset(first.data, silence, first.bytes);
    if (second.bytes)
        std::memset(second.data, silence, second.bytes);
    if (!host::audio::Unlock(fBuffer, first, second)) {
        DebugPrintf("Fail to lock sound buffer in silence");
        return 0;
    }
    return first.bytes + second.bytes;
}

long TStreamSound::Sample(long unit) {
    uint32_t play = 0;
    if (!fBuffer || !host::audio::GetCursors(fBuffer, &play, nullptr))
        return 0;
    // What is still to play runs from the play cursor to the last byte written, both counted; an
    // empty ring has nothing left (the distance would count the whole ring).
    const uint32_t unplayed = fLastWritten == Wrap(play, -1) ? 0 : Distance(play, fLastWritten);
    // At 44100 bytes a second with 88200 written and the cursor at 22050, 66150 are unplayed and
    // 22050 played: 500 ms, or 11025 frames of 2 bytes.
    int64_t played = int64_t(fTotalWritten) - int64_t(unplayed);
    // A cursor past the last written byte makes the distance run round the ring. With 1000
    // written, the cursor at 1500 and a ring of 8000 it is 7500, more than was ever written.
    if (played < 0)
        played = 0;
    if (unit != 0)
        return long(played / fFormat->nBlockAlign);
    return long(played * 1000 / fFormat->nAvgBytesPerSec);
}
