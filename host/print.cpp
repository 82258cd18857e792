/*
 * Turns paper settings into a printable size in device units, and holds print jobs to a fixed
 * order of steps. Each step checks the state, then calls its Do counterpart; a job goes from idle
 * into a document, in and out of pages, and ends as done, which no step leaves.
 */
#include "host/print.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

constexpr int32_t kMaxDpi = 2400;

// Rounds down, so 210 mm at 300 dpi gives 2480. The cap comes before the cast, as a double too
// large for int32_t makes the conversion undefined.
int32_t Units(double mm, int32_t dpi) {
    double units = std::floor(mm / 25.4 * dpi);
    return units < 1 ? 1 : static_cast<int32_t>(std::min(units, 1.0e6));
}

// Turns NaN, infinite and negative lengths into 0.
double NonNegative(double mm) {
    return std::isfinite(mm) && mm > 0 ? mm : 0.0;
}

} // namespace

PrintGeometry GeometryOf(const PrintSettings& settings) {
    int32_t dpi = settings.dpi > 0 ? std::min(settings.dpi, kMaxDpi) : 300;
    double w = NonNegative(settings.paperWidthMm), h = NonNegative(settings.paperHeightMm);
    // Swapped before the margins come off, so the left and right margins shorten the landscape
    // width.
    if (settings.orientation == PageOrientation::kLandscape)
        std::swap(w, h);
    w -= NonNegative(settings.marginLeftMm) + NonNegative(settings.marginRightMm);
    h -= NonNegative(settings.marginTopMm) + NonNegative(settings.marginBottomMm);
    return {Units(w, dpi), Units(h, dpi), dpi, dpi};
}

bool IsValidPicture(const PrintPicture& picture) {
    return picture.pixels != nullptr && picture.width > 0 && picture.height > 0 &&
           picture.stride >= picture.width;
}

PrintStatus PrintJobSteps::StartDocument(const std::string& name) {
    if (state_ != State::kIdle)
        return kPrintError;
    PrintStatus status = DoStartDocument(name);
    // A failed start leaves the state alone, so the caller may try again.
    if (status == kPrintOk)
        state_ = State::kInDocument;
    return status;
}

PrintStatus PrintJobSteps::StartPage() {
    if (state_ != State::kInDocument)
        return kPrintError;
    PrintStatus status = DoStartPage();
    if (status == kPrintOk)
        state_ = State::kInPage;
    return status;
}

PrintStatus PrintJobSteps::DrawPicture(const PrintPicture& picture, int32_t x, int32_t y, int32_t w,
                                       int32_t h) {
    if (state_ != State::kInPage || !IsValidPicture(picture))
        return kPrintError;
    if (w <= 0 || h <= 0)
        return kPrintOk; // nothing to cover
    return DoDrawPicture(picture, x, y, w, h);
}

PrintStatus PrintJobSteps::EndPage() {
    if (state_ != State::kInPage)
        return kPrintError;
    // Set before the call, so even a failed end leaves the page and the document can still be
    // ended or aborted.
    state_ = State::kInDocument;
    return DoEndPage();
}

PrintStatus PrintJobSteps::EndDocument() {
    if (state_ != State::kInDocument)
        return kPrintError;
    state_ = State::kDone;
    return DoEndDocument();
}

PrintStatus PrintJobSteps::Abort() {
    if (state_ != State::kInDocument && state_ != State::kInPage)
        return kPrintError;
    state_ = State::kDone;
    return DoAbort();
}

} // namespace host
