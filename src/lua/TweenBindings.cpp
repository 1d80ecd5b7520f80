// What scripts reach of the tween layer: making tweens (of values through getters and
// setters, and the shortcuts), their settings, callbacks and control, sequences, and the ease,
// loop and path enumerations. Settings return the tween, so scripts chain them:
//
//     Shell.Engine.Tweens.Move(coin.transform, target, 0.6)
//         :SetEase(Shell.Engine.Ease.OutBack):OnComplete(function() ... end)

#include <memory>
#include <vector>

#include "engine/core/Exceptions.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "lua/LuaRegistry.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::PathMode;
using engine::PathType;
using engine::Sequence;
using engine::Tween;
using engine::Tweens;
using Callback = std::function<void()>;
using TweenPtr = std::shared_ptr<Tween>;
using SequencePtr = std::shared_ptr<Sequence>;

// ---- settings, each handing the tween back ----
TweenPtr SetEase(TweenPtr t, Ease ease) {
    t->SetEase(ease);
    return t;
}
TweenPtr SetEaseWith(TweenPtr t, Ease ease, float overshoot) {
    t->SetEase(ease, overshoot);
    return t;
}
TweenPtr SetEaseWithPeriod(TweenPtr t, Ease ease, float overshoot, float period) {
    t->SetEase(ease, overshoot, period);
    return t;
}
TweenPtr SetLoops(TweenPtr t, int loops) {
    t->SetLoops(loops);
    return t;
}
TweenPtr SetLoopsOfType(TweenPtr t, int loops, LoopType type) {
    t->SetLoops(loops, type);
    return t;
}
TweenPtr SetDelay(TweenPtr t, float seconds) {
    t->SetDelay(seconds);
    return t;
}
TweenPtr SetRelative(TweenPtr t) {
    t->SetRelative(true);
    return t;
}
TweenPtr SetRelativeTo(TweenPtr t, bool relative) {
    t->SetRelative(relative);
    return t;
}
TweenPtr SetUpdate(TweenPtr t, bool ignoreTimeScale) {
    t->SetUpdate(ignoreTimeScale);
    return t;
}
TweenPtr SetAutoKill(TweenPtr t, bool autoKill) {
    t->SetAutoKill(autoKill);
    return t;
}
TweenPtr SetTarget(TweenPtr t, engine::Object* target) {
    t->SetTarget(target);
    return t;
}
TweenPtr SetId(TweenPtr t, std::string id) {
    t->SetId(std::move(id));
    return t;
}
TweenPtr SetTimeScale(TweenPtr t, float scale) {
    t->SetTimeScale(scale);
    return t;
}
TweenPtr OnStart(TweenPtr t, Callback callback) {
    t->OnStart(std::move(callback));
    return t;
}
TweenPtr OnUpdate(TweenPtr t, Callback callback) {
    t->OnUpdate(std::move(callback));
    return t;
}
TweenPtr OnStepComplete(TweenPtr t, Callback callback) {
    t->OnStepComplete(std::move(callback));
    return t;
}
TweenPtr OnComplete(TweenPtr t, Callback callback) {
    t->OnComplete(std::move(callback));
    return t;
}
TweenPtr OnKill(TweenPtr t, Callback callback) {
    t->OnKill(std::move(callback));
    return t;
}

// ---- control and state ----
void Kill(Tween& t) {
    t.Kill(false);
}
void KillCompleting(Tween& t, bool complete) {
    t.Kill(complete);
}
void Goto(Tween& t, float seconds) {
    t.Goto(seconds, false);
}
void GotoAndPlay(Tween& t, float seconds, bool andPlay) {
    t.Goto(seconds, andPlay);
}
float Duration(const Tween& t) {
    return t.Duration(true);
}
float DurationOf(const Tween& t, bool includeLoops) {
    return t.Duration(includeLoops);
}
float Elapsed(const Tween& t) {
    return t.Elapsed(true);
}
float ElapsedOf(const Tween& t, bool includeLoops) {
    return t.Elapsed(includeLoops);
}
float ElapsedPercentage(const Tween& t) {
    return t.ElapsedPercentage(true);
}
float ElapsedPercentageOf(const Tween& t, bool includeLoops) {
    return t.ElapsedPercentage(includeLoops);
}
std::string IdOf(const Tween& t) {
    return t.id();
}

// ---- sequences ----
SequencePtr Append(SequencePtr s, TweenPtr t) {
    s->Append(t);
    return s;
}
SequencePtr Prepend(SequencePtr s, TweenPtr t) {
    s->Prepend(t);
    return s;
}
SequencePtr Join(SequencePtr s, TweenPtr t) {
    s->Join(t);
    return s;
}
SequencePtr Insert(SequencePtr s, float at, TweenPtr t) {
    s->Insert(at, t);
    return s;
}
SequencePtr AppendCallback(SequencePtr s, Callback callback) {
    s->AppendCallback(std::move(callback));
    return s;
}
SequencePtr PrependCallback(SequencePtr s, Callback callback) {
    s->PrependCallback(std::move(callback));
    return s;
}
SequencePtr InsertCallback(SequencePtr s, float at, Callback callback) {
    s->InsertCallback(at, std::move(callback));
    return s;
}
SequencePtr AppendInterval(SequencePtr s, float seconds) {
    s->AppendInterval(seconds);
    return s;
}
SequencePtr PrependInterval(SequencePtr s, float seconds) {
    s->PrependInterval(seconds);
    return s;
}

// ---- making tweens ----
template <class T>
TweenPtr To(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
    return Tweens::To(std::move(getter), std::move(setter), end, duration);
}
TweenPtr ScaleUniform(engine::Transform* t, float end, float duration) {
    return Tweens::Scale(t, end, duration);
}
TweenPtr ScaleVector(engine::Transform* t, engine::Vector3 end, float duration) {
    return Tweens::Scale(t, end, duration);
}
// Graphics and canvas groups by what the component is.
TweenPtr ColorOf(engine::Component* component, engine::Color end, float duration) {
    auto* graphic = dynamic_cast<engine::Graphic*>(component);
    if (!graphic) throw engine::ArgumentException("Tweens.Color takes a graphic");
    return Tweens::Color(graphic, end, duration);
}
TweenPtr FadeOf(engine::Component* component, float end, float duration) {
    if (auto* graphic = dynamic_cast<engine::Graphic*>(component))
        return Tweens::Fade(graphic, end, duration);
    if (auto* group = dynamic_cast<engine::CanvasGroup*>(component))
        return Tweens::Fade(group, end, duration);
    throw engine::ArgumentException("Tweens.Fade takes a graphic or a canvas group");
}
TweenPtr TextOf(engine::Component* component, std::string endText, float duration) {
    auto* label = dynamic_cast<engine::Text*>(component);
    if (!label) throw engine::ArgumentException("Tweens.Text takes a text label");
    return Tweens::Text(label, std::move(endText), duration);
}
TweenPtr ScrambledTextOf(engine::Component* component, std::string endText, float duration,
                         engine::ScrambleMode mode) {
    auto* label = dynamic_cast<engine::Text*>(component);
    if (!label) throw engine::ArgumentException("Tweens.Text takes a text label");
    return Tweens::Text(label, std::move(endText), duration, mode);
}
TweenPtr PathOf(engine::Transform* t, std::vector<engine::Vector3> points, float duration) {
    return Tweens::Path(t, std::move(points), duration);
}
TweenPtr PathFull(engine::Transform* t, std::vector<engine::Vector3> points, float duration,
                  PathType type, PathMode mode, int resolution) {
    return Tweens::Path(t, std::move(points), duration, type, mode, resolution);
}
TweenPtr LocalPathOf(engine::Transform* t, std::vector<engine::Vector3> points, float duration) {
    return Tweens::LocalPath(t, std::move(points), duration);
}
TweenPtr LocalPathFull(engine::Transform* t, std::vector<engine::Vector3> points, float duration,
                       PathType type, PathMode mode, int resolution) {
    return Tweens::LocalPath(t, std::move(points), duration, type, mode, resolution);
}
int KillTarget(engine::Object* target) {
    return Tweens::Kill(target, false);
}
int KillTargetCompleting(engine::Object* target, bool complete) {
    return Tweens::Kill(target, complete);
}
int KillById(std::string id) {
    return Tweens::KillById(id, false);
}
int KillAll() {
    return Tweens::KillAll(false);
}
int KillAllCompleting(bool complete) {
    return Tweens::KillAll(complete);
}
int ActiveCount() {
    return static_cast<int>(Tweens::ActiveCount());
}
float EaseValue(Ease ease, float t) {
    return engine::EvaluateEase(ease == Ease::Unset ? engine::TweenDefaults::ease : ease, t);
}
Ease DefaultEase() {
    return engine::TweenDefaults::ease;
}
void SetDefaultEase(Ease ease) {
    engine::TweenDefaults::ease = ease == Ease::Unset ? Ease::OutQuad : ease;
}

}  // namespace

BRIVOK_LUA_BINDINGS(Tween) {
    registry.Enum<Ease>("Engine", "Ease",
                        {{"Unset", Ease::Unset},           {"Linear", Ease::Linear},
                         {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
                         {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},
                         {"OutQuad", Ease::OutQuad},       {"InOutQuad", Ease::InOutQuad},
                         {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
                         {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},
                         {"OutQuart", Ease::OutQuart},     {"InOutQuart", Ease::InOutQuart},
                         {"InQuint", Ease::InQuint},       {"OutQuint", Ease::OutQuint},
                         {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},
                         {"OutExpo", Ease::OutExpo},       {"InOutExpo", Ease::InOutExpo},
                         {"InCirc", Ease::InCirc},         {"OutCirc", Ease::OutCirc},
                         {"InOutCirc", Ease::InOutCirc},   {"InElastic", Ease::InElastic},
                         {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
                         {"InBack", Ease::InBack},         {"OutBack", Ease::OutBack},
                         {"InOutBack", Ease::InOutBack},   {"InBounce", Ease::InBounce},
                         {"OutBounce", Ease::OutBounce},   {"InOutBounce", Ease::InOutBounce},
                         {"Flash", Ease::Flash},           {"InFlash", Ease::InFlash},
                         {"OutFlash", Ease::OutFlash},     {"InOutFlash", Ease::InOutFlash}});
    registry.Enum<LoopType>("Engine", "LoopType",
                            {{"Restart", LoopType::Restart},
                             {"Yoyo", LoopType::Yoyo},
                             {"Incremental", LoopType::Incremental}});
    registry.Enum<PathType>("Engine", "PathType",
                            {{"Linear", PathType::Linear},
                             {"CatmullRom", PathType::CatmullRom},
                             {"CubicBezier", PathType::CubicBezier}});
    registry.Enum<PathMode>("Engine", "PathMode",
                            {{"Ignore", PathMode::Ignore},
                             {"Full3D", PathMode::Full3D},
                             {"TopDown2D", PathMode::TopDown2D},
                             {"Sidescroller2D", PathMode::Sidescroller2D}});

    registry.Enum<engine::ScrambleMode>("Engine", "ScrambleMode",
                                        {{"None", engine::ScrambleMode::None},
                                         {"All", engine::ScrambleMode::All},
                                         {"Uppercase", engine::ScrambleMode::Uppercase},
                                         {"Lowercase", engine::ScrambleMode::Lowercase},
                                         {"Numerals", engine::ScrambleMode::Numerals}});

    registry.Class<Tween>("Engine", "Tween")
        .Method<&SetEase>("SetEase", {"ease"})
        .Method<&SetEaseWith>("SetEase", {"ease", "overshoot"})
        .Method<&SetEaseWithPeriod>("SetEase", {"ease", "overshoot", "period"})
        .Method<&SetLoops>("SetLoops", {"loops"})
        .Method<&SetLoopsOfType>("SetLoops", {"loops", "loopType"})
        .Method<&SetDelay>("SetDelay", {"seconds"})
        .Method<&SetRelative>("SetRelative")
        .Method<&SetRelativeTo>("SetRelative", {"relative"})
        .Method<&SetUpdate>("SetUpdate", {"ignoreTimeScale"})
        .Method<&SetAutoKill>("SetAutoKill", {"autoKill"})
        .Method<&SetTarget>("SetTarget", {"target"})
        .Method<&SetId>("SetId", {"id"})
        .Method<&SetTimeScale>("SetTimeScale", {"scale"})
        .Method<&OnStart>("OnStart", {"callback"})
        .Method<&OnUpdate>("OnUpdate", {"callback"})
        .Method<&OnStepComplete>("OnStepComplete", {"callback"})
        .Method<&OnComplete>("OnComplete", {"callback"})
        .Method<&OnKill>("OnKill", {"callback"})
        .Method<&Tween::Play>("Play")
        .Method<&Tween::Pause>("Pause")
        .Method<&Tween::TogglePause>("TogglePause")
        .Method<&Tween::Restart>("Restart")
        .Method<&Tween::Rewind>("Rewind")
        .Method<&Tween::Complete>("Complete")
        .Method<&Kill>("Kill")
        .Method<&KillCompleting>("Kill", {"complete"})
        .Method<&Goto>("Goto", {"seconds"})
        .Method<&GotoAndPlay>("Goto", {"seconds", "andPlay"})
        .Method<&Tween::IsActive>("IsActive")
        .Method<&Tween::IsPlaying>("IsPlaying")
        .Method<&Tween::IsComplete>("IsComplete")
        .Method<&Duration>("Duration")
        .Method<&DurationOf>("Duration", {"includeLoops"})
        .Method<&Elapsed>("Elapsed")
        .Method<&ElapsedOf>("Elapsed", {"includeLoops"})
        .Method<&ElapsedPercentage>("ElapsedPercentage")
        .Method<&ElapsedPercentageOf>("ElapsedPercentage", {"includeLoops"})
        .Method<&Tween::CompletedLoops>("CompletedLoops")
        .Method<&Tween::Loops>("Loops")
        .Method<&Tween::Delay>("Delay")
        .Property<&IdOf>("id");

    registry.Class<Sequence, Tween>("Engine", "Sequence")
        .Method<&Append>("Append", {"tween"})
        .Method<&Prepend>("Prepend", {"tween"})
        .Method<&Join>("Join", {"tween"})
        .Method<&Insert>("Insert", {"atSeconds", "tween"})
        .Method<&AppendCallback>("AppendCallback", {"callback"})
        .Method<&PrependCallback>("PrependCallback", {"callback"})
        .Method<&InsertCallback>("InsertCallback", {"atSeconds", "callback"})
        .Method<&AppendInterval>("AppendInterval", {"seconds"})
        .Method<&PrependInterval>("PrependInterval", {"seconds"});

    registry.Class<Tweens>("Engine", "Tweens")
        .Static<&To<float>>("To", {"getter", "setter", "endValue", "duration"})
        .Static<&To<engine::Vector2>>("To", {"getter", "setter", "endValue", "duration"})
        .Static<&To<engine::Vector3>>("To", {"getter", "setter", "endValue", "duration"})
        .Static<&To<engine::Vector4>>("To", {"getter", "setter", "endValue", "duration"})
        .Static<&To<engine::Color>>("To", {"getter", "setter", "endValue", "duration"})
        .Static<&Tweens::Float>("Float", {"from", "to", "duration", "setter"})
        .Static<&Tweens::Delay>("Delay", {"duration"})
        .Static<&Tweens::MakeSequence>("Sequence")
        .Static<&Tweens::Move>("Move", {"transform", "endValue", "duration"})
        .Static<&Tweens::LocalMove>("LocalMove", {"transform", "endValue", "duration"})
        .Static<&ScaleUniform>("Scale", {"transform", "endValue", "duration"})
        .Static<&ScaleVector>("Scale", {"transform", "endValue", "duration"})
        .Static<&Tweens::Rotate>("Rotate", {"transform", "endEuler", "duration"})
        .Static<&Tweens::LocalRotate>("LocalRotate", {"transform", "endEuler", "duration"})
        .Static<&Tweens::SizeDelta>("SizeDelta", {"rectTransform", "endValue", "duration"})
        .Static<&Tweens::AnchorPos>("AnchorPos", {"rectTransform", "endValue", "duration"})
        .Static<&ColorOf>("Color", {"graphic", "endValue", "duration"})
        .Static<&FadeOf>("Fade", {"graphicOrGroup", "endAlpha", "duration"})
        .Static<&TextOf>("Text", {"label", "endText", "duration"})
        .Static<&ScrambledTextOf>("Text", {"label", "endText", "duration", "scrambleMode"})
        .Static<&PathOf>("Path", {"transform", "waypoints", "duration"})
        .Static<&PathFull>(
            "Path", {"transform", "waypoints", "duration", "pathType", "pathMode", "resolution"})
        .Static<&LocalPathOf>("LocalPath", {"transform", "waypoints", "duration"})
        .Static<&LocalPathFull>("LocalPath", {"transform", "waypoints", "duration", "pathType",
                                              "pathMode", "resolution"})
        .Static<&KillTarget>("Kill", {"target"})
        .Static<&KillTargetCompleting>("Kill", {"target", "complete"})
        .Static<&KillById>("KillById", {"id"})
        .Static<&KillAll>("KillAll")
        .Static<&KillAllCompleting>("KillAll", {"complete"})
        .Static<&Tweens::Complete>("Complete", {"target"})
        .Static<&Tweens::IsTweening>("IsTweening", {"target"})
        .Static<&ActiveCount>("ActiveCount")
        .Static<&EaseValue>("EaseValue", {"ease", "t"})
        .StaticProperty<&DefaultEase, &SetDefaultEase>("defaultEase");
}
