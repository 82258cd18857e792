/*
 * Connects the stage's composition buffer with the window that shows it. The constructor makes the
 * window, and OpenWindow later fits it to the bounds, creates its surface, routes its events to
 * the event handler and creates the stage's own buffer. From then on creation and paint events
 * copy composition pixels to the window and present them unless a frame is in progress. A null
 * fWindow means there is no window, and the methods used later test for it.
 */
#include "engine/display/stage_window.h"

#include "engine/core/debug.h"
#include "engine/core/event.h"
#include "engine/core/event_handler.h"
#include "engine/core/flags.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/palette.h"
#include "engine/display/window.h"
#include "host/input.h"

namespace {

// The host's windows have their caption and frame outside the logical screen, so the client
// area is the whole window.
constexpr long kCaptionHeight = 0;
// Zero, so the size arithmetic in OpenWindow leaves the bounds as they are.
constexpr long kFrameWidth = 0;
constexpr long kFrameHeight = 0;

} // namespace

// A constructor cannot return failure, so a window without a handle is destroyed here and NewStage
// recognises the failure by the null window.
TWinStage::TWinStage(const char* name, long flags) : TStage(name, flags) {
    SetKind(FourCC("WSTG"));
    uint32_t style = (uint32_t(flags) & k_Menubar) ? (kWS_POPUP | kWS_CAPTION | kWS_SYSMENU | kWS_MINIMIZEBOX)
                                                   : (kWS_POPUP | kWS_SYSMENU);
    fWindow = new TWindow(long(style), GetName(), 0, 0, fStageWidth, fStageHeight, 0);
    if (fWindow->GetHandle()) {
        fWindow->Show();
        return;
    }
    DebugMessage(-1, -1, "TWinStage:: Could not create window");
    DestroyWindow();
}

TWinStage::~TWinStage() {
    // The window's destruction reaches the event handler while this is still a whole stage.
    DestroyWindow();
}

bool TWinStage::IsType(uint32_t code) {
    return code == FourCC("WSTG") || TStage::IsType(code);
}

void TWinStage::OpenWindow() {
    if (!fWindow)
        return;
    // One of the two sizing branches runs: a menu bar without DirectDraw moves the window up and
    // makes it taller by the caption, and the other combinations use the bounds directly.
    if (GetFlags() & k_Menubar) {
        if (!gUseDirectDraw) {
            fWindow->SetSize(fBounds.width, fBounds.height + kCaptionHeight);
            fWindow->SetPosition(fBounds.x, fBounds.y - kCaptionHeight);
        } else if (gFullScreen) {
            fBounds.width -= int32_t(kFrameWidth);
            fStageWidth -= int32_t(kFrameWidth);
            fBounds.height -= int32_t(kFrameHeight);
            fStageHeight -= int32_t(kFrameHeight);
        }
    }
    if (!(GetFlags() & k_Menubar) || gUseDirectDraw) {
        fWindow->SetSize(fBounds.width, fBounds.height);
        fWindow->SetPosition(fBounds.x, fBounds.y);
    }
    fWindow->Create(fBounds.width, fBounds.height);
    fWindow->SetWndProc(TEventHandler::WindowProc);
    // The copy keeps the stage's place and size, whatever Create does to fBounds.
    TRect bounds = fBounds;
    Create(bounds.width, bounds.height);
    fBounds = bounds;
    // What no scene covers shows the background rather than black.
    Fill(&fBackground);
}

void TWinStage::HandleWindowEvent(TEvent* event) {
    if (!event || !fWindow)
        return;
    switch (event->GetType()) {
    case kEventWindowCreated:
        // On a 256-colour screen the palette goes in before the pixels that are looked up through
        // it.
        if (gScreenDepth == 1)
            fWindow->SetPalette(fUseSecondPalette ? fSecondPalette : fStagePalette);
        CopyToWindow(TRect(0, 0, fBounds.width, fBounds.height));
        PresentUnlessInFrame();
        break;
    case kEventPaint: {
        host::WindowRect update;
        if (!host::GetUpdateRect(fWindow->GetHandle(), update))
            break;
        host::WindowRect paint = host::BeginPaint(fWindow->GetHandle());
        if (gScreenDepth == 1 && fUseSecondPalette)
            fWindow->SetPalette(fSecondPalette);
        CopyToWindow(TRect(paint.x, paint.y, paint.width, paint.height));
        host::EndPaint(fWindow->GetHandle());
        PresentUnlessInFrame();
        break;
    }
    default:
        break;
    }
}

// Keeps the 256 colours in fStagePalette rather than the caller's pointer. While the second
// palette is in use they are stored but not shown.
void TWinStage::SetPalette(TPalette* palette) {
    if (!palette) {
        DebugMessage(-1, -1, "tried to set invalid palette");
        return;
    }
    fStagePalette->SetFromRGBQuads(palette->GetRGBQuads(), 256);
    gCurrentPalette = fStagePalette;
    if (fUseSecondPalette)
        return;
    if (fWindow)
        fWindow->SetPalette(fStagePalette);
    if (fImplementation)
        fImplementation->SetPalette(fStagePalette);
    if (gUseDirectDraw && fWindow)
        fWindow->SetPalette(fStagePalette);
}

void TWinStage::SetSecondPalette(TPalette* palette) {
    if (!palette) {
        DebugMessage(-1, -1, "tried to set invalid palette");
        return;
    }
    fSecondPalette->SetFromRGBQuads(palette->GetRGBQuads(), 256);
    if (fWindow)
        fWindow->SetPalette(fSecondPalette);
    if (fImplementation)
        fImplementation->SetPalette(fSecondPalette);
}

void TWinStage::SetCursorPos(long x, long y) {
    // Needs the old position, so it runs before fCursorPos changes. The drawn cursor works in
    // client points; the system cursor gets screen points.
    MoveCursor(fCursorPos.x, fCursorPos.y, x, y);
    fCursorPos = TPoint{int32_t(x), int32_t(y)};
    TPoint screen = fCursorPos;
    if (fWindow)
        fWindow->ClientToScreen(&screen);
    host::SetCursorPos(screen.x, screen.y);
    PresentUnlessInFrame();
}

TStage* NewStage(const char* name, long flags) {
    auto* stage = new TWinStage(name, flags);
    if (stage && !stage->GetWindow()) {
        delete stage;
        return nullptr;
    }
    return stage;
}
