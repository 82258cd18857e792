// A cursor picture with its hot spot, kept in the stage's table of named cursors.
#pragma once

#include <cstdint>

#include "engine/display/buffer.h"

class TImage;

class TCursor : public TCommonBuffer {
public:
    // Reads the picture at path through the stage's picture opener; a file that cannot be read
    // leaves a cursor without pixels.
    TCursor(const char* path, long location, long hotX, long hotY);
    // A cursor of a picture already at hand (not kept).
    TCursor(TImage* image, long hotX, long hotY);

    virtual void SetHotSpot(long x, long y);
    virtual void SetHotSpot(TPoint point);
    virtual TPoint GetHotSpot();

    const char* GetPath() const { return fPath; }
    long GetLocation() const { return fLocation; }

private:
    int32_t fHotX = 0;
    int32_t fHotY = 0;
    char fPath[260] = {};
    int32_t fLocation = 0;
};

// Opens a picture file for a cursor (the DIB reader, once there is one); the caller deletes the
// image. Null when the file cannot be read.
using TCursorPictureOpener = TImage* (*)(const char* path, long location);
void SetCursorPictureOpener(TCursorPictureOpener opener);

// The built-in arrow, drawn in the screen format with the given key colour around it, so a run
// without cursor pictures still shows the mouse. The caller deletes the image.
TImage* NewArrowCursorImage(const TPixel& key);
