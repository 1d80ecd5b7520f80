// What scripts reach of the tween layer: making tweens (of values through getters and
// setters, and the shortcuts), their settings, callbacks and control, sequences, and the ease,
// loop and path enumerations. Settings return the tween, so scripts chain them:
//
//     Shell.Engine.Tweens.Move(coin.transform, target, 0.6)
//         :SetEase(Shell.Engine.Ease.OutBack):OnComplete(function() ... end)

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Exceptions.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "lua/HeldCallbacks.h"
#include "lua/LuaEvents.h"
#include "lua/LuaRegistry.h"

namespace {

using engine::AxisConstraint;
using engine::Ease;
using engine::EaseFunction;
using engine::LogBehaviour;
using engine::LoopType;
using engine::PathMode;
using engine::PathType;
using engine::RotateMode;
using engine::Sequence;
using engine::Tween;
using engine::TweenAnimation;
using engine::TweenAnimationType;
using engine::TweenDefaults;
using engine::TweenParams;
using engine::Tweens;
using engine::TweenType;
using engine::UpdateType;
using Callback = std::function<void()>;
using TweenPtr = std::shared_ptr<Tween>;
using SequencePtr = std::shared_ptr<Sequence>;

using lua::Hold;

// ---- settings, each handing the tween back ----
TweenPtr SetEase(TweenPtr t, Ease ease) {
    // The tween arrives and leaves as the same shared pointer, so a chained call changes the one
    // tween in place and never a copy. The pointer is dereferenced unchecked here, as in the other
    // settings, so a tween has to be there.
    t->SetEase(ease);
    return t;
}
TweenPtr SetEaseWith(TweenPtr t, Ease ease, float overshoot) {
    // Default arguments are not part of a C++ function's type, so a bound function cannot leave
    // any out. Each argument count that scripts may use therefore has its own wrapper, and the
    // registration gives them one shared script name.
    t->SetEase(ease, overshoot);
    return t;
}
TweenPtr SetEaseWithPeriod(TweenPtr t, Ease ease, float overshoot, float period) {
    // Overshoot and period go on as given, with no range check at this level.
    t->SetEase(ease, overshoot, period);
    return t;
}
TweenPtr SetLoops(TweenPtr t, int loops) {
    // The loop type is not mentioned in this form, so which one applies is left to the engine's
    // one-argument SetLoops.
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
    // The form without arguments is shorthand for passing true; SetRelativeTo can also switch the
    // setting off again.
    t->SetRelative(true);
    return t;
}
TweenPtr SetRelativeTo(TweenPtr t, bool relative) {
    t->SetRelative(relative);
    return t;
}
TweenPtr SetUpdate(TweenPtr t, bool ignoreTimeScale) {
    // Only the time scale choice is passed here. Scripts see this under the same name as the two
    // forms that take an update type, so a lone boolean lands here and a lone UpdateType in
    // SetUpdateType.
    t->SetUpdate(ignoreTimeScale);
    return t;
}
TweenPtr SetAutoKill(TweenPtr t, bool autoKill) {
    t->SetAutoKill(autoKill);
    return t;
}
TweenPtr SetTarget(TweenPtr t, engine::Object* target) {
    // The raw pointer goes straight to the tween, and this wrapper takes no ownership of the
    // object.
    t->SetTarget(target);
    return t;
}
TweenPtr SetId(TweenPtr t, std::string id) {
    // The id was taken by value, so it can be moved on without a second copy of the string.
    t->SetId(std::move(id));
    return t;
}
TweenPtr SetTimeScale(TweenPtr t, float scale) {
    t->SetTimeScale(scale);
    return t;
}
TweenPtr OnStart(TweenPtr t, Callback callback) {
    // Script callbacks go through Hold before the engine stores them. The wrappers here that take
    // a function do the same, apart from SetEaseCustom, which gets it through EaseFromFunction. A
    // new callback setting should follow the same route.
    t->OnStart(Hold(std::move(callback)));
    return t;
}
TweenPtr OnUpdate(TweenPtr t, Callback callback) {
    t->OnUpdate(Hold(std::move(callback)));
    return t;
}
TweenPtr OnStepComplete(TweenPtr t, Callback callback) {
    // This is a separate slot from OnComplete, so a script may set both on one tween without
    // either call touching the other's callback.
    t->OnStepComplete(Hold(std::move(callback)));
    return t;
}
TweenPtr OnComplete(TweenPtr t, Callback callback) {
    t->OnComplete(Hold(std::move(callback)));
    return t;
}
TweenPtr OnPlay(TweenPtr t, Callback callback) {
    t->OnPlay(Hold(std::move(callback)));
    return t;
}
TweenPtr OnPause(TweenPtr t, Callback callback) {
    t->OnPause(Hold(std::move(callback)));
    return t;
}
TweenPtr OnRewind(TweenPtr t, Callback callback) {
    t->OnRewind(Hold(std::move(callback)));
    return t;
}
TweenPtr OnKill(TweenPtr t, Callback callback) {
    // Kill callbacks are held in the same way as the others, since the engine keeps them until the
    // tween ends.
    t->OnKill(Hold(std::move(callback)));
    return t;
}

// ---- control and state ----
void Kill(Tween& t) {
    // The short form passes false for complete, so a script that wants the tween completed as it
    // is killed has to ask for it through KillCompleting. The control functions return nothing,
    // which ends a chain.
    t.Kill(false);
}
void KillCompleting(Tween& t, bool complete) {
    t.Kill(complete);
}
void Goto(Tween& t, float seconds) {
    // False is the andPlay argument: the short form only asks for the jump, and GotoAndPlay lets
    // the script choose.
    t.Goto(seconds, false);
}
void GotoAndPlay(Tween& t, float seconds, bool andPlay) {
    t.Goto(seconds, andPlay);
}
float Duration(const Tween& t) {
    // Without an argument the loops are included; a script that wants a single pass calls the
    // other form with false. Elapsed and ElapsedPercentage make the same choice, so the three
    // short forms stay comparable with one another.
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
    // Loops are counted in here too, so this matches Elapsed and Duration in their short forms.
    return t.ElapsedPercentage(true);
}
float ElapsedPercentageOf(const Tween& t, bool includeLoops) {
    return t.ElapsedPercentage(includeLoops);
}
std::string IdOf(const Tween& t) {
    // The return type is a string by value, so the caller's copy stays valid after the tween
    // changes its id or goes away.
    return t.id();
}

// ---- sequences ----
SequencePtr Append(SequencePtr s, TweenPtr t) {
    // Sequence methods return SequencePtr, where the settings above return TweenPtr, so the next
    // call in the chain still has Append, Join and the rest at hand.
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
    // The time comes before the tween, both in this wrapper and in the names that scripts see;
    // InsertCallback keeps the same order.
    s->Insert(at, t);
    return s;
}
SequencePtr AppendCallback(SequencePtr s, Callback callback) {
    // Callbacks placed in a sequence are held just like those of a tween, because the sequence
    // calls them long after this function has returned.
    s->AppendCallback(Hold(std::move(callback)));
    return s;
}
SequencePtr PrependCallback(SequencePtr s, Callback callback) {
    s->PrependCallback(Hold(std::move(callback)));
    return s;
}
SequencePtr InsertCallback(SequencePtr s, float at, Callback callback) {
    s->InsertCallback(at, Hold(std::move(callback)));
    return s;
}
SequencePtr AppendInterval(SequencePtr s, float seconds) {
    // The interval is in seconds and is passed on unchecked.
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
    // T is set by the binding: float, Vector2, Vector3, Vector4 and Color are registered under the
    // one name To, with the same number of arguments. Getter and setter are both held, as the
    // tween goes on calling them over its whole duration.
    return Tweens::To(Hold(std::move(getter)), Hold(std::move(setter)), end, duration);
}
TweenPtr ScaleUniform(engine::Transform* t, float end, float duration) {
    // This and ScaleVector differ only in the type of the end value, which is how the engine's
    // overload of Scale is picked: a single number or a vector.
    return Tweens::Scale(t, end, duration);
}
TweenPtr ScaleVector(engine::Transform* t, engine::Vector3 end, float duration) {
    return Tweens::Scale(t, end, duration);
}
// Graphics and canvas groups by what the component is.
TweenPtr ColorOf(engine::Component* component, engine::Color end, float duration) {
    // A dynamic_cast of a null pointer gives null, so a missing component ends in the same
    // exception as one of the wrong type. The cast is what lets scripts pass any component and
    // still get a clear message.
    auto* graphic = dynamic_cast<engine::Graphic*>(component);
    if (!graphic) throw engine::ArgumentException("Tweens.Color takes a graphic");
    return Tweens::Color(graphic, end, duration);
}
TweenPtr FadeOf(engine::Component* component, float end, float duration) {
    // The graphic is tried first and the canvas group second; whichever cast succeeds picks the
    // engine's overload. A null component fails both casts and reaches the throw below.
    if (auto* graphic = dynamic_cast<engine::Graphic*>(component))
        return Tweens::Fade(graphic, end, duration);
    if (auto* group = dynamic_cast<engine::CanvasGroup*>(component))
        return Tweens::Fade(group, end, duration);
    // Reached only when both casts have failed, so no tween has been made by then.
    throw engine::ArgumentException("Tweens.Fade takes a graphic or a canvas group");
}
TweenPtr TextOf(engine::Component* component, std::string endText, float duration) {
    // Only engine::Text and classes derived from it pass this cast; other graphics are turned
    // away, although Color and Fade accept them.
    auto* label = dynamic_cast<engine::Text*>(component);
    if (!label) throw engine::ArgumentException("Tweens.Text takes a text label");
    return Tweens::Text(label, std::move(endText), duration);
}
TweenPtr ScrambledTextOf(engine::Component* component, std::string endText, float duration,
                         engine::ScrambleMode mode) {
    // The same check as in TextOf, needed again because this form calls the engine itself instead
    // of going through the shorter one.
    auto* label = dynamic_cast<engine::Text*>(component);
    if (!label) throw engine::ArgumentException("Tweens.Text takes a text label");
    return Tweens::Text(label, std::move(endText), duration, mode);
}
TweenPtr PathOf(engine::Transform* t, std::vector<engine::Vector3> points, float duration) {
    // Path type, mode and resolution are left to the engine's own defaults; PathFull sets them.
    // The points were taken by value, so moving them on leaves the caller's list alone.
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
    // The full form takes type, mode and resolution together, so a script that wants another
    // resolution has to name the other two as well.
    return Tweens::LocalPath(t, std::move(points), duration, type, mode, resolution);
}
int KillTarget(engine::Object* target) {
    // Kills without completing, like the short form on a single tween. The engine's int result
    // goes back to the script unchanged.
    return Tweens::Kill(target, false);
}
int KillTargetCompleting(engine::Object* target, bool complete) {
    return Tweens::Kill(target, complete);
}
int KillById(std::string id) {
    // There is no completing form for ids here: false is fixed, unlike the calls by target and for
    // all tweens.
    return Tweens::KillById(id, false);
}
int KillAll() {
    return Tweens::KillAll(false);
}
int KillAllCompleting(bool complete) {
    return Tweens::KillAll(complete);
}
int ActiveCount() {
    // The engine's count is cast to int because that is the return type bound for scripts.
    return static_cast<int>(Tweens::ActiveCount());
}
float EaseValue(Ease ease, float t) {
    // Unset is not a curve of its own but stands for the current default, so it is replaced before
    // evaluation. The default is read at each call: after defaultEase is set to Linear, EaseValue
    // with Unset evaluates Linear.
    return engine::EvaluateEase(ease == Ease::Unset ? engine::TweenDefaults::ease : ease, t);
}
Ease DefaultEase() {
    return engine::TweenDefaults::ease;
}
void SetDefaultEase(Ease ease) {
    // Unset must not become the default, because EaseValue and EaseStopMotion replace Unset by the
    // default and would get Unset back. OutQuad is stored in its place. SetDefaultEaseSetting
    // keeps the same rule and has to change along with this one.
    engine::TweenDefaults::ease = ease == Ease::Unset ? Ease::OutQuad : ease;
}

// ---- eases from curves and functions ----
// An ease as scripts hold it: a function of progress, made by the factory.
struct EaseCurve {
    // May be empty in a value that did not come from the factory; EvaluateEaseCurve then returns
    // the progress unchanged.
    EaseFunction function;
};
EaseCurve EaseFromCurve(engine::AnimationCurve curve) {
    // Tweens hand over progress from 0 to 1, while a curve runs over its own key times, so the
    // time of the last key is kept as the scale. A curve without keys has no back() to read, and 1
    // stands in.
    const float last = curve.keys().empty() ? 1.0f : curve.keys().back().time;
    // The curve lives behind a shared pointer, so copies of the returned function share one curve
    // and do not each copy its keys.
    auto held = std::make_shared<engine::AnimationCurve>(std::move(curve));
    // With the last key at time 2, progress 0.5 reads the curve at 1.0 and progress 1 reads it at
    // 2.0. Progress 0 reads time 0, whatever the time of the first key. Without keys the progress
    // comes back as it is, which is a linear ease.
    return {[held, last](float x) { return held->keys().empty() ? x : held->Evaluate(x * last); }};
}
EaseCurve EaseFromFunction(std::function<float(float)> fn) {
    // Calling an empty std::function throws std::bad_function_call, and that would happen only
    // once a tween is running. Checking here reports it at the script line that made the ease.
    if (!fn) throw engine::ArgumentException("EaseFactory.FromFunction takes a function");
    // The function outlives this call inside the ease, so it is held in the same way as a
    // callback.
    return {Hold(std::move(fn))};
}
// Holds the value for 1/fps of a second at a time: stop-motion steps over a standard ease.
EaseCurve EaseStopMotion(float fps, Ease ease, float duration) {
    // Written as a negated comparison so that NaN is refused too: NaN > 0 is false, where a test
    // for fps <= 0 would let it through. Both values must be positive, since their product is a
    // divisor below.
    if (!(fps > 0) || !(duration > 0))
        throw engine::ArgumentException(
            "EaseFactory.StopMotion takes a positive rate and duration");
    // The number of steps over the whole tween: 10 frames a second for 1 second gives 10. A short
    // tween at a low rate, such as 4 for 0.1 seconds, comes to 0.4 and is raised to 1, so there is
    // at least one step.
    const float steps = std::max(1.0f, fps * duration);
    // Unset is resolved when the ease is made, so a later change of the default does not alter an
    // ease that scripts already hold. EaseValue, in contrast, looks the default up at each call.
    const Ease base = ease == Ease::Unset ? TweenDefaults::ease : ease;
    return {[steps, base](float x) {
        // Progress is rounded down to the start of its step before easing. With 10 steps, 0.37
        // becomes 3.7, then 3, then 0.3, and the value holds until progress reaches 0.4. The cap
        // keeps progress above 1 from passing the end: 1.3 becomes 1.
        return engine::EvaluateEase(base, std::min(1.0f, std::floor(x * steps) / steps));
    }};
}
float EvaluateEaseCurve(const EaseCurve& ease, float x) {
    // An ease without a function acts as linear, so Evaluate never calls an empty function.
    return ease.function ? ease.function(x) : x;
}
TweenPtr SetEaseCurve(TweenPtr t, engine::AnimationCurve curve) {
    // The curve goes to the engine's own overload for curves and not through EaseFromCurve, so the
    // scaling done there plays no part here.
    t->SetEase(std::move(curve));
    return t;
}
TweenPtr SetEaseFunction(TweenPtr t, const EaseCurve& ease) {
    // The ease is only read, so one factory-made ease can be given to several tweens. Sharing is
    // cheap for curve eases, as their copies point to the same curve.
    t->SetEase(ease.function);
    return t;
}
TweenPtr SetEaseCustom(TweenPtr t, std::function<float(float)> fn) {
    // Going through EaseFromFunction gives a bare script function the same empty check and the
    // same holding as one passed to the factory. The exception text therefore names
    // EaseFactory.FromFunction even when the script called SetEase.
    t->SetEase(EaseFromFunction(std::move(fn)).function);
    return t;
}

// ---- more settings ----
TweenPtr SetUpdateType(TweenPtr t, UpdateType type) {
    // The engine's overload sets update type and time scale choice together, so the present choice
    // is read back and passed in again. Passing a fixed false would undo an earlier
    // SetUpdate(true) in the same chain.
    t->SetUpdate(type, t->isIndependentUpdate());
    return t;
}
TweenPtr SetUpdateTypeAnd(TweenPtr t, UpdateType type, bool ignoreTimeScale) {
    // Sets both parts at once, so nothing needs to be read back from the tween first.
    t->SetUpdate(type, ignoreTimeScale);
    return t;
}
TweenPtr SetAxis(TweenPtr t, AxisConstraint axis) {
    // Snapping is left as it was; the form with two arguments changes both.
    t->SetAxisConstraint(axis);
    return t;
}
TweenPtr SetAxisSnapping(TweenPtr t, AxisConstraint axis, bool snapping) {
    // Axis and snapping are two separate engine settings that scripts give in one SetOptions call.
    // SetSnap reaches the second one alone.
    t->SetAxisConstraint(axis);
    t->SetSnapping(snapping);
    return t;
}
template <class T>
bool ChangeEnd(Tween& t, T value) {
    // Wraps the value in the engine's common TweenValue. Bound for float, Vector2, Vector3 and
    // Color under one script name. It returns the engine's bool and not the tween, so the script
    // can test the outcome but cannot chain on it.
    return t.ChangeEndValue(engine::TweenValue(value));
}
template <class T>
bool ChangeStart(Tween& t, T value) {
    // Works as ChangeEnd does, with the same four value types, but on the start value.
    return t.ChangeStartValue(engine::TweenValue(value));
}
TweenPtr SetLookAhead(TweenPtr t, float lookAhead) {
    t->SetLookAhead(lookAhead);
    return t;
}
TweenPtr FromEnd(TweenPtr t) {
    // Passes false for relative; FromEndRelative leaves that choice to the script.
    t->From(false);
    return t;
}
TweenPtr FromEndRelative(TweenPtr t, bool relative) {
    t->From(relative);
    return t;
}
TweenPtr SetSnap(TweenPtr t, bool snapping) {
    t->SetSnapping(snapping);
    return t;
}
TweenPtr SetAsParams(TweenPtr t, const std::shared_ptr<TweenParams>& params) {
    // The parameters are dereferenced on the next line, and dereferencing a null shared pointer is
    // undefined behaviour. A script passing nil by mistake gets an exception that names the call.
    if (!params) throw engine::NullReferenceException("SetAs takes tween parameters");
    t->SetAs(*params);
    return t;
}
TweenPtr SetAsTween(TweenPtr t, const TweenPtr& other) {
    // Same guard as for parameters. Both forms are called SetAs in scripts, so the message says
    // which kind of argument was missing.
    if (!other) throw engine::NullReferenceException("SetAs takes a tween");
    t->SetAs(*other);
    return t;
}
TweenType TypeOf(const Tween& t) {
    return t.tweenType();
}
UpdateType UpdateTypeOf(const Tween& t) {
    return t.updateType();
}

// ---- tween parameters ----
using ParamsPtr = std::shared_ptr<TweenParams>;
ParamsPtr NewParams() {
    // Parameters are shared objects like tweens, so the chained setters below pass the same object
    // along, and a script can keep it and give it to SetAs on several tweens.
    return std::make_shared<TweenParams>();
}
ParamsPtr PClear(ParamsPtr p) {
    // Clears in place and returns the same object, so other holders of these parameters see them
    // cleared as well.
    p->Clear();
    return p;
}
ParamsPtr PSetEase(ParamsPtr p, Ease ease) {
    // The setters from here on mirror those of Tween under the same script names. They change only
    // the parameter object; a tween receives the values when SetAsParams hands them over.
    p->SetEase(ease);
    return p;
}
ParamsPtr PSetEaseWith(ParamsPtr p, Ease ease, float overshoot) {
    p->SetEase(ease, overshoot);
    return p;
}
ParamsPtr PSetEaseCurve(ParamsPtr p, engine::AnimationCurve curve) {
    p->SetEase(std::move(curve));
    return p;
}
ParamsPtr PSetEaseFunction(ParamsPtr p, const EaseCurve& ease) {
    // This is also the way in for a script's own function: it is wrapped by
    // EaseFactory.FromFunction first, as the parameters have no form that takes a bare function.
    p->SetEase(ease.function);
    return p;
}
ParamsPtr PSetLoops(ParamsPtr p, int loops) {
    p->SetLoops(loops);
    return p;
}
ParamsPtr PSetLoopsOfType(ParamsPtr p, int loops, engine::LoopType type) {
    p->SetLoops(loops, type);
    return p;
}
ParamsPtr PSetDelay(ParamsPtr p, float seconds) {
    p->SetDelay(seconds);
    return p;
}
ParamsPtr PSetRelative(ParamsPtr p) {
    p->SetRelative(true);
    return p;
}
ParamsPtr PSetRelativeTo(ParamsPtr p, bool relative) {
    p->SetRelative(relative);
    return p;
}
ParamsPtr PSetUpdate(ParamsPtr p, bool ignoreTimeScale) {
    // The engine call needs a type as well, and this form passes Normal. Order therefore matters:
    // SetUpdate(Late, false) followed by SetUpdate(true) leaves the type at Normal. A script that
    // wants another type with its time scale choice uses the form with two arguments.
    p->SetUpdate(UpdateType::Normal, ignoreTimeScale);
    return p;
}
ParamsPtr PSetUpdateType(ParamsPtr p, UpdateType type, bool ignoreTimeScale) {
    p->SetUpdate(type, ignoreTimeScale);
    return p;
}
ParamsPtr PSetAutoKill(ParamsPtr p, bool autoKill) {
    p->SetAutoKill(autoKill);
    return p;
}
ParamsPtr PSetId(ParamsPtr p, std::string id) {
    // Taken by value and moved on, as in the tween's own SetId.
    p->SetId(std::move(id));
    return p;
}
ParamsPtr PSetTarget(ParamsPtr p, engine::Object* target) {
    // As with a tween, the raw pointer is passed on and no ownership is taken here.
    p->SetTarget(target);
    return p;
}
ParamsPtr PSetTimeScale(ParamsPtr p, float scale) {
    p->SetTimeScale(scale);
    return p;
}
ParamsPtr POnStart(ParamsPtr p, Callback c) {
    // Callbacks are held when they enter the parameters, so SetAsParams has no wrapping left to do
    // when it passes the parameters to a tween.
    p->OnStart(Hold(std::move(c)));
    return p;
}
ParamsPtr POnUpdate(ParamsPtr p, Callback c) {
    p->OnUpdate(Hold(std::move(c)));
    return p;
}
ParamsPtr POnStepComplete(ParamsPtr p, Callback c) {
    p->OnStepComplete(Hold(std::move(c)));
    return p;
}
ParamsPtr POnComplete(ParamsPtr p, Callback c) {
    p->OnComplete(Hold(std::move(c)));
    return p;
}
ParamsPtr POnPlay(ParamsPtr p, Callback c) {
    p->OnPlay(Hold(std::move(c)));
    return p;
}
ParamsPtr POnPause(ParamsPtr p, Callback c) {
    p->OnPause(Hold(std::move(c)));
    return p;
}
ParamsPtr POnRewind(ParamsPtr p, Callback c) {
    p->OnRewind(Hold(std::move(c)));
    return p;
}
ParamsPtr POnKill(ParamsPtr p, Callback c) {
    // The last of the eight callback slots, which match those on Tween one for one.
    p->OnKill(Hold(std::move(c)));
    return p;
}

// ---- virtual tweens ----
TweenPtr VirtualFloat(float from, float to, float duration, std::function<void(float)> onUpdate) {
    // A virtual tween has no object or getter: its two ends are given, and the held callback
    // receives each value. The forms for vectors and colours differ only in the value type.
    return Tweens::VirtualFloat(from, to, duration, Hold(std::move(onUpdate)));
}
TweenPtr VirtualVector2(engine::Vector2 from, engine::Vector2 to, float duration,
                        std::function<void(engine::Vector2)> onUpdate) {
    return Tweens::VirtualVector2(from, to, duration, Hold(std::move(onUpdate)));
}
TweenPtr VirtualVector3(engine::Vector3 from, engine::Vector3 to, float duration,
                        std::function<void(engine::Vector3)> onUpdate) {
    return Tweens::VirtualVector3(from, to, duration, Hold(std::move(onUpdate)));
}
TweenPtr VirtualColor(engine::Color from, engine::Color to, float duration,
                      std::function<void(engine::Color)> onUpdate) {
    return Tweens::VirtualColor(from, to, duration, Hold(std::move(onUpdate)));
}
TweenPtr DelayedCall(float delay, Callback callback) {
    // The time scale choice is left to the engine's default here; DelayedCallUnscaled lets the
    // script give it.
    return Tweens::DelayedCall(delay, Hold(std::move(callback)));
}
TweenPtr DelayedCallUnscaled(float delay, Callback callback, bool ignoreTimeScale) {
    // Despite the name, the delay is unscaled only if the script passes true for ignoreTimeScale.
    return Tweens::DelayedCall(delay, Hold(std::move(callback)), ignoreTimeScale);
}
float EasedValue(float from, float to, float percentage, Ease ease) {
    // The ease goes on as given. Unlike EaseValue, this wrapper does not replace Unset itself.
    return Tweens::EasedValue(from, to, percentage, ease);
}
TweenPtr FloatOf(float from, float to, float duration, std::function<void(float)> setter) {
    // Both ends are given, so no getter is needed, whereas To reads its start through one.
    return Tweens::Float(from, to, duration, Hold(std::move(setter)));
}

// ---- more shortcuts ----
TweenPtr RotateFast(engine::Transform* t, engine::Vector3 end, float duration) {
    // No rotate mode is passed, so the engine's default applies. RotateWith is bound to the same
    // script name for a chosen mode.
    return Tweens::Rotate(t, end, duration);
}
TweenPtr LocalRotateFast(engine::Transform* t, engine::Vector3 end, float duration) {
    return Tweens::LocalRotate(t, end, duration);
}
TweenPtr RotateWith(engine::Transform* t, engine::Vector3 end, float duration, RotateMode mode) {
    return Tweens::Rotate(t, end, duration, mode);
}
TweenPtr LocalRotateWith(engine::Transform* t, engine::Vector3 end, float duration,
                         RotateMode mode) {
    return Tweens::LocalRotate(t, end, duration, mode);
}
TweenPtr MoveX(engine::Transform* t, float end, float duration) {
    // The second argument is the axis index: 0 for x, 1 for y and 2 for z. The six move wrappers
    // differ only in this index and in the flag for local space.
    return Tweens::MoveAxis(t, 0, end, duration);
}
TweenPtr MoveY(engine::Transform* t, float end, float duration) {
    return Tweens::MoveAxis(t, 1, end, duration);
}
TweenPtr MoveZ(engine::Transform* t, float end, float duration) {
    return Tweens::MoveAxis(t, 2, end, duration);
}
TweenPtr LocalMoveX(engine::Transform* t, float end, float duration) {
    // The trailing true asks for local space; the world forms above leave it out and take the
    // engine's default.
    return Tweens::MoveAxis(t, 0, end, duration, true);
}
TweenPtr LocalMoveY(engine::Transform* t, float end, float duration) {
    return Tweens::MoveAxis(t, 1, end, duration, true);
}
TweenPtr LocalMoveZ(engine::Transform* t, float end, float duration) {
    return Tweens::MoveAxis(t, 2, end, duration, true);
}
TweenPtr AnchorPosX(engine::RectTransform* r, float end, float duration) {
    // The same axis numbering as for moves, with only 0 and 1 in use because an anchored position
    // has two components.
    return Tweens::AnchorPosAxis(r, 0, end, duration);
}
TweenPtr AnchorPosY(engine::RectTransform* r, float end, float duration) {
    return Tweens::AnchorPosAxis(r, 1, end, duration);
}
TweenPtr PunchScaleOf(engine::Transform* t, engine::Vector3 punch, float duration) {
    // Vibrato and elasticity are left to the engine here, and PunchScaleFull sets both.
    return Tweens::PunchScale(t, punch, duration);
}
TweenPtr PunchScaleFull(engine::Transform* t, engine::Vector3 punch, float duration, int vibrato,
                        float elasticity) {
    return Tweens::PunchScale(t, punch, duration, vibrato, elasticity);
}
TweenPtr PunchOf(engine::Transform* t, engine::TransformPart part, engine::Vector3 punch,
                 float duration) {
    // The part says whether position, rotation or scale is punched, so one wrapper covers all
    // three, and the punch vector is read in the terms of that part.
    return Tweens::Punch(t, part, punch, duration);
}
TweenPtr PunchFull(engine::Transform* t, engine::TransformPart part, engine::Vector3 punch,
                   float duration, int vibrato, float elasticity) {
    return Tweens::Punch(t, part, punch, duration, vibrato, elasticity);
}
TweenPtr ShakeOf(engine::Transform* t, engine::TransformPart part, engine::Vector3 strength,
                 float duration) {
    return Tweens::Shake(t, part, strength, duration);
}
TweenPtr ShakeFull(engine::Transform* t, engine::TransformPart part, engine::Vector3 strength,
                   float duration, int vibrato, float randomness) {
    // Takes randomness where PunchFull takes elasticity, in the same position after vibrato.
    // Swapping the two calls in a script compiles and runs but gives the number another meaning.
    return Tweens::Shake(t, part, strength, duration, vibrato, randomness);
}
TweenPtr RichTextOf(engine::Component* component, std::string endText, float duration) {
    auto* label = dynamic_cast<engine::Text*>(component);
    if (!label) throw engine::ArgumentException("Tweens.RichText takes a text label");
    // The rich text flag comes after the scramble mode in the engine's parameter list, so None has
    // to be spelled out to reach it. The final true is the only difference from what TextOf asks
    // for.
    return Tweens::Text(label, std::move(endText), duration, engine::ScrambleMode::None, true);
}
TweenPtr RichTextScrambled(engine::Component* component, std::string endText, float duration,
                           engine::ScrambleMode mode) {
    auto* label = dynamic_cast<engine::Text*>(component);
    if (!label) throw engine::ArgumentException("Tweens.RichText takes a text label");
    // Combines a chosen scramble mode with the rich text flag; ScrambledTextOf passes the mode but
    // leaves the flag at its default.
    return Tweens::Text(label, std::move(endText), duration, mode, true);
}
engine::Material* MaterialOf(engine::Object* object) {
    // The five material shortcuts go through this check. A null object fails the cast like one of
    // another type, so both give the same exception and the callers can use the result without
    // testing it.
    auto* material = dynamic_cast<engine::Material*>(object);
    if (!material) throw engine::ArgumentException("a material is needed");
    return material;
}
TweenPtr MaterialColor(engine::Object* m, engine::Color end, float duration) {
    // The property is not named, so the engine's default decides which colour is tweened;
    // MaterialColorOf takes the name from the script.
    return Tweens::Color(MaterialOf(m), end, duration);
}
TweenPtr MaterialColorOf(engine::Object* m, engine::Color end, float duration,
                         std::string property) {
    return Tweens::Color(MaterialOf(m), end, duration, std::move(property));
}
TweenPtr MaterialFade(engine::Object* m, float end, float duration) {
    return Tweens::Fade(MaterialOf(m), end, duration);
}
TweenPtr MaterialFloat(engine::Object* m, std::string property, float end, float duration) {
    // The property comes before the end value here and in MaterialVector, while MaterialColorOf
    // takes it last. Floats and vectors have no form without a property name.
    return Tweens::Float(MaterialOf(m), std::move(property), end, duration);
}
TweenPtr MaterialVector(engine::Object* m, std::string property, engine::Vector4 end,
                        float duration) {
    return Tweens::Vector(MaterialOf(m), std::move(property), end, duration);
}
// An audio source's volume (the audio folder is above the tween folder, so this shortcut
// lives here, on the getter-and-setter tween).
TweenPtr AudioFade(engine::Component* component, float endVolume, float duration) {
    // As with graphics, a null component and one of another type both end in the exception below.
    auto* source = dynamic_cast<engine::AudioSource*>(component);
    if (!source) throw engine::ArgumentException("Tweens.AudioFade takes an audio source");
    // The lambdas copy this ref and test it at each call, because the tween may still be running
    // when the source is gone. An empty ref then reads as volume 0 and writes are dropped.
    const engine::Ref<engine::AudioSource> held(source);
    // The std::function types are written out so that Tweens::To gets float functions and not bare
    // lambda types. Hold is not needed, because these are C++ lambdas and not script functions.
    auto tween = Tweens::To(std::function<float()>([held] { return held ? held->volume() : 0.0f; }),
                            std::function<void(float)>([held](float v) {
                                // Tested again on each write: the source may have gone since the
                                // getter last ran.
                                if (held) held->SetVolume(v);
                            }),
                            endVolume, duration);
    // Tweens::To was given only two functions and cannot know which object they serve. Naming the
    // source as the target ties the tween to it for calls that go by target, such as Kill or
    // IsTweening.
    tween->SetTarget(source);
    return tween;
}
void ManualUpdate(float deltaTime, float unscaledDeltaTime) {
    // Takes scaled and unscaled time separately, since tweens may follow either one. Both come
    // from the script.
    Tweens::ManualUpdate(deltaTime, unscaledDeltaTime);
}

// ---- settings (defaults) ----
struct TweenSettings {};
// Member is a pointer to a static of TweenDefaults, fixed at compile time, so each setting gets
// its own plain function to bind. The auto return type drops the reference, so scripts receive a
// copy of the value.
template <auto Member>
auto GetDefault() {
    return *Member;
}
// Dereferencing Member gives a reference type, which is stripped to get the parameter: for a float
// static, float& becomes float. The value is stored unchecked, so a setting with a rule of its own
// needs a separate setter like those below.
template <auto Member>
void SetDefault(std::remove_reference_t<decltype(*Member)> value) {
    *Member = value;
}
void SetDefaultEaseSetting(Ease ease) {
    // Writes the same static as Tweens.defaultEase, so scripts can use either name and see one
    // value. Unset is replaced by OutQuad for the reason given at SetDefaultEase.
    TweenDefaults::ease = ease == Ease::Unset ? Ease::OutQuad : ease;
}
void SetDefaultUpdateType(UpdateType type) {
    // The type passes through KnownUpdateType before it is stored, so this setting has its own
    // setter in place of the plain template.
    TweenDefaults::updateType = engine::KnownUpdateType(type);
}
void SetGlobalTimeScale(float scale) {
    // Only positive scales are kept. A scale of 0.5 stays, -2 becomes 0, and NaN becomes 0 as well
    // because its comparison is false. Time for tweens can thus be stopped but not run backwards
    // through this setting.
    TweenDefaults::timeScale = scale > 0 ? scale : 0.0f;
}
void ResetSettings() {
    TweenDefaults::Reset();
}

// ---- tween animations ----
TweenPtr AnimationTween(const TweenAnimation& a) {
    // Handed out as a shared pointer, so the tween object stays alive while the caller holds it,
    // even if the component lets go.
    return a.tween();
}
}  // namespace

// Puts the wrappers above under their script names. A name that appears more than once is a set of
// overloads, told apart by the number or the types of the arguments. The strings are what scripts
// write, so renaming one breaks existing scripts even though the C++ still builds.
BRIVOK_LUA_BINDINGS(Tween) {
    // Unset is open to scripts too: EaseValue and StopMotion take it as the current default, and
    // the two default setters turn it into OutQuad.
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

    // Chooses what Punch and Shake act on.
    registry.Enum<engine::TransformPart>("Engine", "TransformPart",
                                         {{"Position", engine::TransformPart::Position},
                                          {"Rotation", engine::TransformPart::Rotation},
                                          {"Scale", engine::TransformPart::Scale}});
    registry.Enum<RotateMode>("Engine", "RotateMode",
                              {{"Fast", RotateMode::Fast},
                               {"FastBeyond360", RotateMode::FastBeyond360},
                               {"WorldAxisAdd", RotateMode::WorldAxisAdd},
                               {"LocalAxisAdd", RotateMode::LocalAxisAdd}});
    // Manual belongs with Tweens.ManualUpdate, through which a script supplies the time steps
    // itself.
    registry.Enum<UpdateType>("Engine", "UpdateType",
                              {{"Normal", UpdateType::Normal},
                               {"Late", UpdateType::Late},
                               {"Fixed", UpdateType::Fixed},
                               {"Manual", UpdateType::Manual}});
    // Scripts only read this one, from a tween's tweenType property.
    registry.Enum<TweenType>("Engine", "TweenType",
                             {{"Tweener", TweenType::Tweener},
                              {"Sequence", TweenType::Sequence},
                              {"Callback", TweenType::Callback}});
    // Passed to SetOptions on a tween.
    registry.Enum<AxisConstraint>("Engine", "AxisConstraint",
                                  {{"None", AxisConstraint::None},
                                   {"X", AxisConstraint::X},
                                   {"Y", AxisConstraint::Y},
                                   {"Z", AxisConstraint::Z},
                                   {"W", AxisConstraint::W}});
    registry.Enum<LogBehaviour>("Engine", "LogBehaviour",
                                {{"Default", LogBehaviour::Default},
                                 {"Verbose", LogBehaviour::Verbose},
                                 {"ErrorsOnly", LogBehaviour::ErrorsOnly}});
    // Gives the values for the animationType field of the TweenAnimation component bound further
    // down.
    registry.Enum<TweenAnimationType>("Engine", "TweenAnimationType",
                                      {{"None", TweenAnimationType::None},
                                       {"Move", TweenAnimationType::Move},
                                       {"LocalMove", TweenAnimationType::LocalMove},
                                       {"Rotate", TweenAnimationType::Rotate},
                                       {"LocalRotate", TweenAnimationType::LocalRotate},
                                       {"Scale", TweenAnimationType::Scale},
                                       {"Color", TweenAnimationType::Color},
                                       {"Fade", TweenAnimationType::Fade},
                                       {"Text", TweenAnimationType::Text},
                                       {"AnchorPos", TweenAnimationType::AnchorPos},
                                       {"SizeDelta", TweenAnimationType::SizeDelta}});

    // SetEase has four forms with a single argument, for an ease, a curve, a factory ease and a
    // plain function, so only the argument's type separates them. SetUpdate likewise takes a lone
    // UpdateType or a lone boolean. Methods bound straight from Tween return whatever the engine
    // method returns, while the wrappers decide that themselves.
    registry.Class<Tween>("Engine", "Tween")
        .Method<&SetEase>("SetEase", {"ease"})
        .Method<&SetEaseWith>("SetEase", {"ease", "overshoot"})
        .Method<&SetEaseWithPeriod>("SetEase", {"ease", "overshoot", "period"})
        .Method<&SetEaseCurve>("SetEase", {"curve"})
        .Method<&SetEaseFunction>("SetEase", {"easeFunction"})
        .Method<&SetEaseCustom>("SetEase", {"customEase"})
        .Method<&SetUpdateType>("SetUpdate", {"updateType"})
        .Method<&SetUpdateTypeAnd>("SetUpdate", {"updateType", "ignoreTimeScale"})
        .Method<&SetAxis>("SetOptions", {"axisConstraint"})
        .Method<&SetAxisSnapping>("SetOptions", {"axisConstraint", "snapping"})
        .Method<&SetSnap>("SetSnapping", {"snapping"})
        .Method<&ChangeEnd<float>>("ChangeEndValue", {"endValue"})
        .Method<&ChangeEnd<engine::Vector2>>("ChangeEndValue", {"endValue"})
        .Method<&ChangeEnd<engine::Vector3>>("ChangeEndValue", {"endValue"})
        .Method<&ChangeEnd<engine::Color>>("ChangeEndValue", {"endValue"})
        .Method<&ChangeStart<float>>("ChangeStartValue", {"startValue"})
        .Method<&ChangeStart<engine::Vector2>>("ChangeStartValue", {"startValue"})
        .Method<&ChangeStart<engine::Vector3>>("ChangeStartValue", {"startValue"})
        .Method<&ChangeStart<engine::Color>>("ChangeStartValue", {"startValue"})
        .Method<&SetLookAhead>("SetLookAhead", {"lookAhead"})
        .Method<&FromEnd>("From")
        .Method<&FromEndRelative>("From", {"relative"})
        .Method<&SetAsParams>("SetAs", {"params"})
        .Method<&SetAsTween>("SetAs", {"tween"})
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
        .Method<&OnPlay>("OnPlay", {"callback"})
        .Method<&OnPause>("OnPause", {"callback"})
        .Method<&OnRewind>("OnRewind", {"callback"})
        .Method<&Tween::PlayBackwards>("PlayBackwards")
        .Method<&Tween::PlayForward>("PlayForward")
        .Method<&Tween::Flip>("Flip")
        .Property<&Tween::isBackwards>("isBackwards")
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
        .Property<&IdOf>("id")
        .Property<&TypeOf>("tweenType")
        .Property<&UpdateTypeOf>("updateType")
        .Property<&Tween::isRelative>("isRelative")
        .Property<&Tween::isIndependentUpdate>("isIndependentUpdate")
        .Property<&Tween::loopType>("loopType");

    // Tween is named as the base, so a sequence also has the settings, callbacks and control bound
    // above, and only the building methods are added here.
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

    // The script name EaseFunction belongs to the EaseCurve struct, not to the engine type of that
    // name. It is a value type, in keeping with the factory functions returning it by value.
    registry.ValueType<EaseCurve>("Engine", "EaseFunction")
        .Method<&EvaluateEaseCurve>("Evaluate", {"t"});
    // The empty TweenSettings struct serves only as a type to hang the factory functions on. It is
    // not the script class TweenSettings, which is bound to TweenDefaults below; mind the two when
    // searching by name.
    registry.Class<TweenSettings>("Engine", "EaseFactory")
        .Static<&EaseFromCurve>("FromCurve", {"curve"})
        .Static<&EaseFromFunction>("FromFunction", {"ease"})
        .Static<&EaseStopMotion>("StopMotion", {"fps", "ease", "duration"});

    // Close to Tween's settings but not equal to them: there is no SetEase with a period or a bare
    // function, and no SetUpdate with a type alone.
    registry.Class<TweenParams>("Engine", "TweenParams")
        .Factory<&NewParams>()
        .Method<&PClear>("Clear")
        .Method<&PSetEase>("SetEase", {"ease"})
        .Method<&PSetEaseWith>("SetEase", {"ease", "overshoot"})
        .Method<&PSetEaseCurve>("SetEase", {"curve"})
        .Method<&PSetEaseFunction>("SetEase", {"easeFunction"})
        .Method<&PSetLoops>("SetLoops", {"loops"})
        .Method<&PSetLoopsOfType>("SetLoops", {"loops", "loopType"})
        .Method<&PSetDelay>("SetDelay", {"seconds"})
        .Method<&PSetRelative>("SetRelative")
        .Method<&PSetRelativeTo>("SetRelative", {"relative"})
        .Method<&PSetUpdate>("SetUpdate", {"ignoreTimeScale"})
        .Method<&PSetUpdateType>("SetUpdate", {"updateType", "ignoreTimeScale"})
        .Method<&PSetAutoKill>("SetAutoKill", {"autoKill"})
        .Method<&PSetId>("SetId", {"id"})
        .Method<&PSetTarget>("SetTarget", {"target"})
        .Method<&PSetTimeScale>("SetTimeScale", {"scale"})
        .Method<&POnStart>("OnStart", {"callback"})
        .Method<&POnUpdate>("OnUpdate", {"callback"})
        .Method<&POnStepComplete>("OnStepComplete", {"callback"})
        .Method<&POnComplete>("OnComplete", {"callback"})
        .Method<&POnKill>("OnKill", {"callback"})
        .Method<&POnPlay>("OnPlay", {"callback"})
        .Method<&POnPause>("OnPause", {"callback"})
        .Method<&POnRewind>("OnRewind", {"callback"});

    // The defaults are static, so a change counts for the whole program and not for one script.
    // Ease, update type and time scale have setters that adjust bad input; the others store what
    // they are given. The script name defaultTimeScaleIndependent stands for ignoreTimeScale.
    registry.Class<TweenDefaults>("Engine", "TweenSettings")
        .StaticProperty<&GetDefault<&TweenDefaults::ease>, &SetDefaultEaseSetting>("defaultEase")
        .StaticProperty<&GetDefault<&TweenDefaults::overshoot>,
                        &SetDefault<&TweenDefaults::overshoot>>("defaultEaseOvershoot")
        .StaticProperty<&GetDefault<&TweenDefaults::period>, &SetDefault<&TweenDefaults::period>>(
            "defaultEasePeriod")
        .StaticProperty<&GetDefault<&TweenDefaults::autoKill>,
                        &SetDefault<&TweenDefaults::autoKill>>("defaultAutoKill")
        .StaticProperty<&GetDefault<&TweenDefaults::loopType>,
                        &SetDefault<&TweenDefaults::loopType>>("defaultLoopType")
        .StaticProperty<&GetDefault<&TweenDefaults::updateType>, &SetDefaultUpdateType>(
            "defaultUpdateType")
        .StaticProperty<&GetDefault<&TweenDefaults::ignoreTimeScale>,
                        &SetDefault<&TweenDefaults::ignoreTimeScale>>("defaultTimeScaleIndependent")
        .StaticProperty<&GetDefault<&TweenDefaults::timeScale>, &SetGlobalTimeScale>("timeScale")
        .StaticProperty<&GetDefault<&TweenDefaults::logBehaviour>,
                        &SetDefault<&TweenDefaults::logBehaviour>>("logBehaviour")
        .Static<&ResetSettings>("Reset");

    // Registers the event type for the same member that the onComplete property below exposes
    // through EventOf, so the two have to name the same member.
    lua::RegisterEvent<&TweenAnimation::onComplete>(registry, "Engine", "TweenAnimationEvent");
    // The settings are bound as plain data members, so assigning one from a script runs no setter
    // of this binding. The tween itself is offered as a property without a setter.
    registry.Class<TweenAnimation, engine::Component>("Engine", "TweenAnimation")
        .Property<&lua::EventOf<&TweenAnimation::onComplete>>("onComplete")
        .Field<&TweenAnimation::animationType>("animationType")
        .Field<&TweenAnimation::target>("target")
        .Field<&TweenAnimation::duration>("duration")
        .Field<&TweenAnimation::delay>("delay")
        .Field<&TweenAnimation::ease>("ease")
        .Field<&TweenAnimation::loops>("loops")
        .Field<&TweenAnimation::loopType>("loopType")
        .Field<&TweenAnimation::id>("id")
        .Field<&TweenAnimation::isRelative>("isRelative")
        .Field<&TweenAnimation::ignoreTimeScale>("ignoreTimeScale")
        .Field<&TweenAnimation::autoPlay>("autoPlay")
        .Field<&TweenAnimation::autoKill>("autoKill")
        .Field<&TweenAnimation::endValueFloat>("endValueFloat")
        .Field<&TweenAnimation::endValueV3>("endValueV3")
        .Field<&TweenAnimation::endValueV2>("endValueV2")
        .Field<&TweenAnimation::endValueColor>("endValueColor")
        .Field<&TweenAnimation::endValueString>("endValueString")
        .Field<&TweenAnimation::useUniformScale>("useUniformScale")
        .Property<&AnimationTween>("tween")
        .Method<&TweenAnimation::CreateTween>("CreateTween")
        .Method<&TweenAnimation::Play>("Play")
        .Method<&TweenAnimation::Pause>("Pause")
        .Method<&TweenAnimation::Restart>("Restart")
        .Method<&TweenAnimation::Rewind>("Rewind")
        .Method<&TweenAnimation::Complete>("Complete")
        .Method<&TweenAnimation::Kill>("Kill");

    // Kept in a variable so that the long chain of static functions starts on a line of its own.
    auto tweens = registry.Class<Tweens>("Engine", "Tweens");
    // Overloads of one name need not stand together: Rotate and LocalRotate with a mode are near
    // the top, and their short forms come much further down. Search the whole chain before adding
    // or changing a form. Functions bound straight from Tweens take their full argument list, as
    // default arguments do not carry over.
    tweens.Static<&VirtualFloat>("VirtualFloat", {"from", "to", "duration", "onUpdate"})
        .Static<&VirtualVector2>("VirtualVector2", {"from", "to", "duration", "onUpdate"})
        .Static<&VirtualVector3>("VirtualVector3", {"from", "to", "duration", "onUpdate"})
        .Static<&VirtualColor>("VirtualColor", {"from", "to", "duration", "onUpdate"})
        .Static<&DelayedCall>("DelayedCall", {"delay", "callback"})
        .Static<&DelayedCallUnscaled>("DelayedCall", {"delay", "callback", "ignoreTimeScale"})
        .Static<&EasedValue>("EasedValue", {"from", "to", "percentage", "ease"})
        .Static<&ManualUpdate>("ManualUpdate", {"deltaTime", "unscaledDeltaTime"})
        .Static<&RotateWith>("Rotate", {"transform", "endEuler", "duration", "rotateMode"})
        .Static<&LocalRotateWith>("LocalRotate",
                                  {"transform", "endEuler", "duration", "rotateMode"})
        .Static<&MoveX>("MoveX", {"transform", "endValue", "duration"})
        .Static<&MoveY>("MoveY", {"transform", "endValue", "duration"})
        .Static<&MoveZ>("MoveZ", {"transform", "endValue", "duration"})
        .Static<&LocalMoveX>("LocalMoveX", {"transform", "endValue", "duration"})
        .Static<&LocalMoveY>("LocalMoveY", {"transform", "endValue", "duration"})
        .Static<&LocalMoveZ>("LocalMoveZ", {"transform", "endValue", "duration"})
        .Static<&Tweens::Jump>("Jump", {"transform", "endValue", "power", "jumps", "duration"})
        .Static<&PunchScaleOf>("PunchScale", {"transform", "punch", "duration"})
        .Static<&PunchScaleFull>("PunchScale",
                                 {"transform", "punch", "duration", "vibrato", "elasticity"})
        .Static<&Tweens::Pause>("Pause", {"target"})
        .Static<&Tweens::Play>("Play", {"target"})
        .Static<&Tweens::Restart>("Restart", {"target"})
        .Static<&Tweens::PauseById>("PauseById", {"id"})
        .Static<&Tweens::PlayById>("PlayById", {"id"})
        .Static<&Tweens::PauseAll>("PauseAll")
        .Static<&Tweens::PlayAll>("PlayAll")
        .Static<&Tweens::IsTweeningId>("IsTweeningId", {"id"})
        .Static<&Tweens::TweensOf>("TweensOf", {"target"})
        .Static<&PunchOf>("Punch", {"transform", "part", "punch", "duration"})
        .Static<&PunchFull>("Punch",
                            {"transform", "part", "punch", "duration", "vibrato", "elasticity"})
        .Static<&ShakeOf>("Shake", {"transform", "part", "strength", "duration"})
        .Static<&ShakeFull>("Shake",
                            {"transform", "part", "strength", "duration", "vibrato", "randomness"})
        .Static<&AnchorPosX>("AnchorPosX", {"rectTransform", "endValue", "duration"})
        .Static<&AnchorPosY>("AnchorPosY", {"rectTransform", "endValue", "duration"})
        .Static<&Tweens::Pivot>("Pivot", {"rectTransform", "endValue", "duration"})
        .Static<&RichTextOf>("RichText", {"label", "endText", "duration"})
        .Static<&RichTextScrambled>("RichText", {"label", "endText", "duration", "scrambleMode"})
        .Static<&MaterialColor>("MaterialColor", {"material", "endValue", "duration"})
        .Static<&MaterialColorOf>("MaterialColor", {"material", "endValue", "duration", "property"})
        .Static<&MaterialFade>("MaterialFade", {"material", "endAlpha", "duration"})
        .Static<&MaterialFloat>("MaterialFloat", {"material", "property", "endValue", "duration"})
        .Static<&MaterialVector>("MaterialVector", {"material", "property", "endValue", "duration"})
        .Static<&AudioFade>("AudioFade", {"audioSource", "endVolume", "duration"})
        .Static<&To<float>>("To", {"getter", "setter", "endValue", "duration"})
        .Static<&To<engine::Vector2>>("To", {"getter", "setter", "endValue", "duration"})
        .Static<&To<engine::Vector3>>("To", {"getter", "setter", "endValue", "duration"})
        .Static<&To<engine::Vector4>>("To", {"getter", "setter", "endValue", "duration"})
        .Static<&To<engine::Color>>("To", {"getter", "setter", "endValue", "duration"})
        .Static<&FloatOf>("Float", {"from", "to", "duration", "setter"})
        .Static<&Tweens::Delay>("Delay", {"duration"})
        .Static<&Tweens::MakeSequence>("Sequence")
        .Static<&Tweens::Move>("Move", {"transform", "endValue", "duration"})
        .Static<&Tweens::LocalMove>("LocalMove", {"transform", "endValue", "duration"})
        .Static<&ScaleUniform>("Scale", {"transform", "endValue", "duration"})
        .Static<&ScaleVector>("Scale", {"transform", "endValue", "duration"})
        .Static<&RotateFast>("Rotate", {"transform", "endEuler", "duration"})
        .Static<&LocalRotateFast>("LocalRotate", {"transform", "endEuler", "duration"})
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
