// A picture that knows its size and writes its pixels, in the screen format, into memory that a
// buffer provides: the DIB and sprite readers and the picture kit's buffers are images.
#pragma once

#include <cstdint>

#include "engine/core/base.h"

class TImage {
public:
    virtual ~TImage() = default;
    // Fills size with the picture's width and height and returns it.
    virtual TPoint* GetSize(TPoint* size) = 0;
    // Writes the picture top row first, rows rowBytes apart; non-zero on success.
    virtual int GetImageData(void* pixels, int32_t rowBytes) = 0;
    // The same for a numbered frame; an image without frames has none.
    virtual int GetImageData(void* pixels, int32_t rowBytes, int32_t frame) { return 0; }
};
