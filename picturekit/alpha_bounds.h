// The smallest rectangle holding every pixel of a 32-bit picture that is not fully clear.
#pragma once

#include "engine/core/base.h"

class GBuffer;

// True with out set to that rectangle; false with out (0, 0, 0, 0) when the picture is not 32-bit,
// cannot be locked or has no pixel with alpha above 0.
bool AlphaBounds(GBuffer* picture, TRect* out);
