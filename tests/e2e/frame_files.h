// Frames of the session as files, and the loose comparison of a desktop frame with the headless
// one: 8-bit RGB pictures, read and written as binary PPM and PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct RgbFrame {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb; // width * height * 3
};

struct FrameRect {
    int32_t x, y, w, h;
};

bool WritePPMFile(const RgbFrame& frame, const std::string& path);
bool ReadPPMFile(const std::string& path, RgbFrame* frame);
bool WritePNGFile(const RgbFrame& frame, const std::string& path);

struct FrameDifference {
    int blocks = 0;    // 16x16 blocks compared
    int differing = 0; // of those, blocks whose mean difference is beyond the tolerance
    std::string where; // the first few differing blocks, "x,y" of their corners
};

// Compares block by block; blocks that touch one of `ignored` (where movies play) are left out.
// A block differs when its mean difference per channel is beyond tolerance; the default allows for
// a 16-bit screen's rounding and dithering. Sizes that differ make every block differ.
constexpr int kFrameTolerance = 24;
FrameDifference CompareFrames(const RgbFrame& a, const RgbFrame& b, const std::vector<FrameRect>& ignored,
                              int tolerance = kFrameTolerance);

// Where the title's movies play on the stage: their frames follow the clock, not the session.
const std::vector<FrameRect>& MovieAreas();

} // namespace e2e
