// The canvas element: a picture element whose pixels are a drawing canvas. It keeps a current
// pen, fill and font, offers the canvas's drawing in several argument forms and invalidates what
// each drawing touched. The slider, the progress bar and the scroll scene's highlight build on it.
#pragma once

#include "engine/display/canvas.h"
#include "engine/elements/picture.h"

#include <string>

class TImage;

// r grown by m on every side, the way rectangles grow here: a negative width grows toward the
// other side, a result that changes sign becomes 0; heights likewise.
TRect GrowRect(const TRect& r, long m);

class VLCanvas : public VLPicture {
public:
    VLCanvas(long w, long h, long x, long y, long flags, TScene* owner, long tag);
    ~VLCanvas() override;

    bool IsType(uint32_t tag) const override;
    uint32_t GetTypeTag() const override;
    // Shares a loaded copy's canvas, or makes one of the element's size cleared to the stage's
    // background colour (so undrawn pixels are transparent).
    void Load() override;

    virtual void SetPenColor(const TPixel& colour) { fPenColor = colour; }
    virtual void SetPenSize(long width, long style);
    virtual void SetFillColor(const TPixel& colour) { fFillColor = colour; }
    virtual void SetFillMode(long mode) { fFillMode = int32_t(mode); }
    virtual void DrawLine(const TRect& r);
    // From a to b: b's coordinates travel as the width and height, as the canvas takes them.
    virtual void DrawLine(const TPoint& a, const TPoint& b);
    virtual void DrawLine(long x, long y, long w, long h);
    virtual void DrawRectangle(const TRect& r);
    virtual void DrawRectangle(const TPoint& a, const TPoint& b);
    virtual void DrawRectangle(long x, long y, long w, long h);
    virtual void DrawEllipse(const TRect& r);
    virtual void DrawEllipse(const TPoint& a, const TPoint& b);
    virtual void DrawEllipse(long x, long y, long w, long h);
    // A null name makes DrawText draw nothing until another font is set.
    virtual void SetFont(const char* name, const TPixel& colour, long size, long bold, long alignment);
    virtual void MeasureText(long* width, long* ascent, long* descent, const char* text);
    // y is the baseline.
    virtual void DrawText(long x, long y, const char* text);
    // The text is cut at 255 characters.
    virtual void DrawTextFormat(long x, long y, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    virtual void PaintRegion(const TRegion* region, long a, long b, long c, const TPixel& colour, long mode);
    virtual void DrawPictureFile(long x, long y, const char* path, long location);
    virtual void DrawImage(long x, long y, TImage* image);
    virtual void DrawMetafile(const char* path, long location, long x, long y, long w, long h);
    // The picture's own drawing at (x, y), cut at this canvas's edges, the background colour left out.
    virtual void DrawPicture(long x, long y, VLGraphic* picture);
    // Clips to the source and to this canvas before copying, so any rectangle is safe.
    virtual void CopyFromBuffer(long dx, long dy, long sx, long sy, long w, long h, TBuffer* source,
                                bool transparent, const TPixel& key, bool flipH, bool flipV);
    virtual void DrawBuffer(long x, long y, TBuffer* source, bool transparent, const TPixel& key, bool flipH,
                            bool flipV);
    virtual void StartRecording(TPointRecorder* recorder);
    virtual void StopRecording(TPointRecorder* recorder);
    virtual void SetSize(const TPoint& size);
    // The drawing is lost: the canvas comes back cleared at the new size.
    virtual void SetSize(long w, long h);
    virtual void Print(bool showDialog, bool unused, bool centre, bool fit);

    // The page-setup dialog of every canvas's printing.
    static void PageSetup();

    TCanvas* GetCanvas() const;
    TPixel GetPenColor() const { return fPenColor; }
    long GetPenWidth() const { return fPenWidth; }
    long GetPenStyle() const { return fPenStyle; }
    TPixel GetFillColor() const { return fFillColor; }
    long GetFillMode() const { return fFillMode; }
    const char* GetFontName() const { return fHasFont ? fFontName.c_str() : nullptr; }

protected:
    // The canvas once loaded, or null when it cannot be.
    TCanvas* Ready();
    // r, in the element's coordinates, redrawn in the owner scene.
    void InvalidateLocal(const TRect& r);
    using TShapeDraw = void (TCanvas::*)(int32_t, int32_t, int32_t, int32_t, TPixel, int32_t, int32_t, TPixel,
                                         int32_t);
    // A filled and framed shape with the current pen and fill.
    void DrawShape(TShapeDraw draw, long x, long y, long w, long h);
    // The drawn shape's rectangle at the element's place, grown by the pen.
    void InvalidateDrawn(long x, long y, long w, long h);

    TPixel fPenColor;
    int32_t fPenWidth = 1;
    int32_t fPenStyle = kPenSolid;
    TPixel fFillColor;
    int32_t fFillMode = kFillSolid;
    int32_t fBold = 0;
    TPixel fTextColor;
    int32_t fAlignment = kAlignLeft;
    int32_t fFontSize = 12;
    std::string fFontName = "Arial";
    bool fHasFont = true;
    // Set while SetSize loads: the new size wins over a loaded copy's canvas.
    bool fOwnCanvas = false;
};
