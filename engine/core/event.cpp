/*
 * Reads the keyboard and mouse buttons at the moment of the call and packs them into the mask that
 * events carry.
 */
#include "engine/core/event.h"

#include "host/input.h"

namespace {
bool Held(int vk) {
    return host::GetAsyncKeyState(vk) != 0;
}
} // namespace

uint32_t GetModifierState() {
    using namespace host;
    uint32_t mask = 0;
    if (Held(kVK_LCONTROL) || Held(kVK_RCONTROL) || Held(kVK_CONTROL))
        mask |= kModCtrl;
    // The right key alone sets both bits: 0x100000 | 0x200000 gives 0x300000.
    if (Held(kVK_RCONTROL))
        mask |= kModCtrl | kModRightCtrl;
    if (Held(kVK_LMENU) || Held(kVK_RMENU) || Held(kVK_MENU))
        mask |= kModAlt;
    if (Held(kVK_RMENU))
        mask |= kModAlt | kModRightAlt;
    if (Held(kVK_LSHIFT) || Held(kVK_RSHIFT) || Held(kVK_SHIFT))
        mask |= kModShift;
    if (Held(kVK_RSHIFT))
        mask |= kModShift | kModRightShift;
    if (Held(kVK_LBUTTON))
        mask |= kModLeftButton;
    if (Held(kVK_MBUTTON))
        mask |= kModMiddleButton;
    if (Held(kVK_RBUTTON))
        mask |= kModRightButton;
    return mask;
}

long IsKeyDown(int virtualKey) {
    // Only bit 0x8000 counts, so no other bit makes a key look held.
    return (host::GetAsyncKeyState(virtualKey) & 0x8000) ? 1 : 0;
}
