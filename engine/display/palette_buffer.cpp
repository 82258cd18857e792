#include "engine/display/palette_buffer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/debug.h"
#include "engine/core/memory.h"
#include "engine/display/blit.h"
#include "engine/display/image.h"
#include "engine/display/palette.h"
#include "engine/display/stage.h"

namespace {

// Sections larger than this in either direction are refused rather than sized in overflowing
// arithmetic (the same limit as plain buffers).
constexpr int32_t kMaxSectionSide = 32768;

host::RasterFormat ScreenRasterFormat() {
    switch (gScreenDepth) {
    case 1:
        return host::RasterFormat::Indexed8;
    case 2:
        // The section's layout follows the engine's own, so software and raster drawing agree.
        return gScreen565 ? host::RasterFormat::Rgb565 : host::RasterFormat::Rgb555;
    case 3:
        return host::RasterFormat::Bgr24;
    default:
        return host::RasterFormat::Bgrx32;
    }
}

// The drawing buffer behind a destination: the buffer itself, or a facade's implementation.
TPaletteBuffer* PaletteBufferOf(TBuffer* buffer) {
    if (auto* own = dynamic_cast<TPaletteBuffer*>(buffer))
        return own;
    if (auto* facade = dynamic_cast<TCommonBuffer*>(buffer))
        return dynamic_cast<TPaletteBuffer*>(facade->GetImplementation());
    return nullptr;
}

host::SurfaceRect Box(int32_t x, int32_t y, int32_t w, int32_t h) {
    return {x, y, int32_t(int64_t(x) + w), int32_t(int64_t(y) + h)};
}

bool InsideSection(const host::RasterImage& section, int32_t x, int32_t y, int32_t w, int32_t h) {
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && int64_t(x) + w <= section.width &&
           int64_t(y) + h <= section.height;
}

} // namespace

bool StageKeyPixel(TPixel* key) {
    if (!gStage)
        return false;
    *key = gStage->GetBackgroundPixel();
    return true;
}

TPaletteBuffer::TPaletteBuffer() {
    fKind = FourCC("PBFR");
    fHasData = 1;
}

TPaletteBuffer::~TPaletteBuffer() {
    fRaster.reset();
    fDC = nullptr;
    FreeBits();
}

bool TPaletteBuffer::IsType(uint32_t code) {
    return code == FourCC("PBFR") || TBuffer::IsType(code);
}

bool TPaletteBuffer::MakeSection(int32_t width, int32_t height) {
    // Rows of the section hold whole 32-bit words: the width grows by the missing pixels.
    int32_t sectionWidth = width;
    if ((width * gScreenDepth) % 4 != 0)
        sectionWidth += 4 - (width * gScreenDepth) % 4;
    const int32_t rowBytes = (sectionWidth * gScreenDepth + 3) & ~3;
    const unsigned long size = (unsigned long)rowBytes * (unsigned long)height;
    void* bits = AllocateMemory(size);
    if (!bits)
        return false;
    // Black everywhere, row padding included: zero is black at every depth (entry 0 of a palette
    // is always black).
    std::memset(bits, 0, size);
    fRaster.reset();
    FreeBits();
    fBits = bits;
    fOwnsBits = true;
    fRowBytes = rowBytes;
    fSection = host::RasterImage{bits, sectionWidth, height, rowBytes, ScreenRasterFormat(), nullptr};
    fRaster = std::make_unique<host::RasterContext>(fSection);
    fDC = fRaster.get();
    ApplyPalette();
    return true;
}

void TPaletteBuffer::Create(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > kMaxSectionSide || height > kMaxSectionSide) {
        fBounds = TRect();
        return;
    }
    fBounds = TRect(0, 0, width, height);
    // The section of the first Create stays while the buffer fits in it; a larger size gets a
    // new one instead of reaching past the old memory.
    if (fRaster && width <= fSection.width && height <= fSection.height)
        return;
    // Without memory for a larger section the old one stays, at the part of the size it holds.
    if (!MakeSection(width, height))
        fBounds = fRaster ? TRect(0, 0, std::min(width, fSection.width), std::min(height, fSection.height))
                          : TRect();
}

void TPaletteBuffer::ApplyPalette() {
    // Until a palette of its own is set the buffer shows the stage's colours.
    TPalette* palette = fPalette ? fPalette : gCurrentPalette;
    if (!fRaster || !palette || gScreenDepth != 1)
        return;
    const host::PaletteEntry* entries = palette->GetPaletteEntries();
    fRaster->SetPalette(std::span<const host::PaletteEntry>(entries, 256));
    fSection.palette = entries;
}

void TPaletteBuffer::SetPalette(TPalette* palette) {
    if (!palette) {
        DebugMessage(-1, -1, "TPaletteBuffer::SetPalette():  tried to set 0 palette");
        return;
    }
    if (gScreenDepth != 1) {
        DebugMessage(-1, -1, "TPaletteBuffer::SetPalette():  can only set palette in 8bit");
        return;
    }
    fPalette = palette;
    ApplyPalette();
}

host::RasterColor TPaletteBuffer::ColorOfPixel(const TPixel& pixel) {
    if (gScreenDepth == 1)
        return host::RasterPaletteIndex(pixel.bytes[0]);
    uint8_t bgr[4];
    pixel.ToRGB(bgr);
    return host::RasterRgb(bgr[2], bgr[1], bgr[0]);
}

void TPaletteBuffer::DrawTo(TBuffer* dest, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
                            int32_t h, bool transparent, const TPixel* key, bool flipH, bool flipV) {
    if (!dest)
        return;
    if (HasData() && dest->HasData()) {
        TBuffer::DrawTo(dest, dx, dy, sx, sy, w, h, transparent, key, flipH, flipV);
        return;
    }
    if (dest->IsType(FourCC("PBFR"))) {
        if (transparent) {
            TBuffer::DrawTo(dest, dx, dy, sx, sy, w, h, transparent, key, flipH, flipV);
            return;
        }
        TPaletteBuffer* target = PaletteBufferOf(dest);
        if (fRaster && target && target->GetRaster())
            target->GetRaster()->StretchBlit(Box(dx, dy, w, h), fSection, Box(sx, sy, w, h), flipH, flipV);
        return;
    }
    // Another kind of buffer without data: the rows are read back into a memory buffer, which
    // then draws with the caller's key and mirrors.
    if (!fRaster || !InsideSection(fSection, sx, sy, w, h) || w == 0 || h == 0)
        return;
    TBuffer rows;
    rows.Create(w, h);
    rows.CopyFromBits(0, 0, sx, sy, w, h, fRowBytes, fBits, false, false);
    rows.DrawTo(dest, dx, dy, 0, 0, w, h, transparent, key, flipH, flipV);
}

void TPaletteBuffer::DrawAllTo(TBuffer* dest, int32_t dx, int32_t dy, bool transparent, const TPixel* key,
                               bool flipH, bool flipV) {
    if (!dest)
        return;
    if (HasData() && dest->HasData()) {
        TBuffer::DrawAllTo(dest, dx, dy, transparent, key, flipH, flipV);
        return;
    }
    TPaletteBuffer* target = dest->IsType(FourCC("PBFR")) ? PaletteBufferOf(dest) : nullptr;
    if (fRaster && target && target->GetRaster()) {
        const int32_t w = GetWidth(), h = GetHeight();
        target->GetRaster()->StretchBlit(Box(dx, dy, w, h), fSection, Box(0, 0, w, h), flipH, flipV);
        return;
    }
    DrawTo(dest, dx, dy, 0, 0, GetWidth(), GetHeight(), transparent, key, flipH, flipV);
}

void TPaletteBuffer::Fill(const TPixel* pixel) {
    if (!pixel)
        return;
    if (HasData()) {
        TBuffer::Fill(pixel);
        return;
    }
    if (fRaster)
        fRaster->FillRect(Box(0, 0, GetWidth(), GetHeight()),
                          host::RasterBrush{host::RasterBrushStyle::Solid, ColorOfPixel(*pixel)});
}

int TPaletteBuffer::LoadFromImage(TImage* image) {
    if (!image)
        return 0;
    TPoint size;
    image->GetSize(&size);
    Create(size.x, size.y);
    if (HasData())
        return TBuffer::LoadFromImage(image);
    // Not reachable through the pixel calls: the picture is laid into the section directly,
    // keyed by the stage's background as a copy onto a drawn surface would be.
    TBuffer loaded;
    loaded.Create(GetWidth(), GetHeight());
    if (fRaster && loaded.LoadFromImage(image)) {
        TRect rect(0, 0, GetWidth(), GetHeight());
        TPixel key;
        const bool keyed = StageKeyPixel(&key);
        loaded.Lock();
        if (void* src = loaded.GetBits())
            CopyRectFor(keyed, false, false, fBits, fRowBytes, &rect, src, loaded.GetRowBytes(), &rect, &key);
        loaded.Unlock();
    }
    return 0;
}

void* TPaletteBuffer::SetBits(void* bits) {
    // The section's memory is the buffer's for its whole life.
    return fBits;
}

int32_t TPaletteBuffer::SetRowBytes(int32_t rowBytes) {
    return fRowBytes;
}

TBitmapCopy TPaletteBuffer::MakeCompatibleBitmap() {
    TBitmapCopy copy;
    if (!fRaster)
        return copy;
    copy.width = std::min(GetWidth(), fSection.width);
    copy.height = std::min(GetHeight(), fSection.height);
    copy.pixels.resize(size_t(copy.width) * size_t(copy.height));
    const auto* bits = static_cast<const uint8_t*>(fBits);
    for (int32_t y = 0; y < copy.height; ++y) {
        const uint8_t* row = bits + int64_t(y) * fRowBytes;
        for (int32_t x = 0; x < copy.width; ++x) {
            const uint8_t* p = row + int64_t(x) * gScreenDepth;
            uint32_t value = 0;
            for (int32_t i = 0; i < gScreenDepth && i < 4; ++i)
                value |= uint32_t(p[i]) << (8 * i);
            const host::RasterColor c = fRaster->ColorOf(value);
            copy.pixels[size_t(y) * size_t(copy.width) + size_t(x)] =
                (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
        }
    }
    return copy;
}
