// Loading pictures by file name and the picture stream of GBuffer.
#include <vector>

#include "engine/core/file.h"
#include "engine/core/file_bytes.h"
#include "engine/core/fourcc.h"
#include "engine/core/memory.h"
#include "picturekit/picture_stream.h"
#include "picturekit/planar_export.h"
#include "picturekit/planar_source.h"
#include "picturekit/source_bytes.h"
#include "picturekit/source_registry.h"

// The fields sit back to back at bytes 0, 4, 8, 10 and 14, little-endian. They are picked out one
// by one because a plain struct would be padded after the 16-bit depth.
bool GBuffer::GBufferStreamInfo::Read(TFileBytes& bytes) {
    uint8_t raw[kSize];
    if (!bytes.Read(raw, sizeof raw))
        return false;
    width = GetLE32(raw);
    height = GetLE32(raw + 4);
    depth = GetLE16(raw + 8);
    dataSize = GetLE32(raw + 10);
    format = GetLE32(raw + 14);
    return true;
}

// Must keep the same offsets as Read above, or streams already written stop loading.
bool GBuffer::GBufferStreamInfo::Write(TFile* file) const {
    uint8_t raw[kSize];
    PutLE32(raw, width);
    PutLE32(raw + 4, height);
    PutLE16(raw + 8, depth);
    PutLE32(raw + 10, dataSize);
    PutLE32(raw + 14, format);
    return WriteAll(file, raw, sizeof raw);
}

// The old storage goes first, so a failed load leaves the buffer without storage; Read, by
// contrast, keeps the old picture on failure.
bool GBuffer::Load(TFile* file) {
    SetImp(nullptr);
    if (!file)
        return false;
    AcquireRegistry* registry = AcquireRegistry::Instance();
    AcquireSource* source = nullptr;
    if (const char* extension = FileNameExtension(file->GetFileName()))
        source = registry->FindByExtension(extension, false);
    // Reached when the name has no extension or no source claims it.
    if (!source)
        source = registry->FindForFile(file, false);
    if (!source)
        return false;
    GBufferImp* made = nullptr;
    // Acquire can fail after it has made a storage, so made is deleted on this path too; deleting
    // null does nothing.
    if (!source->Acquire(&made, file, 0) || !made) {
        delete made;
        return false;
    }
    SetImp(made);
    return true;
}

// ---- writing ----

bool GBuffer::Write(TFile* file) {
    if (!file || !HasStorage())
        return false;
    // The off-screen storage has an address only under a lock, and the scope holds it until the
    // pixels are written.
    GBufferLockScope lock(this);
    if (!lock.ok() || !GetBits())
        return false;
    // Whole rows are written, padding included: 2 rows of 16 bytes give 32 even if 3 pixels of 32
    // bits use only 12 bytes a row. The product is 64-bit so it cannot wrap before the range
    // check.
    const int64_t size = int64_t(GetRowBytes()) * GetHeight();
    if (size <= 0 || size > INT32_MAX)
        return false;
    GBufferStreamInfo info{uint32_t(GetWidth()), uint32_t(GetHeight()), uint16_t(GetDepth()), uint32_t(size),
                           uint32_t(kStreamRaw)};
    return info.Write(file) && WriteAll(file, GetBits(), size_t(size));
}

bool GBuffer::Write(TFile* file, long format, bool writeHeader) {
    if (!file || !HasStorage())
        return false;
    const uint32_t width = uint32_t(GetWidth()), height = uint32_t(GetHeight());
    // The raw form goes out with its header whatever writeHeader says.
    if (format == kStreamRaw)
        return Write(file);
    if (format == kStreamJPEG) {
        void* data = nullptr;
        long size = 0;
        // Compression runs before anything is written, because the header needs the compressed
        // size and a failure must leave the file untouched.
        const long error = CompressJPEG(&data, &size);
        bool ok = error == 0 && data && size > 0;
        if (ok && writeHeader)
            ok = GBufferStreamInfo{width, height, uint16_t(GetDepth()), uint32_t(size), uint32_t(kStreamJPEG)}
                     .Write(file);
        ok = ok && WriteAll(file, data, size_t(size));
        // The block belongs to this method, so it is freed after a failed write as well.
        if (data)
            FreeMemory(data);
        return ok;
    }
    if (format == kStreamPlanar) {
        std::vector<uint8_t> packed;
        // Packing also comes before the header, so a picture that cannot be packed writes nothing.
        if (!PackPicture32(this, &packed))
            return false;
        if (writeHeader &&
            !GBufferStreamInfo{width, height, 32, uint32_t(packed.size()), uint32_t(kStreamPlanar)}.Write(
                file))
            return false;
        return WritePlanarBlock(file, 4, int32_t(width), int32_t(height), packed);
    }
    return false;
}

// ---- reading ----

namespace {

using StreamInfo = GBuffer::GBufferStreamInfo;

// The storage's rows as the writer's storage laid them out: the data size must be exactly the new
// storage's rows, which needs at least the bytes of its pixels.
GBufferImp* ReadRawForm(TFileBytes& bytes, const StreamInfo& info) {
    if (info.depth != 8 && info.depth != 16 && info.depth != 24 && info.depth != 32)
        return nullptr;
    // Worked out in 64 bits and checked before any storage is made: a header claiming 30000 x 2000
    // at 32 bits needs 240,000,000 bytes, so a short file is refused without that allocation.
    const int64_t pixelBytes = int64_t(info.width) * (info.depth / 8) * info.height;
    if (info.dataSize < pixelBytes || info.dataSize > bytes.Remaining())
        return nullptr;
    GBufferImp* imp =
        GBuffer::CreateImp(TRect(0, 0, int32_t(info.width), int32_t(info.height)), short(info.depth));
    if (!imp)
        return nullptr;
    bool ok = false;
    // Rows are read in one block, so both layouts must match. A 3 x 2 picture at 32 bits from
    // plain storage has 12-byte rows and 24 bytes, which does not fit off-screen rows aligned to
    // 16.
    if (imp->HasStorage() && int64_t(imp->GetRowBytes()) * info.height == int64_t(info.dataSize) &&
        imp->BeginDraw()) {
        ok = imp->GetBits() && bytes.Read(imp->GetBits(), info.dataSize);
        imp->EndDraw();
    }
    if (!ok) {
        delete imp;
        return nullptr;
    }
    return imp;
}

// Exactly data-size bytes of JPEG at the position, through the source that lists JPEG files.
GBufferImp* ReadJPEGForm(TFile* file, TFileBytes& bytes, const StreamInfo& info) {
    if (info.depth != 32 || info.dataSize == 0 || info.dataSize > bytes.Remaining() ||
        info.dataSize > INT32_MAX)
        return nullptr;
    AcquireSource* source = AcquireRegistry::Instance()->FindByType(FourCC("JPEG"), false);
    if (!source)
        return nullptr;
    // The end is noted before decoding because the decoder may leave the file elsewhere. Seeking
    // there, even after a failed decode, puts the next stream at the position.
    const int64_t end = bytes.Position() + info.dataSize;
    GBufferImp* decoded = source->AcquireStorage(file, long(info.dataSize));
    bytes.Seek(end);
    if (!decoded)
        return nullptr;
    const TRect bounds(0, 0, int32_t(info.width), int32_t(info.height));
    if (decoded->GetDepth() == 32 && decoded->GetBounds().width == bounds.width &&
        decoded->GetBounds().height == bounds.height)
        return decoded;
    // A decoded picture of another size is stretched to the size in the header. From here decoded
    // is only a source and is deleted below; above, it was handed to the caller.
    GBufferImp* imp = GBuffer::CreateImp(bounds, 32);
    if (imp && imp->HasStorage())
        imp->CopyFrom(decoded, decoded->GetBounds(), bounds, 0);
    else {
        delete imp;
        imp = nullptr;
    }
    delete decoded;
    return imp;
}

// The stream header and the planar header must describe the same 32-bit picture.
GBufferImp* ReadPlanarForm(TFileBytes& bytes, const StreamInfo& info) {
    if (info.depth != 32)
        return nullptr;
    PlanarHeader header;
    std::vector<uint8_t> packed;
    if (!ReadPlanarBlock(bytes, true, &header, &packed))
        return nullptr;
    // packed.size() went into both headers when writing, so a difference means the two do not
    // belong together.
    if (uint32_t(header.width) != info.width || uint32_t(header.height) != info.height ||
        uint32_t(header.dataSize) != info.dataSize)
        return nullptr;
    return UnpackPlanarPicture(header, packed);
}

} // namespace

// Decodes into a separate storage and swaps it in at the end, so every refusal leaves the current
// picture as it was. The size check also comes before the forms narrow width and height to signed
// 32-bit values.
bool GBuffer::Read(TFile* file) {
    TFileBytes bytes(file);
    StreamInfo info;
    if (!info.Read(bytes))
        return false;
    // The storage is replaced only by a complete picture, and never under a lock or a drawing.
    if (IsLocked() || !PictureSizeWithin(info.width, info.height))
        return false;
    GBufferImp* made = nullptr;
    switch (info.format) {
    case kStreamRaw:
        made = ReadRawForm(bytes, info);
        break;
    case kStreamJPEG:
        made = ReadJPEGForm(file, bytes, info);
        break;
    case kStreamPlanar:
        made = ReadPlanarForm(bytes, info);
        break;
    default:
        return false;
    }
    if (!made)
        return false;
    SetImp(made);
    return true;
}
