// The BMP reader on arbitrary bytes at every screen depth.
#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzScreen(data, size);
    FuzzBitmapFrames<TDib>("fuzz.bmp", data, size, 1);
    return 0;
}
