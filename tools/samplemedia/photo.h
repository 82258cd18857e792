// The sample photograph: a PNG from the build's cache, offered as a JPEG in the photo-service inbox
// (the cached 512 x 512 portrait framed about its face first).
#pragma once

#include <string>

#include "tools/samplemedia/formats.h"

namespace samplemedia {

// Where the build's set-up leaves the photograph.
std::string DefaultPhotoSource();
// Decodes the PNG (framing a 512 x 512 portrait) and compresses it as JPEG; false with the reason when the
// file is missing or bad.
bool PhotoAsJpeg(const std::string& pngPath, Bytes* jpeg, std::string* why);

} // namespace samplemedia
