// The buffer with a drawing context: pixels in engine memory in the screen format, so the software
// kernels draw on them, and the host's raster context over the same memory, so pens, brushes,
// text and blits draw on them too. The facade's implementation when gUseDirectDraw is off, and
// the base of the drawing canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/display/buffer.h"
#include "host/draw/raster.h"

// The pixels of a buffer copied out as 0x00RRGGBB, rows top down (what a print job takes).
struct TBitmapCopy {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// The stage's background pixel, the key of transparent copies onto drawn pictures; false when
// there is no stage yet.
bool StageKeyPixel(TPixel* key);

class TPaletteBuffer : public TSystemBuffer {
public:
    TPaletteBuffer();
    ~TPaletteBuffer() override;

    bool IsType(uint32_t code) override;
    void Create(int32_t width, int32_t height) override;
    void DrawTo(TBuffer* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                bool transparent, const TPixel* key, bool flipH, bool flipV) override;
    void DrawAllTo(TBuffer* dest, int32_t dx, int32_t dy, bool transparent, const TPixel* key, bool flipH,
                   bool flipV) override;
    void Fill(const TPixel* pixel) override;
    int LoadFromImage(TImage* image) override;
    void Lock() override { TBuffer::Lock(); }
    void Unlock() override { TBuffer::Unlock(); }
    void SetPalette(TPalette* palette) override;
    void CreateDirectDraw(TWindow*) override {}
    void ReleaseDirectDraw() override {}
    void* SetBits(void* bits) override;
    int32_t SetRowBytes(int32_t rowBytes) override;

    // A copy of the buffer's pixels as their colours; empty without pixels.
    TBitmapCopy MakeCompatibleBitmap();

    // The drawing context over the pixels; null until the first Create that succeeds.
    host::RasterContext* GetRaster() const { return fRaster.get(); }
    // The pixels of the section as the raster context sees them.
    const host::RasterImage& GetSection() const { return fSection; }
    // The raster colour of a pixel in the screen format (a palette-relative colour at 8 bits).
    static host::RasterColor ColorOfPixel(const TPixel& pixel);

private:
    bool MakeSection(int32_t width, int32_t height);
    void ApplyPalette();

    host::RasterImage fSection;
    std::unique_ptr<host::RasterContext> fRaster;
};
