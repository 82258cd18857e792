/*
 * Draws lines, shapes, text, pictures and metafiles on a canvas through the raster context of its
 * section, and prints the result. Drawing calls select a pen, brush or font, and the first
 * selection of each kind saves what the context held, so RestoreInitialObjects can put it back.
 * Selections mostly stay in place between calls; Create forgets the saved ones when the context is
 * replaced. End points of lines can also go to an attached point recorder. Printing and page setup
 * share one settings object for the whole process.
 */
#include "engine/display/canvas.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "engine/core/debug.h"
#include "engine/core/dialog_cursor.h"
#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/display/dib.h"
#include "host/dialogs.h"
#include "host/draw/metafile.h"
#include "host/print.h"

namespace {

// Metafiles larger than this are refused before anything is read.
constexpr int32_t kMaxMetafileBytes = 64 << 20;
// The page-setup dialog's error when it could not be shown at all.
constexpr int kDialogFailure = 0xFFFF;

// Far edges are computed in 64 bits, as x + w can pass the 32-bit range, and are then held at its
// ends instead of wrapping to the other side.
int32_t Clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The style starts as hatched, so the hatch cases only pick a pattern, while solid and hollow
// replace the style.
host::RasterBrush BrushFor(TPixel colour, int32_t fillMode) {
    host::RasterBrush brush;
    brush.color = TPaletteBuffer::ColorOfPixel(colour);
    brush.style = host::RasterBrushStyle::Hatched;
    switch (fillMode) {
    case kFillSolid:
        brush.style = host::RasterBrushStyle::Solid;
        break;
    case kFillForwardDiagonal:
        brush.hatch = host::RasterHatch::ForwardDiagonal;
        break;
    case kFillCross:
        brush.hatch = host::RasterHatch::Cross;
        break;
    case kFillDiagonalCross:
        brush.hatch = host::RasterHatch::DiagonalCross;
        break;
    case kFillBackwardDiagonal:
        brush.hatch = host::RasterHatch::BackwardDiagonal;
        break;
    case kFillHorizontal:
        brush.hatch = host::RasterHatch::Horizontal;
        break;
    case kFillVertical:
        brush.hatch = host::RasterHatch::Vertical;
        break;
    default: // kFillNone and modes without a meaning fill nothing
        brush.style = host::RasterBrushStyle::Hollow;
        break;
    }
    return brush;
}

// Any style other than dashed or none, unknown values included, draws solid.
host::RasterPenStyle PenStyleFor(int32_t style) {
    switch (style) {
    case kPenDashed:
        return host::RasterPenStyle::Dash;
    case kPenNone:
        return host::RasterPenStyle::None;
    default:
        return host::RasterPenStyle::Solid;
    }
}

// The text after the last dot of the file name (not of a folder), or null without one.
const char* ExtensionOf(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : nullptr;
}

enum class ReadResult { kOk, kNotOpened, kTooLarge };

// Fills bytes only on kOk. A negative length counts as a file that could not be opened, and the
// size limit is checked before any memory is taken.
ReadResult ReadWholeFile(const char* name, int32_t location, std::vector<uint8_t>& bytes) {
    TFile file(name, location, 0, 0, 0);
    if (!file.Open())
        return ReadResult::kNotOpened;
    const int32_t length = file.GetLength();
    if (length < 0)
        return ReadResult::kNotOpened;
    if (length > kMaxMetafileBytes)
        return ReadResult::kTooLarge;
    bytes.resize(size_t(length));
    // Read runs before this second resize, which then cuts the vector to the bytes that arrived.
    // After a short read the parsers never see the unread tail as data.
    bytes.resize(file.Read(bytes.data(), uint32_t(length)));
    return ReadResult::kOk;
}

// The names the printing diagnostics give a job step's result.
const char* PrintResultName(int which, int status) {
    static const char* const kNames[2][5] = {{"err1.1", "err1.2", "err1.3", "err1.4", "err1.def"},
                                             {"err2.1", "err2.2", "err2.3", "err2.4", "err2.def"}};
    const char* const* names = kNames[which];
    switch (status) {
    case host::kPrintError:
        return names[0];
    case host::kPrintOutOfDisk:
        return names[1];
    case host::kPrintOutOfMemory:
        return names[2];
    case host::kPrintUserAbort:
        return names[3];
    default:
        return names[4];
    }
}

} // namespace

// The object is created on the first call and lives until the program ends. Print and PageSetup
// both use this reference, so what the setup dialog stores is what the next print job opens with.
host::PrintSettings& CanvasPrintSettings() {
    static host::PrintSettings settings;
    return settings;
}

// ---- TPointRecorder

TPointRecorder::~TPointRecorder() {
    FreeMemory(fPoints);
}

// Drops the earlier points but keeps their array, so a second recording reuses the capacity
// already reached.
void TPointRecorder::Start() {
    fCount = 0;
    fRecording = true;
}

void TPointRecorder::Stop() {
    fRecording = false;
}

// Grows by a fixed step when full and throws -1 if the size would pass the 32-bit limit or memory
// runs out. The fields change only after the new array is filled, so a throw leaves the recorded
// points intact. The fRecording flag is not consulted here.
void TPointRecorder::Append(int32_t x, int32_t y) {
    if (fCount == fCapacity) {
        const int64_t capacity = int64_t(fCapacity) + kGrowBy;
        if (capacity > INT32_MAX / int64_t(sizeof(Point)))
            throw -1;
        auto* grown = static_cast<Point*>(AllocateMemory((unsigned long)(capacity * sizeof(Point))));
        if (!grown)
            throw -1;
        // The old points must be copied before the old array is freed below.
        if (fCount)
            std::memcpy(grown, fPoints, size_t(fCount) * sizeof(Point));
        FreeMemory(fPoints);
        fPoints = grown;
        fCapacity = int32_t(capacity);
    }
    fPoints[fCount++] = Point{x, y};
}

// ---- TCanvas

TCanvas::TCanvas() {
    fKind = FourCC("CNVS");
}

TCanvas::~TCanvas() {
    // Runs before the base class destructor, while the section and its context can still be
    // reached.
    RestoreInitialObjects(true, true, true);
}

// A canvas also answers to the codes of its base classes, so callers asking for a plainer buffer
// accept it.
bool TCanvas::IsType(uint32_t code) {
    return code == FourCC("CNVS") || TPaletteBuffer::IsType(code);
}

void TCanvas::Create(int32_t width, int32_t height) {
    host::RasterContext* before = GetRaster();
    TPaletteBuffer::Create(width, height);
    host::RasterContext* raster = GetRaster();
    // An unchanged context still carries the canvas's selections, so the saved originals must be
    // kept for it. Only a new context makes them obsolete.
    if (!raster || raster == before)
        return;
    // A new section comes with a fresh context: nothing the canvas selected is on it.
    fSavedPen.reset();
    fSavedBrush.reset();
    fSavedFont.reset();
    // Dash and hatch gaps show what lies under them, whether or not text was drawn before.
    raster->SetBackgroundMode(host::RasterBackgroundMode::Transparent);
}

// Needs a raster context; callers check for one first. Only the first selection saves the old pen:
// saving on every call would overwrite the original with one of the canvas's own pens.
void TCanvas::SelectPen(TPixel colour, int32_t width, int32_t style) {
    host::RasterContext* raster = GetRaster();
    if (!fSavedPen)
        fSavedPen = raster->Pen();
    host::RasterPen pen;
    pen.style = PenStyleFor(style);
    pen.width = width;
    pen.color = ColorOfPixel(colour);
    raster->SetPen(pen);
}

void TCanvas::SelectBrush(TPixel colour, int32_t fillMode) {
    host::RasterContext* raster = GetRaster();
    if (!fSavedBrush)
        fSavedBrush = raster->Brush();
    raster->SetBrush(BrushFor(colour, fillMode));
}

// Keeps one font and rebuilds it only when face, height or weight differs from the last request.
// Returns false only when no font can be made and none is selected; otherwise text falls back to
// the font already there. A null name asks for an empty face.
bool TCanvas::SelectFont(const char* fontName, int32_t pointSize, int32_t bold) {
    host::RasterContext* raster = GetRaster();
    const std::string face = fontName ? fontName : "";
    const int32_t height = host::FontHeightForPoints(pointSize);
    // Only the value 1 means bold; any other number, such as 2, gives the normal weight 400.
    const int32_t weight = bold == 1 ? 700 : 400;
    if (!fFont || face != fFontFace || height != fFontHeight || weight != fFontWeight) {
        std::shared_ptr<const host::Font> font = host::Font::Create({face, height, weight, false});
        if (!font)
            return raster->CurrentFont() != nullptr; // the selected font stays
        fFont = std::move(font);
        fFontFace = face;
        fFontHeight = height;
        fFontWeight = weight;
    }
    if (!fSavedFont)
        fSavedFont = raster->CurrentFont();
    // Needed even when the cached font matches, because a restore or a new context may have taken
    // it out of the raster.
    raster->SetFont(fFont);
    return true;
}

// Puts back only the chosen kinds, and only those that were saved. Clearing each saved value lets
// the next selection save afresh and makes a repeated call harmless. Without a context nothing is
// restored and the saved values stay.
void TCanvas::RestoreInitialObjects(bool pen, bool brush, bool font) {
    host::RasterContext* raster = GetRaster();
    if (!raster)
        return;
    if (pen && fSavedPen) {
        raster->SetPen(*fSavedPen);
        fSavedPen.reset();
    }
    if (brush && fSavedBrush) {
        raster->SetBrush(*fSavedBrush);
        fSavedBrush.reset();
    }
    if (font && fSavedFont) {
        raster->SetFont(*fSavedFont);
        fSavedFont.reset();
    }
}

void TCanvas::Line(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    host::RasterContext* raster = GetRaster();
    raster->MoveTo(Clamp32(x0), Clamp32(y0));
    raster->LineTo(Clamp32(x1), Clamp32(y1));
}

// Here w and h are offsets to the end point and may be negative. The recorder gets that end point
// even when there is no context to draw on, but never the start: from (10, 20) with offsets 5 and
// 0 it receives only (15, 20).
void TCanvas::DrawLine(int32_t x, int32_t y, int32_t w, int32_t h, TPixel colour, int32_t penWidth,
                       int32_t penStyle) {
    const int64_t ex = int64_t(x) + w, ey = int64_t(y) + h;
    if (GetRaster()) {
        SelectPen(colour, penWidth, penStyle);
        Line(x, y, ex, ey);
    }
    if (fRecorder)
        fRecorder->Append(Clamp32(ex), Clamp32(ey));
}

// The fill covers the whole rectangle first and the frame is drawn over it. FillRect takes its
// brush directly, so the selected brush does not change; only the frame selects a pen.
void TCanvas::DrawRectangle(int32_t x, int32_t y, int32_t w, int32_t h, TPixel penColour, int32_t penWidth,
                            int32_t penStyle, TPixel fillColour, int32_t fillMode) {
    host::RasterContext* raster = GetRaster();
    if (!raster)
        return;
    const int64_t right = int64_t(x) + w, bottom = int64_t(y) + h;
    if (fillMode != kFillNone)
        raster->FillRect({x, y, Clamp32(right), Clamp32(bottom)}, BrushFor(fillColour, fillMode));
    if (penStyle == kPenNone || penWidth <= 0)
        return;
    SelectPen(penColour, 1, penStyle);
    // The frame is penWidth one-pixel lines deep, going inward from each edge. Only the lines
    // that can reach the section are drawn, so a huge width costs no more than the canvas.
    const host::RasterImage& s = GetSection();
    auto visible = [&](int64_t edge, int64_t inward, int64_t limit, auto draw) {
        // Line i lies at edge + inward * i, for i from 0 to penWidth - 1.
        int64_t first = 0, last = penWidth; // [first, last)
        if (inward > 0) {
            first = std::max<int64_t>(first, -edge);
            last = std::min<int64_t>(last, limit - edge);
        } else {
            first = std::max<int64_t>(first, edge - limit + 1);
            last = std::min<int64_t>(last, edge + 1);
        }
        for (int64_t i = first; i < last; ++i)
            draw(edge + inward * i);
    };
    // Columns run from y to bottom and rows from x to right, so the lines of the four sides cross
    // in the corners.
    visible(x, 1, s.width, [&](int64_t col) { Line(col, y, col, bottom); });
    visible(right - 1, -1, s.width, [&](int64_t col) { Line(col, y, col, bottom); });
    visible(y, 1, s.height, [&](int64_t row) { Line(x, row, right, row); });
    visible(bottom - 1, -1, s.height, [&](int64_t row) { Line(x, row, right, row); });
}

// Unlike the rectangle, this leaves pen width and fill to the context: both are selected first,
// and a fill mode of none becomes a hollow brush. The selections stay in place afterwards.
void TCanvas::DrawEllipse(int32_t x, int32_t y, int32_t w, int32_t h, TPixel penColour, int32_t penWidth,
                          int32_t penStyle, TPixel fillColour, int32_t fillMode) {
    host::RasterContext* raster = GetRaster();
    if (!raster)
        return;
    SelectPen(penColour, penWidth, penStyle);
    SelectBrush(fillColour, fillMode);
    raster->Ellipse(x, y, Clamp32(int64_t(x) + w), Clamp32(int64_t(y) + h));
}

void TCanvas::DrawText(int32_t x, int32_t y, const char* text, const char* fontName, TPixel colour,
                       int32_t pointSize, int32_t bold, int32_t alignment) {
    host::RasterContext* raster = GetRaster();
    if (!raster || !text || !SelectFont(fontName, pointSize, bold))
        return;
    raster->SetTextColor(ColorOfPixel(colour));
    raster->SetBackgroundMode(host::RasterBackgroundMode::Transparent);
    const host::RasterTextExtent extent = raster->MeasureText(text);
    // Without centring, x is the left edge of the text. Centred text 21 wide moves left by 10, as
    // the half is rounded down.
    int64_t left = x;
    if (alignment == kAlignCenter)
        left -= extent.width / 2;
    // The box moves up by the ascent, so y is the baseline.
    const int64_t top = int64_t(y) - (extent.height - extent.descent);
    raster->TextOut(Clamp32(left), Clamp32(top), text);
}

// Each output pointer may be null. A null text is measured as an empty one, and without a context
// or font the outputs get the values of a freshly made extent. Measuring selects the font and
// leaves it selected.
void TCanvas::MeasureText(int32_t* width, int32_t* ascent, int32_t* descent, const char* text,
                          const char* fontName, int32_t pointSize, int32_t bold) {
    host::RasterContext* raster = GetRaster();
    host::RasterTextExtent extent;
    if (raster && SelectFont(fontName, pointSize, bold))
        extent = raster->MeasureText(text ? text : "");
    if (width)
        *width = extent.width;
    if (ascent)
        *ascent = extent.ascent;
    if (descent)
        *descent = extent.descent;
}

void TCanvas::DrawPictureFile(int32_t x, int32_t y, const char* path, int32_t location) {
    // Handled apart from a failed load, because that message prints the path.
    if (!path) {
        DebugPrintf("TCanvas: could not load picture");
        return;
    }
    bool ok = false;
    TDib picture(path, location, &ok, true);
    if (!ok) {
        DebugPrintf("'%s' TCanvas: could not load picture", path);
        return;
    }
    DrawImage(x, y, &picture);
}

// Converts the image to a buffer in the screen format first, then copies the part that falls on
// the canvas. The cutting is essential: the buffer copy refuses a rectangle that leaves either
// side instead of trimming it, so one column too many would lose the whole picture.
void TCanvas::DrawImage(int32_t x, int32_t y, TImage* image) {
    if (!image || !GetRaster())
        return;
    TBuffer picture;
    if (!picture.LoadFromImage(image))
        return;
    // Cut on all four edges: a picture partly left of or above the canvas keeps its visible part.
    const int64_t sx = std::max<int64_t>(0, -int64_t(x)), sy = std::max<int64_t>(0, -int64_t(y));
    const int64_t dx = std::max<int64_t>(0, x), dy = std::max<int64_t>(0, y);
    const int64_t w = std::min<int64_t>(picture.GetWidth() - sx, GetWidth() - dx);
    const int64_t h = std::min<int64_t>(picture.GetHeight() - sy, GetHeight() - dy);
    if (w <= 0 || h <= 0)
        return;
    TPixel key;
    // The key's address is passed on in either case; the keyed flag decides whether it is used.
    const bool keyed = StageKeyPixel(&key);
    picture.DrawTo(this, int32_t(dx), int32_t(dy), int32_t(sx), int32_t(sy), int32_t(w), int32_t(h), keyed,
                   &key, false, false);
}

// The extension, compared without regard to case, picks the player; a path with another extension
// or none is ignored without a message. Position and size reach only the enhanced format, so they
// have no effect on a "wmf" file.
void TCanvas::DrawMetafile(const char* path, int32_t location, int32_t x, int32_t y, int32_t w, int32_t h) {
    host::RasterContext* raster = GetRaster();
    const char* extension = path ? ExtensionOf(path) : nullptr;
    if (!raster || !extension)
        return;
    const bool windows = strcasecmp(extension, "wmf") == 0;
    if (!windows && strcasecmp(extension, "emf") != 0)
        return;
    std::vector<uint8_t> bytes;
    ReadResult read;
    if (windows) {
        read = ReadWholeFile(path, location, bytes);
    } else {
        // Here the search for the file is done first, so the result is opened exactly as given.
        // Its name is copied into a string so that the read does not depend on the storage behind
        // the returned pointer.
        const char* found = FindMediaFile(path, location, true);
        read = found ? ReadWholeFile(std::string(found).c_str(), kLocationAsGiven, bytes)
                     : ReadResult::kNotOpened;
    }
    if (read == ReadResult::kNotOpened) {
        DebugMessage(-1, -1, "TCanvas: could not open metafile %s", path);
        return;
    }
    // The player finds the header itself (at the start, or after the placeable header) and
    // checks every record against the bytes read.
    host::MetafileResult result;
    // An oversized file was never read, so it is reported as an opening error, like a file that is
    // not a metafile.
    if (read == ReadResult::kTooLarge)
        result.status = host::MetafileStatus::NotMetafile;
    else if (windows)
        result = host::PlayWindowsMetafile(*raster, bytes);
    else
        result = host::PlayEnhancedMetafile(*raster, bytes,
                                            {x, y, Clamp32(int64_t(x) + w), Clamp32(int64_t(y) + h)});
    if (result.status == host::MetafileStatus::NotMetafile)
        DebugMessage(-1, -1, "TCanvas: error opening %s", path);
    else if (result.status == host::MetafileStatus::Damaged)
        DebugMessage(-1, -1, "TCanvas: error playing %s", path);
}

// The region carries its own coordinates; the three unnamed numbers are ignored.
void TCanvas::PaintRegion(const TRegion* region, int32_t, int32_t, int32_t, TPixel fillColour,
                          int32_t fillMode) {
    host::RasterContext* raster = GetRaster();
    if (!raster || !region) {
        DebugPrintf("%s(%d):PaintRgn failed", "canvas.cpp", __LINE__);
        return;
    }
    SelectBrush(fillColour, fillMode);
    raster->PaintRegion(region->Get());
    // Unlike the shape calls, this puts the context back at once. An earlier call's pen goes too,
    // although no pen is selected here; the font is left alone.
    RestoreInitialObjects(true, true, false);
}

// The canvas only borrows the recorder, and DrawLine uses it until StopRecording, so it must live
// that long. Starting a second one replaces the first without stopping it, and null just detaches.
void TCanvas::StartRecording(TPointRecorder* recorder) {
    fRecorder = recorder;
    if (recorder)
        recorder->Start();
}

// Detaches whatever recorder is attached, even if the argument is a different one or null; only
// the argument is stopped.
void TCanvas::StopRecording(TPointRecorder* recorder) {
    fRecorder = nullptr;
    if (recorder)
        recorder->Stop();
}

// Takes the picture before any dialog opens, then runs the job as a chain in which each step needs
// the one before. The first failure is kept in failed, skips the remaining steps and ends in the
// message box. The unnamed flag is ignored, and centre matters only when fit is false.
void TCanvas::Print(bool showDialog, bool, bool centre, bool fit) {
    const TBitmapCopy bitmap = MakeCompatibleBitmap();
    host::PrintSettings& settings = CanvasPrintSettings();

    std::unique_ptr<host::PrintJob> job;
    if (showDialog) {
        host::PrintDialogAnswer answer;
        {
            DialogCursorScope cursor;
            answer = host::ShowPrintDialog(settings);
        }
        // Cancelling ends quietly; a dialog that failed, or a printer that cannot take the
        // page, leaves no job and fails below.
        if (answer.outcome == host::DialogOutcome::kCancelled ||
            answer.outcome == host::DialogOutcome::kClosedByExtra)
            return;
        if (answer.outcome == host::DialogOutcome::kFailed)
            DebugPrintf("error %d", kDialogFailure);
        job = std::move(answer.job);
    } else {
        job = host::OpenDefaultPrinter(settings);
    }

    // Without a printer the document cannot start.
    const host::PrintGeometry page = job ? job->Geometry() : host::PrintGeometry{};
    // A missing job becomes kPrintError, so it takes the same failure path as a printer that
    // refuses. This also means a successful start implies that job is not null, which the calls
    // below rely on.
    const int startDocument = job ? job->StartDocument("Document") : host::kPrintError;
    int failed = startDocument == host::kPrintOk ? host::kPrintOk : startDocument;
    if (failed == host::kPrintOk)
        failed = job->StartPage();

    if (failed == host::kPrintOk) {
        // The printable box is 90 percent of the page, centred: a page 2400 wide gives 2160 and a
        // margin of 120.
        const int32_t w90 = int32_t(page.width * 0.9), h90 = int32_t(page.height * 0.9);
        const int32_t mx = (page.width - w90) / 2, my = (page.height - h90) / 2;
        if (bitmap.pixels.empty()) {
            DebugPrintf("There is no dib to print");
            failed = host::kPrintError;
        } else {
            // With fit the picture is stretched over the whole box, whatever its own proportions.
            int32_t x = mx, y = my, w = w90, h = h90;
            if (!fit) {
                // 72 canvas pixels to the inch.
                w = int32_t(double(page.dpiX) / 72.0 * bitmap.width);
                h = int32_t(double(page.dpiY) / 72.0 * bitmap.height);
                x = centre ? (w90 - w) / 2 + mx : 0;
                y = centre ? (h90 - h) / 2 + my : 0;
            }
            const host::PrintPicture picture{bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.width};
            failed = job->DrawPicture(picture, x, y, w, h);
            if (failed != host::kPrintOk) {
                DebugPrintf("Stretch error!!!! %d", failed);
                DebugPrintf("Stretchto %d, %d, %d, %d", mx, my, w90, h90);
            }
        }
        if (failed == host::kPrintOk)
            failed = job->EndPage();
        // Only a page that ended properly closes the document; after any failure the job must stay
        // open for the Abort below.
        if (failed == host::kPrintOk)
            failed = job->EndDocument();
    }
    if (failed == host::kPrintOk)
        return;

    // A job that started and then failed is dropped, so no blank or half page comes out.
    if (startDocument == host::kPrintOk)
        job->Abort();
    DebugPrintf("%s", PrintResultName(0, startDocument));
    // If the start succeeded, this names the later step's failure: running out of disk afterwards
    // logs "err1.def" and then "err2.2". If the start itself failed, both lines describe that
    // status.
    DebugPrintf("%s", PrintResultName(1, startDocument == host::kPrintOk ? failed : startDocument));
    ShowDialogMessage("Sorry, your picture couldn't be printed.", "Printing Problem",
                      host::kMB_ICONHAND | host::kMB_SYSTEMMODAL);
}

// Passes the shared settings to the dialog by reference, so there is nothing to hand back to
// Print.
void PageSetup() {
    host::DialogOutcome outcome;
    {
        DialogCursorScope cursor;
        outcome = host::ShowPageSetupDialog(CanvasPrintSettings());
    }
    // Every outcome except confirmation is logged: a dialog that could not be shown as 65535, and
    // the others, such as cancelling, as 0.
    if (outcome != host::DialogOutcome::kConfirmed)
        DebugPrintf("error %d", outcome == host::DialogOutcome::kFailed ? kDialogFailure : 0);
}
