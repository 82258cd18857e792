// Windows as pixel buffers: a TWindow's implementation stands for its client area on the screen
// (a DirectDraw buffer over the primary surface, clipped to the window), so copying into a
// window shows pixels. TChildWin is a window inside another one, for movies that draw themselves.
#pragma once

#include <cstdint>

#include "engine/display/buffer.h"
#include "host/window.h"

class TDDBuffer;

// Window styles, with their system meanings.
constexpr uint32_t kWS_POPUP = 0x80000000;
constexpr uint32_t kWS_CHILD = 0x40000000;
constexpr uint32_t kWS_VISIBLE = 0x10000000;
constexpr uint32_t kWS_CAPTION = 0x00C00000;
constexpr uint32_t kWS_SYSMENU = 0x00080000;
constexpr uint32_t kWS_MINIMIZEBOX = 0x00020000;

class TWindow : public TCommonBuffer {
public:
    // An empty window: the buffer part only, no handle.
    explicit TWindow(const char* name);
    TWindow(long style, const char* title, long x, long y, long w, long h, long unused);
    ~TWindow() override;

    bool IsType(uint32_t code) override;
    void Create(int32_t width, int32_t height) override;
    void DrawTo(TBuffer* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                bool transparent, const TPixel* key, bool flipH, bool flipV) override;
    void DrawAllTo(TBuffer* dest, int32_t dx, int32_t dy, bool transparent, const TPixel* key, bool flipH,
                   bool flipV) override;
    void CopyFrom(TBuffer* src, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                  bool transparent, const TPixel* key, bool flipH, bool flipV) override;
    void CopyAllFrom(TBuffer* src, int32_t dx, int32_t dy, bool transparent, const TPixel* key, bool flipH,
                     bool flipV) override;
    void SetPalette(TPalette* palette) override;

    virtual void AnimatePalette(TPalette* palette, long start, long count);
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    virtual void SetSize(long w, long h);
    virtual void SetPosition(long x, long y);

    void Show();
    void Hide();
    void SetWndProc(host::WindowProc proc);
    void ScreenToClient(TPoint* point);
    void ClientToScreen(TPoint* point);

    host::Window* GetHandle() const { return fHandle; }
    TDDBuffer* GetSurfaceBuffer() const;

protected:
    // Kind tag on the window and its implementation, which has no pixel memory of its own.
    void Adopt(uint32_t kind);
    // The palette's colours into the screen surface's palette, entries start to start + count - 1.
    void ShowPaletteEntries(TPalette* palette, long start, long count);
    void ToScreen(int32_t& x, int32_t& y);

    host::Window* fHandle = nullptr;
    // Only the stage window's deletion puts the display mode back; a child window's does not.
    bool fRestoresDisplay = true;
};

class TChildWin : public TWindow {
public:
    TChildWin(TWindow* parent, long style, const char* title, long x, long y, long w, long h, long unused);
    ~TChildWin() override;

    bool IsType(uint32_t code) override;
};
