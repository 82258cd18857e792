// The stand-in for the inkjet printing library: each bitmap it is handed goes on a page of its
// own on the default printer, through the print service, fitted to the printable area with its
// proportions kept and centred. A missing printer or a failed job is told in a message box.
#pragma once

#include <cstdint>
#include <vector>

#include "host/print.h"

namespace host {

// A 24-bit device-independent bitmap: rows bottom-up, each pixel blue, green, red, each row
// padded to a multiple of 4 bytes.
struct InkjetBitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bits;
    int64_t RowBytes() const { return (int64_t(width) * 3 + 3) / 4 * 4; }
};

// What the library is handed beside the bitmaps: the window that owns its boxes (0: none).
struct InkjetBlock {
    uintptr_t owner = 0;
};

enum : int { kInkjetOk = 0, kInkjetNoPrinter = -1, kInkjetFailed = -2, kInkjetBadBitmap = -3 };

constexpr const char* kInkjetCaption = "Inkjet Printing";
constexpr const char* kInkjetNoPrinterText = "There is no printer to print the picture on.";
constexpr const char* kInkjetFailedText = "The picture could not be printed.";

// Where a picture of w x h goes in a printable area of pw x ph: fitted, proportions kept, centred.
void FitCentred(int32_t w, int32_t h, int32_t pw, int32_t ph, int32_t& x, int32_t& y, int32_t& fw,
                int32_t& fh);

// Prints count bitmaps as one job; kInkjetOk when every page came out.
int InkjetPrintImages(int count, const InkjetBitmap* const* bitmaps, const InkjetBlock* block);

} // namespace host
