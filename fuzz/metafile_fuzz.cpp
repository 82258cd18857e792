// The metafile player on arbitrary bytes: as a Windows metafile at its own coordinates and in a
// frame, and as an enhanced metafile, onto small targets of two pixel formats.
#include "host/draw/metafile.h"

#include <cstdlib>
#include <vector>

// Fontconfig keeps some blocks of its match caches through offsets the leak checker cannot follow,
// so a check between two inputs sees them as lost; they are not (a replay of the whole corpus ends
// with no leak). Only blocks made inside fontconfig are passed over.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    std::vector<uint32_t> pixels(64 * 48, 0x00FF00);
    std::vector<uint16_t> small(33 * 17, 0);
    host::RasterContext wide(host::RasterImage{pixels.data(), 64, 48, 64 * 4, host::RasterFormat::Bgrx32});
    host::RasterContext narrow(host::RasterImage{small.data(), 33, 17, 33 * 2, host::RasterFormat::Rgb565});
    const host::SurfaceRect frame{-5, 3, 40, 30};
    const host::MetafileResult results[] = {
        host::PlayWindowsMetafile(wide, bytes),
        host::PlayWindowsMetafile(narrow, bytes, &frame),
        host::PlayEnhancedMetafile(wide, bytes, {0, 0, 64, 48}),
        host::PlayEnhancedMetafile(narrow, bytes, frame),
    };
    for (const host::MetafileResult& r : results) {
        // A refusal always says why; a success says nothing.
        if (bool(r) == !r.message.empty()) {
            std::abort();
        }
    }
    // Playing leaves the context as it found it.
    if (wide.ClipRegion() || narrow.ClipRegion() || wide.CurrentFont()) {
        std::abort();
    }
    return 0;
}
