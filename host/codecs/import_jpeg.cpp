// JPEG import through TurboJPEG, straight into the picture's words.
#include "host/codecs/importers.h"

#include <bit>
#include <memory>
#include <turbojpeg.h>

namespace host::codecs {
namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// One decompressor per thread, kept between imports: making one costs more than a small decode.
tjhandle Decompressor() {
    thread_local std::unique_ptr<void, HandleCloser> handle(tjInitDecompress());
    return handle.get();
}

std::string LibraryError(tjhandle handle, const char* what) {
    return std::string(what) + " (" + tjGetErrorStr2(handle) + ")";
}

// Bytes B, G, R, A in memory are the word 0xAARRGGBB on a little-endian machine.
constexpr TJPF kWordFormat = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;

std::string ReadHeader(tjhandle handle, std::span<const uint8_t> data, const ImportLimits& limits, int& width,
                       int& height, int& colorspace) {
    if (handle == nullptr) {
        return "the JPEG decoder could not be started";
    }
    if (data.size() < 4 || data.size() > kMaxPictureFileBytes) {
        return "not a JPEG file";
    }
    int subsampling = 0;
    if (tjDecompressHeader3(handle, data.data(), static_cast<unsigned long>(data.size()), &width, &height,
                            &subsampling, &colorspace) != 0) {
        return LibraryError(handle, "JPEG header could not be read");
    }
    return CheckPictureSize(width, height, limits, "JPEG");
}

} // namespace

std::string ProbeJPEG(std::span<const uint8_t> data, const ImportLimits& limits, int32_t& width,
                      int32_t& height) {
    int w = 0, h = 0, colorspace = 0;
    std::string error = ReadHeader(Decompressor(), data, limits, w, h, colorspace);
    if (error.empty()) {
        width = w;
        height = h;
    }
    return error;
}

std::string DecodeJPEG(std::span<const uint8_t> data, const ImportLimits& limits, DecodedPicture& out) {
    tjhandle handle = Decompressor();
    int width = 0, height = 0, colorspace = 0;
    std::string error = ReadHeader(handle, data, limits, width, height, colorspace);
    if (!error.empty()) {
        return error;
    }
    error = AllocatePictureUnfilled(out, width, height, limits, "JPEG");
    if (!error.empty()) {
        return error;
    }
    // The library cannot turn CMYK into RGB; such files (written inverted, as nearly all are)
    // decode to CMYK bytes and are converted here.
    bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    TJPF format = cmyk ? TJPF_CMYK : kWordFormat;
    // Limiting the scans keeps a hostile progressive file from taking minutes.
    int flags = TJFLAG_LIMITSCANS;
    if (tjDecompress2(handle, data.data(), static_cast<unsigned long>(data.size()),
                      reinterpret_cast<unsigned char*>(out.pixels.data()), width, width * 4, height, format,
                      flags) != 0) {
        // A warning still leaves a whole picture (extra bytes before a marker and the like), but
        // a file that ends early is refused rather than shown half grey.
        std::string text = tjGetErrorStr2(handle);
        if (tjGetErrorCode(handle) != TJERR_WARNING) {
            return "JPEG picture could not be decoded (" + text + ")";
        }
        if (text.find("Premature end") != std::string::npos) {
            return "JPEG file is truncated";
        }
    }
    if (cmyk) {
        for (uint32_t& pixel : out.pixels) {
            uint8_t b[4];
            std::memcpy(b, &pixel, 4);
            uint32_t k = b[3];
            pixel = ARGB(255, b[0] * k / 255, b[1] * k / 255, b[2] * k / 255);
        }
    }
    return {};
}

} // namespace host::codecs
