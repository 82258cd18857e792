// Shared parts of the picture-file harnesses: the bytes stored as a scratch file and opened as an
// engine file, and the screen depth taken from the first byte.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/file.h"
#include "engine/display/dib.h"
#include "engine/display/pixel.h"
#include "fuzz/scratch_folder.h"

inline std::unique_ptr<TFile> FuzzFile(const char* name, const uint8_t* data, size_t size) {
    const std::string path = StoreScratchFile(name, data, size);
    return std::make_unique<TFile>(path.c_str(), kLocationAsGiven, 0, 0, 0);
}

// The first byte picks the screen depth (1 to 4 bytes a pixel) and the 16-bit layout.
inline void FuzzScreen(const uint8_t*& data, size_t& size) {
    uint8_t choice = size ? data[0] : 0;
    if (size) {
        ++data;
        --size;
    }
    gScreenDepth = 1 + (choice & 3);
    gScreen565 = (choice & 4) != 0;
}

// Output for a picture the reader announced; pictures beyond this are skipped so each run stays quick.
constexpr int64_t kFuzzMaxPixels = int64_t(1) << 20;

// Opens the stored bytes with a bitmap reader and reads up to frames frames into memory of the size
// it announces, stopping at the first 0.
template <class Reader>
void FuzzBitmapFrames(const char* name, const uint8_t* data, size_t size, int frames) {
    auto stored = FuzzFile(name, data, size);
    const std::string path = stored->GetName();
    bool ok = false;
    Reader dib(path.c_str(), kLocationAsGiven, &ok, false);
    for (int frame = 0; frame < frames; ++frame) {
        TPoint extent;
        dib.GetSize(&extent);
        if (int64_t(extent.x) * extent.y > kFuzzMaxPixels)
            return;
        const int32_t rowBytes = extent.x * gScreenDepth;
        std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(extent.y) + 1);
        if (!dib.GetImageData(pixels.data(), rowBytes))
            return;
    }
}
