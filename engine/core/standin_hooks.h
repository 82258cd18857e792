// QuickTime and DirectSound as the application object calls them.
// Until the sound and movie players land these stand in for them: each only starts or stops its
// host component, so a test can make a start fail. Their issues replace this file.
#pragma once

#include "engine/display/palette.h"
#include "engine/display/pixel.h"

namespace host {
struct Window;
}

long QuickTimeStartup();
void QuickTimeShutdown();

// The shared sound object, defined with the sound players: true when it exists afterwards.
bool InitDirectSound(host::Window* window);
void ReleaseGlobalDirectSound();
