/*
 * Keeps picture buffers in DirectDraw surfaces and looks after the one device that makes them.
 * CreateDirectDraw has to succeed before Create can give a buffer a surface. After that, Lock
 * exposes the pixels until Unlock, DrawTo copies between surfaces, and LoadFromImage goes by way
 * of a plain memory buffer. At the end RestoreDisplay must come before ReleaseDirectDraw, because
 * it needs the device to put the saved mode back. The screen mode query reads the same device, or
 * the global depth when DirectDraw is off.
 */
#include "engine/display/dd_buffer.h"

#include <new>

#include "engine/core/debug.h"
#include "engine/display/image.h"
#include "engine/display/palette.h"
#include "engine/display/window.h"
#include "host/debug.h"
#include "host/process.h"
#include "host/screen.h"

// The values this system runs with; the application's start-up sets them again, and decides
// full screen from its configuration.
bool gUseDirectDraw = true;
bool gFullScreen = false;
bool gSwitchDisplayMode = true;
int32_t gScreenWidth = 640;
int32_t gScreenHeight = 480;

// True from a successful start of the DirectDraw component until ReleaseDirectDraw stops it,
// whether or not a device was made in between.
bool gDirectDrawFactory = false;
host::DrawDevice* gDirectDraw = nullptr;
// The mode and window found by CreateDirectDraw before it switches anything; RestoreDisplay goes
// back to them.
TDisplayMode gSavedDisplayMode;
host::Window* gSavedDisplayWindow = nullptr;

namespace {

ScreenImpWin sScreen;

} // namespace

ScreenInterface* gScreenInterface = &sScreen;

bool ScreenInterface::Is565() {
    // What is thrown is a plain int, so a handler must catch int and not an exception class.
    if (!gScreenInterface)
        throw int(-1);
    return gScreenInterface->GetScreenMode() == kScreenMode565;
}

// With DirectDraw the device is asked on each call, so the answer follows a change of mode. A
// missing device and a failed query have codes of their own, apart from kScreenModeOther.
int32_t ScreenImpWin::GetScreenMode() {
    if (!gUseDirectDraw) {
        // Without DirectDraw a 16-bit display is always taken as 5-5-5.
        switch (gScreenDepth) {
        case 1:
            return kScreenMode8;
        case 2:
            return kScreenMode555;
        case 3:
            return kScreenMode24;
        case 4:
            return kScreenMode32;
        default:
            return kScreenModeOther;
        }
    }
    if (!gDirectDraw)
        return kScreenModeNoDirectDraw;
    int32_t width, height;
    host::PixelFormat format;
    if (gDirectDraw->GetDisplayMode(&width, &height, &format) != host::SurfaceResult::Ok)
        return kScreenModeFailed;
    // Indexed formats are settled first, since their pixels are palette numbers and the colour
    // masks do not matter. Only 8 bits counts as the palette mode.
    if (format.paletteIndexed)
        return format.bitCount == 8 ? kScreenMode8 : kScreenModeOther;
    switch (format.bitCount) {
    case 16:
        // The mask 0x7E0 covers bits 5 to 10, six bits of green. Any other 16-bit layout is
        // reported as 5-5-5.
        return format.greenMask == 0x7E0 ? kScreenMode565 : kScreenMode555;
    case 24:
        return kScreenMode24;
    case 32:
        return kScreenMode32;
    default:
        return kScreenModeOther;
    }
}

// Null means that DirectDraw is off, so the caller has to check. The new buffer has no surface
// until Create, SetSurface or LoadFromImage gives it one.
TSystemBuffer* NewSystemBuffer() {
    if (gUseDirectDraw)
        return new TDDBuffer;
    return nullptr;
}

// ---- TDDBuffer

TDDBuffer::TDDBuffer() {
    fKind = FourCC("DDBF");
    fHasData = 1;
    fLoadingBuffer = new TBuffer;
}

TDDBuffer::~TDDBuffer() {
    ReleaseSurface();
    delete fLoadingBuffer;
}

// Unlocks before deleting, and clears fBits and the locked state so that nothing points into the
// old surface. The palette goes too, so SetDirectDrawPalette has to come after Create or
// SetSurface, both of which pass through here.
void TDDBuffer::ReleaseSurface() {
    if (fSurface && fSurface->IsLocked())
        fSurface->Unlock();
    delete fSurface;
    fSurface = nullptr;
    host::DeleteLogicalPalette(fDDPalette);
    fDDPalette = nullptr;
    fBits = nullptr;
    ClearState(kBufferLocked);
}

// Takes ownership: the surface is deleted by the next ReleaseSurface. Null only drops the old
// surface and leaves fBounds as it was.
void TDDBuffer::SetSurface(host::Surface* surface) {
    ReleaseSurface();
    fSurface = surface;
    if (surface)
        fBounds = TRect(0, 0, surface->Width(), surface->Height());
}

// The buffer owns this palette from here on and deletes the one it held before.
void TDDBuffer::SetDirectDrawPalette(host::LogicalPalette* palette) {
    host::DeleteLogicalPalette(fDDPalette);
    fDDPalette = palette;
}

bool TDDBuffer::IsType(uint32_t code) {
    return code == FourCC("DDBF") || TBuffer::IsType(code);
}

// Null stands for a result without a text, and the caller then prints nothing more. The numbers
// belong to this function alone: InvalidParams is 3 here but 2 in Lock and DrawTo.
const char* CreateSurfaceReason(host::SurfaceResult r) {
    switch (r) {
    case host::SurfaceResult::InvalidObject:
        return "Reason 2";
    case host::SurfaceResult::InvalidParams:
        return "Reason 3";
    case host::SurfaceResult::InvalidCaps:
        return "Reason 7";
    case host::SurfaceResult::InvalidPixelFormat:
        return "1Reason 8";
    case host::SurfaceResult::OutOfMemory:
        return "Reason 13";
    default:
        return nullptr;
    }
}

void TDDBuffer::Create(int32_t width, int32_t height) {
    if (!gDirectDraw) {
        DebugPrintf("TDDBufferDirectDraw object not created when trying to create surface.");
        return;
    }
    // The old surface goes before the new one is tried, so after a failure the buffer has no
    // surface although fBounds already has the new size.
    ReleaseSurface();
    // fBounds keeps the width asked for while the surface is rounded up: 637 becomes 640, and 640
    // stays 640.
    fBounds = TRect(0, 0, width, height);
    // Surfaces are made a whole number of 4 pixels wide.
    int32_t surfaceWidth = width > 0 ? (width + 3) & ~3 : width;
    host::SurfaceResult result;
    fSurface = gDirectDraw->CreateSurface(surfaceWidth, height, &result);
    if (!fSurface) {
        DebugMessage(-1, -1, "Could not create DirectDraw surface");
        if (const char* reason = CreateSurfaceReason(result))
            DebugMessage(-1, -1, "%s", reason);
        return;
    }
    const host::PixelFormat& format = fSurface->Format();
    if (format.paletteIndexed)
        DebugPrintf("Pal8");
    host::SurfaceRect all{0, 0, width, height};
    // A failed clear is only reported; the surface is kept and usable.
    if (fSurface->ColorFill(&all, 0) != host::SurfaceResult::Ok)
        DebugMessage(-1, -1, "unable to clear buffer");
    fBits = nullptr;
}

// Locks do not nest: a second call is reported and ignored, and one Unlock ends the lock. Nothing
// is returned, so a caller learns of failure from IsLocked or a null fBits.
void TDDBuffer::Lock() {
    if (IsLocked()) {
        DebugMessage(-1, -1, "tried a double-lock");
        return;
    }
    if (!fSurface) {
        DebugMessage(-1, -1, "lock: no surface");
        return;
    }
    void* bits = nullptr;
    int32_t pitch = 0;
    host::SurfaceResult r = fSurface->Lock(&bits, &pitch);
    if (r != host::SurfaceResult::Ok) {
        DebugMessage(-1, -1, "Could not lock direct draw bits");
        switch (r) {
        case host::SurfaceResult::InvalidParams:
            DebugMessage(-1, -1, "Reason 2");
            break;
        case host::SurfaceResult::InvalidObject:
            DebugMessage(-1, -1, "Reason 3");
            break;
        case host::SurfaceResult::SurfaceBusy:
            DebugMessage(-1, -1, "Reason 4");
            break;
        case host::SurfaceResult::SurfaceLost:
            DebugMessage(-1, -1, "Reason 5");
            break;
        case host::SurfaceResult::OutOfMemory:
            DebugMessage(-1, -1, "Reason 7");
            break;
        default:
            break;
        }
        fBits = nullptr;
        return;
    }
    fBits = bits;
    // The pitch comes from the surface and can be more than width times pixel size, so rows must
    // be stepped by fRowBytes. It may differ from one lock to the next.
    fRowBytes = pitch;
    SetState(kBufferLocked);
}

void TDDBuffer::Unlock() {
    if (!IsLocked()) {
        DebugMessage(-1, -1, "tried a double-unlock");
        return;
    }
    if (!fSurface) {
        DebugMessage(-1, -1, "unlock: no surface");
        return;
    }
    // On failure the locked state and fBits stay as they are, so the buffer still counts as locked
    // and Unlock can be tried again.
    if (fSurface->Unlock() != host::SurfaceResult::Ok) {
        DebugMessage(-1, -1, "Could not unlock direct draw bits");
        return;
    }
    ClearState(kBufferLocked);
    fBits = nullptr;
}

// Chooses among three ways by destination: a memory buffer goes to TBuffer::DrawTo, a facade is
// asked to copy from this buffer, and a real TDDBuffer gets a surface blit, clipped at left and
// top.
void TDDBuffer::DrawTo(TBuffer* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                       bool transparent, const TPixel* key, bool flipH, bool flipV) {
    if (!dest)
        return;
    if (!dest->IsType(FourCC("DDBF"))) {
        TBuffer::DrawTo(dest, dx, dy, sx, sy, w, h, transparent, key, flipH, flipV);
        return;
    }
    auto* ddDest = dynamic_cast<TDDBuffer*>(dest);
    if (!ddDest) {
        // A facade answers "DDBF" but holds no surface: its CopyFrom hands its own on.
        dest->CopyFrom(this, dx, dy, sx, sy, w, h, transparent, key, flipH, flipV);
        return;
    }
    // Right and bottom are exclusive, one past the last pixel.
    host::SurfaceRect src{sx, sy, sx + w, sy + h};
    host::SurfaceRect dst{dx, dy, dx + w, dy + h};
    // Left and top edges before the origins move in, both sides alike; right and bottom edges
    // are left to the surface's own rectangle check.
    if (src.left < 0) {
        // Both left edges move by the same amount, so the sizes stay equal. With sx -5, dx 10 and
        // w 20, the source becomes 0 to 15 and the destination 15 to 30.
        dst.left -= src.left;
        src.left = 0;
    }
    if (src.top < 0) {
        dst.top -= src.top;
        src.top = 0;
    }
    if (dst.left < 0) {
        // The same in the other direction: with sx 0, dx -4 and w 20, the destination becomes 0 to
        // 16 and the source 4 to 20.
        src.left -= dst.left;
        dst.left = 0;
    }
    if (dst.top < 0) {
        src.top -= dst.top;
        dst.top = 0;
    }
    if (transparent && !key)
        return;
    uint32_t flags = 0;
    if (transparent && fSurface) {
        // The key is read at the width of a screen pixel: one palette byte, a 16-bit value, or the
        // 32-bit value for depths 3 and 4.
        uint32_t value = gScreenDepth == 1   ? key->bytes[0]
                         : gScreenDepth == 2 ? key->Value16()
                                             : key->Value32();
        // Low and high end of the key range are the same, so exactly one colour is left out.
        fSurface->SetSourceColorKey(value, value);
        flags |= host::kBltKeySource;
    }
    if (flipH)
        flags |= host::kBltMirrorLeftRight;
    if (flipV)
        flags |= host::kBltMirrorUpDown;

    // Only a lost surface leads to another try, after both sides have been restored where needed;
    // every other result returns at once. After a third loss the copy is given up without a
    // further message.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A destination without a surface is turned into InvalidObject, so it ends in the switch
        // like a failed blit instead of a null call.
        host::SurfaceResult r = ddDest->fSurface ? ddDest->fSurface->Blt(&dst, fSurface, &src, flags)
                                                 : host::SurfaceResult::InvalidObject;
        switch (r) {
        case host::SurfaceResult::Ok:
            return;
        case host::SurfaceResult::SurfaceLost:
            DebugMessage(-1, -1, "DDBuffer::DrawTo Lost surface");
            if (fSurface->IsLost() && fSurface->Restore() != host::SurfaceResult::Ok) {
                DebugMessage(-1, -1, "DDBuffer::DrawTo Could not restore surface");
                return;
            }
            if (ddDest->fSurface->IsLost() && ddDest->fSurface->Restore() != host::SurfaceResult::Ok) {
                DebugMessage(-1, -1, "DDBuffer::DrawTo Could not restore ddDest surface");
                return;
            }
            // This continues the for loop, not the switch, and so starts the next attempt.
            continue;
        case host::SurfaceResult::InvalidParams:
            DebugMessage(-1, -1, "Reason 2");
            return;
        case host::SurfaceResult::SurfaceBusy:
            DebugMessage(-1, -1, "Reason 4");
            return;
        case host::SurfaceResult::InvalidObject:
            DebugMessage(-1, -1, "Reason 5");
            return;
        case host::SurfaceResult::InvalidRect:
            DebugMessage(-1, -1, "2fail invalid rect: %ld %ld %ld %ld from %ld %ld %ld %ld", long(dst.left),
                         long(dst.top), long(dst.right), long(dst.bottom), long(src.left), long(src.top),
                         long(src.right), long(src.bottom));
            return;
        case host::SurfaceResult::Unsupported:
            DebugMessage(-1, -1, "3Reason 8");
            return;
        default:
            return;
        }
    }
}

void TDDBuffer::DrawAllTo(TBuffer* dest, int32_t dx, int32_t dy, bool transparent, const TPixel* key,
                          bool flipH, bool flipV) {
    DrawTo(dest, dx, dy, 0, 0, GetWidth(), GetHeight(), transparent, key, flipH, flipV);
}

int TDDBuffer::LoadFromImage(TImage* image) {
    if (!fLoadingBuffer || !image)
        return 0;
    // The loading buffer takes each picture at its own size, so a smaller picture after a larger
    // one does not bring the old picture's size and margins along.
    TPoint size;
    // The size is asked for before loading because the loading buffer must already have it when
    // the pixels arrive.
    image->GetSize(&size);
    if (fLoadingBuffer->GetWidth() != size.x || fLoadingBuffer->GetHeight() != size.y)
        fLoadingBuffer->Create(size.x, size.y);
    if (!fLoadingBuffer->LoadFromImage(image))
        return 0;
    // A surface that is large enough is kept: a 4 by 4 picture loaded into a 16 by 16 buffer
    // leaves the size at 16 and the pixels beyond the picture as they were.
    int32_t w = fLoadingBuffer->GetWidth(), h = fLoadingBuffer->GetHeight();
    // A surface too small for the picture is made anew rather than written past.
    if (!fSurface || GetWidth() < w || GetHeight() < h)
        Create(w, h);
    if (!fSurface)
        return 0;
    // The loading buffer is a plain TBuffer, so this runs TBuffer::DrawTo and not the surface blit
    // above.
    fLoadingBuffer->DrawTo(this, 0, 0, 0, 0, w, h, false, &gZeroPixel, false, false);
    return 1;
}

void TDDBuffer::SetPalette(TPalette* palette) {
    // Only one-byte pixels are palette numbers; at other depths the call changes nothing, not even
    // fPalette.
    if (gScreenDepth != 1)
        return;
    if (!palette) {
        DebugMessage(-1, -1, "tried to set 0 palette");
        return;
    }
    if (fDDPalette) {
        host::PaletteEntry entries[256];
        const host::PaletteEntry* source = palette->GetPaletteEntries();
        for (int i = 0; i < 256; ++i)
            entries[i] = {source[i].red, source[i].green, source[i].blue, 0};
        // A failure is only logged, and fPalette below still takes the new palette.
        if (host::SetLogicalPaletteEntries(fDDPalette, 0, 256, entries) != 256) {
            DebugMessage(-1, -1, "set entries invalid params");
            DebugMessage(-1, -1, "could not change DD palette");
        }
    }
    fPalette = palette;
}

namespace {

const char* CooperativeLevelText(host::SurfaceResult r) {
    switch (r) {
    case host::SurfaceResult::InvalidObject:
        return "error 1";
    case host::SurfaceResult::InvalidParams:
        return "error 2";
    case host::SurfaceResult::OutOfMemory:
        return "error 4";
    default:
        return nullptr;
    }
}

} // namespace

void TDDBuffer::CreateDirectDraw(TWindow* window) {
    if (!window)
        return;
    // The factory stands for the system component; without it nothing more can be made.
    if (!host::StartComponent(host::Component::kDirectDraw))
        return;
    // Set before the device is made, so that ReleaseDirectDraw stops the component even if one of
    // the next steps fails.
    gDirectDrawFactory = true;
    // A second creation replaces the first device rather than leaking it.
    delete gDirectDraw;
    gDirectDraw = new (std::nothrow) host::ScreenDevice;
    if (!gDirectDraw) {
        host::DebugOutput("1Create DirectDraw Failed");
        DebugPrintf("Create DirectDraw Failed");
        return;
    }
    // DirectDraw wants the cooperative level settled before the display mode is changed, so this
    // precedes SetDisplayMode.
    host::SurfaceResult r = gDirectDraw->SetCooperativeLevel(window->GetHandle(), gFullScreen);
    if (r != host::SurfaceResult::Ok) {
        if (const char* text = CooperativeLevelText(r))
            DebugMessage(-1, -1, "%s", text);
        delete gDirectDraw;
        // Back to null, which is how Create, GetScreenMode and RestoreDisplay tell that there is
        // no device.
        gDirectDraw = nullptr;
        return;
    }
    // Has to be read before the switch below; afterwards it would be the program's own mode that
    // RestoreDisplay returns to.
    gSavedDisplayMode = TDisplayMode();
    gDirectDraw->GetDisplayMode(&gSavedDisplayMode.width, &gSavedDisplayMode.height,
                                &gSavedDisplayMode.format);
    gSavedDisplayWindow = window->GetHandle();
    if (gFullScreen) {
        // gScreenDepth counts bytes and the device wants bits: 2 becomes 16.
        gDirectDraw->SetDisplayMode(gScreenWidth, gScreenHeight, uint32_t(gScreenDepth) * 8);
        TakeOverSystemPalette();
    }
}

void TDDBuffer::ReleaseDirectDraw() {
    // The device goes before the component it came from is stopped. A second call finds null and
    // false and does nothing.
    delete gDirectDraw;
    gDirectDraw = nullptr;
    if (gDirectDrawFactory)
        host::StopComponent(host::Component::kDirectDraw);
    gDirectDrawFactory = false;
}

void TDDBuffer::RestoreDisplay() {
    if (!gDirectDraw)
        return;
    if (gDirectDraw->SetDisplayMode(gSavedDisplayMode.width, gSavedDisplayMode.height,
                                    gSavedDisplayMode.format.bitCount) != host::SurfaceResult::Ok)
        host::DebugOutput("COULDN'T RESTORE DISPLAY!!!!!!!");
    // Full-screen control is given up only after the mode has been set back, while the window
    // still holds the display.
    if (gFullScreen)
        gDirectDraw->SetCooperativeLevel(gSavedDisplayWindow, false);
}
