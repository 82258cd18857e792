// The print service: page-setup and print dialogs, the default printer, and print jobs that take
// 32-bit pictures placed in device units. Where a picture goes on the page (fit, centre, plain) is
// the caller's choice; the job only draws it where it is told.
#pragma once

#include "host/file_dialogs.h"

#include <cstdint>
#include <memory>
#include <string>

namespace host {

// Results of each job step. The failures keep the spooler's codes, which the engine's printing
// diagnostics name.
enum PrintStatus : int {
    kPrintOk = 1,
    kPrintError = -1,
    kPrintAppAbort = -2,
    kPrintUserAbort = -3,
    kPrintOutOfDisk = -4,
    kPrintOutOfMemory = -5,
};

enum class PageOrientation { kPortrait, kLandscape };

// The shared printer and page settings. Dialogs start from them and update them when confirmed;
// a default-printer job takes its paper and orientation from them. `native` holds the backend's
// own settings (opaque; empty at start).
struct PrintSettings {
    std::string printerName;          // empty: the default printer
    std::string paperName = "iso_a4"; // PWG name
    double paperWidthMm = 210.0;      // portrait width
    double paperHeightMm = 297.0;     // portrait height
    PageOrientation orientation = PageOrientation::kPortrait;
    double marginTopMm = 6.35;
    double marginBottomMm = 6.35;
    double marginLeftMm = 6.35;
    double marginRightMm = 6.35;
    int32_t dpi = 300; // device units per inch of a job
    std::string native;
};

// The printable area of a page, in device units, and their resolution.
struct PrintGeometry {
    int32_t width = 0;
    int32_t height = 0;
    int32_t dpiX = 0;
    int32_t dpiY = 0;
};

// A 32-bit picture: width x height pixels 0x00RRGGBB (the top byte is ignored), rows top down,
// `stride` pixels apart.
struct PrintPicture {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
};

// One print job. Steps go in the order StartDocument, (StartPage, DrawPicture..., EndPage)...,
// EndDocument; Abort drops what was started. A step out of order answers kPrintError.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual PrintGeometry Geometry() const = 0;
    virtual PrintStatus StartDocument(const std::string& name) = 0;
    virtual PrintStatus StartPage() = 0;
    // Draws the picture stretched to (x, y, w, h) in device units of the printable area;
    // the part outside the page is cut.
    virtual PrintStatus DrawPicture(const PrintPicture& picture, int32_t x, int32_t y, int32_t w,
                                    int32_t h) = 0;
    virtual PrintStatus EndPage() = 0;
    virtual PrintStatus EndDocument() = 0;
    virtual PrintStatus Abort() = 0;
};

// The page-setup dialog (paper, orientation, margins; no printer choice). Confirmed: settings
// updated.
DialogOutcome ShowPageSetupDialog(PrintSettings& settings);

struct PrintDialogAnswer {
    DialogOutcome outcome = DialogOutcome::kCancelled;
    std::unique_ptr<PrintJob> job; // set when confirmed
};

// The print dialog (one page; no selection, no page ranges). Confirmed: settings updated and a
// job on the chosen printer.
PrintDialogAnswer ShowPrintDialog(PrintSettings& settings);

// A job on the system's default printer, or null when there is no default printer.
std::unique_ptr<PrintJob> OpenDefaultPrinter(const PrintSettings& settings);

// The printable area a job on these settings has: the oriented paper less its margins, at dpi.
PrintGeometry GeometryOf(const PrintSettings& settings);

// Checks the order of the job steps; every backend's job derives from it.
class PrintJobSteps : public PrintJob {
public:
    PrintStatus StartDocument(const std::string& name) final;
    PrintStatus StartPage() final;
    PrintStatus DrawPicture(const PrintPicture& picture, int32_t x, int32_t y, int32_t w, int32_t h) final;
    PrintStatus EndPage() final;
    PrintStatus EndDocument() final;
    PrintStatus Abort() final;

protected:
    enum class State { kIdle, kInDocument, kInPage, kDone };
    State state() const { return state_; }
    virtual PrintStatus DoStartDocument(const std::string& name) = 0;
    virtual PrintStatus DoStartPage() = 0;
    virtual PrintStatus DoDrawPicture(const PrintPicture& picture, int32_t x, int32_t y, int32_t w,
                                      int32_t h) = 0;
    virtual PrintStatus DoEndPage() = 0;
    virtual PrintStatus DoEndDocument() = 0;
    virtual PrintStatus DoAbort() = 0;

private:
    State state_ = State::kIdle;
};

// True when the picture's fields describe readable pixels.
bool IsValidPicture(const PrintPicture& picture);

} // namespace host
