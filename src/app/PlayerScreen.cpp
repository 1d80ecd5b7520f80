/*
 * Shows and saves the rendered screen at the end of frames and feeds window input back to the
 * game. Start launches a frame task that loops for the whole run, presenting to the window if
 * there is one and writing the screenshots due in that frame. Update polls the window and routes
 * pointer, key and close events, and OnApplicationQuit writes the screenshots meant for the last
 * frame.
 */
#include "app/PlayerScreen.h"

#include <string>

#include "app/ConsoleView.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/EventSystem.h"
#include "launch/GameLaunch.h"

namespace brivok {

void PlayerScreen::Awake() {
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

void PlayerScreen::Start() {
    StartFrameTask(AtEachFrameEnd());
}

engine::FrameTask PlayerScreen::AtEachFrameEnd() {
    for (;;) {
        // After everything of the frame has run, as the screen would show it.
        co_await engine::EndOfFrame();
        if (window) {
            renderer->Render();
            window->Present(*renderer);
        }
        TakeScreenshots(false);
    }
}

void PlayerScreen::TakeScreenshots(bool last) {
    const std::int64_t frame = engine::Time::frameCount();
    bool drawn = false;
    for (const PlayerOptions::Screenshot& shot : screenshots) {
        // A shot without a frame compares unequal to every number, so the per-frame call skips it
        // and only the call at quit takes it. With shots for frame 3 and "end", frame 3 writes the
        // first and quitting writes the second.
        if (last ? shot.frame.has_value() : shot.frame != frame) continue;
        // Renders at most once per call, and only when a shot is due, so several files of one
        // frame share one picture.
        if (!drawn) {
            renderer->Render();
            drawn = true;
        }
        // Caught per file, so one that can't be written does not stop the others or end the frame
        // task.
        try {
            renderer->SavePng(shot.file);
            engine::Debug::Log("Screenshot of frame " + std::to_string(frame) + " written to '" +
                               shot.file.string() + "'");
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("Screenshot not written: ") + e.what());
        }
    }
}

void PlayerScreen::Update() {
    if (!window) return;
    for (const engine::WindowInput& input : window->Poll()) {
        using Kind = engine::WindowInput::Kind;
        switch (input.kind) {
            case Kind::PointerDown:
            case Kind::PointerMove:
            case Kind::PointerUp:
                // There may be no current event system; the pointer event is then dropped. The 0
                // is the pointer's id, the same for all three events.
                if (engine::EventSystem* events = engine::EventSystem::current()) {
                    if (input.kind == Kind::PointerDown) events->PointerDown(input.position, 0);
                    if (input.kind == Kind::PointerMove) events->PointerMove(input.position, 0);
                    if (input.kind == Kind::PointerUp) events->PointerUp(input.position, 0);
                }
                break;
            case Kind::Enter:
            case Kind::Escape: {
                // Looked up anew at each key press, so no pointer to the launch object is kept
                // between frames.
                const auto* launch = engine::GameObject::FindObjectOfType<Brivok::GameLaunch>();
                PressDialogButton(
                    launch ? launch->uiLoading.get() : nullptr,
                    input.kind == Kind::Enter ? ConsoleKey::Confirm : ConsoleKey::Cancel);
                break;
            }
            case Kind::Close:
                engine::Debug::Log("Window closed");
                if (stop) stop->store(true);
                break;
        }
    }
}

void PlayerScreen::OnApplicationQuit() {
    TakeScreenshots(true);
    const std::int64_t frame = engine::Time::frameCount();
    for (const PlayerOptions::Screenshot& shot : screenshots) {
        // Numbered shots up to this frame were handled as the frames ended; later ones can't be
        // written any more, so each gets a warning.
        if (shot.frame && *shot.frame > frame) {
            engine::Debug::LogWarning("Screenshot of frame " + std::to_string(*shot.frame) +
                                      " not written to '" + shot.file.string() +
                                      "': the player stopped after frame " + std::to_string(frame));
        }
    }
}

}  // namespace brivok
