// Writes a fuzz seed into fuzz/corpus/CORPUS/ of the source folder that CORVELLA_SOURCE_DIR names.
// The tests named WriteFuzzSeeds call it: they are left out of the test runs (cmake/Corvella.cmake)
// and `make seeds` runs them, so the seeds are made by the same code the tests check.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace host::testing {

inline void WriteFuzzSeed(const char* corpus, const std::string& name, std::span<const uint8_t> bytes) {
    const char* source = std::getenv("CORVELLA_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "CORVELLA_SOURCE_DIR must name the source folder";
    const std::filesystem::path dir = std::filesystem::path(source) / "fuzz" / "corpus" / corpus;
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out) << (dir / name).string();
}

} // namespace host::testing
