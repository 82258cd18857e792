// The planar picture reader on arbitrary bytes: as a picture and as a plane set.
#include "fuzz/picture_fuzz.h"
#include "picturekit/gbuffer.h"
#include "picturekit/planar_source.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto file = FuzzFile("fuzz.plr", data, size);
    PlanarCompSource source;
    GBufferImp* imp = nullptr;
    const bool ok = source.Acquire(&imp, file.get(), 0);
    if (ok != (imp != nullptr) || (imp && imp->GetDepth() != 32))
        std::abort();
    delete imp;
    file->Seek(0);
    PlaneSet planes;
    source.AcquirePlanes(planes, file.get());
    return 0;
}
