// The movie element and the player interface behind it. VLMovie is a picture whose pixels come from
// a player: it picks the player by the file's extension and its flags, gives it a target to draw
// into, advances it from the scene's idle pass, redraws its rectangle when a new frame is due and
// runs "done" when the movie ends.
#pragma once

#include "engine/elements/picture.h"

#include <cstdint>

class TPath;
class TWindow;
namespace host {
class MovieFile;
}

// An AVI movie element that plays through the MCI player in a child window. It has no entry in the
// flag-name table, so only code sets it.
constexpr uint32_t k_MCI = 0x1000000;

// The player interface. Flags words may carry k_PlayAllFrames (copied from the element) and
// k_Direct; the other bits are each player's own.
class TBaseMovie : public TBase {
public:
    ~TBaseMovie() override = default;
    // Finds and opens the file (location kind of FindMediaFile) and binds it to the target.
    virtual long Open(const char* name, int32_t location) = 0;
    virtual void Play(long loop) = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume(long loop) = 0;
    virtual void PreRoll() = 0;
    virtual void Load() = 0;
    virtual void Close() = 0;
    virtual void Idle() = 0;
    virtual long GetPosition() = 0;
    virtual void GetSize(long* width, long* height) = 0;
    virtual long IsStopped() = 0;
    virtual void SetVolume(long percent) = 0;
    virtual void SetPan(long percent) = 0;
    virtual long GetVolume() = 0;
    virtual long GetPan() = 0;
};

// Marks of the element's state word beyond the core's.
constexpr uint32_t kMoviePlaying = 0x1;

class VLMovie : public VLPicture {
public:
    VLMovie();
    VLMovie(const char* file, long x, long y, long flags, TScene* owner);
    ~VLMovie() override;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    void Load() override;
    void Unload() override;
    void Kill() override;
    void Idle() override;
    void Hide() override;

    virtual void Play();
    virtual void Stop();
    virtual void Finished();
    virtual void Pause();
    virtual void Unpause();
    virtual void SetPath(TPath* path);
    virtual void AdjustVolume(long delta);
    virtual void SetVolume(long percent);
    virtual void AdjustPan(long delta);
    virtual void SetPan(long percent);
    // The buffer the player draws into (or an empty one when it draws into a window), and the player.
    virtual TBuffer* CreateTargetBuffer();
    virtual TBaseMovie* CreatePlayer();
    // True when the player draws outside the stage's composition buffer (k_MCI or k_Direct).
    virtual bool IsOnScreen();

    long DoAction(TAction action, void* params) override;
    VLExemplar* CreateCopy(const TObjectDesc& desc, TScene* owner) override;
    bool IsTypeOf(const TObjectDesc& desc) override;

    bool IsPlaying() const { return (fState & kMoviePlaying) != 0; }
    TBaseMovie* GetPlayer() const { return fPlayer; }
    long GetLastFrame() const { return fLastFrame; }

    // A QuickTime file: the name ends in ".mov" or ".qt", ignoring case.
    static bool IsQuickTimeFile(const char* name);

protected:
    void EndProtection();

    TBaseMovie* fPlayer = nullptr;
    int32_t fLastFrame = -1;
    TPath* fPath = nullptr;
};

// What the players share: a movie frame converted into a buffer of the screen's format (the stage
// palette on an 8-bit screen), at dx, dy of it and cut to it. False when nothing was drawn.
bool DrawMovieFrame(host::MovieFile& movie, TBuffer* target, int32_t dx = 0, int32_t dy = 0);
