#pragma once

// Tweens: a value driven from its start to an end over a duration through an ease, advanced
// once per frame at the frame loop's tween step (after frame tasks resume, before LateUpdate).
//
// Timeline of one tween: its delay, then `loops` passes of its duration (-1: for ever). The
// start value is read from the getter when the tween first runs past its delay (at a tween
// step, never when it is made), so whatever moves the object before then is where the tween
// starts. A zero duration completes at that step. A tween tied to a target object (the
// shortcuts tie theirs to the moved object) stops writing once the target is destroyed and is
// dropped at the next step, without callbacks. A tween that has completed, or been killed,
// leaves the step's list: finished tweens cost nothing per frame.
//
// Callbacks (start, update, loop step, completion, kill) run inside the tween step; an
// exception from one is logged and the step goes on with the other tweens.
//
// Handles are shared pointers: a script or a component may keep one after the tween has
// ended; every operation on an ended (killed) tween does nothing.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenPath.h"

namespace engine {

// Numbered as content and scripts store them.
enum class LoopType : std::int32_t {
    Restart = 0,      // each pass starts again from the start value
    Yoyo = 1,         // every second pass runs backwards
    Incremental = 2,  // each pass continues from where the last one ended
};

// What drives a tween: the frame loop's tween step (after Update), its late step (after
// LateUpdate), each fixed tick (after FixedUpdate, by the fixed time step), or the owner's calls
// of Tweens::ManualUpdate. Numbered as content and scripts store them.
enum class UpdateType : std::int32_t { Normal = 0, Late = 1, Fixed = 2, Manual = 3 };
// `type` when it is one of the above, Normal for a number none of them has (from a script).
UpdateType KnownUpdateType(UpdateType type);

// What a tween is: a value tween (tweener), a sequence, or a delayed call.
enum class TweenType : std::int32_t { Tweener = 0, Sequence = 1, Callback = 2 };

// The axes a vector tween moves; the others keep whatever they hold when each step writes.
enum class AxisConstraint : std::int32_t { None = 0, X = 2, Y = 4, Z = 8, W = 16 };

// How much the tween layer logs: Default logs errors and warnings, Verbose also what it does
// on its own (tweens dropped because their target went), ErrorsOnly errors alone.
enum class LogBehaviour : std::int32_t { Default = 0, Verbose = 1, ErrorsOnly = 2 };

// A value of one of the types value tweens carry (for changing their ends).
using TweenValue = std::variant<float, Vector2, Vector3, Vector4, Color>;

// An ease given as a function of progress (0 … 1) to the share of the way.
using EaseFunction = std::function<float(float)>;

class Sequence;
class TweenManager;
class TweenParams;

// What new tweens get unless told otherwise.
struct TweenDefaults {
    // The ease that Unset stands for.
    static inline Ease ease = Ease::OutQuad;
    static inline float overshoot = kDefaultOvershoot;
    static inline float period = 0.0f;
    static inline bool autoKill = true;
    static inline LoopType loopType = LoopType::Restart;
    static inline UpdateType updateType = UpdateType::Normal;
    static inline bool ignoreTimeScale = false;
    // Applied to every tween on top of the frame time and the tween's own time scale.
    static inline float timeScale = 1.0f;
    static inline LogBehaviour logBehaviour = LogBehaviour::Default;
    // Back to the values above.
    static void Reset();
};

class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Callback = std::function<void()>;
    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // ---- settings (each returns the tween, for chaining) ----
    // Unset picks the layer's default ease (Tweens::defaultEase).
    Tween& SetEase(Ease ease);
    // `overshoot`: the Back eases' overshoot, the flash eases' count of flashes; `period`:
    // the flash eases' decay.
    Tween& SetEase(Ease ease, float overshoot, float period = 0.0f);
    // The curve as the ease: progress p reads the curve at p × (its last key's time).
    Tween& SetEase(AnimationCurve curve);
    // A function as the ease (an empty one: linear).
    Tween& SetEase(EaseFunction ease);
    // `loops` passes (-1: for ever; 0 counts as 1). Inside a sequence, for ever counts as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    // The end value counts from the start value (end = start + given end).
    Tween& SetRelative(bool relative = true);
    // Driven by the unscaled frame time, so the engine's time scale does not slow it.
    Tween& SetUpdate(bool ignoreTimeScale);
    Tween& SetUpdate(UpdateType type, bool ignoreTimeScale = false);
    // Killed when it completes (the default). A tween kept alive stays in the step's list
    // until killed, so it can be restarted.
    Tween& SetAutoKill(bool autoKill);
    // Ties the tween to an object: once that is destroyed the tween stops, and Tweens::Kill
    // finds tweens by it.
    Tween& SetTarget(Object* target);
    Tween& SetId(std::string id);
    // The tween's own speed factor (1 by default; applied on top of the frame time).
    Tween& SetTimeScale(float scale);
    // Vector tweens: only the given axis moves. Other tweens ignore it.
    virtual Tween& SetAxisConstraint(AxisConstraint axis);
    // Value tweens: every value written is rounded to whole numbers.
    virtual Tween& SetSnapping(bool snapping);
    // Value tweens of that value's type: a new end (or start) value; false for other tweens
    // (and for start values of tweens that have started).
    virtual bool ChangeEndValue(const TweenValue& end);
    virtual bool ChangeStartValue(const TweenValue& start);
    // Path tweens: the moved object turns to face the point `lookAhead` (a share of the path,
    // 0 … 1) further along, as its path mode says (Full3D: its forward axis along the way;
    // TopDown2D: about y only; Sidescroller2D: its x axis along the way, about z only). 0, or
    // the Ignore mode, leaves the rotation alone (the default). Others ignore it.
    virtual Tween& SetLookAhead(float lookAhead);
    // Value tweens: runs backwards, from the given end value (counted from the current value
    // when `relative`) to the value the object has when the tween starts. Others ignore it.
    virtual Tween& From(bool relative = false);
    // Takes the settings of `params` (ease, loops, delay, relative, update, auto-kill, id,
    // target, time scale, callbacks): what is unset there stays as it is.
    Tween& SetAs(const TweenParams& params);
    // Takes the same settings from another tween.
    Tween& SetAs(const Tween& other);

    Tween& OnStart(Callback callback);
    Tween& OnUpdate(Callback callback);
    Tween& OnStepComplete(Callback callback);
    Tween& OnComplete(Callback callback);
    Tween& OnKill(Callback callback);
    // When Play or Pause changes whether it plays, and when it is rewound (Rewind, or
    // playing backwards back to its start).
    Tween& OnPlay(Callback callback);
    Tween& OnPause(Callback callback);
    Tween& OnRewind(Callback callback);

    // ---- control ----
    void Play();
    void Pause();
    void TogglePause();
    // Plays towards the start: the timeline runs backwards, writing the
    // values on the way, and pauses at the start (delay included). Start, loop and completion
    // callbacks do not run on the way back (a sequence's own callbacks do, as they are
    // crossed). A tween killed at its completion stays ended: keep it with SetAutoKill(false).
    void PlayBackwards();
    void PlayForward();
    // Turns the direction round without changing whether it plays.
    void Flip();
    bool isBackwards() const { return backwards_; }
    // Back to the start (delay included) and playing.
    void Restart();
    // Back to the start and paused.
    void Rewind();
    // Goes to the end at once: the end value is written and the completion callback runs (a
    // tween that loops for ever ends after its current pass). Does nothing once complete.
    void Complete();
    // Ends the tween: with `complete`, it first goes to its end (Complete). A killed tween
    // writes nothing more and leaves the step's list. Tweens inside a sequence are killed
    // with their sequence only.
    void Kill(bool complete = false);
    // Moves to `seconds` after the delay (loops included), without callbacks.
    void Goto(float seconds, bool andPlay = false);

    // ---- state ----
    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return playing_ && !killed_ && !complete_; }
    bool IsComplete() const { return complete_; }
    // Whether the start value has been read (the tween ran past its delay).
    bool hasStarted() const { return started_; }
    // One pass, or every pass (infinity when looping for ever); delay excluded.
    float Duration(bool includeLoops = true) const;
    // Time since the delay ended, of this pass or of all passes.
    float Elapsed(bool includeLoops = true) const;
    float ElapsedPercentage(bool includeLoops = true) const;
    int CompletedLoops() const;
    int Loops() const { return loops_; }
    LoopType loopType() const { return loopType_; }
    float Delay() const { return delay_; }
    Ease ease() const { return ease_; }
    bool isRelative() const { return relative_; }
    bool isIndependentUpdate() const { return ignoreTimeScale_; }
    UpdateType updateType() const { return updateType_; }
    virtual TweenType tweenType() const { return TweenType::Tweener; }
    float timeScale() const { return timeScale_; }
    bool isInSequence() const { return sequence_ != nullptr; }
    Object* target() const { return target_.get(); }
    const std::string& id() const;

protected:
    Tween();
    // Reads the start values; called once, when the tween first runs past its delay.
    virtual void Startup() {}
    // Writes the value of pass `loop` at progress `x` of that pass (0 … 1, yoyo already
    // mirrored); `fire` is false when moving without callbacks.
    virtual void Render(int loop, float x, bool fire) = 0;
    float PassDuration() const { return passDuration_; }
    // The eased share of the way at progress x.
    float EaseAt(float x) const;
    // The tween went back to its start (Restart, Rewind).
    virtual void Rewound() {}
    // The tween was killed.
    virtual void Killed() {}

    bool relative_ = false;
    float passDuration_ = 0;  // one pass, delay excluded

private:
    friend class Sequence;
    friend class TweenManager;
    friend class TweenParams;

    float TotalDuration() const;  // delay + every pass
    // One tween step: false once the tween is to leave the list.
    bool Advance(float scaledDelta, float unscaledDelta);
    // Moves the whole timeline (delay included) to `position`.
    void MoveTo(float position, bool fire);
    void RenderPass(int loop, float passPosition, bool fire);
    bool TargetLost() const { return hasTarget_ && !target_; }
    void Fire(const Callback& callback) const;
    void Die();

    // What most tweens never set lives apart, so that the fields every step reads share a few
    // cache lines with the value's own.
    struct Extras {
        std::string id;
        Callback onStart, onUpdate, onStepComplete, onComplete, onKill, onPlay, onPause, onRewind;
    };
    Extras& extras();
    void Fire(Callback Extras::*hook) const;

    // Read every step.
    float position_ = 0;  // on the whole timeline, delay included
    float delay_ = 0;
    int loops_ = 1;
    int renderedLoop_ = 0;
    float timeScale_ = 1;
    Ease ease_;
    bool started_ = false;
    bool playing_ = true;
    bool complete_ = false;
    bool killed_ = false;
    bool hasTarget_ = false;
    bool ignoreTimeScale_ = false;
    bool autoKill_ = true;
    bool backwards_ = false;
    UpdateType updateType_ = UpdateType::Normal;
    LoopType loopType_ = LoopType::Restart;
    Ref<Object> target_;
    Sequence* sequence_ = nullptr;
    float overshoot_ = kDefaultOvershoot;
    float period_ = 0;
    // Set now and then.
    std::unique_ptr<AnimationCurve> curve_;
    std::unique_ptr<EaseFunction> easeFunction_;
    std::unique_ptr<Extras> extras_;
};

// Settings kept apart from any tween and given to many with Tween::SetAs. Every setter
// returns the object, for chaining; Clear forgets them all.
class TweenParams {
public:
    using Callback = Tween::Callback;
    TweenParams& Clear();
    TweenParams& SetEase(Ease ease, float overshoot = kDefaultOvershoot, float period = 0.0f);
    TweenParams& SetEase(AnimationCurve curve);
    TweenParams& SetEase(EaseFunction ease);
    TweenParams& SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenParams& SetDelay(float seconds);
    TweenParams& SetRelative(bool relative = true);
    TweenParams& SetUpdate(UpdateType type, bool ignoreTimeScale = false);
    TweenParams& SetAutoKill(bool autoKill);
    TweenParams& SetId(std::string id);
    TweenParams& SetTarget(Object* target);
    TweenParams& SetTimeScale(float scale);
    TweenParams& OnStart(Callback callback);
    TweenParams& OnUpdate(Callback callback);
    TweenParams& OnStepComplete(Callback callback);
    TweenParams& OnComplete(Callback callback);
    TweenParams& OnKill(Callback callback);
    TweenParams& OnPlay(Callback callback);
    TweenParams& OnPause(Callback callback);
    TweenParams& OnRewind(Callback callback);

private:
    friend class Tween;
    std::optional<Ease> ease_;
    float overshoot_ = kDefaultOvershoot, period_ = 0;
    std::optional<AnimationCurve> curve_;
    EaseFunction easeFunction_;
    std::optional<int> loops_;
    LoopType loopType_ = LoopType::Restart;
    std::optional<float> delay_, timeScale_;
    std::optional<bool> relative_, autoKill_;
    std::optional<UpdateType> updateType_;
    bool ignoreTimeScale_ = false;
    std::optional<std::string> id_;
    bool hasTarget_ = false;
    Ref<Object> target_;
    Callback onStart_, onUpdate_, onStepComplete_, onComplete_, onKill_, onPlay_, onPause_,
        onRewind_;
};

namespace detail {
// floor(value) as an int, held inside [0, 10^9] (NaN reads 0): counts of passes and particles
// that a tiny duration or a huge rate would push past what an int holds.
inline int WholeCount(double value) {
    if (!(value > 0)) return 0;
    return value >= 1e9 ? 1'000'000'000 : static_cast<int>(value);
}

// Value arithmetic of the tweened types.
inline float TweenMix(float a, float b, float e) {
    return a + (b - a) * e;
}
template <class V>
V TweenMix(const V& a, const V& b, float e) {
    return a + (b - a) * e;
}
inline Color TweenMix(const Color& a, const Color& b, float e) {
    return {a.r + (b.r - a.r) * e, a.g + (b.g - a.g) * e, a.b + (b.b - a.b) * e,
            a.a + (b.a - a.a) * e};
}
inline Quaternion TweenMix(const Quaternion& a, const Quaternion& b, float e) {
    return glm::slerp(a, b, e);
}
template <class V>
V TweenAdd(const V& a, const V& b) {
    return a + b;
}
inline Color TweenAdd(const Color& a, const Color& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
inline Quaternion TweenAdd(const Quaternion& a, const Quaternion& b) {
    return a * b;
}
// One pass's change, repeated by incremental loops (rotations only restart).
template <class V>
V TweenStep(const V& start, const V& end, int passes) {
    return (end - start) * static_cast<float>(passes);
}
inline Color TweenStep(const Color& start, const Color& end, int passes) {
    const float n = static_cast<float>(passes);
    return {(end.r - start.r) * n, (end.g - start.g) * n, (end.b - start.b) * n,
            (end.a - start.a) * n};
}
inline Quaternion TweenStep(const Quaternion&, const Quaternion&, int) {
    return Quaternion(1, 0, 0, 0);
}

// Rounding of snapped values (colours and rotations are not snapped).
template <class V>
V TweenSnap(const V& v) {
    if constexpr (std::is_same_v<V, float>) {
        return std::round(v);
    } else if constexpr (std::is_same_v<V, Vector2> || std::is_same_v<V, Vector3> ||
                         std::is_same_v<V, Vector4>) {
        return glm::round(v);
    } else {
        return v;
    }
}
template <class V>
inline constexpr bool kHasAxes =
    std::is_same_v<V, Vector2> || std::is_same_v<V, Vector3> || std::is_same_v<V, Vector4>;
// `value` on the constrained axis, `current` on the others.
template <class V>
V TweenAxis(V current, const V& value, AxisConstraint axis) {
    const int index = axis == AxisConstraint::X   ? 0
                      : axis == AxisConstraint::Y ? 1
                      : axis == AxisConstraint::Z ? 2
                                                  : 3;
    if (index < V::length()) current[index] = value[index];
    return current;
}

// Reads and writes a value through two functions (scripts' getters and setters).
template <class T>
struct FunctionAccess {
    std::function<T()> get;
    std::function<void(T)> set;
    T Get() const { return get ? get() : T{}; }
    void Set(const T& value) const {
        if (set) set(value);
    }
};

// Reads and writes a value of an engine object through two plain functions; does nothing
// once the object is gone.
template <class O, class T, T (*G)(O&), void (*S)(O&, const T&)>
struct ObjectAccess {
    Ref<O> object;
    T Get() const {
        O* o = object.get();
        return o ? G(*o) : T{};
    }
    void Set(const T& value) const {
        if (O* o = object.get()) S(*o, value);
    }
};
}  // namespace detail

// A tween of one value of type T read and written through `Access`.
template <class T, class Access>
class Tweener final : public Tween {
public:
    Tweener(Access access, T end, float duration) : access_(std::move(access)), endValue_(end) {
        passDuration_ = std::max(0.0f, duration);
    }

    // Changes where the tween goes; once started, from the value read at its start.
    void ChangeEndValue(T end) {
        endValue_ = end;
        if (hasStarted()) end_ = relative_ ? detail::TweenAdd(start_, end) : end;
    }
    // The start value read at startup (the default value before).
    T startValue() const { return start_; }
    T endValue() const { return hasStarted() ? end_ : endValue_; }

    Tween& SetAxisConstraint(AxisConstraint axis) override {
        if constexpr (detail::kHasAxes<T>) axis_ = axis;
        return *this;
    }
    Tween& SetSnapping(bool snapping) override {
        snapping_ = snapping;
        return *this;
    }
    bool ChangeEndValue(const TweenValue& end) override {
        if constexpr (IsTweenValue) {
            if (const T* value = std::get_if<T>(&end)) {
                ChangeEndValue(*value);
                return true;
            }
        }
        return false;
    }
    // Before the tween starts: the start it takes instead of reading one.
    bool ChangeStartValue(const TweenValue& start) override {
        if constexpr (IsTweenValue) {
            if (const T* value = std::get_if<T>(&start); value && !hasStarted()) {
                givenStart_ = *value;
                return true;
            }
        }
        return false;
    }
    Tween& From(bool relative) override {
        from_ = true;
        relative_ = relative;
        return *this;
    }

protected:
    void Startup() override {
        start_ = givenStart_ ? *givenStart_ : access_.Get();
        end_ = relative_ ? detail::TweenAdd(start_, endValue_) : endValue_;
        if (from_) std::swap(start_, end_);
    }
    void Render(int loop, float x, bool) override {
        T value = detail::TweenMix(start_, end_, EaseAt(x));
        if (loop > 0 && loopType() == LoopType::Incremental)
            value = detail::TweenAdd(value, detail::TweenStep(start_, end_, loop));
        if (snapping_) value = detail::TweenSnap(value);
        if constexpr (detail::kHasAxes<T>) {
            if (axis_ != AxisConstraint::None)
                value = detail::TweenAxis(access_.Get(), value, axis_);
        }
        access_.Set(value);
    }

private:
    Access access_;
    T endValue_;
    T start_{};
    T end_{};
    AxisConstraint axis_ = AxisConstraint::None;
    bool snapping_ = false;
    bool from_ = false;
    // Accesses that drive a share of their own way (0 … 1) mark themselves kInternal: their
    // ends are not values to change.
    static constexpr bool IsTweenValue =
        (std::is_same_v<T, float> || detail::kHasAxes<T> || std::is_same_v<T, Color>)&&!requires {
        Access::kInternal;
    };
    std::optional<T> givenStart_;
};

// A position moved along a path through waypoints (see TweenPath). Relative waypoints count
// from the start position.
template <class Access>
class PathTweener final : public Tween {
public:
    PathTweener(Access access, TweenPath path, float duration, PathMode mode)
        : access_(std::move(access)), path_(std::move(path)), mode_(mode) {
        passDuration_ = std::max(0.0f, duration);
    }

    const TweenPath& path() const { return path_; }
    PathMode pathMode() const { return mode_; }

    // Turns the object to a rotation (set by the maker, which knows the object).
    using Orienter = std::function<void(const Quaternion&)>;
    void SetOrienter(Orienter orienter) { orient_ = std::move(orienter); }
    Tween& SetLookAhead(float lookAhead) override {
        lookAhead_ = std::isnan(lookAhead) ? 0.0f : std::clamp(lookAhead, 0.0f, 1.0f);
        return *this;
    }

protected:
    void Startup() override {
        start_ = access_.Get();
        if (relative_) {
            std::vector<Vector3> moved = path_.waypoints();
            for (Vector3& point : moved)
                point += start_;
            path_ = TweenPath(path_.type(), std::move(moved), path_.resolution());
        }
        path_.Build(start_);
        end_ = path_.PointAt(1);
    }
    void Render(int loop, float x, bool) override {
        const float e = EaseAt(x);
        Vector3 value = path_.PointAt(e);
        if (loop > 0 && loopType() == LoopType::Incremental)
            value += (end_ - start_) * static_cast<float>(loop);
        access_.Set(value);
        if (orient_ && lookAhead_ > 0 && mode_ != PathMode::Ignore) {
            // At the end there is nothing ahead: the way from just behind.
            const Vector3 way = e + lookAhead_ <= 1
                                    ? path_.PointAt(e + lookAhead_) - path_.PointAt(e)
                                    : path_.PointAt(1) - path_.PointAt(1 - lookAhead_);
            if (const auto rotation = PathOrientation(mode_, way)) orient_(*rotation);
        }
    }

private:
    Access access_;
    TweenPath path_;
    PathMode mode_;
    float lookAhead_ = 0;
    Orienter orient_;
    Vector3 start_{};
    Vector3 end_{};
};

// Tweens, callbacks and intervals placed on one timeline, run as one tween. Tweens put into
// a sequence leave the step's list: the sequence moves them. A nested tween reads its start
// value when the timeline first reaches it, so appended moves follow one another. The
// timeline can only be built before the sequence first runs.
class Sequence final : public Tween {
public:
    Sequence() = default;
    TweenType tweenType() const override { return TweenType::Sequence; }

    // After everything so far.
    Sequence& Append(const std::shared_ptr<Tween>& tween);
    // Before everything so far (which moves later by the tween's length).
    Sequence& Prepend(const std::shared_ptr<Tween>& tween);
    // At the same time as the last tween appended, prepended, joined or inserted.
    Sequence& Join(const std::shared_ptr<Tween>& tween);
    Sequence& Insert(float atSeconds, const std::shared_ptr<Tween>& tween);
    Sequence& AppendCallback(Callback callback);
    Sequence& PrependCallback(Callback callback);
    Sequence& InsertCallback(float atSeconds, Callback callback);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);

    // Where each part of the timeline starts (for inspection).
    struct Entry {
        float start;
        std::shared_ptr<Tween> tween;  // null for a callback
        Callback callback;
    };
    const std::vector<Entry>& entries() const { return entries_; }

protected:
    void Render(int loop, float x, bool fire) override;
    void Rewound() override;
    void Killed() override;

private:
    friend class Tween;
    void CheckOpen() const;
    void Adopt(const std::shared_ptr<Tween>& tween);
    static float Span(const Tween& tween) { return tween.TotalDuration(); }
    void Shift(float seconds);
    void Place(float at, const std::shared_ptr<Tween>& tween);
    void RewindNested();

    std::vector<Entry> entries_;
    float lastPlaced_ = 0;
    float timelinePosition_ = -1;  // -1: the pass has not rendered yet
    int timelineLoop_ = 0;
};

// The tweens of the running engine, stepped once per frame at the tween step.
class TweenManager {
public:
    // The manager of the running engine, created (and hooked into its frame loop) with the
    // first tween; it goes with the engine.
    static TweenManager& Current();
    // The manager if one exists.
    static TweenManager* TryCurrent();

    void Add(std::shared_ptr<Tween> tween);
    // The frame's tween steps: after Update (UpdateType::Normal), after LateUpdate
    // (UpdateType::Late), and on each fixed tick (UpdateType::Fixed, by the fixed time step).
    void Step();
    void LateStep();
    void FixedStep();
    // Advances the tweens of UpdateType::Manual by the given times.
    void ManualStep(float scaledDelta, float unscaledDelta);
    // Live tweens the step visits (new ones included), playing or paused; tweens inside
    // sequences are not counted.
    std::size_t activeCount() const;

    // Kills every tween tied to `target` (or of that id); returns how many.
    int Kill(const Object* target, bool complete);
    int KillById(const std::string& id, bool complete);
    int KillAll(bool complete);
    int Complete(const Object* target);
    std::vector<std::shared_ptr<Tween>> TweensOf(const Object* target) const;
    // Calls `fn` on every live tween outside sequences (a snapshot: `fn` may make or end
    // tweens); returns how many it returned true for.
    int ForEach(const std::function<bool(Tween&)>& fn);

private:
    template <class Fn>
    int ForEachLive(Fn&& fn);
    void Advance(UpdateType type, float scaled, float unscaled);

    std::vector<std::shared_ptr<Tween>> tweens_;
    std::vector<std::shared_ptr<Tween>> added_;
};

}  // namespace engine
