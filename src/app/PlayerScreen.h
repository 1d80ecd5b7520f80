#pragma once

// What the player shows: the screen drawn by the renderer, written as PNG files at the frames
// the command line names and shown in a window that takes the mouse (as the first finger) and
// Enter and Esc (as the dialog's buttons, as the live console does).

#include <atomic>
#include <vector>

#include "app/PlayerOptions.h"
#include "engine/core/Component.h"
#include "engine/core/FrameTask.h"

namespace engine {
class Renderer;
class Window;
}  // namespace engine

namespace brivok {

// Lives in the first scene and across scene changes. The renderer and the window (which may be
// null) outlive the engine.
class PlayerScreen : public engine::Component {
public:
    engine::Renderer* renderer = nullptr;
    engine::Window* window = nullptr;
    // Set when the window is closed: the player stops as for Ctrl-C.
    std::atomic<bool>* stop = nullptr;
    std::vector<PlayerOptions::Screenshot> screenshots;

    void Awake() override;
    void Start() override;
    void Update() override;
    // The screenshots of the last frame.
    void OnApplicationQuit() override;

private:
    engine::FrameTask AtEachFrameEnd();
    void TakeScreenshots(bool last);
};

}  // namespace brivok
