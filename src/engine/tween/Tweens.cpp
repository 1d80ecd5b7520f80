#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Exceptions.h"
#include "engine/core/Random.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Strings.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// Getters and setters of the shortcut properties, as plain functions so that each shortcut's
// tween calls them directly.
Vector3 WorldPosition(Transform& t) {
    return t.position();
}
void SetWorldPosition(Transform& t, const Vector3& v) {
    t.SetPosition(v);
}
Vector3 LocalPosition(Transform& t) {
    return t.localPosition();
}
void SetLocalPosition(Transform& t, const Vector3& v) {
    t.SetLocalPosition(v);
}
Vector3 LocalScale(Transform& t) {
    return t.localScale();
}
void SetLocalScale(Transform& t, const Vector3& v) {
    t.SetLocalScale(v);
}
Vector3 WorldEuler(Transform& t) {
    return t.eulerAngles();
}
void SetWorldEuler(Transform& t, const Vector3& v) {
    t.SetEulerAngles(v);
}
Vector3 LocalEuler(Transform& t) {
    return t.localEulerAngles();
}
void SetLocalEuler(Transform& t, const Vector3& v) {
    t.SetLocalEulerAngles(v);
}
Quaternion WorldRotation(Transform& t) {
    return t.rotation();
}
void SetWorldRotation(Transform& t, const Quaternion& q) {
    t.SetRotation(q);
}
Vector2 SizeDeltaOf(RectTransform& r) {
    return r.sizeDelta();
}
void SetSizeDeltaOf(RectTransform& r, const Vector2& v) {
    r.SetSizeDelta(v);
}
Vector2 AnchorPosOf(RectTransform& r) {
    return r.anchoredPosition();
}
void SetAnchorPosOf(RectTransform& r, const Vector2& v) {
    r.SetAnchoredPosition(v);
}
Color GraphicColor(Graphic& g) {
    return g.color;
}
void SetGraphicColor(Graphic& g, const Color& c) {
    g.color = c;
}
float GraphicAlpha(Graphic& g) {
    return g.color.a;
}
void SetGraphicAlpha(Graphic& g, const float& a) {
    g.color.a = a;
}
float GroupAlpha(CanvasGroup& g) {
    return g.alpha;
}
void SetGroupAlpha(CanvasGroup& g, const float& a) {
    g.alpha = a;
}

template <class O>
O& Require(O* object, const char* what) {
    if (!object) throw NullReferenceException(std::string(what) + " to tween is missing");
    return *object;
}

template <class T, class O, T (*G)(O&), void (*S)(O&, const T&)>
std::shared_ptr<Tweener<T, detail::ObjectAccess<O, T, G, S>>> Shortcut(O* object, T end,
                                                                       float duration,
                                                                       const char* what) {
    Require(object, what);
    using Access = detail::ObjectAccess<O, T, G, S>;
    auto tween = std::make_shared<Tweener<T, Access>>(Access{Ref<O>(object)}, end, duration);
    tween->SetTarget(object);
    return tween;
}

// An Euler target each of whose angles lies within half a turn of the current one.
Vector3 ShortWay(Vector3 from, Vector3 to) {
    for (int i = 0; i < 3; ++i) {
        float delta = std::fmod(to[i] - from[i], 360.0f);
        if (delta > 180) delta -= 360;
        if (delta < -180) delta += 360;
        to[i] = from[i] + delta;
    }
    return to;
}

struct NoAccess {
    float Get() const { return 0; }
    void Set(float) const {}
};

template <class T>
std::shared_ptr<Tween> ToValue(Tweens::Getter<T> getter, Tweens::Setter<T> setter, T end,
                               float duration) {
    using Access = detail::FunctionAccess<T>;
    auto tween = std::make_shared<Tweener<T, Access>>(Access{std::move(getter), std::move(setter)},
                                                      end, duration);
    TweenManager::Current().Add(tween);
    return tween;
}

}  // namespace

template <class T>
std::shared_ptr<Tween> Tweens::Start(std::shared_ptr<T> tween) {
    TweenManager::Current().Add(tween);
    return tween;
}

std::shared_ptr<Tween> Tweens::To(Getter<float> getter, Setter<float> setter, float end,
                                  float duration) {
    return ToValue(std::move(getter), std::move(setter), end, duration);
}
std::shared_ptr<Tween> Tweens::To(Getter<Vector2> getter, Setter<Vector2> setter, Vector2 end,
                                  float duration) {
    return ToValue(std::move(getter), std::move(setter), end, duration);
}
std::shared_ptr<Tween> Tweens::To(Getter<Vector3> getter, Setter<Vector3> setter, Vector3 end,
                                  float duration) {
    return ToValue(std::move(getter), std::move(setter), end, duration);
}
std::shared_ptr<Tween> Tweens::To(Getter<Vector4> getter, Setter<Vector4> setter, Vector4 end,
                                  float duration) {
    return ToValue(std::move(getter), std::move(setter), end, duration);
}
std::shared_ptr<Tween> Tweens::To(Getter<Quaternion> getter, Setter<Quaternion> setter,
                                  Quaternion end, float duration) {
    return ToValue(std::move(getter), std::move(setter), end, duration);
}
std::shared_ptr<Tween> Tweens::To(Getter<engine::Color> getter, Setter<engine::Color> setter,
                                  engine::Color end, float duration) {
    return ToValue(std::move(getter), std::move(setter), end, duration);
}

std::shared_ptr<Tween> Tweens::Float(float from, float to, float duration, Setter<float> setter) {
    return ToValue<float>([from] { return from; }, std::move(setter), to, duration);
}

std::shared_ptr<Tween> Tweens::Delay(float duration) {
    return Start(std::make_shared<Tweener<float, NoAccess>>(NoAccess{}, 1.0f, duration));
}

std::shared_ptr<Sequence> Tweens::MakeSequence() {
    auto sequence = std::make_shared<Sequence>();
    TweenManager::Current().Add(sequence);
    return sequence;
}

std::shared_ptr<Tween> Tweens::Move(Transform* transform, Vector3 end, float duration) {
    return Start(Shortcut<Vector3, Transform, &WorldPosition, &SetWorldPosition>(
        transform, end, duration, "the transform"));
}

std::shared_ptr<Tween> Tweens::LocalMove(Transform* transform, Vector3 end, float duration) {
    return Start(Shortcut<Vector3, Transform, &LocalPosition, &SetLocalPosition>(
        transform, end, duration, "the transform"));
}

std::shared_ptr<Tween> Tweens::Scale(Transform* transform, Vector3 end, float duration) {
    return Start(Shortcut<Vector3, Transform, &LocalScale, &SetLocalScale>(transform, end, duration,
                                                                           "the transform"));
}

std::shared_ptr<Tween> Tweens::Scale(Transform* transform, float end, float duration) {
    return Scale(transform, Vector3{end, end, end}, duration);
}

std::shared_ptr<Tween> Tweens::Rotate(Transform* transform, Vector3 end, float duration) {
    Require(transform, "the transform");
    auto tween = Shortcut<Vector3, Transform, &WorldEuler, &SetWorldEuler>(
        transform, ShortWay(transform->eulerAngles(), end), duration, "the transform");
    return Start(tween);
}

std::shared_ptr<Tween> Tweens::LocalRotate(Transform* transform, Vector3 end, float duration) {
    Require(transform, "the transform");
    auto tween = Shortcut<Vector3, Transform, &LocalEuler, &SetLocalEuler>(
        transform, ShortWay(transform->localEulerAngles(), end), duration, "the transform");
    return Start(tween);
}

std::shared_ptr<Tween> Tweens::RotateQuaternion(Transform* transform, Quaternion end,
                                                float duration) {
    return Start(Shortcut<Quaternion, Transform, &WorldRotation, &SetWorldRotation>(
        transform, end, duration, "the transform"));
}

std::shared_ptr<Tween> Tweens::SizeDelta(RectTransform* rect, Vector2 end, float duration) {
    return Start(Shortcut<Vector2, RectTransform, &SizeDeltaOf, &SetSizeDeltaOf>(
        rect, end, duration, "the layout rectangle"));
}

std::shared_ptr<Tween> Tweens::AnchorPos(RectTransform* rect, Vector2 end, float duration) {
    return Start(Shortcut<Vector2, RectTransform, &AnchorPosOf, &SetAnchorPosOf>(
        rect, end, duration, "the layout rectangle"));
}

std::shared_ptr<Tween> Tweens::Color(Graphic* graphic, engine::Color end, float duration) {
    return Start(Shortcut<engine::Color, Graphic, &GraphicColor, &SetGraphicColor>(
        graphic, end, duration, "the graphic"));
}

std::shared_ptr<Tween> Tweens::Fade(Graphic* graphic, float endAlpha, float duration) {
    return Start(Shortcut<float, Graphic, &GraphicAlpha, &SetGraphicAlpha>(
        graphic, endAlpha, duration, "the graphic"));
}

std::shared_ptr<Tween> Tweens::Fade(CanvasGroup* group, float endAlpha, float duration) {
    return Start(Shortcut<float, CanvasGroup, &GroupAlpha, &SetGroupAlpha>(
        group, endAlpha, duration, "the canvas group"));
}

namespace {
std::vector<std::string_view> CodePoints(std::string_view text) {
    std::vector<std::string_view> points;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = strings::NextCodePoint(text, at).length;
        points.push_back(text.substr(at, length));
        at += length;
    }
    return points;
}

std::string_view ScrambleSet(ScrambleMode mode) {
    switch (mode) {
        case ScrambleMode::Uppercase:
            return "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        case ScrambleMode::Lowercase:
            return "abcdefghijklmnopqrstuvwxyz";
        case ScrambleMode::Numerals:
            return "0123456789";
        default:
            return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    }
}

// The label's text at a share of the way: the new text's first characters, then the rest.
struct TextReveal {
    Ref<engine::Text> label;
    std::shared_ptr<const std::string> endText;
    ScrambleMode mode;
    mutable std::string startText;
    mutable bool started = false;

    float Get() const {
        if (!started && label) startText = label->text();
        started = true;
        return 0;
    }
    void Set(const float& share) const {
        engine::Text* text = label.get();
        if (!text) return;
        const auto end = CodePoints(*endText);
        const auto start = CodePoints(startText);
        const auto shown =
            static_cast<std::size_t>(std::clamp(std::lround(share * static_cast<float>(end.size())),
                                                0L, static_cast<long>(end.size())));
        std::string out;
        for (std::size_t i = 0; i < shown; ++i)
            out += end[i];
        if (shown == end.size()) {
            // Written out: the new text alone.
        } else if (mode == ScrambleMode::None) {
            for (std::size_t i = shown; i < start.size(); ++i)
                out += start[i];
        } else {
            const std::string_view set = ScrambleSet(mode);
            for (std::size_t i = shown; i < end.size(); ++i)
                out +=
                    set[static_cast<std::size_t>(Random::Range(0, static_cast<int>(set.size())))];
        }
        text->SetText(std::move(out));
    }
};

template <Vector3 (*G)(Transform&), void (*S)(Transform&, const Vector3&)>
std::shared_ptr<Tween> PathOf(Transform* transform, std::vector<Vector3> waypoints, float duration,
                              PathType type, PathMode mode, int resolution) {
    Require(transform, "the transform");
    using Access = detail::ObjectAccess<Transform, Vector3, G, S>;
    auto tween = std::make_shared<PathTweener<Access>>(
        Access{Ref<Transform>(transform)}, TweenPath(type, std::move(waypoints), resolution),
        duration, mode);
    tween->SetTarget(transform);
    TweenManager::Current().Add(tween);
    return tween;
}
}  // namespace

std::shared_ptr<Tween> Tweens::Text(engine::Text* label, std::string endText, float duration,
                                    ScrambleMode scramble) {
    Require(label, "the label");
    auto tween = std::make_shared<Tweener<float, TextReveal>>(
        TextReveal{Ref<engine::Text>(label),
                   std::make_shared<const std::string>(std::move(endText)),
                   scramble,
                   {},
                   false},
        1.0f, duration);
    tween->SetTarget(label);
    return Start(tween);
}

std::shared_ptr<Tween> Tweens::Path(Transform* transform, std::vector<Vector3> waypoints,
                                    float duration, PathType type, PathMode mode, int resolution) {
    return PathOf<&WorldPosition, &SetWorldPosition>(transform, std::move(waypoints), duration,
                                                     type, mode, resolution);
}

std::shared_ptr<Tween> Tweens::LocalPath(Transform* transform, std::vector<Vector3> waypoints,
                                         float duration, PathType type, PathMode mode,
                                         int resolution) {
    return PathOf<&LocalPosition, &SetLocalPosition>(transform, std::move(waypoints), duration,
                                                     type, mode, resolution);
}

int Tweens::Kill(Object* target, bool complete) {
    TweenManager* manager = TweenManager::TryCurrent();
    return manager ? manager->Kill(target, complete) : 0;
}

int Tweens::KillById(const std::string& id, bool complete) {
    TweenManager* manager = TweenManager::TryCurrent();
    return manager ? manager->KillById(id, complete) : 0;
}

int Tweens::KillAll(bool complete) {
    TweenManager* manager = TweenManager::TryCurrent();
    return manager ? manager->KillAll(complete) : 0;
}

int Tweens::Complete(Object* target) {
    TweenManager* manager = TweenManager::TryCurrent();
    return manager ? manager->Complete(target) : 0;
}

bool Tweens::IsTweening(Object* target) {
    TweenManager* manager = TweenManager::TryCurrent();
    if (!manager || !target) return false;
    for (const auto& tween : manager->TweensOf(target)) {
        if (tween->IsPlaying()) return true;
    }
    return false;
}

std::size_t Tweens::ActiveCount() {
    TweenManager* manager = TweenManager::TryCurrent();
    return manager ? manager->activeCount() : 0;
}

}  // namespace engine
