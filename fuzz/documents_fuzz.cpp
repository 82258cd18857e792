// The face and fashion document readers on arbitrary bytes. The first byte picks the road: a face
// document with a record, its thumbnail alone, the type checks, a fashion document.
#include "app/body_document.h"
#include "app/face_document.h"
#include "fuzz/picture_fuzz.h"
#include "picturekit/gbuffer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t road = size ? data[0] % 4 : 0;
    if (size) {
        ++data;
        --size;
    }
    auto file = FuzzFile("fuzz.doc", data, size);
    GBufferImp* imp = nullptr;
    switch (road) {
    case 0: {
        GBuffer pictures[8];
        GMFaceDocument doc;
        GBuffer** slots[8] = {&doc.thumbnail, &doc.fashionFace, &doc.faceLayer,      &doc.neckLayer,
                              &doc.lipsLayer, &doc.photograph,  &doc.eyeshadowLayer, &doc.blushLayer};
        for (int i = 0; i < 8; ++i)
            *slots[i] = &pictures[i];
        GMFaceSource source;
        source.Acquire(&imp, file.get(), reinterpret_cast<long>(&doc));
        if (imp)
            std::abort(); // a read with a record delivers nothing
        break;
    }
    case 1: {
        GMFaceSource source;
        const bool ok = source.Acquire(&imp, file.get(), 0);
        if (ok != (imp != nullptr))
            std::abort();
        break;
    }
    case 2: {
        GMFaceSource face;
        GMBodySource body;
        if (face.CanRead(file.get()) && body.CanRead(file.get()))
            std::abort();
        break;
    }
    default: {
        GMBodySource source;
        const bool ok = source.Acquire(&imp, file.get(), 0);
        if (ok != (imp != nullptr) || (imp && imp->GetDepth() != 32))
            std::abort();
        break;
    }
    }
    delete imp;
    return 0;
}
