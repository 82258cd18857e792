// The loading-progress overlay: a bar over a plate picture, shown only when a long load that
// blocks the window thread turns out to be slow (less than a quarter done half a second in).
#pragma once

#include "engine/core/scene.h"

#include <cstdint>

class GMTranslucentPicture;
class VLProgressBar;

class GMPreloadScene : public TScene {
public:
    explicit GMPreloadScene(long flags = 0);
    ~GMPreloadScene() override;

    // Arms the decision and hides the cursor; shows nothing. Twice without Stop keeps the first.
    void Play() override;
    // Ends the load: the decision is dropped, the overlay stopped, the cursor level restored.
    void Stop() override;
    void Kill() override;
    // Makes the bar and the plate, and centres the scene on the plate.
    void Init() override;
    void Uninit() override;

    // Initialises the scene when needed, then sets the bar's maximum.
    virtual void SetTotal(long total);
    // done items are finished; the first report at or after the deadline decides, once.
    virtual void SetProgress(long done);
    // On top of every scene, played, the plate and then the bar shown.
    void ShowOverlay();

    bool IsDecisionPending() const { return decisionPending; }
    VLProgressBar* GetBar() const { return bar; }
    GMTranslucentPicture* GetPlate() const { return plate; }

    // How long a load may take before the overlay decides, and the share done that keeps it away.
    static constexpr uint32_t kDelay = 500;
    static constexpr double kQuarter = 0.25;

private:
    void Finish(bool kill);

    GMTranslucentPicture* plate = nullptr;
    VLProgressBar* bar = nullptr;
    // The clock reading of the arming, and whether a decision is pending: apart from the deadline
    // so that a deadline at time 0, or across the clock's wrap, still counts.
    uint32_t deadline = 0;
    bool decisionPending = false;
    int32_t savedCursorLevel = 0;
    bool cursorSaved = false;
};
