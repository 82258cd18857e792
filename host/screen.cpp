/*
 * Keeps one process-wide screen as a block of memory that primary surfaces draw into directly. A
 * copy reports back through Changed, which tells the driver and widens a range of changed rows;
 * PresentScreen hands that range to the driver and empties it. A mode switch replaces the memory
 * and marks the primary surfaces lost, and Restore binds them to the new block. ScreenDevice
 * objects share this state, so a mode set through one holds for the others.
 */
#include "host/screen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/window.h"

namespace host {
namespace {

class ScreenState final : public SurfaceScreen {
public:
    ScreenState() { Reset(640, 480, PixelFormat::Rgb565()); }

    // SetMode keeps the old pixels when the mode is unchanged, so they are cleared here. The row
    // range is emptied last because SetMode may have marked the whole screen. The driver stays
    // installed.
    void Reset(int32_t width, int32_t height, const PixelFormat& format) {
        fullScreen = false;
        SetMode(width, height, format);
        std::fill(memory.begin(), memory.end(), uint8_t(0));
        top = bottom = 0;
    }

    // The green mask is compared because 5-5-5 and 5-6-5 can share a bit count. For an unchanged
    // mode the memory stays where it is, and surfaces remain valid.
    void SetMode(int32_t width, int32_t height, const PixelFormat& format) {
        bool same = width == this->width && height == this->height &&
                    format.bitCount == this->format.bitCount && format.greenMask == this->format.greenMask;
        this->width = width;
        this->height = height;
        this->format = format;
        if (same && !memory.empty())
            return;
        // Rows are padded to a multiple of 4 bytes: 641 pixels of 2 bytes take 1282, rounded up to
        // 1284.
        pitch = int32_t((uint32_t(width) * format.BytesPerPixel() + 3) & ~3u);
        memory.assign(size_t(pitch) * size_t(height), 0);
        // As on a mode switch, surfaces showing the old memory are lost until restored.
        for (Surface* s : primaries)
            s->MarkLost();
        MarkRows(0, height);
    }

    // Rows run from `from` to `to` - 1, cut to the screen. One range is kept, so marking rows 0-1
    // and then 100-101 also presents the rows between them.
    void MarkRows(int32_t from, int32_t to) {
        from = std::max(from, 0);
        to = std::min(to, height);
        if (from >= to)
            return;
        if (top == bottom) {
            top = from;
            bottom = to;
        } else {
            top = std::min(top, from);
            bottom = std::max(bottom, to);
        }
    }

    // Surfaces describe rectangles by their edges, windows by origin and size, hence the
    // conversion both ways. No more than 16 parts are requested, even if max is larger.
    int VisibleParts(Window* clipper, const SurfaceRect& rect, SurfaceRect* out, int max) override {
        WindowRect parts[16];
        int n = VisibleRects(clipper,
                             WindowRect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top},
                             parts, std::min(max, 16));
        for (int i = 0; i < n; ++i)
            out[i] = SurfaceRect{parts[i].x, parts[i].y, parts[i].x + parts[i].width,
                                 parts[i].y + parts[i].height};
        return n;
    }

    // The driver hears of the copy even when no part of it is visible; only the visible parts mark
    // rows for the next present.
    void Changed(Window* clipper, const SurfaceRect& whole, const SurfaceRect* parts, int count) override {
        if (driver)
            driver->Copied(clipper, whole);
        for (int i = 0; i < count; ++i)
            MarkRows(parts[i].top, parts[i].bottom);
    }

    // Takes the current size, pitch and format too, so a restored surface may differ from what it
    // was before the mode switch.
    SurfaceResult Restore(Surface* surface) override {
        surface->Rebind(memory.data(), width, height, pitch, format);
        return SurfaceResult::Ok;
    }

    // Takes the surface off the list, so that a later SetMode does not call MarkLost on it.
    void Forget(Surface* surface) override {
        primaries.erase(std::remove(primaries.begin(), primaries.end(), surface), primaries.end());
    }

    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    PixelFormat format;
    std::vector<uint8_t> memory;
    // Changed rows since the last present, top to bottom - 1; equal values mean none.
    int32_t top = 0;
    int32_t bottom = 0;
    bool fullScreen = false;
    // Not owned: kept only so that a mode switch can mark them lost.
    std::vector<Surface*> primaries;
    ScreenDriver* driver = nullptr;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

} // namespace

void SetScreenDriver(ScreenDriver* driver) {
    State().driver = driver;
}

ScreenDriver* GetScreenDriver() {
    return State().driver;
}

void ResetScreen(int32_t width, int32_t height, const PixelFormat& format) {
    State().Reset(width, height, format);
}

void GetScreenMode(int32_t& width, int32_t& height, PixelFormat& format) {
    width = State().width;
    height = State().height;
    format = State().format;
}

bool IsScreenFullScreen() {
    return State().fullScreen;
}

// The range is emptied before the driver runs, so rows marked during Present wait for the next
// one. Without a driver the changes are still used up and the answer is true.
bool PresentScreen() {
    ScreenState& s = State();
    if (s.top == s.bottom)
        return false;
    int32_t top = s.top, bottom = s.bottom;
    s.top = s.bottom = 0;
    if (s.driver)
        s.driver->Present(s.memory.data(), s.pitch, s.width, s.height, s.format, top, bottom);
    return true;
}

uint32_t ScreenPixel(int32_t x, int32_t y) {
    ScreenState& s = State();
    if (x < 0 || y < 0 || x >= s.width || y >= s.height)
        return 0;
    uint32_t v = 0;
    uint32_t bpp = s.format.BytesPerPixel();
    // Only the pixel's own bytes are copied, into the low end of v on a little-endian machine; the
    // rest stay zero.
    std::memcpy(&v, s.memory.data() + size_t(y) * size_t(s.pitch) + size_t(x) * bpp, bpp);
    return v;
}

ScreenDevice::ScreenDevice() : DrawDevice(State().width, State().height, State().format) {}

SurfaceResult ScreenDevice::GetDisplayMode(int32_t* width, int32_t* height, PixelFormat* format) const {
    if (!width || !height || !format)
        return SurfaceResult::InvalidParams;
    *width = State().width;
    *height = State().height;
    *format = State().format;
    return SurfaceResult::Ok;
}

SurfaceResult ScreenDevice::SetDisplayMode(int32_t width, int32_t height, uint32_t bitCount) {
    // A 256-colour mode exists only on a screen that was made one (the headless backend's).
    if (bitCount == 8 && !State().format.paletteIndexed)
        return SurfaceResult::Unsupported;
    // The base class goes first: if it refuses, the screen keeps its mode. Otherwise its resulting
    // fields, not the raw arguments, are applied.
    SurfaceResult r = DrawDevice::SetDisplayMode(width, height, bitCount);
    if (r != SurfaceResult::Ok)
        return r;
    State().SetMode(fWidth, fHeight, fFormat);
    return SurfaceResult::Ok;
}

// The flag changes only after the driver agrees. All rows are then marked, so the next present
// redraws the whole display.
SurfaceResult ScreenDevice::SetCooperativeLevel(Window* window, bool exclusive) {
    if (!IsWindow(window))
        return SurfaceResult::InvalidParams;
    ScreenState& s = State();
    if (exclusive != s.fullScreen) {
        if (s.driver && !s.driver->SetFullScreen(exclusive))
            return SurfaceResult::Unsupported;
        s.fullScreen = exclusive;
        s.MarkRows(0, s.height);
    }
    return SurfaceResult::Ok;
}

// The new surface points straight into the screen memory, so it must be listed for SetMode to mark
// it lost when that memory is replaced.
Surface* ScreenDevice::CreatePrimarySurface(SurfaceResult* result) {
    ScreenState& s = State();
    Surface* surface = Surface::CreatePrimary(&s, s.memory.data(), s.width, s.height, s.pitch, s.format);
    if (result)
        *result = surface ? SurfaceResult::Ok : SurfaceResult::OutOfMemory;
    if (surface)
        s.primaries.push_back(surface);
    return surface;
}

} // namespace host
