#include "engine/core/scene.h"

#include "engine/core/application.h"
#include "engine/core/debug.h"
#include "engine/core/medium.h"

TScene::TScene(long flags) {
    AssignFlags(uint32_t(flags));
    fMedia = new TList<TMedium*>;
    if (!fMedia)
        throw VLAllocFailedException(long(sizeof(TList<TMedium*>)));
    if (gApplication)
        gApplication->AddScene(this);
}

TScene::~TScene() {
    if (GetState() & kScenePlaying)
        Kill();
    if (GetState() & kSceneInitialised)
        Uninit();
    delete fMedia;
    if (gApplication)
        gApplication->RemoveScene(this);
}

void TScene::Play() {
    if (GetState() & kScenePlaying)
        return;
    SetState(kScenePlaying);
    if (!(GetState() & kSceneInitialised))
        Init();
    Load();
}

void TScene::Stop() {
    if (!(GetState() & kScenePlaying))
        return;
    SetState(kSceneStopPending);
    if (!(GetFlags() & k_DontDispose))
        Unload();
}

void TScene::Kill() {
    if (!(GetState() & (kScenePlaying | kSceneStopPending)))
        return;
    ClearState(kScenePlaying);
    if (!(GetFlags() & k_DontDispose))
        Unload();
}

long TScene::HandleEvent(TEvent*) {
    return 0;
}

void TScene::Idle() {
    if (!(GetState() & kScenePlaying))
        return;
    if (GetState() & kSceneStopPending)
        ClearState(kScenePlaying | kSceneStopPending);
}

void TScene::Init() {
    SetState(kSceneInitialised);
}

void TScene::Load() {
    SetState(kSceneLoaded);
}

void TScene::Unload() {
    if (GetState() & kSceneUnloading) {
        DebugPrintf("TScene: tried to Unload multiple times!");
        return;
    }
    SetState(kSceneUnloading);
    TListIteratorForward<TMedium*> it(fMedia);
    while (auto* node = it.Next())
        if (node->data->GetState() & kMediumLoaded)
            node->data->Unload();
    ClearState(kSceneLoaded);
    ClearState(kSceneUnloading);
}

void TScene::Uninit() {
    if (!(GetState() & kSceneInitialised))
        return;
    if (GetState() & kScenePlaying) {
        DebugPrintf("TScene: tried to Uninit while playing");
        return;
    }
    if (GetState() & kSceneUninitialising) {
        DebugPrintf("TScene: tried to Uninit multiple times!");
        return;
    }
    SetState(kSceneUninitialising);
    while (TListNode* node = fMedia->GetHead()) {
        TMedium* medium = static_cast<TList<TMedium*>::Node*>(node)->data;
        fMedia->RemoveNode(node);
        delete medium;
    }
    ClearState(kSceneInitialised);
    ClearState(kSceneUninitialising);
}

void TScene::AddMedia(TMedium* medium) {
    if (medium)
        fMedia->append(medium);
}

void TScene::SetDepth(long depth) {
    fDepth = depth;
    if (gApplication) {
        gApplication->RemoveScene(this);
        gApplication->AddScene(this);
    }
}
