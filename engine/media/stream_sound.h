// Streamed sound: PCM that arrives in pieces (a movie's audio) is queued in blocks and copied into
// a looping ring of eight seconds, kept filled up to just behind the play cursor whenever Update
// runs, with silence once the stream has ended. Sample tells how much has been played, which the
// movie player takes as its clock.
#pragma once

#include <cstdint>

#include "engine/core/list.h"
#include "engine/media/sound_player.h"

// One piece of the stream. A block of size 0 marks the stream's end.
class TSndBlock : public THeapObject {
public:
    TSndBlock() = default;
    // Frees the data.
    ~TSndBlock();
    TSndBlock(const TSndBlock&) = delete;
    TSndBlock& operator=(const TSndBlock&) = delete;

    // Takes data (from AllocateMemory) only when the block holds none yet and data is not null.
    long Set(uint8_t* data, int32_t size);
    // Points at up to n unread bytes and counts them as read; 0 (and null) when none are left.
    int32_t Take(uint8_t** out, int32_t n);

    int32_t GetSize() const { return fSize; }
    int32_t GetReadPosition() const { return fReadPosition; }

private:
    uint8_t* fData = nullptr;
    int32_t fSize = 0;
    int32_t fReadPosition = 0;
};

// First in, first out; owns the blocks it holds.
class TSndBlockQueue : public TList<TSndBlock*> {
public:
    ~TSndBlockQueue() override;
    void Append(TSndBlock* block);
    TSndBlock* Front() const;
    // Removes and deletes the front block.
    void PopFront();
};

class TStreamSound : public TDirectSound {
public:
    // The format's first 16 bytes are taken (a PCM format). A format whose byte rate or block
    // alignment is 0, or that the mixer refuses, leaves the sound without a ring: it then touches
    // no buffer and reports 0.
    TStreamSound(const TWaveFormatEx* format, long volume, long pan);
    ~TStreamSound() override;

    long GetVolume() override { return 0; }
    long GetPan() override { return 0; }
    // Both arguments are ignored: the ring starts at 0, filled from the queue, and loops.
    void Play(bool loop, uint32_t position) override;
    void Stop() override;
    // The ring stops and starts again where it was, so a paused movie goes quiet.
    void Pause() override;
    void Resume(bool loop) override;
    long Loadsound(const char*, int32_t) override { return 1; }
    bool IsDone() override { return false; }
    void SetVolume(long) override {}
    void SetPan(long) override {}
    void Update() override;

    // The sound owns the block from then on; after the end of the stream it is deleted at once.
    void AddBlock(TSndBlock* block);
    // Unit 0: milliseconds played; any other unit: sample frames played.
    long Sample(long unit);

    bool HasRing() const { return fBuffer != nullptr; }
    uint32_t GetRingSize() const { return fRingSize; }
    uint64_t GetTotalWritten() const { return fTotalWritten; }
    uint32_t GetLastWritten() const { return fLastWritten; }
    uint32_t GetPlayPosition() const { return fPlayPosition; }
    bool IsEndReached() const { return fEndReached != 0; }

    // Ring arithmetic on offsets 0 to ring size - 1.
    uint32_t Wrap(uint32_t position, int64_t delta) const;
    // From a to b going forward, both counted.
    uint32_t Distance(uint32_t a, uint32_t b) const;

private:
    bool IsEmpty() const;
    bool IsFull() const;
    bool InFilledSpan(uint32_t position) const;
    void CatchUp(uint32_t playCursor, uint32_t writeCursor);
    uint32_t SkipBytes(uint32_t n);
    void WriteRange(uint32_t from, uint32_t to);
    uint32_t WriteFromBlocks(uint32_t from, uint32_t to);
    uint32_t FillSilence(uint32_t from, uint32_t to);

    uint32_t fRingSize = 0;
    TSndBlockQueue* fQueue = nullptr;
    uint32_t fPlayPosition = 0;
    uint32_t fLastWritten = 0;
    // Since the last Stop, silence included; 64 bits so a long movie never wraps it.
    uint64_t fTotalWritten = 0;
    uint32_t fEndReached = 0;
};
