// A private folder for one fuzzing run, removed at exit; the diagnostics stay quiet meanwhile.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/debug.h"

inline const std::string& ScratchFolder() {
    struct Scratch {
        Scratch() {
            std::string pattern = (std::filesystem::temp_directory_path() / "corvella-fuzz-XXXXXX").string();
            if (!mkdtemp(pattern.data()))
                std::abort();
            folder = pattern + "/";
            SetDiagnosticsSwitch(false);
        }
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
        std::string folder;
    };
    static const Scratch scratch;
    return scratch.folder;
}

// Writes the bytes to the named file of the scratch folder and answers its path.
inline std::string StoreScratchFile(const char* name, const uint8_t* data, size_t size) {
    std::string path = ScratchFolder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char*)data, (std::streamsize)size);
    return path;
}
