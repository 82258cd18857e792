/*
 * Delays a picture's show by means of the scene's idle passes. Show notes the due time and asks
 * for idling, Idle measures the time gone by and then calls the base show, and Hide, Unload and
 * Kill drop a waiting show before they do their own work.
 */
#include "app/delay_picture.h"

#include "engine/core/flags.h"
#include "host/clock.h"

GMDelayPicture::GMDelayPicture(const char* file, long x, long y, long flags, unsigned long d, TScene* owner,
                               long tag)
    : VLPicture(file, x, y, flags, owner, tag), delay(uint32_t(d)) {}

GMDelayPicture::~GMDelayPicture() {
    fPending = false;
    dueTime = 0;
}

bool GMDelayPicture::IsType(uint32_t tag) const {
    return tag == FourCC("GMdp") || VLPicture::IsType(tag);
}

uint32_t GMDelayPicture::GetTypeTag() const {
    return FourCC("GMdp");
}

void GMDelayPicture::CancelShow() {
    ClearFlags(k_WantsIdle);
    fPending = false;
    dueTime = 0;
}

void GMDelayPicture::Show() {
    if (fPending || IsVisible())
        return;
    dueTime = host::Milliseconds() + delay;
    fPending = true;
    SetFlags(k_WantsIdle);
}

// Asked at 0xFFFFFF00 with a delay of 350, the due time wraps to 94. At clock 93 the difference is
// 349 and the picture waits.
void GMDelayPicture::Idle() {
    // The time since the ask, not the clock against the due time: right across the clock's wrap.
    if (fPending && uint32_t(host::Milliseconds() - (dueTime - delay)) >= delay) {
        CancelShow();
        VLPicture::Show();
    }
    VLPicture::Idle();
}

void GMDelayPicture::Hide() {
    CancelShow();
    VLPicture::Hide();
}

void GMDelayPicture::Unload() {
    CancelShow();
    VLPicture::Unload();
}

void GMDelayPicture::Kill() {
    CancelShow();
    VLPicture::Kill();
}
