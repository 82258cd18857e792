// A temporary program folder for the tests of files: made fresh for each test, with the base,
// media and fast paths pointing into it, and removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#include "engine/core/media_path.h"
#include "host/headless/headless_dialogs.h"

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "corvella-engine-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern + "/";
        fs::create_directories(root + "Media");
        fs::create_directories(root + "Fast");
        SetBasePath(root.c_str());
        SetMediaPath((root + "Media\\").c_str());
        SetFastPath((root + "Fast\\").c_str());
        host::headless::ResetMessageBoxes();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        SetBasePath(nullptr);
    }
    // Writes bytes to a file below the folder (slashes in relative) and answers its full path.
    std::string Put(const std::string& relative, const std::string& bytes) {
        std::filesystem::path path = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string Get(const std::string& relative) {
        std::ifstream in(std::filesystem::path(root) / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& relative) {
        return std::filesystem::exists(std::filesystem::path(root) / relative);
    }
    size_t Boxes() { return host::headless::MessageBoxCalls().size(); }

    std::string root;
};
