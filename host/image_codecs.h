// Picture importers: JPEG, GIF, BMP, Targa and PICT files decoded into 32-bit pictures. These take
// the place of the system's graphics importers; the kit's picture source reads through them.
//
// Pixels are 32-bit words, alpha in bits 24-31, red 16-23, green 8-15, blue 0-7, straight (not
// premultiplied) alpha, rows top-down with no padding. Every importer checks the picture's width,
// height and pixel count against the limits before it allocates, reads only the bytes it is given
// and answers a failure with a message; bad input never crashes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/picture_limits.h"

namespace host {

enum class PictureFormat { kUnknown, kJPEG, kGIF, kBMP, kTarga, kPICT };

// Largest picture an importer accepts. The defaults hold any photograph a user is likely to bring;
// tests and fuzz harnesses pass smaller ones.
struct ImportLimits {
    uint32_t maxDimension = uint32_t(kMaxPictureSide);
    uint64_t maxPixels = uint64_t(kMaxPicturePixels);
};

// Files larger than this are refused before they are read.
constexpr uint64_t kMaxPictureFileBytes = uint64_t(256) << 20;

// Allocates as std::allocator does, but a resize leaves new elements unset: a decoder writes every
// pixel, and zero-filling a photograph first would cost as much memory traffic as the copy out.
template <typename T> struct UnfilledAllocator : std::allocator<T> {
    using value_type = T;
    UnfilledAllocator() = default;
    template <typename U> UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    template <typename U> struct rebind { using other = UnfilledAllocator<U>; };
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using PixelWords = std::vector<uint32_t, UnfilledAllocator<uint32_t>>;

// Pixel words compare with plain vectors of words.
inline bool operator==(const PixelWords& a, const std::vector<uint32_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}
inline bool operator==(const std::vector<uint32_t>& a, const PixelWords& b) {
    return b == a;
}

struct DecodedPicture {
    int32_t width = 0;
    int32_t height = 0;
    PixelWords pixels; // width * height words, top-down
};

struct ImportResult {
    PictureFormat format = PictureFormat::kUnknown;
    std::string error; // empty on success
    explicit operator bool() const { return error.empty(); }
};

// The extension of a file name: the text after the last "." of its last component (folders are
// separated by "/" or "\"); empty when that component has no dot.
std::string FileExtension(const char* fileName);

// The importer for a file: by its first bytes (JPEG, GIF, BMP, PICT), then by the extension of its
// name (Targa files have no signature). head may be the whole file or at least its first 528 bytes.
PictureFormat FindImporter(std::span<const uint8_t> head, const char* fileName);
PictureFormat FormatForExtension(const char* extension); // ignoring case; kUnknown when none

// Four-character file type code ("JPEG", "GIFf", "BMP ", "TPIC", "PICT") and short name ("JPEG").
uint32_t FormatTypeCode(PictureFormat format);
const char* FormatName(PictureFormat format);

// Decodes a whole file held in memory. fileName (may be null) is used only to find the importer.
ImportResult ImportPicture(std::span<const uint8_t> data, const char* fileName, DecodedPicture& out,
                           const ImportLimits& limits = {});

// Decodes with the given importer, whatever the bytes look like.
ImportResult ImportPictureAs(PictureFormat format, std::span<const uint8_t> data, DecodedPicture& out,
                             const ImportLimits& limits = {});

// Reads the file at path (at most kMaxPictureFileBytes) and decodes it.
ImportResult ImportPictureFile(const char* path, DecodedPicture& out, const ImportLimits& limits = {});

// Reads only the header: the picture's size, for previews and for checks before a full import.
// The size is checked against the limits as the import would.
ImportResult ProbePicture(std::span<const uint8_t> data, const char* fileName, int32_t& width,
                          int32_t& height, const ImportLimits& limits = {});

} // namespace host
