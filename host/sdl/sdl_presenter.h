// The SDL backend's two halves meet here: the platform part (window, events, keys, clock) owns
// the window; the presenter shows the logical screen in it through one streaming texture.
#pragma once

#include <SDL.h>

#include "host/screen.h"

namespace host::sdl {

// Makes the renderer for a new window; false when SDL gives none.
bool OpenPresenter(SDL_Window* window);
// Drops the texture and the renderer (the window goes with the platform part).
void ClosePresenter();
// Shows the last uploaded frame again (after an expose or a resize).
void Redraw();
// Keeps the logical screen letterboxed after the output size changed.
void UpdateScaling();
// The screen driver the platform part installs.
ScreenDriver& Presenter();

} // namespace host::sdl
