// The SDL backend's presenter: the logical screen shown through one streaming texture (only the
// changed rows are uploaded), letterboxed at whole-number scales when they fit.
#include "host/sdl/sdl_presenter.h"

#include "host/input.h"

namespace host::sdl {
namespace {

// The window is only borrowed: the platform part destroys it after ClosePresenter. A null renderer
// turns drawing and scaling into no-ops, so these calls are harmless before opening and after
// closing.
struct PresenterState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // Format and size the texture was made with; Present compares them with each new frame to
    // decide whether the texture still fits.
    Uint32 textureFormat = 0;
    int textureWidth = 0;
    int textureHeight = 0;
};

PresenterState& State() {
    static PresenterState state;
    return state;
}

void Render() {
    PresenterState& s = State();
    if (!s.renderer)
        return;
    // The clear paints the letterbox bars black. It is needed on each pass because SDL does not
    // promise that the back buffer survives a present.
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    if (s.texture)
        SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    SDL_RenderPresent(s.renderer);
}

// Letterboxed at the logical size; whole-number scales only when the output holds one.
void Scale() {
    PresenterState& s = State();
    if (!s.renderer)
        return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(s.renderer, &w, &h);
    SDL_RenderSetLogicalSize(s.renderer, kScreenWidth, kScreenHeight);
    SDL_RenderSetIntegerScale(s.renderer, w >= kScreenWidth && h >= kScreenHeight ? SDL_TRUE : SDL_FALSE);
}

// Zero means the format cannot be shown, and Present then drops the frame. For 16 bits the green
// mask decides: 0x7E0 is six bits wide, hence 565, and any other mask is taken as 555.
Uint32 TextureFormat(const PixelFormat& f) {
    if (f.paletteIndexed)
        return 0;
    switch (f.bitCount) {
    case 16:
        return f.greenMask == 0x7E0 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
    case 24:
        return SDL_PIXELFORMAT_BGR24;
    case 32:
        return SDL_PIXELFORMAT_RGB888;
    default:
        return 0;
    }
}

class SdlScreen final : public ScreenDriver {
public:
    void Present(const uint8_t* bits, int32_t pitch, int32_t width, int32_t height, const PixelFormat& format,
                 int32_t top, int32_t bottom) override {
        PresenterState& s = State();
        if (!s.renderer)
            return;
        Uint32 want = TextureFormat(format);
        if (!want)
            return;
        if (!s.texture || s.textureFormat != want || s.textureWidth != width || s.textureHeight != height) {
            if (s.texture)
                SDL_DestroyTexture(s.texture);
            s.texture = SDL_CreateTexture(s.renderer, want, SDL_TEXTUREACCESS_STREAMING, width, height);
            s.textureFormat = want;
            s.textureWidth = width;
            s.textureHeight = height;
            // A new texture holds no defined pixels, so the changed range widens to the whole
            // frame. If creation failed, the null texture makes the next Present try again.
            top = 0;
            bottom = height;
        }
        if (!s.texture)
            return;
        SDL_Rect rows{0, top, width, bottom - top};
        // The bits pointer stands at row 0 of the frame, not at the first changed row: top 10 with
        // pitch 1280 starts reading at byte 12800.
        SDL_UpdateTexture(s.texture, &rows, bits + size_t(top) * size_t(pitch), pitch);
        Render();
    }

    bool SetFullScreen(bool on) override {
        PresenterState& s = State();
        if (!s.window)
            return false;
        if (SDL_SetWindowFullscreen(s.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            return false;
        // Switching changes the output size, so the letterbox is worked out again at once.
        Scale();
        return true;
    }
};

SdlScreen sScreen;

} // namespace

bool OpenPresenter(SDL_Window* window) {
    PresenterState& s = State();
    s.window = window;
    // SDL's first suitable driver is tried, then the software one. If both fail, the two calls
    // below do nothing and the window stays recorded.
    s.renderer = SDL_CreateRenderer(window, -1, 0);
    if (!s.renderer)
        s.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    Scale();
    Render();
    return s.renderer != nullptr;
}

void ClosePresenter() {
    PresenterState& s = State();
    // The texture goes first, since destroying a renderer also frees its textures and would leave
    // this pointer dangling.
    if (s.texture)
        SDL_DestroyTexture(s.texture);
    s.texture = nullptr;
    if (s.renderer)
        SDL_DestroyRenderer(s.renderer);
    s.renderer = nullptr;
    s.window = nullptr;
}

void Redraw() {
    Render();
}

void UpdateScaling() {
    Scale();
}

ScreenDriver& Presenter() {
    return sScreen;
}

} // namespace host::sdl
