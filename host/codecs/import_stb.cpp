// BMP and Targa import through stb_image. Only those two decoders are built in, so no file reaches
// stb's other formats by way of a misleading name.
#include "host/codecs/bitmap_info.h"
#include "host/codecs/importers.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS (1 << 16)
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace host::codecs {
namespace {

// stb reads through these; a read asked for after the last byte means the file ended early (stb
// itself would go on with zeros).
struct StbSource {
    MemoryBytes reader;
    bool overran = false;
};

int StbRead(void* user, char* out, int count) {
    auto* source = static_cast<StbSource*>(user);
    size_t n = std::min<size_t>(count < 0 ? 0 : size_t(count), source->reader.Remaining());
    if (n == 0 && count > 0) {
        source->overran = true;
    }
    source->reader.Read(out, n);
    return int(n);
}

void StbSkip(void* user, int count) {
    auto* source = static_cast<StbSource*>(user);
    if (count > 0) {
        source->reader.Skip(std::min<size_t>(size_t(count), source->reader.Remaining()));
    }
}

int StbEof(void* user) {
    return static_cast<StbSource*>(user)->reader.AtEnd() ? 1 : 0;
}

constexpr stbi_io_callbacks kCallbacks = {StbRead, StbSkip, StbEof};

std::string StbError(const char* what) {
    const char* reason = stbi_failure_reason();
    return std::string(what) + " (" + (reason != nullptr ? reason : "unknown error") + ")";
}

// A Targa file has no signature; these header fields are the check. A colour-map type of 0 or 1
// also keeps the bytes from looking like a BMP to stb.
bool LooksLikeTarga(std::span<const uint8_t> data) {
    if (data.size() < 18) {
        return false;
    }
    uint8_t mapType = data[1], imageType = data[2];
    bool knownType = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                     imageType == 10 || imageType == 11;
    return mapType <= 1 && knownType;
}

uint64_t LE16At(std::span<const uint8_t> data, size_t at) {
    return uint64_t(data[at] | (data[at + 1] << 8));
}

// stb goes on with zeros where a file ends early, so a file far too short for the picture its
// header claims is refused first (stb also misses a short block of stored Targa rows).
bool TargaPixelsFit(std::span<const uint8_t> data) {
    uint64_t mapBytes = data[1] == 1 ? LE16At(data, 5) * ((uint64_t(data[7]) + 7) / 8) : 0;
    uint64_t pixels = LE16At(data, 12) * LE16At(data, 14), pixelBytes = (uint64_t(data[16]) + 7) / 8;
    // A run-length packet is at least its count byte and one pixel, for up to 128 pixels.
    uint64_t needed = data[2] > 3 ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    return 18 + uint64_t(data[0]) + mapBytes + needed <= data.size();
}

bool BmpPixelsFit(std::span<const uint8_t> data) {
    MemoryBytes bytes(data);
    bytes.Seek(10);
    const uint64_t dataOffset = bytes.LE32();
    BitmapInfoHeader h;
    if (ReadBitmapInfoHeader(bytes, h) == BitmapInfoStatus::BadSize || data.size() < 34) {
        return true; // too short to say; stb refuses what it cannot read
    }
    if (h.compression != BitmapInfoHeader::kRGB && h.compression != BitmapInfoHeader::kBitFields &&
        h.compression != 6) {
        return true;
    }
    // Top-down rows give a negative height; a core header's sides are unsigned.
    const uint64_t width = uint64_t(std::abs(int64_t(h.width))),
                   height = uint64_t(std::abs(int64_t(h.height)));
    const uint64_t stride = uint64_t(BitmapRowBytes(int64_t(width), h.bitCount));
    const uint64_t start = std::max(dataOffset, 14 + uint64_t(h.size));
    // The last row's padding is often left off.
    return height == 0 || start + stride * (height - 1) + (width * h.bitCount + 7) / 8 <= data.size();
}

std::string Check(std::span<const uint8_t> data, PictureFormat format) {
    if (data.size() > kMaxPictureFileBytes) {
        return std::string(FormatName(format)) + " file is too large";
    }
    if (format == PictureFormat::kBMP && (data.size() < 18 || data[0] != 'B' || data[1] != 'M')) {
        return "not a BMP file";
    }
    if (format == PictureFormat::kTarga && !LooksLikeTarga(data)) {
        return "not a Targa file";
    }
    if (format == PictureFormat::kTarga && !TargaPixelsFit(data)) {
        return "Targa file is truncated";
    }
    if (format == PictureFormat::kBMP && !BmpPixelsFit(data)) {
        return "BMP file is truncated";
    }
    return {};
}

std::string Probe(std::span<const uint8_t> data, PictureFormat format, const ImportLimits& limits, int& width,
                  int& height) {
    std::string error = Check(data, format);
    if (!error.empty()) {
        return error;
    }
    StbSource source{MemoryBytes(data)};
    int channels = 0;
    if (stbi_info_from_callbacks(&kCallbacks, &source, &width, &height, &channels) == 0) {
        return StbError((std::string(FormatName(format)) + " header could not be read").c_str());
    }
    // A top-down BMP gives a negative height here.
    int64_t w = std::abs(int64_t(width)), h = std::abs(int64_t(height));
    error = CheckPictureSize(w, h, limits, FormatName(format));
    width = int(w);
    height = int(h);
    return error;
}

std::string Decode(std::span<const uint8_t> data, PictureFormat format, const ImportLimits& limits,
                   DecodedPicture& out) {
    int width = 0, height = 0;
    std::string error = Probe(data, format, limits, width, height);
    if (!error.empty()) {
        return error;
    }
    const char* name = FormatName(format);
    StbSource source{MemoryBytes(data)};
    int channels = 0;
    stbi_uc* rgba = stbi_load_from_callbacks(&kCallbacks, &source, &width, &height, &channels, 4);
    if (rgba == nullptr) {
        return StbError((std::string(name) + " picture could not be decoded").c_str());
    }
    std::unique_ptr<stbi_uc, void (*)(void*)> owned(rgba, stbi_image_free);
    if (source.overran) {
        return std::string(name) + " file is truncated";
    }
    error = AllocatePictureUnfilled(out, width, height, limits, name);
    if (!error.empty()) {
        return error;
    }
    const stbi_uc* p = rgba;
    for (uint32_t& pixel : out.pixels) {
        pixel = ARGB(p[3], p[0], p[1], p[2]);
        p += 4;
    }
    return {};
}

} // namespace

std::string ProbeBMP(std::span<const uint8_t> data, const ImportLimits& limits, int32_t& width,
                     int32_t& height) {
    return Probe(data, PictureFormat::kBMP, limits, width, height);
}
std::string DecodeBMP(std::span<const uint8_t> data, const ImportLimits& limits, DecodedPicture& out) {
    return Decode(data, PictureFormat::kBMP, limits, out);
}
std::string ProbeTarga(std::span<const uint8_t> data, const ImportLimits& limits, int32_t& width,
                       int32_t& height) {
    return Probe(data, PictureFormat::kTarga, limits, width, height);
}
std::string DecodeTarga(std::span<const uint8_t> data, const ImportLimits& limits, DecodedPicture& out) {
    return Decode(data, PictureFormat::kTarga, limits, out);
}

} // namespace host::codecs
