// The sprite-file reader on arbitrary bytes: opened, then frames read until the reader answers 0.
#include "engine/display/sprite.h"
#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzScreen(data, size);
    const std::string path = StoreScratchFile("fuzz.spx", data, size);
    SpriteEx sprite;
    bool ok = false;
    sprite.Open(path.c_str(), kLocationAsGiven, &ok);
    for (int frame = 0; ok && frame < 64; ++frame) {
        TPoint extent;
        sprite.GetSize(&extent);
        if (int64_t(extent.x) * extent.y > kFuzzMaxPixels)
            break;
        const int32_t rowBytes = extent.x * gScreenDepth;
        std::vector<uint8_t> pixels(size_t(rowBytes) * size_t(extent.y) + 1);
        if (!sprite.GetImageData(pixels.data(), rowBytes))
            break;
    }
    // The paths and sequences are walked as a caller would.
    TListIteratorForward<TPath*> paths(sprite.GetPaths());
    while (auto* node = paths.Next()) {
        int32_t x = 0, y = 0;
        node->data->GetPosition(node->data->GetCount() + 1, &x, &y);
    }
    TListIteratorForward<TSequence*> sequences(sprite.GetSequences());
    while (auto* node = sequences.Next())
        node->data->GetFrame(node->data->GetCount() * 2 + 1);
    return 0;
}
