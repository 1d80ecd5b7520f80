/*
 * Makes tweens for objects, materials and plain values, and controls the running ones. A factory
 * usually pairs an access object, whose Get reads the start and whose Set writes a value, with an
 * end and a duration, then adds the tween to the current TweenManager. Text, jumps, punches,
 * shakes and added rotations tween a float from 0 to 1 instead; their Get stores the starting
 * state and their Set works out the result from that share, so Get has to run before Set. Control
 * calls by target or id go through the manager and do nothing when there is none.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/assets/Material.h"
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
// RotateQuaternion uses this pair; the Euler pairs above serve Rotate and LocalRotate.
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
Vector2 PivotOf(RectTransform& r) {
    return r.pivot();
}
void SetPivotOf(RectTransform& r, const Vector2& v) {
    r.SetPivot(v);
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
// Writes the alpha alone, so red, green and blue keep what others set. The float comes by
// reference because Shortcut's setter parameter has that form for every type.
void SetGraphicAlpha(Graphic& g, const float& a) {
    g.color.a = a;
}
float GroupAlpha(CanvasGroup& g) {
    return g.alpha;
}
void SetGroupAlpha(CanvasGroup& g, const float& a) {
    g.alpha = a;
}

// Reports a null object where the tween is asked for, not at some later tick. The message reads,
// for example, "the transform to tween is missing".
template <class O>
O& Require(O* object, const char* what) {
    if (!object) throw NullReferenceException(std::string(what) + " to tween is missing");
    return *object;
}

// Builds the tween without adding it to the manager; the caller hands it to Start. Getter and
// setter are template arguments, so each property gets a Tweener type of its own.
template <class T, class O, T (*G)(O&), void (*S)(O&, const T&)>
std::shared_ptr<Tweener<T, detail::ObjectAccess<O, T, G, S>>> Shortcut(O* object, T end,
                                                                       float duration,
                                                                       const char* what) {
    Require(object, what);
    using Access = detail::ObjectAccess<O, T, G, S>;
    auto tween = std::make_shared<Tweener<T, Access>>(Access{Ref<O>(object)}, end, duration);
    // Pause, Play and Restart by object compare against this target, so a tween without it is not
    // found by them.
    tween->SetTarget(object);
    return tween;
}

// An Euler target each of whose angles lies within half a turn of the current one.
Vector3 ShortWay(Vector3 from, Vector3 to) {
    // fmod keeps the sign of the difference and stays under a full turn, so one correction is
    // enough. From 350 to 10 the difference is -340, which becomes 20, and the target becomes 370:
    // a turn of 20 forward, not 340 back. The result may therefore lie outside 0 to 360.
    for (int i = 0; i < 3; ++i) {
        float delta = std::fmod(to[i] - from[i], 360.0f);
        if (delta > 180) delta -= 360;
        if (delta < -180) delta += 360;
        to[i] = from[i] + delta;
    }
    return to;
}

// Reads 0 and writes nothing, for a tween of which just the passing time matters.
struct NoAccess {
    static constexpr bool kInternal = true;
    float Get() const { return 0; }
    void Set(float) const {}
};

// Wraps the caller's getter and setter and adds the tween to the manager itself, so its callers do
// not use Start. No target is set here; to control such a tween, keep the returned pointer or give
// it an id or a target.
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

// Adds a finished tween to the manager and returns it as the base type. It goes through Current,
// while the control calls further down use TryCurrent and accept that there is no manager.
template <class T>
std::shared_ptr<Tween> Tweens::Start(std::shared_ptr<T> tween) {
    TweenManager::Current().Add(tween);
    return tween;
}

// The six To overloads differ in the value type alone and share ToValue.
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
    // The getter gives back the captured from, so the start does not depend on what the setter
    // writes to. T is spelled out because it cannot be deduced from a lambda.
    return ToValue<float>([from] { return from; }, std::move(setter), to, duration);
}

// Runs from 0 to 1 over the duration with no effect.
std::shared_ptr<Tween> Tweens::Delay(float duration) {
    return Start(std::make_shared<Tweener<float, NoAccess>>(NoAccess{}, 1.0f, duration));
}

// The sequence is added to the manager while still empty, and the caller fills it afterwards.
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
    // Tested here as well as in Shortcut, because the angles are read from the transform before
    // Shortcut is entered.
    Require(transform, "the transform");
    // The short way is measured from the angles at this call, so the end angles are fixed here.
    auto tween = Shortcut<Vector3, Transform, &WorldEuler, &SetWorldEuler>(
        transform, ShortWay(transform->eulerAngles(), end), duration, "the transform");
    return Start(tween);
}

std::shared_ptr<Tween> Tweens::LocalRotate(Transform* transform, Vector3 end, float duration) {
    Require(transform, "the transform");
    // As in Rotate, but angles and short way are those in the parent's space.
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

// Inside Tweens the name Color means this function, so the type has to be written engine::Color.
std::shared_ptr<Tween> Tweens::Color(Graphic* graphic, engine::Color end, float duration) {
    return Start(Shortcut<engine::Color, Graphic, &GraphicColor, &SetGraphicColor>(
        graphic, end, duration, "the graphic"));
}

std::shared_ptr<Tween> Tweens::Fade(Graphic* graphic, float endAlpha, float duration) {
    return Start(Shortcut<float, Graphic, &GraphicAlpha, &SetGraphicAlpha>(
        graphic, endAlpha, duration, "the graphic"));
}

// Writes the group's own alpha and leaves the colours of the graphics under it as they are.
std::shared_ptr<Tween> Tweens::Fade(CanvasGroup* group, float endAlpha, float duration) {
    return Start(Shortcut<float, CanvasGroup, &GroupAlpha, &SetGroupAlpha>(
        group, endAlpha, duration, "the canvas group"));
}

namespace {
// Cuts by code point, so that a character of several bytes is revealed whole. The views point into
// text, which has to outlive them.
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
        // Any other mode draws from both letter cases and the digits. TextReveal handles None
        // before it gets here.
        default:
            return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    }
}

// The length of a rich-text tag at `at` ("<b>", "</color>", "<size=40>"), 0 for none.
std::size_t TagLength(std::string_view text, std::size_t at) {
    // Reads text[at] without a test, so at must lie inside the text; both callers loop under that
    // condition.
    if (text[at] != '<') return 0;
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '/') ++i;
    const std::size_t nameStart = i;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
        ++i;
    // A name needs at least one letter, so "a < b" holds no tag and its '<' counts as a visible
    // character.
    if (i == nameStart) return 0;
    const std::size_t close = text.find('>', i);
    // The search starts at i, so finding a '>' also proves that i is inside the text for the next
    // line. A '<' whose '>' is more than 256 bytes away is plain text.
    if (close == std::string_view::npos || close - at > 256) return 0;
    // The name must end at '>', '=' or a space: "<size=40>" is a tag of 9 bytes, "<b2>" is not a
    // tag.
    if (text[i] != '>' && text[i] != '=' && text[i] != ' ') return 0;
    return close - at + 1;
}

// A rich text cut into its visible characters, each with the tags before it.
struct RichParts {
    std::vector<std::string_view> characters;  // visible code points
    std::vector<std::string_view> tagsBefore;  // the tags just before each (and after the last)
};
// Keeps tagsBefore one longer than characters, which RichPrefix relies on. "<b>Hi</b>" gives the
// characters H and i and the tag runs "<b>", an empty one, and "</b>". The parts are views into
// text and must not outlive it.
RichParts SplitRich(std::string_view text) {
    RichParts parts;
    std::size_t tagsFrom = 0, at = 0;
    while (at < text.size()) {
        if (const std::size_t tag = TagLength(text, at)) {
            // tagsFrom stays where it is, so tags in a row gather into one run.
            at += tag;
            continue;
        }
        parts.tagsBefore.push_back(text.substr(tagsFrom, at - tagsFrom));
        const std::size_t length = strings::NextCodePoint(text, at).length;
        parts.characters.push_back(text.substr(at, length));
        at += length;
        tagsFrom = at;
    }
    // Added even when empty, to keep the count one above the characters.
    parts.tagsBefore.push_back(text.substr(tagsFrom));
    return parts;
}

// The first `shown` visible characters of a rich text with their tags, the tags left open
// closed after them.
std::string RichPrefix(const RichParts& parts, std::size_t shown) {
    std::string out;
    std::vector<std::string> open;
    // Runs one step past the last shown character, so that tags at the very end of the text are
    // reached when everything is shown.
    for (std::size_t i = 0; i <= shown && i < parts.tagsBefore.size(); ++i) {
        const std::string_view tags = parts.tagsBefore[i];
        // Tags before the first hidden character are left out. With "<b>Hi</b>" and one shown, the
        // loop writes "<b>H" and stops here, and the closing loop adds "</b>".
        if (i == shown && shown < parts.characters.size()) break;
        out += tags;
        for (std::size_t at = 0; at < tags.size();) {
            const std::size_t length = TagLength(tags, at);
            if (length == 0) {
                ++at;
                continue;
            }
            // Cuts off the angle brackets. What is left is not empty, since TagLength asks for a
            // letter in the name, so front() is valid.
            const std::string_view tag = tags.substr(at + 1, length - 2);
            if (tag.front() == '/') {
                const std::string name(tag.substr(1));
                // Searched from the back, so that the innermost open tag of that name is the one
                // closed. A closing tag with no match is written out but changes nothing in the
                // list.
                for (auto it = open.rbegin(); it != open.rend(); ++it) {
                    if (*it == name) {
                        // erase wants a forward iterator; the base of the next reverse position
                        // points to the same element as it.
                        open.erase(std::next(it).base());
                        break;
                    }
                }
            } else {
                // The name ends at '=' or a space, so "size=40" is remembered as "size" and closed
                // with "</size>".
                const std::size_t end = tag.find_first_of("= ");
                open.emplace_back(tag.substr(0, end));
            }
            at += length;
        }
        if (i < shown) out += parts.characters[i];
    }
    // Innermost first, so the closing tags nest properly.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        out += "</" + *it + ">";
    return out;
}

// The label's text at a share of the way: the new text's first characters, then the rest.
struct TextReveal {
    static constexpr bool kInternal = true;
    Ref<engine::Text> label;
    // Shared, so copying this access object does not copy the text.
    std::shared_ptr<const std::string> endText;
    ScrambleMode mode;
    bool richText = false;
    // Mutable because Get, which is const, stores the old text here.
    mutable std::string startText;
    mutable bool started = false;

    float Get() const {
        // The old text is taken at the first call alone. A later read, with the label half
        // written, would otherwise take the mixture for the start. If the label is gone by then,
        // the old text stays empty.
        if (!started && label) startText = label->text();
        started = true;
        return 0;
    }
    void Set(const float& share) const {
        engine::Text* text = label.get();
        if (!text) return;
        const RichParts rich = richText ? SplitRich(*endText) : RichParts{};
        const auto end = richText ? rich.characters : CodePoints(*endText);
        const auto start = richText ? SplitRich(startText).characters : CodePoints(startText);
        // With "Hello" over "Goodbye" at share 0.4, 2 of 5 characters are shown and the label
        // reads "Heodbye". Rounding to the nearest count brings the last character in before the
        // share reaches 1. The clamp covers shares below 0 or above 1, as an overshooting ease can
        // give.
        const auto shown =
            static_cast<std::size_t>(std::clamp(std::lround(share * static_cast<float>(end.size())),
                                                0L, static_cast<long>(end.size())));
        std::string out;
        if (richText) {
            // The full text is used as written, with its own tags; a prefix needs its open tags
            // closed.
            out = shown == end.size() ? *endText : RichPrefix(rich, shown);
        } else {
            for (std::size_t i = 0; i < shown; ++i)
                out += end[i];
        }
        // An empty new text counts as fully shown from the first write, so the old text goes at
        // once.
        if (shown == end.size()) {
            // Written out: the new text alone.
        } else if (mode == ScrambleMode::None) {
            // The old characters stay in their places until they are overwritten; a tail longer
            // than the new text goes at the end. In rich mode they come back without their tags.
            for (std::size_t i = shown; i < start.size(); ++i)
                out += start[i];
        } else {
            const std::string_view set = ScrambleSet(mode);
            // One random character stands for each hidden one, drawn anew at every write, so the
            // number of visible characters is that of the new text throughout.
            for (std::size_t i = shown; i < end.size(); ++i)
                out +=
                    set[static_cast<std::size_t>(Random::Range(0, static_cast<int>(set.size())))];
        }
        text->SetText(std::move(out));
    }
};

// Serves world and local paths, told apart by the getter given. It adds the tween to the manager
// itself, so Path and LocalPath return its result directly.
template <Vector3 (*G)(Transform&), void (*S)(Transform&, const Vector3&)>
std::shared_ptr<Tween> PathOf(Transform* transform, std::vector<Vector3> waypoints, float duration,
                              PathType type, PathMode mode, int resolution) {
    Require(transform, "the transform");
    using Access = detail::ObjectAccess<Transform, Vector3, G, S>;
    // The path goes in unbuilt, because its start point is where the object is when the tween
    // begins.
    auto tween = std::make_shared<PathTweener<Access>>(
        Access{Ref<Transform>(transform)}, TweenPath(type, std::move(waypoints), resolution),
        duration, mode);
    // A local path turns the object in its parent's space, a world path in the world's.
    constexpr bool local = G == &LocalPosition;
    // The orienter keeps a Ref of its own and tests it, so turning an object that is gone does
    // nothing.
    tween->SetOrienter([held = Ref<Transform>(transform)](const Quaternion& rotation) {
        if (Transform* t = held.get()) {
            if constexpr (local) {
                t->SetLocalRotation(rotation);
            } else {
                t->SetRotation(rotation);
            }
        }
    });
    tween->SetTarget(transform);
    TweenManager::Current().Add(tween);
    return tween;
}
}  // namespace

std::shared_ptr<Tween> Tweens::Text(engine::Text* label, std::string endText, float duration,
                                    ScrambleMode scramble, bool richText) {
    Require(label, "the label");
    // The tween runs a share from 0 to 1 and TextReveal turns it into characters. The last two
    // values say that no old text has been taken yet; its first Get does that.
    auto tween = std::make_shared<Tweener<float, TextReveal>>(
        TextReveal{Ref<engine::Text>(label),
                   std::make_shared<const std::string>(std::move(endText)),
                   scramble,
                   richText,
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

// Waypoints are read as positions in the parent's space.
std::shared_ptr<Tween> Tweens::LocalPath(Transform* transform, std::vector<Vector3> waypoints,
                                         float duration, PathType type, PathMode mode,
                                         int resolution) {
    return PathOf<&LocalPosition, &SetLocalPosition>(transform, std::move(waypoints), duration,
                                                     type, mode, resolution);
}

// Takes the same way as Float: the start is the captured from, and onUpdate receives the values.
// The other Virtual calls do this for their types.
std::shared_ptr<Tween> Tweens::VirtualFloat(float from, float to, float duration,
                                            Setter<float> onUpdate) {
    return ToValue<float>([from] { return from; }, std::move(onUpdate), to, duration);
}
std::shared_ptr<Tween> Tweens::VirtualVector2(Vector2 from, Vector2 to, float duration,
                                              Setter<Vector2> onUpdate) {
    return ToValue<Vector2>([from] { return from; }, std::move(onUpdate), to, duration);
}
std::shared_ptr<Tween> Tweens::VirtualVector3(Vector3 from, Vector3 to, float duration,
                                              Setter<Vector3> onUpdate) {
    return ToValue<Vector3>([from] { return from; }, std::move(onUpdate), to, duration);
}
std::shared_ptr<Tween> Tweens::VirtualColor(engine::Color from, engine::Color to, float duration,
                                            Setter<engine::Color> onUpdate) {
    return ToValue<engine::Color>([from] { return from; }, std::move(onUpdate), to, duration);
}

namespace {
// The wait is the tween's delay and the call is its completion callback, so Render has nothing to
// do.
class DelayedCallTween final : public Tween {
public:
    DelayedCallTween(float delay, Callback callback) {
        SetDelay(delay);
        SetEase(Ease::Linear);
        OnComplete(std::move(callback));
    }
    TweenType tweenType() const override { return TweenType::Callback; }

protected:
    void Render(int, float, bool) override {}
};
}  // namespace

// No target is set, so the call is withdrawn through the returned tween or an id given to it.
std::shared_ptr<Tween> Tweens::DelayedCall(float delay, std::function<void()> callback,
                                           bool ignoreTimeScale) {
    auto tween = std::make_shared<DelayedCallTween>(delay, std::move(callback));
    tween->SetUpdate(ignoreTimeScale);
    return Start(tween);
}

float Tweens::EasedValue(float from, float to, float percentage, Ease ease, float overshoot,
                         float period) {
    // The percentage is clamped before easing, not the result, so an overshooting ease can still
    // lead past from or to. With a linear ease, 10 to 20 at 0.25 gives 12.5. Unset stands for the
    // default ease.
    const float e = EvaluateEase(ease == Ease::Unset ? TweenDefaults::ease : ease,
                                 std::clamp(percentage, 0.0f, 1.0f), overshoot, period);
    return from + (to - from) * e;
}

void Tweens::ManualUpdate(float deltaTime, float unscaledDeltaTime) {
    // Does nothing when no manager exists, rather than asking for one.
    if (TweenManager* manager = TweenManager::TryCurrent())
        manager->ManualStep(deltaTime, unscaledDeltaTime);
}

namespace {
// Turns an object by angles added about the world's axes or its own, as a share of the way.
struct AddedRotation {
    static constexpr bool kInternal = true;
    Ref<Transform> transform;
    Vector3 by;
    bool local;
    mutable Quaternion start{1, 0, 0, 0};
    float Get() const {
        // The rotation to turn from; Set works from it each time and does not read the object's
        // current rotation.
        if (Transform* t = transform.get()) start = t->rotation();
        return 0;
    }
    void Set(const float& share) const {
        Transform* t = transform.get();
        if (!t) return;
        // The whole turn so far is worked out from the share, so rounding does not add up over
        // frames. A by of 720 degrees about one axis makes two full turns, which an end rotation
        // alone could not express.
        const Quaternion step = math::Euler(by * share);
        // The order chooses the axes: start * step turns about the object's own axes, step * start
        // about the world's.
        t->SetRotation(local ? start * step : step * start);
    }
};

// Expects a transform the caller has already tested. current is used by the Fast mode alone, so
// the other modes may be given anything for it.
template <Vector3 (*G)(Transform&), void (*S)(Transform&, const Vector3&)>
std::shared_ptr<Tween> RotateBy(Transform* transform, Vector3 end, float duration, RotateMode mode,
                                Vector3 current) {
    if (mode == RotateMode::WorldAxisAdd || mode == RotateMode::LocalAxisAdd) {
        // The adding modes leave G and S unused, since AddedRotation works on the world rotation.
        auto tween = std::make_shared<Tweener<float, AddedRotation>>(
            AddedRotation{Ref<Transform>(transform), end, mode == RotateMode::LocalAxisAdd}, 1.0f,
            duration);
        tween->SetTarget(transform);
        return tween;
    }
    // Fast takes the short way. Any other mode left here keeps the end as given, so going from 0
    // to 720 makes two turns.
    return Shortcut<Vector3, Transform, G, S>(
        transform, mode == RotateMode::Fast ? ShortWay(current, end) : end, duration,
        "the transform");
}

// One axis of a vector through a plain getter and setter pair of the object.
template <class O, class V, V (*G)(O&), void (*S)(O&, const V&)>
struct AxisAccess {
    Ref<O> object;
    int axis;
    float Get() const {
        O* o = object.get();
        return o ? G(*o)[axis] : 0.0f;
    }
    void Set(const float& value) const {
        O* o = object.get();
        if (!o) return;
        // The vector is read again at each write and one axis replaced, so tweens on x and y can
        // run side by side and changes to the other axes are kept.
        V v = G(*o);
        v[axis] = value;
        S(*o, v);
    }
};

template <class O, class V, V (*G)(O&), void (*S)(O&, const V&)>
std::shared_ptr<Tween> AxisTween(O* object, int axis, float end, float duration, const char* what) {
    Require(object, what);
    // Refused when the tween is made, before the axis is used as an index. The range follows the
    // vector type: 0 to 2 for a Vector3, 0 and 1 for a Vector2.
    if (axis < 0 || axis >= V::length())
        throw ArgumentException("no such axis: " + std::to_string(axis));
    using Access = AxisAccess<O, V, G, S>;
    auto tween =
        std::make_shared<Tweener<float, Access>>(Access{Ref<O>(object), axis}, end, duration);
    tween->SetTarget(object);
    return tween;
}

// Jumps: the straight way to the end, with `jumps` arcs of height `power` over it.
struct JumpAccess {
    static constexpr bool kInternal = true;
    Ref<Transform> transform;
    Vector3 end;
    float power;
    int jumps;
    mutable Vector3 start{};
    float Get() const {
        // Where the jump starts from, in world space. Set measures the straight way from this
        // point.
        if (Transform* t = transform.get()) start = t->position();
        return 0;
    }
    void Set(const float& share) const {
        Transform* t = transform.get();
        if (!t) return;
        Vector3 p = start + (end - start) * share;
        const float phase = share * static_cast<float>(jumps);
        // The place within the current arc, from 0 up to 1. With 2 jumps, share 0.25 gives phase
        // 0.5, the top of the first arc.
        const float within = phase - std::floor(phase);
        // 4w(1 - w) is 0 at both ends of an arc and 1 in its middle, so power is the height in
        // world units. From share 1 on no arc is added, and the object lands exactly on the end.
        if (share < 1) p.y += power * 4 * within * (1 - within);
        t->SetPosition(p);
    }
};

// A punch: damped swings about the rest scale, back at rest at the end.
Vector3 ReadPart(Transform& t, TransformPart part) {
    switch (part) {
        case TransformPart::Position:
            return t.localPosition();
        case TransformPart::Rotation:
            return t.localEulerAngles();
        case TransformPart::Scale:
        default:
            return t.localScale();
    }
}
// The counterpart of ReadPart, and the two have to match: punches and shakes add an offset to what
// ReadPart gave and write the sum here. Both work in the parent's space and take an unknown part
// as the scale.
void WritePart(Transform& t, TransformPart part, const Vector3& v) {
    switch (part) {
        case TransformPart::Position:
            t.SetLocalPosition(v);
            break;
        case TransformPart::Rotation:
            t.SetLocalEulerAngles(v);
            break;
        case TransformPart::Scale:
        default:
            t.SetLocalScale(v);
            break;
    }
}

struct PunchAccess {
    static constexpr bool kInternal = true;
    Ref<Transform> transform;
    TransformPart part;
    Vector3 punch;
    int vibrato;
    float elasticity;
    mutable Vector3 rest{};
    float Get() const {
        // The offsets are added to this stored value and not to the current one, so they do not
        // build up.
        if (Transform* t = transform.get()) rest = ReadPart(*t, part);
        return 0;
    }
    void Set(const float& share) const {
        Transform* t = transform.get();
        if (!t) return;
        // Counts half waves, at least one: a vibrato of 1 goes out and back once.
        const float swings = static_cast<float>(std::max(1, vibrato));
        const float wave = std::sin(share * swings * 3.14159265f);
        // Outward swings full, inward ones scaled by the elasticity; all fade to the end.
        const float amount =
            (wave >= 0 ? wave : wave * std::clamp(elasticity, 0.0f, 1.0f)) * (1 - share);
        // At share 1 the fading factor is 0, so the part is back at rest. With vibrato 2, share
        // 0.25 is the top of the outward wave and gives 0.75 of the punch; share 0.75 gives -0.25
        // of it at full elasticity.
        WritePart(*t, part, rest + punch * amount);
    }
};

// Jolt points drawn when the shake starts: the first and the last at rest.
struct ShakeAccess {
    static constexpr bool kInternal = true;
    Ref<Transform> transform;
    TransformPart part;
    Vector3 strength;
    int vibrato;
    float randomness;
    mutable Vector3 rest{};
    mutable std::vector<Vector3> points;
    float Get() const {
        if (Transform* t = transform.get()) rest = ReadPart(*t, part);
        const int jolts = std::clamp(vibrato, 1, 1000);
        // Replaces the points of an earlier run with a single one at rest. Reading the start again
        // therefore draws a new shake.
        points.assign(1, Vector3{});
        float angle = Random::Range(0.0f, 360.0f);
        const float turn = std::clamp(randomness, 0.0f, 180.0f);
        for (int k = 0; k < jolts; ++k) {
            // Back against the last jolt, turned by up to `randomness` either way.
            angle += 180.0f + Random::Range(-turn, turn);
            const float rad = angle * 3.14159265f / 180.0f;
            const float depth = Random::Range(-1.0f, 1.0f);
            // Later jolts are weaker: with 4 of them the factors are 1, 0.75, 0.5 and 0.25.
            const float fade = 1.0f - static_cast<float>(k) / static_cast<float>(jolts);
            // Strength is applied axis by axis, so an axis with strength 0 stays still. The depth
            // is drawn on its own and does not follow the angle.
            points.push_back(Vector3{std::cos(rad), std::sin(rad), depth} * strength * fade);
        }
        // The closing point at rest. A vibrato of 10 gives 12 points in all.
        points.emplace_back();
        return 0;
    }
    void Set(const float& share) const {
        Transform* t = transform.get();
        // Without at least two points, as before the first Get, there is no stretch to
        // interpolate.
        if (!t || points.size() < 2) return;
        const float at = std::clamp(share, 0.0f, 1.0f) * static_cast<float>(points.size() - 1);
        // Capped so that k + 1 is a valid index at share 1, where f becomes 1 and the last point
        // is reached. With 12 points, share 0.5 gives 5.5: halfway between points 5 and 6.
        const auto k = std::min(static_cast<std::size_t>(at), points.size() - 2);
        const float f = at - static_cast<float>(k);
        WritePart(*t, part, rest + points[k] + (points[k + 1] - points[k]) * f);
    }
};

// Get and Set have no general body, just the versions for a colour, a float and a Vector4 below;
// another type would compile but not link. When the material is gone, reads give a default value
// and writes do nothing.
template <class T>
struct MaterialAccess {
    Ref<Material> material;
    std::string property;
    T Get() const;
    void Set(const T& value) const;
};
template <>
engine::Color MaterialAccess<engine::Color>::Get() const {
    return material ? material->GetColor(property) : engine::Color{};
}
template <>
void MaterialAccess<engine::Color>::Set(const engine::Color& value) const {
    if (material) material->SetColor(property, value);
}
template <>
float MaterialAccess<float>::Get() const {
    return material ? material->GetFloat(property) : 0.0f;
}
template <>
void MaterialAccess<float>::Set(const float& value) const {
    if (material) material->SetFloat(property, value);
}
template <>
Vector4 MaterialAccess<Vector4>::Get() const {
    return material ? material->GetVector(property) : Vector4{};
}
template <>
void MaterialAccess<Vector4>::Set(const Vector4& value) const {
    if (material) material->SetVector(property, value);
}
// Alpha is part of a colour property, so a write reads the colour, replaces its alpha and stores
// it again. The other channels keep their current values.
struct MaterialAlpha {
    Ref<Material> material;
    std::string property;
    float Get() const { return material ? material->GetColor(property).a : 0.0f; }
    void Set(const float& a) const {
        if (!material) return;
        engine::Color c = material->GetColor(property);
        c.a = a;
        material->SetColor(property, c);
    }
};

// The material comes twice: inside the access object as a Ref, and as a pointer for the null test
// and the tween's target. Both must be the same material.
template <class T, class Access>
std::shared_ptr<Tweener<T, Access>> MaterialTween(Material* material, Access access, T end,
                                                  float duration) {
    Require(material, "the material");
    auto tween = std::make_shared<Tweener<T, Access>>(std::move(access), end, duration);
    tween->SetTarget(material);
    return tween;
}
}  // namespace

std::shared_ptr<Tween> Tweens::Rotate(Transform* transform, Vector3 end, float duration,
                                      RotateMode mode) {
    // Has to come first, since the angles are read in the call below.
    Require(transform, "the transform");
    return Start(RotateBy<&WorldEuler, &SetWorldEuler>(transform, end, duration, mode,
                                                       transform->eulerAngles()));
}

std::shared_ptr<Tween> Tweens::LocalRotate(Transform* transform, Vector3 end, float duration,
                                           RotateMode mode) {
    Require(transform, "the transform");
    // Adding a turn about the world's or the object's own axes is the same for Rotate and
    // LocalRotate, so this takes the world pair. Those modes do not read the current angles, hence
    // the empty value.
    if (mode == RotateMode::WorldAxisAdd || mode == RotateMode::LocalAxisAdd)
        return Start(RotateBy<&WorldEuler, &SetWorldEuler>(transform, end, duration, mode, {}));
    return Start(RotateBy<&LocalEuler, &SetLocalEuler>(transform, end, duration, mode,
                                                       transform->localEulerAngles()));
}

// Moves along one axis, 0 to 2, and leaves the others free for other tweens. The null and range
// tests are made in AxisTween.
std::shared_ptr<Tween> Tweens::MoveAxis(Transform* transform, int axis, float end, float duration,
                                        bool local) {
    if (local)
        return Start(AxisTween<Transform, Vector3, &LocalPosition, &SetLocalPosition>(
            transform, axis, end, duration, "the transform"));
    return Start(AxisTween<Transform, Vector3, &WorldPosition, &SetWorldPosition>(
        transform, axis, end, duration, "the transform"));
}

std::shared_ptr<Tween> Tweens::Jump(Transform* transform, Vector3 end, float power, int jumps,
                                    float duration) {
    Require(transform, "the transform");
    // A count below 1 is taken as one jump, so there is at least one arc.
    auto tween = std::make_shared<Tweener<float, JumpAccess>>(
        JumpAccess{Ref<Transform>(transform), end, power, std::max(1, jumps)}, 1.0f, duration);
    tween->SetTarget(transform);
    // An even share makes the arcs equally long in time; the rise and fall come from the arc's own
    // curve.
    tween->SetEase(Ease::Linear);
    return Start(tween);
}

std::shared_ptr<Tween> Tweens::PunchScale(Transform* transform, Vector3 punch, float duration,
                                          int vibrato, float elasticity) {
    return Punch(transform, TransformPart::Scale, punch, duration, vibrato, elasticity);
}

std::shared_ptr<Tween> Tweens::Punch(Transform* transform, TransformPart part, Vector3 punch,
                                     float duration, int vibrato, float elasticity) {
    Require(transform, "the transform");
    auto tween = std::make_shared<Tweener<float, PunchAccess>>(
        PunchAccess{Ref<Transform>(transform), part, punch, vibrato, elasticity}, 1.0f, duration);
    tween->SetTarget(transform);
    // PunchAccess shapes and fades the swings itself, so the share runs evenly to space them
    // evenly.
    tween->SetEase(Ease::Linear);
    return Start(tween);
}

std::shared_ptr<Tween> Tweens::Shake(Transform* transform, TransformPart part, Vector3 strength,
                                     float duration, int vibrato, float randomness) {
    Require(transform, "the transform");
    // The two empty values are the rest value and the jolt points, which ShakeAccess fills in its
    // Get.
    auto tween = std::make_shared<Tweener<float, ShakeAccess>>(
        ShakeAccess{Ref<Transform>(transform), part, strength, vibrato, randomness, {}, {}}, 1.0f,
        duration);
    tween->SetTarget(transform);
    tween->SetEase(Ease::Linear);
    return Start(tween);
}

std::shared_ptr<Tween> Tweens::AnchorPosAxis(RectTransform* rect, int axis, float end,
                                             float duration) {
    return Start(AxisTween<RectTransform, Vector2, &AnchorPosOf, &SetAnchorPosOf>(
        rect, axis, end, duration, "the layout rectangle"));
}

std::shared_ptr<Tween> Tweens::Pivot(RectTransform* rect, Vector2 end, float duration) {
    return Start(Shortcut<Vector2, RectTransform, &PivotOf, &SetPivotOf>(rect, end, duration,
                                                                         "the layout rectangle"));
}

std::shared_ptr<Tween> Tweens::Color(Material* material, engine::Color end, float duration,
                                     std::string property) {
    return Start(MaterialTween(
        material, MaterialAccess<engine::Color>{Ref<Material>(material), std::move(property)}, end,
        duration));
}

// Uses MaterialAlpha and not the float access, because the property named is a colour whose alpha
// alone is to change.
std::shared_ptr<Tween> Tweens::Fade(Material* material, float endAlpha, float duration,
                                    std::string property) {
    return Start(MaterialTween(
        material, MaterialAlpha{Ref<Material>(material), std::move(property)}, endAlpha, duration));
}

std::shared_ptr<Tween> Tweens::Float(Material* material, std::string property, float end,
                                     float duration) {
    return Start(MaterialTween(material,
                               MaterialAccess<float>{Ref<Material>(material), std::move(property)},
                               end, duration));
}

std::shared_ptr<Tween> Tweens::Vector(Material* material, std::string property, Vector4 end,
                                      float duration) {
    return Start(MaterialTween(
        material, MaterialAccess<Vector4>{Ref<Material>(material), std::move(property)}, end,
        duration));
}

// Without a manager there are no tweens to end and the count is 0. The other calls that go
// straight to the manager handle this in the same way.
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

namespace {
// fn returns true for a tween that it acted on or that matched, and the callers pass the manager's
// result on as their count.
int ForEachLive(const std::function<bool(Tween&)>& fn) {
    TweenManager* manager = TweenManager::TryCurrent();
    return manager ? manager->ForEach(fn) : 0;
}
// A tween that is not playing is left alone and reported as false, so pausing twice counts it
// once.
bool Pauses(Tween& t) {
    if (!t.IsPlaying()) return false;
    t.Pause();
    return true;
}
// Completed tweens are passed over: Play resumes what was paused, and Restart is the way to run
// one again.
bool Plays(Tween& t) {
    if (t.IsPlaying() || t.IsComplete()) return false;
    t.Play();
    return true;
}
}  // namespace

int Tweens::Pause(Object* target) {
    // Without this test, a null target could match tweens that were made without one.
    if (!target) return 0;
    return ForEachLive([target](Tween& t) { return t.target() == target && Pauses(t); });
}

int Tweens::Play(Object* target) {
    if (!target) return 0;
    return ForEachLive([target](Tween& t) { return t.target() == target && Plays(t); });
}

int Tweens::Restart(Object* target) {
    if (!target) return 0;
    return ForEachLive([target](Tween& t) {
        // No test of the state here, unlike Pause and Play: paused, playing and completed tweens
        // of the target alike begin again and report true.
        if (t.target() != target) return false;
        t.Restart();
        return true;
    });
}

int Tweens::PauseById(const std::string& id) {
    return ForEachLive([&id](Tween& t) { return t.id() == id && Pauses(t); });
}

int Tweens::PlayById(const std::string& id) {
    return ForEachLive([&id](Tween& t) { return t.id() == id && Plays(t); });
}

int Tweens::PauseAll() {
    return ForEachLive(Pauses);
}

int Tweens::PlayAll() {
    return ForEachLive(Plays);
}

// A paused tween with the id counts too, whereas IsTweening by object asks for one that is
// playing.
bool Tweens::IsTweeningId(const std::string& id) {
    return ForEachLive([&id](Tween& t) { return t.id() == id; }) > 0;
}

std::vector<std::shared_ptr<Tween>> Tweens::TweensOf(Object* target) {
    TweenManager* manager = TweenManager::TryCurrent();
    if (!manager || !target) return {};
    return manager->TweensOf(target);
}

bool Tweens::IsTweening(Object* target) {
    TweenManager* manager = TweenManager::TryCurrent();
    if (!manager || !target) return false;
    for (const auto& tween : manager->TweensOf(target)) {
        // One playing tween is enough; an object whose tweens are all paused gives false.
        if (tween->IsPlaying()) return true;
    }
    return false;
}

std::size_t Tweens::ActiveCount() {
    TweenManager* manager = TweenManager::TryCurrent();
    return manager ? manager->activeCount() : 0;
}

}  // namespace engine
