/*
 * Prints a list of bitmaps as one job on the default printer, one page each. The bitmaps are
 * checked first, then each is turned into top-down words, fitted to the page and drawn. A single
 * status carries through all steps, so the first failure skips the rest and leads to an abort and
 * a message box.
 */
#include "host/inkjet.h"

#include "host/dialogs.h"

namespace host {
namespace {

bool IsWhole(const InkjetBitmap* b) {
    // The side limits keep the 64-bit size product far from overflow. Spare bytes are accepted,
    // missing ones are not.
    return b && b->width > 0 && b->height > 0 && b->width <= 65535 && b->height <= 65535 &&
           int64_t(b->bits.size()) >= b->RowBytes() * b->height;
}

// The bitmap as the print service takes it: 0x00RRGGBB, rows top down.
std::vector<uint32_t> TopDownPixels(const InkjetBitmap& b) {
    std::vector<uint32_t> out(size_t(b.width) * size_t(b.height));
    const int64_t rowBytes = b.RowBytes();
    for (int32_t y = 0; y < b.height; ++y) {
        // Output row 0 comes from the last stored row, height - 1.
        const uint8_t* row = b.bits.data() + (int64_t(b.height) - 1 - y) * rowBytes;
        uint32_t* to = out.data() + size_t(y) * size_t(b.width);
        for (int32_t x = 0; x < b.width; ++x)
            to[x] = uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    }
    return out;
}

int Tell(const char* text) {
    MessageBox(text, kInkjetCaption, kMB_OK | kMB_ICONEXCLAMATION);
    // Compares the pointer, not the text, so callers must pass the shared constants themselves.
    return text == kInkjetNoPrinterText ? kInkjetNoPrinter : kInkjetFailed;
}

} // namespace

void FitCentred(int32_t w, int32_t h, int32_t pw, int32_t ph, int32_t& x, int32_t& y, int32_t& fw,
                int32_t& fh) {
    x = y = fw = fh = 0;
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0)
        return;
    // The side that reaches the area's edge first sets the scale.
    if (int64_t(pw) * h <= int64_t(ph) * w) {
        // For 300 x 200 in 600 x 800, 600 * 200 is below 800 * 300, so the width fills: fw = 600,
        // fh = 400, y = 200.
        fw = pw;
        fh = int32_t(int64_t(pw) * h / w);
    } else {
        fh = ph;
        fw = int32_t(int64_t(ph) * w / h);
    }
    x = (pw - fw) / 2;
    y = (ph - fh) / 2;
}

int InkjetPrintImages(int count, const InkjetBitmap* const* bitmaps, const InkjetBlock*) {
    if (count <= 0 || !bitmaps)
        return kInkjetBadBitmap;
    // All bitmaps are checked before the printer is opened, so a bad one late in the list cannot
    // leave a half-printed job.
    for (int i = 0; i < count; ++i)
        if (!IsWhole(bitmaps[i]))
            return kInkjetBadBitmap;
    std::unique_ptr<PrintJob> job = OpenDefaultPrinter(PrintSettings{});
    if (!job)
        return Tell(kInkjetNoPrinterText);
    const PrintGeometry page = job->Geometry();
    int status = job->StartDocument("Picture");
    for (int i = 0; status == kPrintOk && i < count; ++i) {
        const InkjetBitmap& b = *bitmaps[i];
        const std::vector<uint32_t> pixels = TopDownPixels(b);
        int32_t x, y, w, h;
        FitCentred(b.width, b.height, page.width, page.height, x, y, w, h);
        status = job->StartPage();
        if (status == kPrintOk)
            status = job->DrawPicture(PrintPicture{pixels.data(), b.width, b.height, b.width}, x, y, w, h);
        if (status == kPrintOk)
            status = job->EndPage();
    }
    if (status == kPrintOk)
        status = job->EndDocument();
    if (status == kPrintOk)
        return kInkjetOk;
    // Ends the job before the message box waits for the user.
    job->Abort();
    return Tell(kInkjetFailedText);
}

} // namespace host
