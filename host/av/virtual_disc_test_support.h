// Shared by the virtual disc's tests: a scratch disc folder of wave tracks, each a steady level
// that tells which track is heard, on the headless sound device.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/av/av_test_support.h"
#include "host/headless/headless.h"
#include "host/headless/headless_audio.h"

namespace host::av::testing {

constexpr uint32_t kDiscRate = 44100;

// A 44100 Hz stereo wave file of ms milliseconds at one level.
inline std::vector<uint8_t> LevelWave(uint32_t ms, int16_t level) {
    std::vector<uint8_t> body;
    PutTag(body, "WAVE");
    PutChunk(body, "fmt ", WaveFormat(kDiscRate, 2, 16));
    std::vector<uint8_t> data;
    for (uint64_t i = 0; i < uint64_t(ms) * kDiscRate / 1000 * 2; ++i)
        PutLE16(data, uint16_t(level));
    PutChunk(body, "data", data);
    std::vector<uint8_t> file;
    PutChunk(file, "RIFF", body);
    return file;
}

class DiscTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::headless::Reset();
        host::headless::ResetAudio();
        host::headless::SetAudioDeviceFormat(kDiscRate, 2);
        ASSERT_EQ(audio::OpenDevice(), audio::Result::kOk);
    }
    void TearDown() override {
        host::headless::ResetAudio();
        host::headless::Reset();
    }
    // A file below the scratch folder (slashes in relative).
    void Put(const std::string& relative, const std::vector<uint8_t>& bytes) {
        std::filesystem::path path = fFolder.Path(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string Disc() const { return fFolder.Path("CDAudio/"); }

    ScratchFolder fFolder;
};

} // namespace host::av::testing
