// The beauty menu's face operations on its 264 x 314 face picture: putting a hat on the face (read
// the planar picture, keep the undo step, give the layer its pixels, recompose the changed area)
// beside decoding that picture alone; and one D-pad step (undo step, move, recompose).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/face_picture.h"
#include "bench/bench_support.h"
#include "engine/core/debug.h"
#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "picturekit/gbuffer.h"
#include "picturekit/planar_export.h"
#include "picturekit/source_set.h"

namespace {

using benchsupport::Row;

// Does nothing on each call, so the controller has a view to talk to while no display work enters
// the times.
struct NullView : GMPictureView {
    void SetBuffer(GBuffer*) override {}
    void SetController(GMPictureController*) override {}
    GMPictureController* GetController() override { return nullptr; }
    void Invalidate(const TRect&) override {}
    void SetToolEventHandler(ToolEventHandler*) override {}
};

// A media folder with one hat picture of 180 x 120: a feathered brim over transparency.
struct Media {
    // Declared first, so it is constructed before the constructor's body runs and outlives the
    // removal of the folder.
    GMSourceSet sources;
    std::string folder;
    std::string hat = "Hats\\hat.plr";
    Media() {
        SetDiagnosticsSwitch(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-bench-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so pattern holds the real folder name
        // afterwards. Without the folder there is nothing to measure, hence the abort.
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern + "/";
        std::filesystem::create_directories(folder + "Hats");
        SetMediaPath(folder.c_str());
        GBuffer picture(TRect(0, 0, 180, 120), 32);
        picture.BeginDraw();
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 180; ++x) {
                // An ellipse with radii 90 and 50, in whole numbers: in row 70, x = 0 gives 8100 /
                // 81 = 100 and is clear, x = 1 gives 7921 / 81 = 97 and is opaque. The colour sum
                // peaks at 187162, below 2^24, so it never reaches the alpha byte.
                const bool inside = (x - 90) * (x - 90) / 81 + (y - 70) * (y - 70) / 25 < 100;
                Row(picture, y)[x] = inside ? 0xFF000000u | uint32_t(x * 1021 + y * 37) : 0x00FFFFFFu;
            }
        picture.EndDraw();
        TFile file((folder + "Hats/hat.plr").c_str(), kLocationAsGiven, 1, FourCC("PLNR"), FourCC("????"));
        if (!file.Open() || !PlanarExport().Export(&picture, &file, nullptr))
            std::abort();
    }
    ~Media() {
        // The overload with an error code is used because a throw out of a destructor would end
        // the program.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Media& TheMedia() {
    // Built on first use and shared by the benchmarks; the folder is removed when the program
    // exits normally.
    static Media media;
    return media;
}

// Looks the name up under the media path, so TheMedia must have run before. A load counts only if
// it also left pixels behind.
bool Decode(const std::string& name, GBuffer& out) {
    TFile file(name.c_str(), kLocationMedia, 0, FourCC("PLNR"), FourCC("????"));
    return out.Load(&file) && out.HasStorage();
}

struct Face {
    // The controller is given the addresses of picture and view, so both must stay declared before
    // it.
    GMPicture picture{TRect(0, 0, 264, 314)};
    NullView view;
    GMFacePictureController controller{&picture, &view};
    Face() {
        GBuffer photo(TRect(0, 0, 264, 314), 32);
        photo.BeginDraw();
        for (int32_t y = 0; y < 314; ++y)
            for (int32_t x = 0; x < 264; ++x)
                Row(photo, y)[x] = 0xFF000000u | uint32_t(x * 523 + y * 91);
        photo.EndDraw();
        controller.SetLayer10Buffer(&photo);
        controller.SetLayer11Buffer(&photo);
        for (long id : {10L, 11L, 14L})
            controller.ShowLayer(id);
        // One full redraw up front, so that later steps need to recompose only what they change.
        controller.Redraw(picture.GetBounds());
    }
    LayerImp* Hat() { return picture.GetLayerManager().FindLayerById(kFaceHatLayer); }
    // Fetches the changed rectangle first and redraws just that, so a step's time follows the size
    // of the edit and not of the whole face.
    void RecomposeChanged() {
        TRect changed;
        controller.GetChangedBounds(changed);
        controller.Redraw(changed);
        controller.Invalidate(false, TRect());
    }
};

void BM_DecodeHatAlone(benchmark::State& state) {
    Media& media = TheMedia();
    // A trial run outside the timed loop: a failed decode is quick and would otherwise pass for a
    // good time.
    GBuffer check(static_cast<GBufferImp*>(nullptr));
    if (!Decode(media.hat, check) || check.GetWidth() != 180) {
        state.SkipWithError("the hat does not decode");
        return;
    }
    for (auto _ : state) {
        GBuffer picture(static_cast<GBufferImp*>(nullptr));
        benchmark::DoNotOptimize(Decode(media.hat, picture));
    }
}
BENCHMARK(BM_DecodeHatAlone);

void BM_PutHatOnFace(benchmark::State& state) {
    Media& media = TheMedia();
    Face face;
    auto put = [&] {
        // Decoding comes before the undo step, so a picture that fails to load leaves the face as
        // it was. The undo step in turn must precede SetBuffer, or it would keep the new hat
        // instead of the old.
        GBuffer picture(static_cast<GBufferImp*>(nullptr));
        if (!Decode(media.hat, picture))
            return false;
        auto* hat = static_cast<GMBufferLayer*>(face.Hat());
        face.picture.GetLayerManager().SaveUndo(hat);
        hat->SetBuffer(&picture);
        hat->SetPosition(TPoint(40, 10));
        face.RecomposeChanged();
        return true;
    };
    if (!put() || face.Hat()->GetBuffer()->GetWidth() != 180 || !face.controller.CanUndo()) {
        state.SkipWithError("the hat does not go on");
        return;
    }
    // From here on each round replaces a hat by the same hat in the same place, so the rounds do
    // equal work.
    for (auto _ : state)
        benchmark::DoNotOptimize(put());
}
BENCHMARK(BM_PutHatOnFace);

void BM_DPadStep(benchmark::State& state) {
    // Called for its effect: the media folder must be set up before the face and the decode.
    TheMedia();
    Face face;
    GBuffer picture(static_cast<GBufferImp*>(nullptr));
    if (!Decode(TheMedia().hat, picture)) {
        state.SkipWithError("the hat does not decode");
        return;
    }
    face.controller.SetLayerBuffer(kFaceHatLayer, &picture);
    face.RecomposeChanged();
    int32_t step = 1;
    auto move = [&] {
        LayerImp* hat = face.Hat();
        face.picture.GetLayerManager().SaveUndo(hat);
        TPoint at;
        hat->GetPosition(at);
        hat->SetPosition(TPoint(at.x + step, at.y));
        // The direction flips after each move, so the hat swings between x = 0 and x = 1 and never
        // leaves the face, however many rounds run.
        step = -step;
        face.RecomposeChanged();
    };
    move();
    TPoint at;
    face.Hat()->GetPosition(at);
    // The hat starts at 0, so 1 shows that the trial move took effect.
    if (at.x != 1) {
        state.SkipWithError("the hat does not move");
        return;
    }
    for (auto _ : state)
        move();
}
BENCHMARK(BM_DPadStep);

} // namespace
