/*
 * Forwards drawing calls to the TCanvas held in the inherited fBuffer and tells the owner scene
 * what to redraw. A drawing call goes through Ready, which loads the element on demand, then uses
 * the stored pen, fill or font, then invalidates. Lines, shapes and buffer copies invalidate a
 * rectangle worked out from their arguments; text, regions and pictures invalidate the whole
 * element. Load and SetSize decide which canvas is held, and grouped elements may share one, so
 * drawing through one changes the pixels of the others.
 */
#include "engine/elements/canvas_element.h"

#include "engine/core/exceptions.h"
#include "engine/core/scene.h"
#include "engine/core/scene_stage.h"
#include "engine/display/stage.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// One side of GrowRect: a start and a signed extent.
void GrowSpan(int32_t& start, int32_t& extent, long m) {
    int64_t s = start, e = extent;
    // A negative extent runs back from start, so growing moves start up and the extent further
    // down: start 10, extent -5, m 2 gives 12 and -9.
    int64_t grown = e >= 0 ? e + 2 * m : e - 2 * m;
    s = e >= 0 ? s - m : s + m;
    // Shrinking past nothing flips the sign, which would turn the span to its other side, so it
    // becomes empty. The start keeps its full shift: start 0, extent 3, m -2 gives start 2, extent
    // 0.
    if ((e >= 0) != (grown >= 0))
        grown = 0;
    start = int32_t(s);
    extent = int32_t(grown);
}

} // namespace

TRect GrowRect(const TRect& r, long m) {
    TRect out = r;
    GrowSpan(out.x, out.width, m);
    GrowSpan(out.y, out.height, m);
    return out;
}

// The base class gets no picture path, so the size comes from the arguments; Load creates the
// canvas from it.
VLCanvas::VLCanvas(long w, long h, long x, long y, long flags, TScene* owner, long tag)
    : VLPicture(static_cast<const char*>(nullptr), x, y, flags, owner, tag), fPenColor(0, 0, 0),
      fFillColor(0, 0, 0), fTextColor(0, 0, 0) {
    fBounds.width = int32_t(w);
    fBounds.height = int32_t(h);
}

VLCanvas::~VLCanvas() = default;

bool VLCanvas::IsType(uint32_t tag) const {
    return tag == FourCC("CNVS") || VLPicture::IsType(tag);
}

uint32_t VLCanvas::GetTypeTag() const {
    return FourCC("CNVS");
}

TCanvas* VLCanvas::GetCanvas() const {
    return dynamic_cast<TCanvas*>(fBuffer);
}

void VLCanvas::Load() {
    if (IsLoaded())
        return;
    auto* sibling = fOwnCanvas ? nullptr : dynamic_cast<VLPicture*>(FindLoadedSibling());
    // The shared pixels may already hold a drawing, so this path takes over their size and returns
    // before Clear, which would wipe them for both elements.
    if (sibling) {
        ShareBuffer(sibling);
        TakeBufferSize();
        SetState(kMediumLoaded);
        RunScript(kLoadAction);
        return;
    }
    TCanvas* canvas = new TCanvas;
    if (!canvas)
        return;
    AdoptBuffer(canvas);
    if (fBounds.width > 0 && fBounds.height > 0)
        canvas->Create(fBounds.width, fBounds.height);
    if (gStage)
        canvas->SetPalette(gStage->GetPalette());
    // Marked loaded before the script runs, so drawing from the load script gets the canvas
    // through Ready instead of starting another Load.
    SetState(kMediumLoaded);
    Clear();
    RunScript(kLoadAction);
}

TCanvas* VLCanvas::Ready() {
    if (!IsLoaded())
        Load();
    return IsLoaded() ? GetCanvas() : nullptr;
}

void VLCanvas::InvalidateLocal(const TRect& r) {
    if (fOwner)
        fOwner->Invalidate(TRect(fBounds.x + r.x, fBounds.y + r.y, r.width, r.height));
}

// A wide pen paints outside the shape's rectangle; without the growth those edges would not be
// redrawn.
void VLCanvas::InvalidateDrawn(long x, long y, long w, long h) {
    InvalidateLocal(GrowRect(TRect(int32_t(x), int32_t(y), int32_t(w), int32_t(h)), fPenWidth));
}

void VLCanvas::SetPenSize(long width, long style) {
    fPenWidth = int32_t(width);
    fPenStyle = int32_t(style);
}

void VLCanvas::DrawLine(const TRect& r) {
    DrawLine(r.x, r.y, r.width, r.height);
}

void VLCanvas::DrawLine(const TPoint& a, const TPoint& b) {
    DrawLine(a.x, a.y, b.x, b.y);
}

void VLCanvas::DrawLine(long x, long y, long w, long h) {
    TCanvas* canvas = Ready();
    if (!canvas)
        return;
    canvas->DrawLine(int32_t(x), int32_t(y), int32_t(w), int32_t(h), fPenColor, fPenWidth, fPenStyle);
    InvalidateDrawn(x, y, w, h);
}

void VLCanvas::DrawRectangle(const TRect& r) {
    DrawRectangle(r.x, r.y, r.width, r.height);
}

void VLCanvas::DrawRectangle(const TPoint& a, const TPoint& b) {
    DrawRectangle(a.x, a.y, b.x, b.y);
}

void VLCanvas::DrawRectangle(long x, long y, long w, long h) {
    DrawShape(&TCanvas::DrawRectangle, x, y, w, h);
}

void VLCanvas::DrawEllipse(const TRect& r) {
    DrawEllipse(r.x, r.y, r.width, r.height);
}

void VLCanvas::DrawEllipse(const TPoint& a, const TPoint& b) {
    DrawEllipse(a.x, a.y, b.x, b.y);
}

void VLCanvas::DrawEllipse(long x, long y, long w, long h) {
    DrawShape(&TCanvas::DrawEllipse, x, y, w, h);
}

void VLCanvas::DrawShape(TShapeDraw draw, long x, long y, long w, long h) {
    TCanvas* canvas = Ready();
    if (!canvas)
        return;
    (canvas->*draw)(int32_t(x), int32_t(y), int32_t(w), int32_t(h), fPenColor, fPenWidth, fPenStyle,
                    fFillColor, fFillMode);
    InvalidateDrawn(x, y, w, h);
}

void VLCanvas::SetFont(const char* name, const TPixel& colour, long size, long bold, long alignment) {
    // The other attributes are stored even for a null name. The flag marks the missing font, since
    // the string cannot hold null and becomes empty.
    fHasFont = name != nullptr;
    fFontName = name ? name : "";
    fTextColor = colour;
    fFontSize = int32_t(size);
    fBold = int32_t(bold);
    fAlignment = int32_t(alignment);
}

// The results stay 0 when no canvas can be had, and each output pointer may be null. Unlike
// DrawText, a missing font does not stop the call: the canvas is passed a null name.
void VLCanvas::MeasureText(long* width, long* ascent, long* descent, const char* text) {
    int32_t w = 0, a = 0, d = 0;
    if (TCanvas* canvas = Ready())
        canvas->MeasureText(&w, &a, &d, text, GetFontName(), fFontSize, fBold);
    if (width)
        *width = w;
    if (ascent)
        *ascent = a;
    if (descent)
        *descent = d;
}

void VLCanvas::DrawText(long x, long y, const char* text) {
    if (!fHasFont)
        return;
    TCanvas* canvas = Ready();
    if (!canvas)
        return;
    canvas->DrawText(int32_t(x), int32_t(y), text, fFontName.c_str(), fTextColor, fFontSize, fBold,
                     fAlignment);
    InvalidateBounds();
}

void VLCanvas::DrawTextFormat(long x, long y, const char* format, ...) {
    if (!format)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DrawText(x, y, text);
}

void VLCanvas::PaintRegion(const TRegion* region, long a, long b, long c, const TPixel& colour, long mode) {
    TCanvas* canvas = Ready();
    if (!canvas)
        return;
    canvas->PaintRegion(region, int32_t(a), int32_t(b), int32_t(c), colour, int32_t(mode));
    InvalidateBounds();
}

void VLCanvas::DrawPictureFile(long x, long y, const char* path, long location) {
    TCanvas* canvas = Ready();
    if (!canvas)
        return;
    canvas->DrawPictureFile(int32_t(x), int32_t(y), path, int32_t(location));
    InvalidateBounds();
}

void VLCanvas::DrawImage(long x, long y, TImage* image) {
    TCanvas* canvas = Ready();
    if (!canvas)
        return;
    canvas->DrawImage(int32_t(x), int32_t(y), image);
    InvalidateBounds();
}

void VLCanvas::DrawMetafile(const char* path, long location, long x, long y, long w, long h) {
    TCanvas* canvas = Ready();
    if (!canvas)
        return;
    canvas->DrawMetafile(path, int32_t(location), int32_t(x), int32_t(y), int32_t(w), int32_t(h));
    InvalidateBounds();
}

void VLCanvas::DrawPicture(long x, long y, VLGraphic* picture) {
    TCanvas* canvas = Ready();
    if (!canvas || !picture)
        return;
    if (!picture->IsLoaded())
        picture->Load();
    if (!picture->IsLoaded())
        return;
    TRect bounds;
    picture->GetBounds(bounds);
    // The picture's drawing copies without clipping, so every edge is cut here, the left and top too.
    TRect src(0, 0, bounds.width, bounds.height);
    // Cutting the left edge moves the source start by the hidden part: a picture 4 wide at x -2
    // copies 2 columns, from source column 2 to canvas column 0.
    if (x < 0) {
        src.x = int32_t(-x);
        src.width -= src.x;
        x = 0;
    }
    if (y < 0) {
        src.y = int32_t(-y);
        src.height -= src.y;
        y = 0;
    }
    // x and y are at least 0 by now. Beyond the right or bottom edge the remainder is negative, as
    // 5 - 9 = -4, and the test below returns before Draw.
    src.width = int32_t(std::min<long>(src.width, canvas->GetWidth() - x));
    src.height = int32_t(std::min<long>(src.height, canvas->GetHeight() - y));
    if (src.width <= 0 || src.height <= 0)
        return;
    picture->Draw(canvas, x, y, src, GetSceneStage()->GetBackgroundPixel());
    InvalidateBounds();
}

void VLCanvas::CopyFromBuffer(long dx, long dy, long sx, long sy, long w, long h, TBuffer* source,
                              bool transparent, const TPixel& key, bool flipH, bool flipV) {
    TCanvas* canvas = Ready();
    if (!canvas || !source)
        return;
    // Cut the source rectangle at the source's edges, then the destination at the canvas's.
    auto clip = [](long& s, long& d, long& size, long limit) {
        // s is negative here, so subtracting it moves the other side forward: sx -3, dx 0 and w 4
        // become sx 0, dx 3 and w 1.
        if (s < 0) {
            size += s;
            d -= s;
            s = 0;
        }
        size = std::min(size, limit - s);
    };
    // The source pass may move dx and dy, so the canvas pass has to follow it. Where that pass
    // raises sx it shortens w by as much, so the rectangle stays inside the source.
    clip(sx, dx, w, source->GetWidth());
    clip(sy, dy, h, source->GetHeight());
    clip(dx, sx, w, canvas->GetWidth());
    clip(dy, sy, h, canvas->GetHeight());
    if (w <= 0 || h <= 0)
        return;
    source->DrawTo(canvas, int32_t(dx), int32_t(dy), int32_t(sx), int32_t(sy), int32_t(w), int32_t(h),
                   transparent, &key, flipH, flipV);
    InvalidateLocal(TRect(int32_t(dx), int32_t(dy), int32_t(w), int32_t(h)));
}

void VLCanvas::DrawBuffer(long x, long y, TBuffer* source, bool transparent, const TPixel& key, bool flipH,
                          bool flipV) {
    if (!source)
        return;
    CopyFromBuffer(x, y, 0, 0, source->GetWidth(), source->GetHeight(), source, transparent, key, flipH,
                   flipV);
}

void VLCanvas::StartRecording(TPointRecorder* recorder) {
    if (TCanvas* canvas = Ready())
        canvas->StartRecording(recorder);
}

void VLCanvas::StopRecording(TPointRecorder* recorder) {
    if (TCanvas* canvas = Ready())
        canvas->StopRecording(recorder);
}

void VLCanvas::SetSize(const TPoint& size) {
    SetSize(size.x, size.y);
}

void VLCanvas::SetSize(long w, long h) {
    if (IsLoaded()) {
        // Load returns at once while the element counts as loaded, so the state has to be cleared
        // before the call below.
        ClearState(kMediumLoaded);
        // A copy may still hold the canvas; it keeps it, only this element lets go.
        ReleaseBuffer();
    }
    fBounds.width = int32_t(w);
    fBounds.height = int32_t(h);
    // Without the flag Load could take a group member's canvas together with its size, undoing the
    // bounds just set. It is lowered afterwards so that later loads can share again.
    fOwnCanvas = true;
    Load();
    fOwnCanvas = false;
}

// Does not load: an element not yet loaded prints nothing, where a drawing call would first get it
// a canvas.
void VLCanvas::Print(bool showDialog, bool unused, bool centre, bool fit) {
    if (TCanvas* canvas = IsLoaded() ? GetCanvas() : nullptr)
        canvas->Print(showDialog, unused, centre, fit);
}

// The leading :: reaches the global function; without it the method would call itself.
void VLCanvas::PageSetup() {
    ::PageSetup();
}
