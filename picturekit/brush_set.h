// The application's nine brushes, read from their pictures once at start-up and registered under
// their codes.
#pragma once

#include "engine/core/memory.h"

class GBuffer;

struct BrushFile {
    long code;
    const char* mediaName;
};

// The nine brushes in loading order.
const BrushFile* GetBrushFiles(int* count);

// Fills out with the picture of a media name; false when it cannot be read.
using BrushPictureLoader = bool (*)(const char* mediaName, GBuffer& out);
void SetBrushPictureLoader(BrushPictureLoader loader);

class GMBrushSet : public THeapObject {
public:
    // Reads and registers every brush; a picture that cannot be read gives a brush without storage.
    GMBrushSet();
    // Deletes the brush registry with every brush and brush picture.
    ~GMBrushSet();
    GMBrushSet(const GMBrushSet&) = delete;
    GMBrushSet& operator=(const GMBrushSet&) = delete;
};
