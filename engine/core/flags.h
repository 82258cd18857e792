// The k_ flags: the flags word of scenes and media.
#pragma once

#include <cstdint>

enum : uint32_t {
    k_NoFlag = 0x0,
    k_DontDispose = 0x1,
    k_Preload = 0x2,
    k_Autoplay = 0x4,
    k_Autoshow = 0x8,
    k_Menubar = 0x10,
    k_Debug = 0x20,
    k_Graphical = 0x40,
    k_WantsIdle = 0x80,
    k_WantsNotify = 0x100,
    k_Opaque = 0x200,
    k_OpaqueHit = 0x400,
    k_Loop = 0x800,
    k_FastMedia = 0x1000,
    k_Preroll = 0x2000,
    k_LoadAll = 0x4000,
    k_Draggable = 0x8000,
    k_FlipX = 0x10000,
    k_FlipY = 0x20000,
    k_PlayAllFrames = 0x40000,
    k_DontUnload = 0x80000,
    k_DontUninit = 0x100000,
    k_Direct = 0x200000,
    k_DontHide = 0x400000,
};

// A medium a scrolling scene never selects. It has no name that ParseMediumFlags knows.
constexpr uint32_t k_NotSelectable = 0x800000;

// Media state bits the engine core reads.
enum : uint32_t {
    kMediumPlaying = 0x1,
    kMediumLoaded = 0x4,
    kMediumVisible = 0x80,
};
