// The short animations of the sample set and the FLAC CD track, written through the movie writer.
#pragma once

#include <string>

#include "tools/samplemedia/formats.h"
#include "tools/samplemedia/kit.h"

namespace samplemedia {

enum class MovieKind { kLogo, kIntro, kIdle, kBeauty, kFashion, kTips };

// A QuickTime movie of that kind at the given size; empty bytes and the reason when it fails.
Bytes Movie(MovieKind kind, int32_t width, int32_t height, std::string* error);

// Adds the movie under name ("ZOV.mov"), or marks the set failed.
void AddMovie(FileSet& set, const std::string& name, MovieKind kind, int32_t width, int32_t height);

// Interleaved samples (-1..1) as a FLAC file.
Bytes Flac(const std::vector<float>& samples, int32_t rate, int channels, std::string* error);

} // namespace samplemedia
