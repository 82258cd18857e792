/*
 * Passes each scene request on to the application's stage, looking gStage up afresh at every call,
 * and gives a neutral answer while there is none. One pointer decides who answers; it starts at
 * this forwarding object, and replacing it redirects all callers of GetSceneStage at once.
 */
#include "engine/core/scene_stage.h"

#include "engine/display/stage.h"

namespace {

// The stage the application made. Before it exists (and after it is gone) the mouse is gated
// off and nothing is drawn.
class TDefaultSceneStage : public TSceneStage {
public:
    long GetCursorLevel() override { return gStage ? gStage->GetCursorLevel() : 0; }
    TPixel GetBackgroundPixel() override { return gStage ? gStage->GetBackgroundPixel() : TPixel(0, 255, 0); }
    TPoint GetCursorPosition() override { return gStage ? gStage->GetCursorPosition() : TPoint{}; }
    void Invalidate(const TRect& rect) override {
        if (gStage) {
            TRect r = rect;
            gStage->Invalidate(&r);
        }
    }
    const char* GetDefaultCursorName() override { return gStage ? gStage->GetDefaultCursorName() : ""; }
    bool ShowNamedCursor(const char* name) override {
        // A missing stage and an unknown name both end as null here, so gStage is used below only
        // when it exists.
        TCursor* cursor = gStage ? gStage->FindCursor(name) : nullptr;
        if (!cursor)
            return false;
        gStage->SetCursor(cursor);
        return true;
    }
};

TDefaultSceneStage gDefaultSceneStage;
TSceneStage* gSceneStage = &gDefaultSceneStage;

} // namespace

TSceneStage* GetSceneStage() {
    return gSceneStage;
}

TSceneStage* SetSceneStage(TSceneStage* stage) {
    TSceneStage* previous = gSceneStage;
    gSceneStage = stage ? stage : &gDefaultSceneStage;
    return previous;
}
