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

class CanvasElementTest : public MediaElementTest {
protected:
    void SetUp() override {
        MediaElementTest::SetUp();
        fScene = NewScene();
    }
    // A planar picture in the media folder (slashes in relative).
    void Write(const std::string& relative, int32_t w, int32_t h,
               std::function<uint32_t(int32_t, int32_t)> at) {
        WritePlanar("Media/" + relative, w, h, std::move(at));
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

    TScene* fScene = nullptr;
};

} // namespace elementtest
