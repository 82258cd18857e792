// The importers behind host/image_codecs.h, and what they share: a bounded byte reader and the
// size check made before any picture memory is taken. Each decoder answers an empty text on
// success, else the failure's message.
#pragma once

#include "host/image_codecs.h"

#include <cstring>

namespace host::codecs {

// Reads fields from a block of bytes. A read past the end fails once and for all: it answers 0
// (or an empty span) and every later read does the same, so a parser checks Failed() at its steps.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

    size_t Position() const { return pos_; }
    size_t Size() const { return data_.size(); }
    size_t Remaining() const { return failed_ ? 0 : data_.size() - pos_; }
    bool Failed() const { return failed_; }
    bool AtEnd() const { return Remaining() == 0; }

    bool Seek(uint64_t pos) {
        if (failed_ || pos > data_.size()) {
            failed_ = true;
            return false;
        }
        pos_ = size_t(pos);
        return true;
    }
    bool Skip(uint64_t count) { return Seek(uint64_t(pos_) + count); }

    std::span<const uint8_t> Take(uint64_t count) {
        if (failed_ || count > data_.size() - pos_) {
            failed_ = true;
            return {};
        }
        std::span<const uint8_t> part = data_.subspan(pos_, size_t(count));
        pos_ += size_t(count);
        return part;
    }
    bool Read(void* out, size_t count) {
        std::span<const uint8_t> part = Take(count);
        if (part.size() != count) {
            std::memset(out, 0, count);
            return false;
        }
        if (count != 0) {
            std::memcpy(out, part.data(), count);
        }
        return true;
    }

    uint8_t U8() {
        std::span<const uint8_t> b = Take(1);
        return b.empty() ? 0 : b[0];
    }
    uint16_t BE16() {
        std::span<const uint8_t> b = Take(2);
        return b.empty() ? 0 : uint16_t((b[0] << 8) | b[1]);
    }
    int16_t BES16() { return int16_t(BE16()); }
    uint32_t BE32() {
        std::span<const uint8_t> b = Take(4);
        return b.empty() ? 0 : (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    }
    int32_t BES32() { return int32_t(BE32()); }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool failed_ = false;
};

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
