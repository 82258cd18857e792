/*
 * Packs a 32-bit picture or a set of equal-sized planes in memory, then writes a header and the
 * packed bytes at the file's current position. Both exports end in WritePlanarBlock, and all
 * packing and checking is done before the first byte is written, so refused input leaves the file
 * as it was.
 */
#include "picturekit/planar_export.h"

#include <cstdint>

#include "engine/core/file.h"
#include "engine/core/fourcc.h"
#include "picturekit/gbuffer.h"
#include "picturekit/planar_header.h"
#include "picturekit/planar_source.h"
#include "picturekit/source_bytes.h"

bool PackPicture32(GBuffer* picture, std::vector<uint8_t>* packed) {
    packed->clear();
    if (!picture || !picture->HasStorage() || picture->GetDepth() != 32)
        return false;
    // The lock is taken before the pixel address is read and lives to the end of the function,
    // across both codec calls.
    GBufferLockScope lock(picture);
    if (!lock.ok() || !picture->GetBits())
        return false;
    const int32_t width = int32_t(picture->GetWidth()), height = int32_t(picture->GetHeight());
    const int32_t rowBytes = int32_t(picture->GetRowBytes());
    int32_t size = 0;
    // An empty picture packs without error to 0 bytes, so the size is tested as well as the code.
    if (PlanarPackedSizePixels32(picture->GetBits(), rowBytes, width, height, &size) != kPlanarOk ||
        size <= 0)
        return false;
    packed->assign(size_t(size), 0);
    int32_t written = 0;
    if (PlanarPackPixels32(picture->GetBits(), rowBytes, width, height, packed->data(), &written) !=
            kPlanarOk ||
        written != size) {
        packed->clear();
        return false;
    }
    return true;
}

bool WritePlanarBlock(TFile* file, int32_t planes, int32_t width, int32_t height,
                      const std::vector<uint8_t>& packed) {
    if (!file)
        return false;
    // The position is read before anything is written, because the header stores an absolute data
    // offset: a header at 100 gives 124.
    const int32_t at = file->Tell();
    PlanarHeader header;
    if (at < 0 || packed.size() > size_t(INT32_MAX) ||
        !PlanarHeader::ForPicture(width, height, at, int32_t(packed.size()), &header))
        return false;
    // ForPicture fills in 4 planes of one-byte elements; only the plane count differs for a set.
    header.planes = planes;
    uint8_t raw[PlanarHeader::kSize];
    header.Write(raw);
    return WriteAll(file, raw, sizeof raw) && WriteAll(file, packed.data(), packed.size());
}

bool PlanarExport::Export(GBuffer* picture, TFile* file, void*) {
    std::vector<uint8_t> packed;
    if (!file || !PackPicture32(picture, &packed))
        return false;
    return WritePlanarBlock(file, 4, int32_t(picture->GetWidth()), int32_t(picture->GetHeight()), packed);
}

bool PlanarExport::ExportSet(const PlaneSet& planes, TFile* file, void*) {
    if (!file || planes.Empty() || planes.Count() > 32)
        return false;
    const PlaneRecord& first = planes.planes.front();
    std::vector<uint8_t> packed;
    for (const PlaneRecord& plane : planes.planes) {
        if (plane.width != first.width || plane.height != first.height)
            return false;
        // The codec is not told how many bytes the source holds, so the plane's rows are compared
        // with its buffer here, in 64 bits to keep the product from overflowing.
        if (int64_t(plane.rowBytes) * plane.height > int64_t(plane.bytes.size()))
            return false;
        const PlanarLayout layout{1, 1, plane.rowBytes, plane.width, plane.height};
        int32_t size = 0;
        if (PlanarPackedSize(plane.bytes.data(), &layout, &size) != kPlanarOk)
            return false;
        const size_t at = packed.size();
        // resize can move the buffer, so the plane's start is kept as an index and turned into an
        // address afterwards.
        packed.resize(at + size_t(size));
        int32_t written = 0;
        if (PlanarPack(plane.bytes.data(), &layout, packed.data() + at, &written) != kPlanarOk ||
            written != size)
            return false;
    }
    return WritePlanarBlock(file, int32_t(planes.Count()), first.width, first.height, packed);
}

uint32_t PlanarExport::GetType() {
    return FourCC("Plnr");
}

std::vector<ExportFileType> PlanarExport::GetFileTypes() {
    return {ExportFileType{FourCC("Plnr"), FourCC("ogle"), "plr", nullptr, IsListed()}};
}
