/*
 * Opens a desktop window through SDL, turns its events into input in the engine's screen pixels
 * and shows the renderer's last picture in it. The constructor makes the window, the SDL renderer
 * and the texture in that order, each from the one before, and throws at the first that fails.
 * Poll and Present share the exposed flag: Poll sets it when the window needs repainting, and
 * Present repaints for that or for a new drawing. The texture keeps the screen's size; SDL scales
 * it while copying, and ToScreen undoes that scaling for the mouse.
 */
#include "engine/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Exceptions.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Gives the first of the two variables that is set and not empty, in the form "DISPLAY=:0". The
// constructor uses it both to detect a missing display and to name the display in its errors.
std::string DisplayName() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return std::string(variable) + "=" + value;
    }
    return {};
}

}  // namespace

struct Window::Impl {
    int screenWidth = 0;
    int screenHeight = 0;
    bool videoStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* frame = nullptr;
    // The renderer's drawnFrames() at the last upload; 0 while nothing has been uploaded.
    std::uint64_t shownFrame = 0;
    // Starts true so that the first Present paints even if there is no new drawing.
    bool exposed = true;
    bool pressed = false;

    // Also cleans up after a constructor that throws halfway: impl_ is complete by then, so what
    // was made is released and null handles are skipped. The order is the reverse of creation.
    ~Impl() {
        if (frame) SDL_DestroyTexture(frame);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        // SDL_Quit, not only the video subsystem: it also lets go of the desktop bus.
        if (videoStarted) SDL_Quit();
    }

    // Takes the centre of the mouse's pixel, scales it from window to screen and turns y upwards.
    // With a 1920 × 1080 screen in a 960 × 540 window, the top left pixel (0, 0) becomes (1,
    // 1079).
    Vector2 ToScreen(int x, int y) const {
        int w = 1, h = 1;
        SDL_GetWindowSize(window, &w, &h);
        const float sx = (static_cast<float>(x) + 0.5f) * static_cast<float>(screenWidth) /
                         static_cast<float>(std::max(1, w));
        const float sy = (static_cast<float>(y) + 0.5f) * static_cast<float>(screenHeight) /
                         static_cast<float>(std::max(1, h));
        return {sx, static_cast<float>(screenHeight) - sy};
    }
};

Window::Window(int width, int height, const std::string& title) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.screenWidth = std::max(1, width);
    d.screenHeight = std::max(1, height);
    const std::string display = DisplayName();
    if (display.empty()) {
        throw InvalidOperationException(
            "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run "
            "without --window to draw headless");
    }
    // Closing the window must reach the player as a quit, not as a signal of SDL's own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw InvalidOperationException("cannot open a window on the display (" + display +
                                        "): " + SDL_GetError());
    }
    d.videoStarted = true;
    // Scaled down, never up, to fit the desktop's usable area.
    SDL_Rect usable{0, 0, d.screenWidth, d.screenHeight};
    // If SDL cannot tell the usable area, the screen's own size stands in and the scale stays 1.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, d.screenWidth, d.screenHeight};
    // One factor for both sides keeps the proportions. A 1920 × 1080 screen on a usable 960 × 1000
    // gets min(1, 0.5, 0.93) = 0.5, so a 960 × 540 window.
    const float scale =
        std::min({1.0f, static_cast<float>(usable.w) / static_cast<float>(d.screenWidth),
                  static_cast<float>(usable.h) / static_cast<float>(d.screenHeight)});
    const int w = std::max(1, static_cast<int>(static_cast<float>(d.screenWidth) * scale));
    const int h = std::max(1, static_cast<int>(static_cast<float>(d.screenHeight) * scale));
    d.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                SDL_WINDOW_SHOWN);
    if (!d.window) {
        throw InvalidOperationException("cannot open a window on the display (" + display +
                                        "): " + SDL_GetError());
    }
    d.renderer = SDL_CreateRenderer(d.window, -1, 0);
    // The first try leaves the choice of driver to SDL; the software renderer is the fallback.
    if (!d.renderer) d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
    if (!d.renderer) {
        throw InvalidOperationException(std::string("cannot draw into the window: ") +
                                        SDL_GetError());
    }
    // SDL reads this hint when a texture is created, so it has to be set before the next call.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    d.frame = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                d.screenWidth, d.screenHeight);
    if (!d.frame) {
        throw InvalidOperationException(std::string("cannot draw into the window: ") +
                                        SDL_GetError());
    }
}

Window::~Window() = default;

std::vector<WindowInput> Window::Poll() {
    Impl& d = *impl_;
    std::vector<WindowInput> input;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                input.push_back({WindowInput::Kind::Close, {}});
                break;
            case SDL_WINDOWEVENT:
                // SDL may send a quit event as well when its last window closes, so one click can
                // yield two Close entries.
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    input.push_back({WindowInput::Kind::Close, {}});
                } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    d.exposed = true;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    d.pressed = true;
                    input.push_back({WindowInput::Kind::PointerDown,
                                     d.ToScreen(event.button.x, event.button.y)});
                }
                break;
            case SDL_MOUSEMOTION:
                // Motion counts only as part of a drag that began with a reported press.
                if (d.pressed) {
                    input.push_back({WindowInput::Kind::PointerMove,
                                     d.ToScreen(event.motion.x, event.motion.y)});
                }
                break;
            case SDL_MOUSEBUTTONUP:
                // A release without a reported press is dropped, so each PointerUp has its
                // PointerDown.
                if (event.button.button == SDL_BUTTON_LEFT && d.pressed) {
                    d.pressed = false;
                    input.push_back(
                        {WindowInput::Kind::PointerUp, d.ToScreen(event.button.x, event.button.y)});
                }
                break;
            case SDL_KEYDOWN:
                // A key held down reports once, not at the keyboard's repeat rate.
                if (event.key.repeat) break;
                if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
                    input.push_back({WindowInput::Kind::Enter, {}});
                } else if (event.key.keysym.sym == SDLK_ESCAPE) {
                    input.push_back({WindowInput::Kind::Escape, {}});
                }
                break;
            default:
                break;
        }
    }
    return input;
}

void Window::Present(const Renderer& renderer) {
    Impl& d = *impl_;
    const bool fresh = renderer.drawnFrames() != d.shownFrame;
    if (!fresh && !d.exposed) return;
    // A drawing of another size does not fit the texture: the old picture stays, and shownFrame is
    // left alone so that the next Present looks again.
    if (fresh && renderer.width() == d.screenWidth && renderer.height() == d.screenHeight) {
        SDL_UpdateTexture(d.frame, nullptr, renderer.pixels().data(), renderer.width() * 4);
        d.shownFrame = renderer.drawnFrames();
    }
    d.exposed = false;
    SDL_RenderClear(d.renderer);
    // Null rectangles stretch the whole texture over the whole window.
    SDL_RenderCopy(d.renderer, d.frame, nullptr, nullptr);
    SDL_RenderPresent(d.renderer);
}

int Window::windowWidth() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return w;
}

int Window::windowHeight() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return h;
}

}  // namespace engine
