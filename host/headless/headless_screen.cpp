/*
 * Stands in for a display by appending window copies and presented frames to two lists held in a
 * single shared object. InstallScreen makes that object the screen driver, after which the readers
 * hand out references to its live lists, so later copies, frames or a clear show through them.
 */
#include "host/headless/headless_screen.h"

#include <cstring>

namespace host::headless {
namespace {

class HeadlessScreen final : public ScreenDriver {
public:
    void Copied(Window* window, const SurfaceRect& rect) override {
        if (recording)
            copies.push_back({window, rect});
    }
    void Present(const uint8_t* bits, int32_t pitch, int32_t width, int32_t height, const PixelFormat& format,
                 int32_t top, int32_t bottom) override {
        if (!recording)
            return;
        ScreenFrame frame;
        frame.width = width;
        frame.height = height;
        frame.pitch = pitch;
        frame.format = format;
        frame.top = top;
        frame.bottom = bottom;
        // Keeps the whole picture, not just rows top to bottom, so Pixel can read any row after
        // the caller reuses its buffer.
        frame.pixels.assign(bits, bits + size_t(pitch) * size_t(height));
        frames.push_back(std::move(frame));
    }

    bool recording = true;
    std::vector<ScreenCopy> copies;
    std::vector<ScreenFrame> frames;
};

HeadlessScreen& Screen() {
    static HeadlessScreen screen;
    return screen;
}

} // namespace

uint32_t ScreenFrame::Pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    uint32_t v = 0;
    uint32_t bpp = format.BytesPerPixel();
    // Fills the low bytes of v and leaves the rest 0, on a little-endian machine. With 2 bytes per
    // pixel and a pitch of 1280, pixel (3, 1) is at byte 1286.
    std::memcpy(&v, pixels.data() + size_t(y) * size_t(pitch) + size_t(x) * bpp, bpp);
    return v;
}

void InstallScreen() {
    SetScreenDriver(&Screen());
}

const std::vector<ScreenCopy>& ScreenCopies() {
    return Screen().copies;
}

const std::vector<ScreenFrame>& PresentedFrames() {
    return Screen().frames;
}

// Empties the lists but leaves recording on or off as it was.
void ClearScreenRecord() {
    Screen().copies.clear();
    Screen().frames.clear();
}

void SetScreenRecording(bool on) {
    Screen().recording = on;
}

void SetDesktopMode(int32_t width, int32_t height, const PixelFormat& format) {
    ResetScreen(width, height, format);
}

} // namespace host::headless
