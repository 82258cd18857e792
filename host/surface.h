// Off-screen surfaces in memory: what the engine's DirectDraw buffers stand on. A surface is
// locked for direct access with its pitch, filled with a colour and blitted to another surface of
// its format, with a source colour key and mirroring. Rectangles are validated as DirectDraw
// does: a blit or fill whose rectangle leaves either surface is refused and writes nothing.
#pragma once

#include <cstdint>

namespace host {

struct Window;
class Surface;

enum class SurfaceResult {
    Ok,
    InvalidParams,
    InvalidObject,
    InvalidRect,
    InvalidCaps,
    InvalidPixelFormat,
    OutOfMemory,
    SurfaceBusy,
    SurfaceLost,
    NotLocked,
    Unsupported,
};

// The pixel layout of a surface or a display mode.
struct PixelFormat {
    uint32_t bitCount = 16;
    bool paletteIndexed = false; // 8-bit palette indices
    uint32_t redMask = 0xF800;
    uint32_t greenMask = 0x07E0;
    uint32_t blueMask = 0x001F;

    static PixelFormat Rgb565() { return {}; }
    static PixelFormat Rgb555() { return {16, false, 0x7C00, 0x03E0, 0x001F}; }
    static PixelFormat Indexed8() { return {8, true, 0, 0, 0}; }
    static PixelFormat Bgr24() { return {24, false, 0xFF0000, 0x00FF00, 0x0000FF}; }
    static PixelFormat Bgrx32() { return {32, false, 0xFF0000, 0x00FF00, 0x0000FF}; }
    uint32_t BytesPerPixel() const { return (bitCount + 7) / 8; }
};

// Left, top, right, bottom, with right and bottom exclusive.
struct SurfaceRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Blit flags.
constexpr uint32_t kBltKeySource = 0x1;       // skip source pixels equal to the source colour key
constexpr uint32_t kBltMirrorLeftRight = 0x2; // mirror the source left-right
constexpr uint32_t kBltMirrorUpDown = 0x4;    // mirror the source top-bottom

// The screen a primary surface shows (host/screen): it clips what is drawn on the surface to the
// clipper window's visible parts and learns of every change, so it can record and present it.
class SurfaceScreen {
public:
    virtual ~SurfaceScreen() = default;
    // The parts of rect (surface coordinates) that clipper shows; at most max, answers how many.
    virtual int VisibleParts(Window* clipper, const SurfaceRect& rect, SurfaceRect* out, int max) = 0;
    // A copy or fill of whole reached the screen as the given parts.
    virtual void Changed(Window* clipper, const SurfaceRect& whole, const SurfaceRect* parts, int count) = 0;
    // The surface gives its memory back and brings it up to date with the display mode.
    virtual SurfaceResult Restore(Surface* surface) = 0;
    virtual void Forget(Surface* surface) = 0;
};

class Surface {
public:
    // A zero-filled surface of width by height pixels; null with the reason on failure.
    static Surface* Create(int32_t width, int32_t height, const PixelFormat& format, SurfaceResult* result);
    // A surface over the screen's own memory, which it does not own.
    static Surface* CreatePrimary(SurfaceScreen* screen, uint8_t* bits, int32_t width, int32_t height,
                                  int32_t pitch, const PixelFormat& format);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int32_t Width() const { return fWidth; }
    int32_t Height() const { return fHeight; }
    int32_t Pitch() const { return fPitch; }
    const PixelFormat& Format() const { return fFormat; }

    // The whole surface's memory and pitch until Unlock. A locked surface cannot be locked again
    // nor blitted to or from.
    SurfaceResult Lock(void** bits, int32_t* pitch);
    SurfaceResult Unlock();
    bool IsLocked() const { return fLocked; }

    // Fills the rectangle (null: the whole surface) with a pixel value in the surface's format.
    SurfaceResult ColorFill(const SurfaceRect* rect, uint32_t colour);

    // The source colour key: pixels whose value lies from low to high are transparent.
    void SetSourceColorKey(uint32_t low, uint32_t high);
    uint32_t SourceColorKeyLow() const { return fKeyLow; }
    uint32_t SourceColorKeyHigh() const { return fKeyHigh; }
    bool HasSourceColorKey() const { return fHasKey; }

    // Copies source's srcRect (null: all of it) onto dstRect of this surface (null: all of it).
    // Both rectangles must lie inside their surfaces and have the same size (no stretching).
    SurfaceResult Blt(const SurfaceRect* dstRect, Surface* source, const SurfaceRect* srcRect,
                      uint32_t flags);

    // Lost memory, as when the display mode changes under a surface: every access answers
    // SurfaceLost until Restore, which gives back memory whose contents are undefined.
    void MarkLost() { fLost = true; }
    bool IsLost() const { return fLost; }
    SurfaceResult Restore();

    // Primary surfaces: the window whose visible parts copies are clipped to (null: the whole
    // screen), and the new memory the screen hands over after a mode change.
    bool IsPrimary() const { return fScreen != nullptr; }
    void SetClipper(Window* window) { fClipper = window; }
    Window* Clipper() const { return fClipper; }
    void Rebind(uint8_t* bits, int32_t width, int32_t height, int32_t pitch, const PixelFormat& format);

private:
    Surface() = default;
    bool RectInside(const SurfaceRect& r) const;
    void CopyRect(const SurfaceRect& d, Surface* source, const SurfaceRect& s, uint32_t flags);
    void FillRect(const SurfaceRect& r, uint32_t colour);
    // The parts of r this surface really shows (r itself unless it is a clipped primary).
    int Parts(const SurfaceRect& r, SurfaceRect* out, int max);

    int32_t fWidth = 0;
    int32_t fHeight = 0;
    int32_t fPitch = 0;
    PixelFormat fFormat;
    uint8_t* fBits = nullptr;
    bool fLocked = false;
    bool fLost = false;
    bool fHasKey = false;
    uint32_t fKeyLow = 0;
    uint32_t fKeyHigh = 0;
    bool fOwnsBits = true;
    SurfaceScreen* fScreen = nullptr;
    Window* fClipper = nullptr;
};

// The drawing device (the DirectDraw object): it knows the display mode's format and makes
// off-screen surfaces in it.
class DrawDevice {
public:
    DrawDevice(int32_t width, int32_t height, const PixelFormat& format)
        : fWidth(width), fHeight(height), fFormat(format) {}
    virtual ~DrawDevice() = default;

    Surface* CreateSurface(int32_t width, int32_t height, SurfaceResult* result) const {
        return Surface::Create(width, height, fFormat, result);
    }
    // The display mode: size and pixel format.
    virtual SurfaceResult GetDisplayMode(int32_t* width, int32_t* height, PixelFormat* format) const;
    virtual SurfaceResult SetDisplayMode(int32_t width, int32_t height, uint32_t bitCount);
    // Exclusive (full-screen) or normal use of the display by window.
    virtual SurfaceResult SetCooperativeLevel(Window* window, bool exclusive);
    // A surface showing the screen; a device without a screen has none.
    virtual Surface* CreatePrimarySurface(SurfaceResult* result);

protected:
    int32_t fWidth;
    int32_t fHeight;
    PixelFormat fFormat;
};

} // namespace host
