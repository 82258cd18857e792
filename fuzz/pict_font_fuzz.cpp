// The picture-font load on arbitrary bytes: a screen byte, a byte choosing a sprite file (even) or
// consecutive bitmaps (odd), then the file. The font is loaded, every character code asked for and
// measured, and a text in it drawn and hit-tested.
#include "engine/core/media_path.h"
#include "engine/display/buffer.h"
#include "engine/elements/font.h"
#include "engine/elements/text.h"
#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzScreen(data, size);
    const bool bitmaps = size && (data[0] & 1);
    if (size) {
        ++data;
        --size;
    }
    static const bool folder = SetMediaPath(ScratchFolder().c_str());
    (void)folder;
    const char* name = bitmaps ? "font.spr" : "font.spx";
    StoreScratchFile(name, data, size);

    VLPictFont font(name, 0, nullptr);
    font.Load();
    long width = 0, height = 0;
    // An unloaded font reads its file again on every character: once is enough here.
    if (!font.IsLoaded()) {
        font.GetCharacter('A');
        font.MeasureString("A", &width, &height, -1);
        return 0;
    }
    char all[256];
    for (int i = 0; i < 255; ++i)
        all[i] = char(i + 1);
    all[255] = 0;
    for (char c : all)
        font.GetCharacter(c);
    font.MeasureString(all, &width, &height, -1);

    VLText text("Az~\x7f\xe9 ", &font, 0, 0, 0, nullptr, false, 0);
    text.Show();
    TRect bounds;
    text.GetBounds(bounds);
    if (bounds.width > 0 && bounds.height > 0 && int64_t(bounds.width) * bounds.height <= kFuzzMaxPixels) {
        TBuffer dest;
        dest.Create(bounds.width, bounds.height);
        text.Draw(&dest, 0, 0, TRect(0, 0, bounds.width, bounds.height), gZeroPixel);
        text.SetHotRect(TRect(1, 1, bounds.width, bounds.height));
        text.Draw(&dest, 0, 0, TRect(0, 0, bounds.width, bounds.height), gZeroPixel);
        for (int32_t y = 0; y < bounds.height && y < 8; ++y)
            for (int32_t x = 0; x < bounds.width && x < 64; ++x)
                text.HitTest(x, y, gZeroPixel);
    }
    text.Hide();
    font.Unload();
    return 0;
}
