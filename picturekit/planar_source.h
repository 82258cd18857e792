// The reader of planar pictures (".plr" files, and the same header and data inside documents and
// picture streams) and the plane sets that keep one block of bytes per plane.
#pragma once

#include <cstdint>
#include <vector>

#include "picturekit/acquire_source.h"
#include "picturekit/planar_header.h"

class TFileBytes;

// One plane of bytes: width x height elements of one byte, rows rowBytes apart.
struct PlaneRecord {
    std::vector<uint8_t> bytes;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
};

class PlaneSet {
public:
    std::vector<PlaneRecord> planes;
    size_t Count() const { return planes.size(); }
    bool Empty() const { return planes.empty(); }
};

// Reads a planar header at the source's position and its packed data into packed, checking
// before anything is allocated: a 32-bit picture layout (when picture32), width and height and
// their product against the picture limits, the data lying inside the file and being able to
// cover every row. The source ends behind the packed data.
bool ReadPlanarBlock(TFileBytes& bytes, bool picture32, PlanarHeader* header, std::vector<uint8_t>* packed);

class PlanarCompSource : public AcquireSource {
public:
    // Reads a planar picture at the file's current position into a new 32-bit storage.
    bool Acquire(GBufferImp** out, TFile* file, long param) override;
    // Reads one into a plane set, one block per plane appended in plane order.
    bool AcquirePlanes(PlaneSet& planes, TFile* file) override;
    bool CanAcquirePlanes() override { return true; }
    uint32_t GetType() override;
    std::vector<SourceFileType> GetFileTypes() override;
    // By name only: the extension "plr" in any letter case.
    bool CanRead(TFile* file) override;
};

// A new 32-bit storage of width x height holding the unpacked picture, or null.
GBufferImp* UnpackPlanarPicture(const PlanarHeader& header, const std::vector<uint8_t>& packed);
