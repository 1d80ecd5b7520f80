#pragma once

// Making tweens: of any value through a getter and a setter, and shortcuts for the usual
// properties of transforms, layout rectangles, graphics and canvas groups. Every tween made
// here is playing and is stepped from the next tween step on; the shortcuts tie their tween
// to the object they move (see Tween::SetTarget).
//
//     Tweens::Move(coin->transform(), {0, 5, 0}, 0.8f)->SetEase(Ease::OutBack).OnComplete(done);
//     auto seq = Tweens::MakeSequence();
//     seq->Append(Tweens::Scale(icon, 1.2f, 0.1f)).Append(Tweens::Scale(icon, 1.0f, 0.1f));

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

class Transform;
class RectTransform;
class Graphic;
class CanvasGroup;
class Text;

// What a text tween shows in place of the characters it has not revealed yet: the rest of the
// old text (None) or random characters of a set.
enum class ScrambleMode : std::int32_t {
    None = 0,
    All = 1,
    Uppercase = 2,
    Lowercase = 3,
    Numerals = 4
};

// How a rotation shortcut goes to its end angles: each axis the short way round (Fast); the
// whole way from the current angles, turns beyond 360° kept (FastBeyond360); or by the given
// angles added about the world's axes or the object's own (WorldAxisAdd, LocalAxisAdd).
enum class RotateMode : std::int32_t {
    Fast = 0,
    FastBeyond360 = 1,
    WorldAxisAdd = 2,
    LocalAxisAdd = 3
};

// Which local value of a transform a punch or a shake moves.
enum class TransformPart : std::int32_t { Position = 0, Rotation = 1, Scale = 2 };

class Material;

class Tweens {
public:
    template <class T>
    using Getter = std::function<T()>;
    template <class T>
    using Setter = std::function<void(T)>;

    // A tween of any value from what `getter` gives at its start to `end`.
    static std::shared_ptr<Tween> To(Getter<float> getter, Setter<float> setter, float end,
                                     float duration);
    static std::shared_ptr<Tween> To(Getter<Vector2> getter, Setter<Vector2> setter, Vector2 end,
                                     float duration);
    static std::shared_ptr<Tween> To(Getter<Vector3> getter, Setter<Vector3> setter, Vector3 end,
                                     float duration);
    static std::shared_ptr<Tween> To(Getter<Vector4> getter, Setter<Vector4> setter, Vector4 end,
                                     float duration);
    static std::shared_ptr<Tween> To(Getter<Quaternion> getter, Setter<Quaternion> setter,
                                     Quaternion end, float duration);
    static std::shared_ptr<Tween> To(Getter<Color> getter, Setter<Color> setter, Color end,
                                     float duration);
    // A tween of a float from `from` to `to` (no getter: the start is given).
    static std::shared_ptr<Tween> Float(float from, float to, float duration, Setter<float> setter);
    // A tween that writes nothing: a timer with an ease, for its callbacks.
    static std::shared_ptr<Tween> Delay(float duration);

    // ---- virtual tweens: a value from `from` to `to`, handed to `onUpdate` every step ----
    static std::shared_ptr<Tween> VirtualFloat(float from, float to, float duration,
                                               Setter<float> onUpdate);
    static std::shared_ptr<Tween> VirtualVector2(Vector2 from, Vector2 to, float duration,
                                                 Setter<Vector2> onUpdate);
    static std::shared_ptr<Tween> VirtualVector3(Vector3 from, Vector3 to, float duration,
                                                 Setter<Vector3> onUpdate);
    static std::shared_ptr<Tween> VirtualColor(engine::Color from, engine::Color to, float duration,
                                               Setter<engine::Color> onUpdate);
    // Calls `callback` once after `delay` seconds (unscaled time with `ignoreTimeScale`).
    static std::shared_ptr<Tween> DelayedCall(float delay, std::function<void()> callback,
                                              bool ignoreTimeScale = false);
    // The value of an ease between two values at a share of the way, without a tween.
    static float EasedValue(float from, float to, float percentage, Ease ease,
                            float overshoot = kDefaultOvershoot, float period = 0.0f);
    // Steps the tweens set to UpdateType::Manual.
    static void ManualUpdate(float deltaTime, float unscaledDeltaTime);

    static std::shared_ptr<Sequence> MakeSequence();

    // ---- shortcuts; each throws NullReferenceException for a missing object ----
    static std::shared_ptr<Tween> Move(Transform* transform, Vector3 end, float duration);
    static std::shared_ptr<Tween> LocalMove(Transform* transform, Vector3 end, float duration);
    static std::shared_ptr<Tween> Scale(Transform* transform, Vector3 end, float duration);
    static std::shared_ptr<Tween> Scale(Transform* transform, float end, float duration);
    // Euler angles in degrees, each axis the short way round.
    static std::shared_ptr<Tween> Rotate(Transform* transform, Vector3 end, float duration);
    static std::shared_ptr<Tween> LocalRotate(Transform* transform, Vector3 end, float duration);
    static std::shared_ptr<Tween> Rotate(Transform* transform, Vector3 end, float duration,
                                         RotateMode mode);
    static std::shared_ptr<Tween> LocalRotate(Transform* transform, Vector3 end, float duration,
                                              RotateMode mode);
    static std::shared_ptr<Tween> RotateQuaternion(Transform* transform, Quaternion end,
                                                   float duration);
    // One axis of the position (0 x, 1 y, 2 z), world or local; the others are left alone.
    static std::shared_ptr<Tween> MoveAxis(Transform* transform, int axis, float end,
                                           float duration, bool local = false);
    // Up by `power` and down again `jumps` times on the way to `end` (world position).
    static std::shared_ptr<Tween> Jump(Transform* transform, Vector3 end, float power, int jumps,
                                       float duration);
    // Swings the local scale out by `punch` and back, `vibrato` times, weaker each time
    // (elasticity 0 … 1: how far each swing goes past the rest value).
    static std::shared_ptr<Tween> PunchScale(Transform* transform, Vector3 punch, float duration,
                                             int vibrato = 10, float elasticity = 1.0f);
    // The same swings of the local position, Euler angles (degrees) or scale.
    static std::shared_ptr<Tween> Punch(Transform* transform, TransformPart part, Vector3 punch,
                                        float duration, int vibrato = 10, float elasticity = 1.0f);
    // Jolts the local value `vibrato` times in random directions, at most `strength` away
    // on each axis and weaker as it goes, and puts it back at its rest value at the end.
    // `randomness` (0 … 180 degrees): how far each jolt's direction may turn from straight
    // back against the last one.
    static std::shared_ptr<Tween> Shake(Transform* transform, TransformPart part, Vector3 strength,
                                        float duration, int vibrato = 10, float randomness = 90.0f);
    static std::shared_ptr<Tween> SizeDelta(RectTransform* rect, Vector2 end, float duration);
    static std::shared_ptr<Tween> AnchorPos(RectTransform* rect, Vector2 end, float duration);
    // One axis of the anchored position (0 x, 1 y).
    static std::shared_ptr<Tween> AnchorPosAxis(RectTransform* rect, int axis, float end,
                                                float duration);
    static std::shared_ptr<Tween> Pivot(RectTransform* rect, Vector2 end, float duration);
    static std::shared_ptr<Tween> Color(Graphic* graphic, engine::Color end, float duration);
    static std::shared_ptr<Tween> Fade(Graphic* graphic, float endAlpha, float duration);
    static std::shared_ptr<Tween> Fade(CanvasGroup* group, float endAlpha, float duration);
    // A colour, a float or a vector property of a material (Color and Fade: "_Color").
    static std::shared_ptr<Tween> Color(Material* material, engine::Color end, float duration,
                                        std::string property = "_Color");
    static std::shared_ptr<Tween> Fade(Material* material, float endAlpha, float duration,
                                       std::string property = "_Color");
    static std::shared_ptr<Tween> Float(Material* material, std::string property, float end,
                                        float duration);
    static std::shared_ptr<Tween> Vector(Material* material, std::string property, Vector4 end,
                                         float duration);
    // Writes `endText` into the label character by character (code points) over the
    // duration; the part not yet written shows the old text's rest, or scrambled characters.
    // With `richText`, tags (<b>, <color=#f00>, …) are written whole and count as no
    // characters, and the tags left open in the part shown are closed after it.
    static std::shared_ptr<Tween> Text(engine::Text* label, std::string endText, float duration,
                                       ScrambleMode scramble = ScrambleMode::None,
                                       bool richText = false);
    // Along waypoints (see TweenPath): world or local position. `resolution`: pieces per
    // curved segment.
    static std::shared_ptr<Tween> Path(Transform* transform, std::vector<Vector3> waypoints,
                                       float duration, PathType type = PathType::Linear,
                                       PathMode mode = PathMode::Full3D, int resolution = 10);
    static std::shared_ptr<Tween> LocalPath(Transform* transform, std::vector<Vector3> waypoints,
                                            float duration, PathType type = PathType::Linear,
                                            PathMode mode = PathMode::Full3D, int resolution = 10);

    // ---- the running tweens ----
    // Kills the tweens tied to `target` (with `complete`, they first jump to their end);
    // returns how many. A missing target kills none.
    static int Kill(Object* target, bool complete = false);
    static int KillById(const std::string& id, bool complete = false);
    static int KillAll(bool complete = false);
    static int Complete(Object* target);
    // Pause, play or restart the tweens tied to `target` (or of that id, or all); each returns
    // how many it changed (Play and Pause count only those that were not so already).
    static int Pause(Object* target);
    static int Play(Object* target);
    static int Restart(Object* target);
    static int PauseById(const std::string& id);
    static int PlayById(const std::string& id);
    static int PauseAll();
    static int PlayAll();
    static bool IsTweening(Object* target);
    // Whether a live tween has that id (playing or paused).
    static bool IsTweeningId(const std::string& id);
    // The live tweens tied to `target`.
    static std::vector<std::shared_ptr<Tween>> TweensOf(Object* target);
    // Tweens the tween step visits now (see TweenManager::activeCount).
    static std::size_t ActiveCount();

private:
    template <class T>
    static std::shared_ptr<Tween> Start(std::shared_ptr<T> tween);
};

}  // namespace engine
