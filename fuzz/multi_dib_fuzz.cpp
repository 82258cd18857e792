// The multi-bitmap reader on arbitrary bytes: frames are read until the reader answers 0.
#include "fuzz/picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzScreen(data, size);
    FuzzBitmapFrames<TMultiDib>("fuzz.spr", data, size, 64);
    return 0;
}
