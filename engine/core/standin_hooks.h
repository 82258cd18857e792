// The movie and sound start-up and shut-down the application object calls. The core only declares
// them; the players in engine/media define them, so the core includes nothing of the media.
#pragma once

#include "engine/display/palette.h"
#include "engine/display/pixel.h"

namespace host {
struct Window;
}

// The movie half lives with the movie players (engine/media/qt_movie.cpp).
long QuickTimeStartup();
void QuickTimeShutdown();

// The shared sound object, defined with the sound players: true when it exists afterwards.
bool InitDirectSound(host::Window* window);
void ReleaseGlobalDirectSound();
