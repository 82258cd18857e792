/*
 * Loads run-packed planar pictures, either into one 32-bit storage or into separate planes. Both
 * ways start with ReadPlanarBlock, which checks the header and fetches the packed bytes. Acquire
 * then passes them to UnpackPlanarPicture, while AcquirePlanes unpacks into a scratch block and
 * deals its bytes out to the planes.
 */
#include "picturekit/planar_source.h"

#include <cstring>
#include <strings.h>

#include "engine/core/file.h"
#include "engine/core/file_bytes.h"
#include "engine/core/fourcc.h"
#include "picturekit/gbuffer.h"
#include "picturekit/source_bytes.h"
#include "picturekit/source_registry.h"

bool ReadPlanarBlock(TFileBytes& bytes, bool picture32, PlanarHeader* header, std::vector<uint8_t>* packed) {
    uint8_t raw[PlanarHeader::kSize];
    if (!bytes.Read(raw, sizeof raw) || !header->Read(raw, sizeof raw))
        return false;
    if (picture32 && !header->IsPicture32())
        return false;
    if (!PictureSizeWithin(header->width, header->height) || !header->DataWithin(bytes.Size()) ||
        !header->DataCanCover())
        return false;
    // dataOffset counts from the start of the file, not from the header: a picture written at
    // position 3 has its data at 3 + 24 = 27. That is why DataWithin is given the whole size, not
    // the remaining bytes.
    if (!bytes.Seek(header->dataOffset))
        return false;
    packed->assign(size_t(header->dataSize), 0);
    return bytes.Read(packed->data(), packed->size());
}

GBufferImp* UnpackPlanarPicture(const PlanarHeader& header, const std::vector<uint8_t>& packed) {
    GBufferImp* imp = GBuffer::CreateImp(TRect(0, 0, header.width, header.height), 32);
    if (!imp)
        return nullptr;
    bool ok = false;
    // The unpacker is told the header's width and height, so a storage with other bounds must not
    // reach it. EndDraw pairs only with a BeginDraw that succeeded.
    if (imp->HasStorage() && imp->GetBounds().width == header.width &&
        imp->GetBounds().height == header.height && imp->BeginDraw()) {
        ok = imp->GetBits() &&
             PlanarUnpackPixels32(packed.data(), int32_t(packed.size()), imp->GetBits(),
                                  int32_t(imp->GetRowBytes()), header.width, header.height) == kPlanarOk;
        imp->EndDraw();
    }
    // A failed unpack can leave the storage half filled, so it is deleted here; on success the
    // caller receives it.
    if (!ok) {
        delete imp;
        return nullptr;
    }
    return imp;
}

bool PlanarCompSource::Acquire(GBufferImp** out, TFile* file, long) {
    if (!out)
        return false;
    *out = nullptr;
    TFileBytes bytes(file);
    PlanarHeader header;
    std::vector<uint8_t> packed;
    if (!ReadPlanarBlock(bytes, true, &header, &packed))
        return false;
    *out = UnpackPlanarPicture(header, packed);
    return *out != nullptr;
}

bool PlanarCompSource::AcquirePlanes(PlaneSet& planes, TFile* file) {
    TFileBytes bytes(file);
    PlanarHeader header;
    std::vector<uint8_t> packed;
    // Any plane count the header check admits will do here, but a PlaneRecord holds one-byte
    // elements, so the element size must be 1.
    if (!ReadPlanarBlock(bytes, false, &header, &packed) || header.elementSize != 1)
        return false;
    // Up to 32 planes: the block is held to what four-plane pictures may take.
    const int64_t rowBytes = int64_t(header.planes) * header.width;
    if (rowBytes * header.height > 4 * host::kMaxPicturePixels)
        return false;
    std::vector<uint8_t> block(size_t(rowBytes * header.height), 0);
    const PlanarLayout layout = header.Layout(int32_t(rowBytes));
    if (PlanarUnpack(packed.data(), int32_t(packed.size()), &layout, block.data()) != kPlanarOk)
        return false;
    // Every check is behind us, so a failure appends nothing; planes already in the set stay in
    // front.
    for (int32_t p = 0; p < header.planes; ++p) {
        PlaneRecord plane;
        plane.width = header.width;
        plane.height = header.height;
        plane.rowBytes = header.width;
        plane.bytes.resize(size_t(header.width) * size_t(header.height));
        // The scratch block is interleaved by pixel. With 3 planes, pixel 2 of plane 1 comes from
        // block[2 * 3 + 1], which is block[7].
        for (int64_t i = 0; i < int64_t(plane.bytes.size()); ++i)
            plane.bytes[size_t(i)] = block[size_t(i * header.planes + p)];
        planes.planes.push_back(std::move(plane));
    }
    return true;
}

uint32_t PlanarCompSource::GetType() {
    return FourCC("Plnr");
}

std::vector<SourceFileType> PlanarCompSource::GetFileTypes() {
    return {SourceFileType{FourCC("Plnr"), "plr", nullptr, IsListed(), CanAcquirePlanes()}};
}

bool PlanarCompSource::CanRead(TFile* file) {
    // A null file and a name without an extension both end as null here and answer false.
    const char* extension = file ? FileNameExtension(file->GetFileName()) : nullptr;
    return extension && strcasecmp(extension, "plr") == 0;
}
