// Finding the importer for a file, and the checks every importer shares.
#include "host/image_codecs.h"

#include "host/codecs/importers.h"
#include "host/fourcc.h"

#include <cstdio>
#include <new>
#include <strings.h>

namespace host {
namespace codecs {

// Returns an empty string when the size is acceptable, otherwise the message for the user. Zero
// and negative sides go first, so the casts to unsigned below see positive numbers only. The sides
// are compared before the product, so the multiplication runs only on sides already within
// maxDimension.
std::string CheckPictureSize(int64_t width, int64_t height, const ImportLimits& limits, const char* format) {
    if (width <= 0 || height <= 0) {
        return std::string(format) + " picture has no pixels (" + std::to_string(width) + " x " +
               std::to_string(height) + ")";
    }
    if (uint64_t(width) > limits.maxDimension || uint64_t(height) > limits.maxDimension ||
        uint64_t(width) * uint64_t(height) > limits.maxPixels) {
        return std::string(format) + " picture is too large (" + std::to_string(width) + " x " +
               std::to_string(height) + ")";
    }
    return {};
}

namespace {

// A null fill means the caller will write the pixels itself. The size is recorded last, so a
// refused or failed allocation leaves out.width and out.height as they were.
std::string Allocate(DecodedPicture& out, int64_t width, int64_t height, const uint32_t* fill,
                     const ImportLimits& limits, const char* format) {
    std::string error = CheckPictureSize(width, height, limits, format);
    if (!error.empty()) {
        return error;
    }
    try {
        size_t count = size_t(width) * size_t(height);
        if (fill) {
            out.pixels.assign(count, *fill);
        } else {
            // Emptying the vector first means resize() has no old pixels to carry over if the
            // buffer must grow.
            out.pixels.clear();
            out.pixels.resize(count);
        }
    } catch (const std::bad_alloc&) {
        return std::string("not enough memory for the ") + format + " picture";
    }
    // The narrowing relies on the size check above, and so on maxDimension itself fitting in
    // int32_t.
    out.width = int32_t(width);
    out.height = int32_t(height);
    return {};
}

} // namespace

// The fill goes on by address, so a fill of 0, which the GIF importer uses for transparent, stays
// distinct from no fill.
std::string AllocatePicture(DecodedPicture& out, int64_t width, int64_t height, uint32_t fill,
                            const ImportLimits& limits, const char* format) {
    return Allocate(out, width, height, &fill, limits, format);
}

std::string AllocatePictureUnfilled(DecodedPicture& out, int64_t width, int64_t height,
                                    const ImportLimits& limits, const char* format) {
    return Allocate(out, width, height, nullptr, limits, format);
}

} // namespace codecs

namespace {

using DecodeFunction = std::string (*)(std::span<const uint8_t>, const ImportLimits&, DecodedPicture&);
using ProbeFunction = std::string (*)(std::span<const uint8_t>, const ImportLimits&, int32_t&, int32_t&);

// Ties a format to its type code, display name, extensions and importer functions. Unused
// extension slots are null, but Targa fills all five, so a loop must be bounded by the array and
// not by a null terminator.
struct FormatEntry {
    PictureFormat format;
    uint32_t type;
    const char* name;
    const char* extensions[5];
    DecodeFunction decode;
    ProbeFunction probe;
};

// No extension appears in two rows, so the order of the rows does not affect a lookup. A new row
// makes a format known by name; recognition by content needs its own test in FormatBySignature.
constexpr FormatEntry kFormats[] = {
    {PictureFormat::kJPEG,
     FourCC("JPEG"),
     "JPEG",
     {"jpg", "jpeg", "jpe", "jfif", nullptr},
     codecs::DecodeJPEG,
     codecs::ProbeJPEG},
    {PictureFormat::kGIF, FourCC("GIFf"), "GIF", {"gif", nullptr}, codecs::DecodeGIF, codecs::ProbeGIF},
    {PictureFormat::kBMP,
     FourCC("BMP "),
     "BMP",
     {"bmp", "dib", nullptr},
     codecs::DecodeBMP,
     codecs::ProbeBMP},
    {PictureFormat::kTarga,
     FourCC("TPIC"),
     "Targa",
     {"tga", "targa", "icb", "vda", "vst"},
     codecs::DecodeTarga,
     codecs::ProbeTarga},
    {PictureFormat::kPICT,
     FourCC("PICT"),
     "PICT",
     {"pic", "pict", "pct", nullptr},
     codecs::DecodePICT,
     codecs::ProbePICT},
};

const char* const kNotAPicture = "not a picture file that can be imported";

// Gives null for a format without a row, kUnknown among them, so callers must test the result
// before using it.
const FormatEntry* EntryFor(PictureFormat format) {
    for (const FormatEntry& e : kFormats) {
        if (e.format == format) {
            return &e;
        }
    }
    return nullptr;
}

// The length is compared first, so memcmp does not read past the end of a short file.
bool StartsWith(std::span<const uint8_t> data, const char* text, size_t size) {
    return data.size() >= size && std::memcmp(data.data(), text, size) == 0;
}

// Targa has no test here: its files come out as kUnknown and are found by extension alone.
PictureFormat FormatBySignature(std::span<const uint8_t> head) {
    if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        return PictureFormat::kJPEG;
    }
    if (StartsWith(head, "GIF87a", 6) || StartsWith(head, "GIF89a", 6)) {
        return PictureFormat::kGIF;
    }
    if (StartsWith(head, "BM", 2)) {
        return PictureFormat::kBMP;
    }
    // A version 1 picture without the 512-byte file header has too weak a signature to go on.
    if (codecs::FindPICTStart(head, false) >= 0) {
        return PictureFormat::kPICT;
    }
    return PictureFormat::kUnknown;
}

} // namespace

// Both kinds of slash end a folder name, and only the part after the last one is searched for a
// dot. So "a/b.c/photo" has no extension and "archive.tar.gz" has "gz". The case is kept as
// written.
std::string FileExtension(const char* fileName) {
    if (fileName == nullptr) {
        return {};
    }
    const char* name = fileName;
    for (const char* p = fileName; *p != 0; ++p) {
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    const char* dot = std::strrchr(name, '.');
    return dot == nullptr ? std::string() : std::string(dot + 1);
}

// Expects the extension without its dot and ignores case.
PictureFormat FormatForExtension(const char* extension) {
    if (extension == nullptr || *extension == 0) {
        return PictureFormat::kUnknown;
    }
    for (const FormatEntry& e : kFormats) {
        for (const char* ext : e.extensions) {
            if (ext != nullptr && strcasecmp(ext, extension) == 0) {
                return e.format;
            }
        }
    }
    return PictureFormat::kUnknown;
}

PictureFormat FindImporter(std::span<const uint8_t> head, const char* fileName) {
    PictureFormat format = FormatBySignature(head);
    if (format == PictureFormat::kUnknown) {
        // The temporary string lives until the end of this statement, so the pointer from c_str()
        // stays valid during the call.
        format = FormatForExtension(FileExtension(fileName).c_str());
    }
    return format;
}

uint32_t FormatTypeCode(PictureFormat format) {
    const FormatEntry* e = EntryFor(format);
    return e == nullptr ? 0 : e->type;
}

const char* FormatName(PictureFormat format) {
    const FormatEntry* e = EntryFor(format);
    return e == nullptr ? "unknown" : e->name;
}

// Clears the picture before decoding and again after a failure, so importers may return early with
// a half-filled picture and the caller still sees an empty one.
ImportResult ImportPictureAs(PictureFormat format, std::span<const uint8_t> data, DecodedPicture& out,
                             const ImportLimits& limits) {
    out = DecodedPicture();
    ImportResult result;
    result.format = format;
    const FormatEntry* entry = EntryFor(format);
    try {
        result.error = entry != nullptr ? entry->decode(data, limits, out) : kNotAPicture;
    } catch (const std::bad_alloc&) {
        result.error = std::string("not enough memory to import the ") + FormatName(format) + " picture";
    }
    if (!result) {
        out = DecodedPicture();
    }
    return result;
}

ImportResult ImportPicture(std::span<const uint8_t> data, const char* fileName, DecodedPicture& out,
                           const ImportLimits& limits) {
    return ImportPictureAs(FindImporter(data, fileName), data, out, limits);
}

ImportResult ImportPictureFile(const char* path, DecodedPicture& out, const ImportLimits& limits) {
    out = DecodedPicture();
    ImportResult result;
    std::FILE* file = path == nullptr ? nullptr : std::fopen(path, "rb");
    if (file == nullptr) {
        result.error = "the picture file could not be opened";
        return result;
    }
    std::vector<uint8_t> bytes;
    bool tooLarge = false;
    try {
        uint8_t block[65536];
        size_t got = 0;
        while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
            // Tested before the block is appended, so the buffer does not grow past the limit
            // whatever the length of the file.
            if (bytes.size() + got > kMaxPictureFileBytes) {
                tooLarge = true;
                break;
            }
            bytes.insert(bytes.end(), block, block + got);
        }
    } catch (const std::bad_alloc&) {
        // Handled here so that control still reaches fclose; running out of memory is reported as
        // a file that is too large.
        tooLarge = true;
    }
    // fread returns 0 both at the end of the file and on an error, and only the stream can tell
    // them apart, so it is asked before it is closed.
    bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (tooLarge) {
        result.error = "the picture file is too large";
        return result;
    }
    if (readError) {
        result.error = "the picture file could not be read";
        return result;
    }
    return ImportPicture(bytes, path, out, limits);
}

ImportResult ProbePicture(std::span<const uint8_t> data, const char* fileName, int32_t& width,
                          int32_t& height, const ImportLimits& limits) {
    width = 0;
    height = 0;
    ImportResult result;
    result.format = FindImporter(data, fileName);
    const FormatEntry* entry = EntryFor(result.format);
    result.error = entry != nullptr ? entry->probe(data, limits, width, height) : kNotAPicture;
    // A probe that fails after storing a size must not leak it. The format stays set, so the
    // caller can tell which importer refused.
    if (!result) {
        width = 0;
        height = 0;
    }
    return result;
}

} // namespace host
