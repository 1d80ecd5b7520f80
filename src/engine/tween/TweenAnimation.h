#pragma once

// A tween authored on a scene object: its fields say what to tween (the object's own
// transform, layout rectangle, graphic, canvas group or text label, or the component given
// in `target`), to which end value, for how long and how. The tween is made before the first
// frame tick; with autoPlay it plays at once, otherwise it waits paused for Play. With
// autoKill it ends when it completes; without, it stays and can be restarted. Destroying the
// component kills its tween.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

// Numbered as content stores them.
enum class TweenAnimationType : std::int32_t {
    None = 0,
    Move = 1,
    LocalMove = 2,
    Rotate = 3,
    LocalRotate = 4,
    Scale = 5,
    Color = 6,
    Fade = 7,
    Text = 8,
    AnchorPos = 9,
    SizeDelta = 10,
};

class TweenAnimation final : public Component {
public:
    TweenAnimationType animationType = TweenAnimationType::None;
    // What is tweened; the object's own component of the needed kind when unset.
    Ref<Component> target;
    float duration = 1;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    std::string id;
    bool isRelative = false;
    bool ignoreTimeScale = false;
    bool autoPlay = true;
    bool autoKill = true;
    // The end value, read by the kind of tween: a float (Fade, uniform Scale when
    // useUniformScale), a 3-vector (moves, rotations, Scale), a 2-vector (AnchorPos,
    // SizeDelta), a colour (Color) or a string (Text).
    float endValueFloat = 0;
    Vector3 endValueV3{};
    Vector2 endValueV2{};
    Color endValueColor{1, 1, 1, 1};
    std::string endValueString;
    bool useUniformScale = false;
    Event<> onComplete;

    // Makes the tween from the fields as they are now (killing one made before), paused
    // unless autoPlay; null when there is nothing to tween.
    // Throws InvalidOperationException when the object has no component of the needed kind.
    std::shared_ptr<Tween> CreateTween();
    const std::shared_ptr<Tween>& tween() const { return tween_; }

    // Plays the tween, made first when there is none (or it has ended).
    void Play();
    void Pause();
    void Restart();
    void Rewind();
    void Complete();
    void Kill();

    void Start() override;
    void OnDestroy() override;
    void Reflect(FieldVisitor& visitor) override;

private:
    template <class T>
    T* TargetAs() const;
    std::shared_ptr<Tween> tween_;
};

// Registers the tween layer's components with the component registry.
void RegisterTweenComponents();

}  // namespace engine
