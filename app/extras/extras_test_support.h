// Shared by the extras' tests: a scratch program folder with the diagnostics trail on, and the fuzz
// seeds that the fixtures provide.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/file_test_support.h"
#include "engine/core/test_support.h"

namespace extrastest {

using Seeds = std::vector<std::pair<std::string, std::string>>;

// A fresh program folder (Media and Fast inside) on a clean headless backend, diagnostics on.
class ExtrasFileTest : public FileTest {
protected:
    void SetUp() override {
        host::headless::Reset();
        SetDiagnosticsSwitch(true);
        FileTest::SetUp();
    }
    void TearDown() override {
        FileTest::TearDown();
        SetDiagnosticsSwitch(false);
        host::headless::Reset();
    }
    bool Diagnosed(const std::string& line) {
        for (const std::string& l : testsupport::DiagnosticLines())
            if (l == line)
                return true;
        return false;
    }
};

// The source tree, which ctest names; run by hand, set CORVELLA_SOURCE_DIR.
inline std::filesystem::path SourceFolder() {
    const char* dir = std::getenv("CORVELLA_SOURCE_DIR");
    return dir ? dir : "";
}

// The committed corpus fuzz/corpus/NAME holds exactly these seeds; with CORVELLA_WRITE_SEEDS set
// they are written there first.
inline void ExpectCorpus(const char* corpus, const Seeds& seeds) {
    ASSERT_FALSE(SourceFolder().empty()) << "CORVELLA_SOURCE_DIR names the source tree";
    const std::filesystem::path dir = SourceFolder() / "fuzz" / "corpus" / corpus;
    if (std::getenv("CORVELLA_WRITE_SEEDS")) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const auto& [name, bytes] : seeds)
            std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    size_t stored = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        stored += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(stored, seeds.size()) << dir;
    for (const auto& [name, bytes] : seeds) {
        std::ifstream in(dir / name, std::ios::binary);
        std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(got, bytes) << name << " differs from its fixture (CORVELLA_WRITE_SEEDS=1 rewrites it)";
    }
}

} // namespace extrastest
