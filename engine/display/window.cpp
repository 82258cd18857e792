/*
 * Makes a host window usable as a pixel buffer by passing drawing calls to fImplementation. The
 * constructors make the handle, and Create then ties a primary surface to it; both must come
 * before copies that should reach the screen through DirectDraw. That surface spans the whole
 * screen, so CopyFrom and CopyAllFrom turn window points into screen points first, and the clipper
 * cuts the result to the window. Palette calls take effect at screen depth 1 alone, through the
 * surface's palette.
 */
#include "engine/display/window.h"

#include "engine/core/debug.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/palette.h"

// Makes no handle; TChildWin starts from this and then makes its own.
TWindow::TWindow(const char*) {}

TWindow::TWindow(long style, const char* title, long x, long y, long w, long h, long) {
    // The size is passed here and SetWindowPos below gives the place. On failure fHandle stays
    // null, which callers can check through GetHandle.
    fHandle = host::CreateWindow(title, host::DefWindowProc, int(w), int(h));
    if (!fHandle) {
        DebugMessage(-1, -1, "TWindow: Unable to create window");
        return;
    }
    // A popup starts hidden, as the system makes it, unless its style says visible.
    host::ShowWindow(fHandle, (uint32_t(style) & kWS_VISIBLE) != 0);
    host::SetWindowPos(fHandle, int32_t(x), int32_t(y), int32_t(w), int32_t(h), 0);
    Adopt(FourCC("WIND"));
}

TWindow::~TWindow() {
    if (gUseDirectDraw && fRestoresDisplay) {
        TDDBuffer display;
        display.RestoreDisplay();
    }
    if (fHandle) {
        host::Window* handle = fHandle;
        // Cleared first, so calls that arrive during the destruction find no handle.
        fHandle = nullptr;
        host::DestroyWindow(handle);
    }
}

void TWindow::Adopt(uint32_t kind) {
    SetKind(kind);
    if (fImplementation) {
        fImplementation->SetKind(kind);
        fImplementation->SetHasData(0);
    }
}

TDDBuffer* TWindow::GetSurfaceBuffer() const {
    return dynamic_cast<TDDBuffer*>(fImplementation);
}

bool TWindow::IsType(uint32_t code) {
    return code == FourCC("WIND") || TCommonBuffer::IsType(code);
}

// Takes no notice of the size with DirectDraw, since the primary surface is the whole screen. If
// the surface cannot be made, the old one is dropped and the reason reported when there is one.
void TWindow::Create(int32_t width, int32_t height) {
    TDDBuffer* impl = GetSurfaceBuffer();
    if (!gUseDirectDraw || !impl) {
        if (fImplementation)
            fImplementation->SetBits(nullptr);
        return;
    }
    if (!gDirectDraw) {
        DebugMessage(-1, -1, "TWindow:DirectDraw object not created when trying to create surface.");
        return;
    }
    host::SurfaceResult result = host::SurfaceResult::Ok;
    host::Surface* surface = gDirectDraw->CreatePrimarySurface(&result);
    if (!surface) {
        impl->SetSurface(nullptr);
        if (const char* reason = CreateSurfaceReason(result))
            DebugMessage(-1, -1, "%s", reason);
        return;
    }
    // The clipper keeps every copy inside what this window shows of the screen.
    surface->SetClipper(fHandle);
    impl->SetSurface(surface);
    // A grey ramp, so entry 7 holds (7, 7, 7) until palette colours replace it.
    host::PaletteEntry ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    impl->SetDirectDrawPalette(host::CreateLogicalPalette(ramp, 256));
    (void)width;
    (void)height;
    impl->SetBits(nullptr);
}

void TWindow::DrawTo(TBuffer* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                     bool transparent, const TPixel* key, bool flipH, bool flipV) {
    if (!fImplementation)
        return;
    // The window is the source here, so the source point is translated; CopyFrom translates the
    // destination.
    ToScreen(sx, sy);
    fImplementation->DrawTo(dest, dx, dy, sx, sy, w, h, transparent, key, flipH, flipV);
}

void TWindow::DrawAllTo(TBuffer* dest, int32_t dx, int32_t dy, bool transparent, const TPixel* key,
                        bool flipH, bool flipV) {
    if (fImplementation)
        fImplementation->DrawAllTo(dest, dx, dy, transparent, key, flipH, flipV);
}

void TWindow::CopyFrom(TBuffer* src, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                       bool transparent, const TPixel* key, bool flipH, bool flipV) {
    if (!fImplementation)
        return;
    ToScreen(dx, dy);
    fImplementation->CopyFrom(src, dx, dy, sx, sy, w, h, transparent, key, flipH, flipV);
}

void TWindow::CopyAllFrom(TBuffer* src, int32_t dx, int32_t dy, bool transparent, const TPixel* key,
                          bool flipH, bool flipV) {
    if (!fImplementation)
        return;
    ToScreen(dx, dy);
    fImplementation->CopyAllFrom(src, dx, dy, transparent, key, flipH, flipV);
}

// A range that leaves the 256 entries is refused whole, not cut: start 250 with count 10 ends at
// 260 and changes nothing. Start 5 with count 3 writes entries 5, 6 and 7, taken from the same
// places in the palette. The palette must not be null, which both callers check.
void TWindow::ShowPaletteEntries(TPalette* palette, long start, long count) {
    TDDBuffer* impl = GetSurfaceBuffer();
    if (!impl || !impl->GetDirectDrawPalette() || start < 0 || count <= 0 || start + count > 256)
        return;
    host::SetLogicalPaletteEntries(impl->GetDirectDrawPalette(), int(start), int(count),
                                   palette->GetPaletteEntries() + start);
}

// On a 256-colour screen the palette is what the screen shows; the window has no device context
// of its own here, so the screen surface's palette takes the colours.
void TWindow::SetPalette(TPalette* palette) {
    if (gScreenDepth != 1 || !palette || !fHandle)
        return;
    ShowPaletteEntries(palette, 0, 256);
}

void TWindow::AnimatePalette(TPalette* palette, long start, long count) {
    if (gScreenDepth != 1 || !palette || !fHandle)
        return;
    ShowPaletteEntries(palette, start, count);
}

void TWindow::SetSize(long w, long h) {
    if (!fHandle)
        return;
    // kSWP_NOMOVE makes the zero position ignored.
    host::SetWindowPos(fHandle, 0, 0, int32_t(w), int32_t(h), host::kSWP_NOMOVE);
}

void TWindow::SetPosition(long x, long y) {
    if (!fHandle)
        return;
    // kSWP_NOSIZE makes the zero size ignored.
    host::SetWindowPos(fHandle, int32_t(x), int32_t(y), 0, 0, host::kSWP_NOSIZE);
}

void TWindow::Show() {
    host::ShowWindow(fHandle, true);
}

void TWindow::Hide() {
    host::ShowWindow(fHandle, false);
}

void TWindow::SetWndProc(host::WindowProc proc) {
    host::SetWindowProc(fHandle, proc);
}

// Changes the point in place: in a window at (100, 50), (10, 20) becomes (110, 70). Without
// DirectDraw the point stays relative to the window.
void TWindow::ToScreen(int32_t& x, int32_t& y) {
    // Window surfaces are the whole screen's, so window points become screen points.
    if (gUseDirectDraw)
        host::ClientToScreen(fHandle, x, y);
}

void TWindow::ScreenToClient(TPoint* point) {
    if (point)
        host::ScreenToClient(fHandle, point->x, point->y);
}

void TWindow::ClientToScreen(TPoint* point) {
    if (point)
        host::ClientToScreen(fHandle, point->x, point->y);
}

TChildWin::TChildWin(TWindow* parent, long style, const char* title, long x, long y, long w, long h, long)
    : TWindow(title) {
    // Set before the handle is made, so even a child that fails leaves the display mode alone when
    // deleted.
    fRestoresDisplay = false;
    host::Window* parentHandle = parent ? parent->GetHandle() : nullptr;
    fHandle = host::CreateChildWindow(parentHandle, title, host::DefWindowProc, int(x), int(y), int(w),
                                      int(h), (uint32_t(style) & kWS_VISIBLE) != 0);
    if (!fHandle) {
        DebugMessage(-1, -1, "TChildWin: Unable to create window");
        return;
    }
    Adopt(FourCC("CHWN"));
    SetSize(w, h);
    SetPosition(x, y);
}

TChildWin::~TChildWin() {
    // The handle is null afterwards, so the base destructor does not destroy it a second time.
    if (fHandle) {
        host::Window* handle = fHandle;
        fHandle = nullptr;
        host::DestroyWindow(handle);
    }
}

bool TChildWin::IsType(uint32_t code) {
    return code == FourCC("CHWN") || TWindow::IsType(code);
}
