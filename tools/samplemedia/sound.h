// The synthetic sounds and tunes of the sample set.
#pragma once

#include <cstdint>
#include <vector>

namespace samplemedia::sound {

constexpr int32_t kRate = 22050;

// Mono samples, -1..1.
std::vector<float> Click();
std::vector<float> Roll();
std::vector<float> Ding();
// One of five short pieces (index 0 to 4), 20 to 40 seconds, stereo samples interleaved.
std::vector<float> Tune(int index);

} // namespace samplemedia::sound
