// Stand-ins for the engine core's scene and medium tests: a medium and a rectangle graphic that
// log what reaches them, and a stage that records what a scene asks of it.
#pragma once

#include "engine/core/event.h"
#include "engine/core/medium.h"
#include "engine/core/scene.h"
#include "engine/core/scene_graphic.h"
#include "engine/core/scene_stage.h"
#include "engine/core/test_support.h"

#include <set>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string>& MediaLog() {
    static std::vector<std::string> log;
    return log;
}

// Logs its life-cycle steps and events as "name step"; Load and Unload set and clear the loaded bit.
template <class Base> class Probe : public Base {
public:
    template <class... Args> explicit Probe(const char* name, Args... args) : Base(args...) {
        this->SetScriptName(name);
    }
    void Load() override {
        Note("load");
        this->TBase::SetState(kMediumLoaded);
        Base::Load();
    }
    void Unload() override {
        Note("unload");
        this->TBase::ClearState(kMediumLoaded);
        Base::Unload();
    }
    void Kill() override {
        Note("kill");
        Base::Kill();
    }
    void Idle() override { Note("idle"); }
    void HandleEvent(TEvent* event, TMedium* hit) override {
        std::string who = hit ? hit->GetScriptName() : "-";
        Note("event " + std::to_string(event->GetType()) + " hit " + who);
        Base::HandleEvent(event, hit);
    }
    long DoAction(TAction action, void* params) override {
        if (action.Is("play") || action.Is("show")) {
            Note(action.GetName());
            return 1;
        }
        return Base::DoAction(action, params);
    }
    void Note(const std::string& what) {
        MediaLog().push_back(std::string(this->GetScriptName()) + " " + what);
    }
};

using ProbeMedium = Probe<TMedium>;

// A graphic that is its bounds, less an optional transparent hole (in its own coordinates).
class RectGraphic : public TGraphicMedium {
public:
    RectGraphic(TScene* owner, const TRect& bounds, uint32_t flags = 0, long tag = 0,
                const char* file = nullptr)
        : TGraphicMedium(file, long(flags | k_Graphical), owner, tag), fBounds(bounds) {}

    // The visible bit keeps the owner's VISIBLE list, as the graphic element does.
    void SetState(uint32_t v) override {
        TBase::SetState(v);
        if ((v & kMediumVisible) && fOwner)
            fOwner->SetVisibleMember(this, true);
    }
    void ClearState(uint32_t v) override {
        TBase::ClearState(v);
        if ((v & kMediumVisible) && fOwner)
            fOwner->SetVisibleMember(this, false);
    }
    void Show() { SetState(kMediumVisible); }
    void Hide() { ClearState(kMediumVisible); }

    bool IsType(uint32_t tag) const override { return tag == FourCC("GRPC") || TMedium::IsType(tag); }
    void GetBounds(TRect& out) const override { out = fBounds; }
    const char* GetCursor() const override { return fCursor; }
    bool HitTest(long x, long y, const TPixel& key) override {
        fLastKey = key;
        long lx = x - fBounds.x, ly = y - fBounds.y;
        if (lx < 0 || ly < 0 || lx >= fBounds.width || ly >= fBounds.height)
            return false;
        return !(lx >= fHole.x && ly >= fHole.y && lx < fHole.x + fHole.width && ly < fHole.y + fHole.height);
    }
    void Draw(TBuffer*, long dx, long dy, TRect src, TPixel) override {
        MediaLog().push_back(std::string(GetScriptName()) + " draw " + std::to_string(dx) + "," +
                             std::to_string(dy) + " src " + std::to_string(src.x) + "," +
                             std::to_string(src.y) + " " + std::to_string(src.width) + "x" +
                             std::to_string(src.height));
    }

    TRect fBounds;
    TRect fHole;
    const char* fCursor = nullptr;
    TPixel fLastKey;
};

using ProbeGraphic = Probe<RectGraphic>;

// Records invalidations and the cursors shown; the test sets the level, key and position.
class ProbeStage : public TSceneStage {
public:
    long GetCursorLevel() override { return fLevel; }
    TPixel GetBackgroundPixel() override { return fKey; }
    TPoint GetCursorPosition() override { return fCursorAt; }
    void Invalidate(const TRect& rect) override { fInvalid.push_back(rect); }
    const char* GetDefaultCursorName() override { return fDefaultCursor.c_str(); }
    bool ShowNamedCursor(const char* name) override {
        if (!fCursors.count(name))
            return false;
        fShown.push_back(name);
        return true;
    }

    long fLevel = 1;
    TPixel fKey = TPixel(0, 255, 0);
    TPoint fCursorAt;
    std::vector<TRect> fInvalid;
    std::string fDefaultCursor = "pointer";
    std::set<std::string> fCursors{"pointer", "hand", "grab"};
    std::vector<std::string> fShown;
};

// A clean log, the probe stage in place and no mouse-over or cursor graphic.
class SceneStageTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MediaLog().clear();
        fPrevious = SetSceneStage(&fStage);
        gMouseOverGraphic = nullptr;
        gCursorGraphic = nullptr;
    }
    void TearDown() override {
        SetSceneStage(fPrevious);
        gMouseOverGraphic = nullptr;
        gCursorGraphic = nullptr;
        EngineTest::TearDown();
    }

    ProbeStage fStage;
    TSceneStage* fPrevious = nullptr;
};

} // namespace testsupport
