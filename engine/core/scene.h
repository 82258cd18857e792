// The least of a scene the application object needs: the life cycle, the state words, the
// depth that orders the scene list and the event entry. The scenes' own issue fills in the
// media lists, drawing and scripts.
#pragma once

#include "engine/core/base.h"
#include "engine/core/flags.h"
#include "engine/core/list.h"

class TEvent;
class TMedium;

enum : uint32_t {
    kScenePlaying = 0x1,
    kSceneStopPending = 0x2,
    kSceneLoaded = 0x4,
    kSceneInitialised = 0x20,
    kSceneUninitialising = 0x1000,
    kSceneUnloading = 0x2000,
};

class TScene : public TBase {
public:
    // Enters the application's scene list.
    explicit TScene(long flags = 0);
    // Kill when playing, Uninit when initialised, then leaves the list.
    ~TScene() override;

    virtual void Play();
    virtual void Stop();
    virtual void Kill();
    virtual long HandleEvent(TEvent* event);
    virtual void Idle();
    virtual void Init();
    virtual void Load();
    virtual void Uninit();
    virtual void Unload();
    // The scene owns what it is given.
    virtual void AddMedia(TMedium* medium);
    virtual long GetDepth() const { return fDepth; }
    virtual void SetDepth(long depth);
    virtual TList<TMedium*>* GetMediaList() { return fMedia; }

protected:
    long fDepth = 0;
    TList<TMedium*>* fMedia = nullptr;
};
