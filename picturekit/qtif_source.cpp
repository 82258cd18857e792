/*
 * Brings pictures of common outside formats into the kit by way of the host's importers. Acquire
 * reads the whole block of bytes, has ImportPicture decode it, and copies the result into a new
 * storage with MakePictureStorage. CanRead looks only at the first bytes and the file name, and
 * decodes nothing.
 */
#include "picturekit/qtif_source.h"

#include <cstring>
#include <span>

#include "engine/core/file.h"
#include "engine/core/file_bytes.h"
#include "engine/core/fourcc.h"
#include "host/image_codecs.h"
#include "picturekit/gbuffer.h"
#include "picturekit/source_bytes.h"

namespace {

// Enough of a file's start for every importer's signature.
constexpr size_t kHeadBytes = 528;

} // namespace

GBufferImp* MakePictureStorage(int32_t width, int32_t height, const uint32_t* pixels) {
    GBufferImp* imp = GBuffer::CreateImp(TRect(0, 0, width, height), 32);
    if (!imp)
        return nullptr;
    bool ok = false;
    if (imp->HasStorage() && imp->GetBounds().width == width && imp->GetBounds().height == height &&
        imp->BeginDraw()) {
        auto* bits = static_cast<uint8_t*>(imp->GetBits());
        if (bits) {
            // The source rows are packed tightly at width * 4 bytes, while the storage has its own
            // row length, so each row is copied by itself. The 64-bit products keep the offsets of
            // large pictures from overflowing.
            for (int32_t y = 0; y < height; ++y)
                std::memcpy(bits + int64_t(y) * imp->GetRowBytes(), pixels + int64_t(y) * width,
                            size_t(width) * 4);
            ok = true;
        }
        imp->EndDraw();
    }
    if (!ok) {
        delete imp;
        return nullptr;
    }
    return imp;
}

bool QTIFSource::Acquire(GBufferImp** out, TFile* file, long param) {
    if (!out)
        return false;
    *out = nullptr;
    TFileBytes bytes(file);
    const int64_t count = param > 0 ? int64_t(param) : int64_t(bytes.Remaining());
    // The count is held to the bytes that remain and to the host's limit before the buffer is
    // allocated, so a wrong param cannot ask for a huge one.
    if (bytes.Failed() || count <= 0 || uint64_t(count) > bytes.Remaining() ||
        uint64_t(count) > host::kMaxPictureFileBytes)
        return false;
    std::vector<uint8_t> data(size_t(count), 0);
    if (!bytes.Read(data.data(), data.size()))
        return false;
    host::DecodedPicture picture;
    if (!host::ImportPicture(data, file->GetFileName(), picture, host::ImportLimits{}))
        return false;
    *out = MakePictureStorage(picture.width, picture.height, picture.pixels.data());
    return *out != nullptr;
}

uint32_t QTIFSource::GetType() {
    return FourCC("qtif");
}

std::vector<SourceFileType> QTIFSource::GetFileTypes() {
    // These codes name file types; the source itself goes by the "qtif" of GetType. The closing
    // false says that none of them delivers planes.
    const bool listed = IsListed();
    return {
        SourceFileType{FourCC("JPEG"), "jpg", "JPEG files", listed, false},
        SourceFileType{FourCC("BMP "), "bmp", "Windows Bitmap files", listed, false},
        SourceFileType{FourCC("TPIC"), "tga", "Targa files", listed, false},
        SourceFileType{FourCC("PICT"), "pic", "Macintosh PICT files", listed, false},
        SourceFileType{FourCC("GIFf"), "gif", "CompuServe GIF files", listed, false},
    };
}

bool QTIFSource::CanRead(TFile* file) {
    TFileBytes bytes(file);
    if (bytes.Failed())
        return false;
    const int64_t start = bytes.Position();
    // A file shorter than the head is read as far as it goes: 100 remaining bytes give a head of
    // 100, not a failure.
    std::vector<uint8_t> head(size_t(std::min<int64_t>(bytes.Remaining(), int64_t(kHeadBytes))), 0);
    const bool read = bytes.Read(head.data(), head.size());
    // The position is put back even after a failed read, since an Acquire that follows starts from
    // wherever the file stands.
    bytes.Seek(start);
    return read && host::FindImporter(head, file->GetFileName()) != host::PictureFormat::kUnknown;
}
