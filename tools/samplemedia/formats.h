// The file forms the sample media are written in: planar run-length pictures, sprite fonts and
// WAVE sounds. These writers are the generator's own, independent of the readers they feed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/samplemedia/image.h"

namespace samplemedia {

using Bytes = std::vector<uint8_t>;

// A planar picture file: the 24-byte header, then the planes A, R, G, B packed row by row.
Bytes PlanarFile(const Image& image);

// A sprite file of version 1 holding one 24-bit frame per picture, in order.
Bytes SpriteFile(const std::vector<Image>& frames);

// A picture font: the 95 characters from the blank to the tilde, each a black, unsmoothed glyph on
// the key green, all as tall as the font's cell and as wide as the character's advance.
Bytes SpriteFont(const TextStyle& style);

// PCM WAVE data. Samples are -1..1, interleaved by channel.
Bytes WaveFile(const std::vector<float>& samples, int32_t rate, int channels, int bits);

// Little-endian fields and text appended to bytes being built.
void Put16(Bytes& b, uint32_t v);
void Put32(Bytes& b, uint32_t v);
void PutText(Bytes& b, const std::string& s);

} // namespace samplemedia
