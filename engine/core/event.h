// Engine events: what the stage window's messages and the mouse poll become.
#pragma once

#include "engine/core/base.h"

#include <cstdint>

enum : long {
    kEventMouseDown = 101,
    kEventMouseUp = 102,
    kEventMouseMove = 103,
    kEventKeyDown = 201,
    kEventKeyUp = 202,
    kEventChar = 203,
    kEventActivated = 301,
    kEventDeactivated = 302,
    kEventCloseRequest = 303,
    kEventWindowDestroyed = 304,
    kEventWindowCreated = 401,
    kEventPaint = 402,
    kEventCloseForwarded = 403,
    kEventUser1 = 2000,
    kEventUser2 = 2001,
    kEventDropBegin = 2002,
    kEventFilesDropped = 2003,
    kEventDropFile = 2004,
    kEventDropEnd = 2005,
};

// The modifier and button mask every event carries. A right-hand key sets its generic bit too.
enum : uint32_t {
    kModCtrl = 0x100000,
    kModRightCtrl = 0x200000,
    kModAlt = 0x400000,
    kModRightAlt = 0x800000,
    kModShift = 0x1000000,
    kModRightShift = 0x2000000,
    kModLeftButton = 0x4000000,
    kModMiddleButton = 0x8000000,
    kModRightButton = 0x10000000,
};

// Built per call on the receiver's side of the handler; receivers copy what they keep.
class TEvent : public TBase {
public:
    void Set(long type, intptr_t x, intptr_t y, uint32_t time, uint32_t modifiers) {
        fType = type;
        fX = x;
        fY = y;
        fTime = time;
        fModifiers = modifiers;
        AssignState(modifiers);
    }

    long GetType() const { return fType; }
    intptr_t GetX() const { return fX; }
    intptr_t GetY() const { return fY; }
    uint32_t GetModifiers() const { return fModifiers; }
    uint32_t GetTime() const { return fTime; }

private:
    long fType = 0;
    intptr_t fX = 0; // a virtual-key code, a character, a drop handle or a path for some types
    intptr_t fY = 0;
    uint32_t fModifiers = 0;
    uint32_t fTime = 0;
};

uint32_t GetModifierState();
// 1 while the key is held, else 0.
long IsKeyDown(int virtualKey);
