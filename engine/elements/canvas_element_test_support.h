// Test support for the canvas elements and the scroll scene: a 5-6-5 screen whose key is green,
// a scratch media folder with planar pictures written on demand, and pixel reading helpers.
#pragma once

#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/display/buffer.h"
#include "engine/display/pixel_test_support.h"
#include "engine/elements/element_test_support.h"
#include "picturekit/gbuffer.h"
#include "picturekit/planar_export.h"
#include "picturekit/source_set.h"
#include "picturekit/test_pixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace elementtest {

constexpr uint32_t kRed32 = 0xFFFF0000, kGreen32 = 0xFF00FF00, kBlue32 = 0xFF0000FF;
constexpr uint16_t kRed16 = 0xF800, kKey16 = 0x07E0, kBlue16 = 0x001F;

class CanvasElementTest : public ElementTest {
protected:
    void SetUp() override {
        ElementTest::SetUp();
        fScreen = std::make_unique<ScopedScreenFormat>(2, true);
        fSources = std::make_unique<GMSourceSet>();
        fStage.fKey = TPixel::From16(kKey16);
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-widgets-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fRoot = pattern + "/";
        std::filesystem::create_directories(fRoot + "Media");
        SetMediaPath((fRoot + "Media\\").c_str());
        fScene = NewScene();
    }
    void TearDown() override {
        fScenes.clear();
        std::error_code ec;
        std::filesystem::remove_all(fRoot, ec);
        SetMediaPath(nullptr);
        fSources.reset();
        fScreen.reset();
        ElementTest::TearDown();
    }
    // A planar picture in the media folder (slashes in relative).
    void Write(const std::string& relative, int32_t w, int32_t h,
               std::function<uint32_t(int32_t, int32_t)> at) {
        std::filesystem::path path = fRoot + "Media/" + relative;
        std::filesystem::create_directories(path.parent_path());
        GBuffer picture(TRect(0, 0, w, h), 32);
        kittest::Paint(picture, at);
        TFile file(path.string().c_str(), kLocationAsGiven, 1, FourCC("PLNR"), FourCC("????"));
        ASSERT_EQ(file.Open(), 1);
        ASSERT_TRUE(PlanarExport().Export(&picture, &file, nullptr));
    }
    static uint16_t PixelOf(TBuffer* b, int32_t x, int32_t y) { return b->GetValue(x, y).Value16(); }
    // How many pixels of row y have the value.
    static int32_t CountInRow(TBuffer* b, int32_t y, uint16_t value) {
        int32_t n = 0;
        for (int32_t x = 0; x < b->GetWidth(); ++x)
            n += PixelOf(b, x, y) == value;
        return n;
    }
    TPixel Key() const { return fStage.fKey; }

    std::unique_ptr<ScopedScreenFormat> fScreen;
    std::unique_ptr<GMSourceSet> fSources;
    std::string fRoot;
    TScene* fScene = nullptr;
};

} // namespace elementtest
