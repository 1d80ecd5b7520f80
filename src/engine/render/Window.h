#pragma once

// A window on the desktop that shows the renderer's drawings, and the input it receives. The
// window shows a screen of the engine's size, scaled down to fit the desktop; input comes back
// in that screen's pixels (origin bottom left, as the event system takes them).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Renderer;

struct WindowInput {
    enum class Kind {
        PointerDown,  // the left mouse button went down
        PointerMove,  // the mouse moved with the button down
        PointerUp,    // the button came up
        Enter,        // Return or keypad Enter
        Escape,
        Close,  // the window's close button, or the desktop asking the program to quit
    };
    Kind kind = Kind::Close;
    Vector2 position{};  // screen pixels, for the pointer kinds
};

class Window {
public:
    // Opens a window titled `title` for a screen of `width` × `height` pixels. Throws
    // InvalidOperationException naming the display when there is none to open it on (no
    // DISPLAY or WAYLAND_DISPLAY, or the display refuses), or when SDL fails otherwise.
    Window(int width, int height, const std::string& title);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The input since the last call, in order. Never waits.
    std::vector<WindowInput> Poll();
    // Shows the renderer's last drawing (uploaded again only when it drew a new one).
    void Present(const Renderer& renderer);

    // The window's size on the desktop, in its own pixels.
    int windowWidth() const;
    int windowHeight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
