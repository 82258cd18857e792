// The picture stream reader on arbitrary bytes: streams are read one after another until one fails.
#include "fuzz/picture_fuzz.h"
#include "picturekit/gbuffer.h"
#include "picturekit/source_set.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GMSourceSet sources; // the JPEG form reads through the registered sources
    auto file = FuzzFile("fuzz.stream", data, size);
    for (int i = 0; i < 8; ++i) {
        GBuffer picture;
        if (!picture.Read(file.get()))
            break;
        if (!picture.HasStorage() || picture.GetWidth() < 1 || picture.GetHeight() < 1)
            std::abort();
    }
    return 0;
}
