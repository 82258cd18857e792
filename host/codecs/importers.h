// The importers behind host/image_codecs.h, and what they share: the size check made before any
// picture memory is taken. They read through host/byte_source.h. Each decoder answers an empty text on
// success, else the failure's message.
#pragma once

#include "host/byte_source.h"
#include "host/image_codecs.h"

#include <cstring>

namespace host::codecs {

// "" when a picture of this size may be decoded, else the message naming the format.
std::string CheckPictureSize(int64_t width, int64_t height, const ImportLimits& limits, const char* format);

// Checks the size, then gives out a picture of that size with every pixel set to fill.
std::string AllocatePicture(DecodedPicture& out, int64_t width, int64_t height, uint32_t fill,
                            const ImportLimits& limits, const char* format);
// The same with the pixels left unset, for a decoder that writes every one of them.
std::string AllocatePictureUnfilled(DecodedPicture& out, int64_t width, int64_t height,
                                    const ImportLimits& limits, const char* format);

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t ARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

std::string DecodeJPEG(std::span<const uint8_t> data, const ImportLimits& limits, DecodedPicture& out);
std::string ProbeJPEG(std::span<const uint8_t> data, const ImportLimits& limits, int32_t& width,
                      int32_t& height);

std::string DecodeGIF(std::span<const uint8_t> data, const ImportLimits& limits, DecodedPicture& out);
std::string ProbeGIF(std::span<const uint8_t> data, const ImportLimits& limits, int32_t& width,
                     int32_t& height);

// BMP and Targa share the stb_image road.
std::string DecodeBMP(std::span<const uint8_t> data, const ImportLimits& limits, DecodedPicture& out);
std::string ProbeBMP(std::span<const uint8_t> data, const ImportLimits& limits, int32_t& width,
                     int32_t& height);
std::string DecodeTarga(std::span<const uint8_t> data, const ImportLimits& limits, DecodedPicture& out);
std::string ProbeTarga(std::span<const uint8_t> data, const ImportLimits& limits, int32_t& width,
                       int32_t& height);

std::string DecodePICT(std::span<const uint8_t> data, const ImportLimits& limits, DecodedPicture& out);
std::string ProbePICT(std::span<const uint8_t> data, const ImportLimits& limits, int32_t& width,
                      int32_t& height);

// Where a PICT's picture starts (0, or 512 after the file header); -1 when the bytes are none.
int FindPICTStart(std::span<const uint8_t> data, bool headerlessVersion1);

} // namespace host::codecs
