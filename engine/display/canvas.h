// The drawing canvas: a drawing buffer on which lines, rectangles, ellipses, text in a named
// font, picture files, pictures in memory, metafiles and regions are drawn with the raster
// context, and whose whole content can be printed on one page. What is drawn is ordinary engine
// pixels that the stage composes like any other buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/memory.h"
#include "engine/display/palette_buffer.h"
#include "host/draw/fonts.h"
#include "host/draw/raster_region.h"

class TImage;

// Pen styles and fill modes of the draw operations.
enum : int32_t { kPenSolid = 0, kPenDashed = 1, kPenNone = 2 };
enum : int32_t {
    kFillSolid = 0,
    kFillForwardDiagonal = 1,
    kFillCross = 2,
    kFillDiagonalCross = 3,
    kFillBackwardDiagonal = 4,
    kFillHorizontal = 5,
    kFillVertical = 6,
    kFillNone = 7,
};
// Text alignments: left, right (placed like left: the box is exactly the text's width), centre.
enum : int32_t { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };

// A region to paint: a set of canvas pixels.
class TRegion : public THeapObject {
public:
    TRegion() = default;
    explicit TRegion(const host::RasterRegion& region) : fRegion(region) {}
    const host::RasterRegion& Get() const { return fRegion; }
    void Set(const host::RasterRegion& region) { fRegion = region; }

private:
    host::RasterRegion fRegion;
};

// Keeps the end points of the lines drawn while it is attached to a canvas. The list grows by
// 512 points at a time; a failed allocation while growing throws the int -1.
class TPointRecorder : public THeapObject {
public:
    struct Point {
        int32_t x = 0;
        int32_t y = 0;
    };
    static constexpr int32_t kGrowBy = 512;

    TPointRecorder() = default;
    virtual ~TPointRecorder();
    TPointRecorder(const TPointRecorder&) = delete;
    TPointRecorder& operator=(const TPointRecorder&) = delete;

    // Start empties the list; Stop keeps it for reading.
    virtual void Start();
    virtual void Stop();
    void Append(int32_t x, int32_t y);

    bool IsRecording() const { return fRecording; }
    int32_t GetCount() const { return fCount; }
    int32_t GetCapacity() const { return fCapacity; }
    const Point* GetPoints() const { return fPoints; }

private:
    Point* fPoints = nullptr;
    int32_t fCount = 0;
    int32_t fCapacity = 0;
    bool fRecording = false;
};

class TCanvas : public TPaletteBuffer {
public:
    TCanvas();
    ~TCanvas() override;

    bool IsType(uint32_t code) override;
    void Create(int32_t width, int32_t height) override;

    // A line from (x, y) to (x + w, y + h), the end point left out.
    virtual void DrawLine(int32_t x, int32_t y, int32_t w, int32_t h, TPixel colour, int32_t penWidth,
                          int32_t penStyle);
    // Filled unless the mode is kFillNone; framed penWidth one-pixel lines deep, inside the box.
    virtual void DrawRectangle(int32_t x, int32_t y, int32_t w, int32_t h, TPixel penColour, int32_t penWidth,
                               int32_t penStyle, TPixel fillColour, int32_t fillMode);
    virtual void DrawEllipse(int32_t x, int32_t y, int32_t w, int32_t h, TPixel penColour, int32_t penWidth,
                             int32_t penStyle, TPixel fillColour, int32_t fillMode);
    // One line of text with its baseline on y, starting at x (centred on x for kAlignCenter).
    virtual void DrawText(int32_t x, int32_t y, const char* text, const char* fontName, TPixel colour,
                          int32_t pointSize, int32_t bold, int32_t alignment);
    virtual void DrawPictureFile(int32_t x, int32_t y, const char* path, int32_t location);
    // The picture at (x, y), cut at the canvas's edges, the stage's background colour left out.
    virtual void DrawImage(int32_t x, int32_t y, TImage* image);
    // ".wmf" plays at the file's own coordinates; ".emf" is stretched into (x, y, w, h).
    virtual void DrawMetafile(const char* path, int32_t location, int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void PaintRegion(const TRegion* region, int32_t a, int32_t b, int32_t c, TPixel fillColour,
                             int32_t fillMode);
    virtual void MeasureText(int32_t* width, int32_t* ascent, int32_t* descent, const char* text,
                             const char* fontName, int32_t pointSize, int32_t bold);
    virtual void StartRecording(TPointRecorder* recorder);
    virtual void StopRecording(TPointRecorder* recorder);
    // The whole canvas on one page: through the print dialog or on the default printer, fit to
    // 90 % of the page, or at 72 canvas pixels to the inch, centred or at the page's corner.
    virtual void Print(bool showDialog, bool unused, bool centre, bool fit);

    TPointRecorder* GetRecorder() const { return fRecorder; }

private:
    void SelectPen(TPixel colour, int32_t width, int32_t style);
    void SelectBrush(TPixel colour, int32_t fillMode);
    bool SelectFont(const char* fontName, int32_t pointSize, int32_t bold);
    void RestoreInitialObjects(bool pen, bool brush, bool font);
    void Line(int64_t x0, int64_t y0, int64_t x1, int64_t y1);

    TPointRecorder* fRecorder = nullptr;
    // The context's first pen, brush and font while one the canvas made is selected.
    std::optional<host::RasterPen> fSavedPen;
    std::optional<host::RasterBrush> fSavedBrush;
    std::optional<std::shared_ptr<const host::Font>> fSavedFont;
    // The font last made, kept for the next text in the same font.
    std::string fFontFace;
    int32_t fFontHeight = 0;
    int32_t fFontWeight = 0;
    std::shared_ptr<const host::Font> fFont;
};

// The page-setup dialog on the settings Print uses; the choice is kept when confirmed.
void PageSetup();

namespace host {
struct PrintSettings;
}
// The printer and page settings the print and page-setup dialogs share.
host::PrintSettings& CanvasPrintSettings();
