// QuickTime and DirectSound as the application object calls them.
// Until the sound and movie players land these stand in for them: each only starts or stops its
// host component, so a test can make a start fail. Their issues replace this file.
#pragma once

#include "engine/display/palette.h"
#include "engine/display/pixel.h"

namespace host {
struct Window;
}

// The movie half lives with the movie players (engine/media/qt_movie.cpp).
long QuickTimeStartup();
void QuickTimeShutdown();

bool InitDirectSound(host::Window* window);
void ReleaseGlobalDirectSound();
