// A fresh private folder for a test or a smoke program, made with mkdtemp so that runs side by side
// never share one; empty when none could be made.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace host::testing {

inline std::filesystem::path MakeScratchFolder(const char* prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

} // namespace host::testing
