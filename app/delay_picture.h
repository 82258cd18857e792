// A picture that shows a set time after it is asked to, and not at all when it is hidden,
// unloaded or killed before: the main menu's captions appear only once the pointer rests.
#pragma once

#include <cstdint>

#include "engine/elements/picture.h"

class GMDelayPicture : public VLPicture {
public:
    // Nothing is pending and nothing is read until a show.
    GMDelayPicture(const char* file, long x, long y, long flags, unsigned long delay, TScene* owner,
                   long tag);
    ~GMDelayPicture() override;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    // Each cancels a pending show first.
    void Unload() override;
    void Kill() override;
    // Shows the picture in the first idle pass at or after the due time.
    void Idle() override;
    // Hidden and not pending: the show becomes due delay ms from now and the picture joins its
    // scene's idle list; nothing is drawn yet. Otherwise nothing happens, so repeated asks keep
    // the first due time.
    void Show() override;
    void Hide() override;

    bool IsPending() const { return fPending; }

    uint32_t delay;
    uint32_t dueTime = 0; // the clock at which a pending show happens

private:
    void CancelShow();

    // Its own flag, so a due time that reads 0 on the wrapping clock still counts.
    bool fPending = false;
};
