// The sprite-file reader on arbitrary bytes: opened, frames read until the reader answers 0, and
// the paths and sequences walked as a caller would.
#include "engine/display/sprite.h"
#include "fuzz/picture_fuzz.h"

namespace {

// The reader behind the bitmap readers' constructor, so the shared frame loop drives it.
struct FuzzSprite : SpriteEx {
    FuzzSprite(const char* path, int32_t location, bool* ok, bool) { Open(path, location, ok); }
    ~FuzzSprite() override {
        TListIteratorForward<TPath*> paths(GetPaths());
        while (auto* node = paths.Next()) {
            int32_t x = 0, y = 0;
            node->data->GetPosition(node->data->GetCount() + 1, &x, &y);
        }
        TListIteratorForward<TSequence*> sequences(GetSequences());
        while (auto* node = sequences.Next())
            node->data->GetFrame(node->data->GetCount() * 2 + 1);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzScreen(data, size);
    FuzzBitmapFrames<FuzzSprite>("fuzz.spx", data, size, 64);
    return 0;
}
