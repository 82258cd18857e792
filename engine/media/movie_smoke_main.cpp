// Plays the sample FaceMenu\beauty.mov in a movie element on the stage of the desktop backend
// (under a virtual X server in the suite): the frames the screen presents must change as the movie
// plays, and the element must hide when the movie ends.
#include "engine/core/application.h"
#include "engine/core/media_path.h"
#include "engine/core/scene.h"
#include "engine/display/desktop_smoke_test_support.h"
#include "engine/display/pixel.h"
#include "engine/display/stage_window.h"
#include "engine/display/window.h"
#include "engine/media/movie.h"
#include "engine/media/qt_movie.h"
#include "host/clock.h"
#include "host/process.h"
#include "host/scratch_folder_test_support.h"
#include "host/screen.h"
#include "host/window.h"
#include "tools/moviewriter/movie_writer.h"
#include "tools/samplemedia/samplemedia.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using smoke::Check;

// The frame number the screen shows in the movie's rectangle (stage coordinates), -1 for none.
int PresentedFrame(TStage* stage, int32_t x, int32_t y, int32_t w, int32_t h) {
    std::vector<uint32_t> argb(size_t(w) * h);
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i)
            argb[size_t(j) * w + i] = 0xFF000000u | smoke::Shown(stage, x + i, y + j);
    return samplemedia::ReadFrameNumber(argb.data(), w, h);
}

} // namespace

int main() {
    std::string error;
    if (!host::OpenBackend(error)) {
        std::fprintf(stderr, "movie smoke: %s\n", error.c_str());
        return 1;
    }
    const std::string folder = host::testing::MakeScratchFolder("corvella-movie-smoke").string();
    if (folder.empty() || !samplemedia::WriteFolder(folder, "FaceMenu", &error)) {
        std::fprintf(stderr, "movie smoke: cannot write the sample movie: %s\n", error.c_str());
        host::CloseBackend();
        return 1;
    }
    SetMediaPath((folder + "/Media\\").c_str());

    auto* app = new smoke::SmokeApp;
    auto* stage = smoke::OpenStage(app);
    Check(QuickTimeStartup() == 1, "the movie decoders start");

    auto* scene = new TScene(TRect(0, 0, 640, 480));
    app->AddScene(scene);
    scene->SetState(kScenePlaying); // drawn by the stage, as a scene that plays
    auto* movie = new VLMovie("FaceMenu\\beauty.mov", 120, 90, long(k_Opaque), scene);
    movie->Play();
    Check(movie->IsPlaying(), "the movie element plays FaceMenu\\beauty.mov");
    TRect bounds;
    movie->GetBounds(bounds);

    std::set<int> shown;
    const uint32_t start = host::Milliseconds();
    while (movie->IsPlaying() && host::Milliseconds() - start < 20000) {
        host::Message m;
        while (host::PeekMessage(m, true))
            host::DispatchMessage(m);
        movie->Idle();
        stage->Refresh();
        const int frame = PresentedFrame(stage, bounds.x, bounds.y, bounds.width, bounds.height);
        if (frame >= 0)
            shown.insert(frame);
        host::Wait(5);
    }
    std::printf("frames presented: %zu\n", shown.size());
    Check(shown.size() >= 5, "the presented frames change as the movie plays");
    Check(!movie->IsPlaying() && !movie->IsVisible(), "the element hides at the end");

    delete movie;
    delete scene;
    QuickTimeShutdown();
    smoke::CloseStage(stage, app);
    host::CloseBackend();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return smoke::Failures() == 0 ? 0 : 1;
}
