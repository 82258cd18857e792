// JPEG compression of 32-bit pictures through libjpeg-turbo's TurboJPEG interface.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// The quality the picture kit's "normal" compression stands for (libjpeg's usual default).
constexpr int kJPEGNormalQuality = 75;

constexpr int kJPEGNoErr = 0;
constexpr int kJPEGParamErr = -50;
constexpr int kJPEGMemFull = -108;
constexpr int kJPEGCodecErr = -8960; // the compressor itself failed

// Compresses width x height pixels, each a little-endian 32-bit word with alpha in bits 24-31,
// then red, green, blue (alpha is dropped), rows rowBytes apart, at kJPEGNormalQuality with 4:2:0
// chroma. Answers 0 with the JPEG stream in out, or an error code with out empty.
int CompressJPEG32(const uint8_t* bits, int32_t width, int32_t height, int32_t rowBytes,
                   std::vector<uint8_t>& out);

} // namespace host
