/*
 * Moves tweens along their timelines and tells their callbacks what happened on the way.
 * TweenManager holds the tweens and steps those of one update type at a time; Tween::Advance turns
 * the frame's time into a new position, MoveTo finds the pass and the place in it, and RenderPass
 * hands a share from 0 to 1 to Render. A Sequence is itself a tween whose Render moves its nested
 * tweens through the same MoveTo, so a nested tween is driven by its sequence and not by the
 * manager. Callbacks may kill tweens, so killed_ is checked again after they run.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Guarded.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// The length of an endless tween; a position never reaches it, so such a tween never completes by
// itself.
constexpr float kForever = std::numeric_limits<float>::infinity();
// A step that jumps over more passes than this replays only the last ones.
constexpr int kMaxPassesReplayed = 1000;
}  // namespace

// ---- Tween --------------------------------------------------------------------------------

void TweenDefaults::Reset() {
    ease = Ease::OutQuad;
    overshoot = kDefaultOvershoot;
    period = 0.0f;
    autoKill = true;
    loopType = LoopType::Restart;
    updateType = UpdateType::Normal;
    ignoreTimeScale = false;
    timeScale = 1.0f;
    logBehaviour = LogBehaviour::Default;
}

// Copies the defaults, so changing them later leaves existing tweens alone. The global timeScale
// and logBehaviour are not copied; Advance reads them live.
Tween::Tween()
    : ease_(TweenDefaults::ease),
      ignoreTimeScale_(TweenDefaults::ignoreTimeScale),
      autoKill_(TweenDefaults::autoKill),
      updateType_(TweenDefaults::updateType),
      loopType_(TweenDefaults::loopType),
      overshoot_(TweenDefaults::overshoot),
      period_(TweenDefaults::period) {}

Tween::~Tween() = default;

// Goes back to the standard overshoot and period, not to those in TweenDefaults.
Tween& Tween::SetEase(Ease ease) {
    return SetEase(ease, kDefaultOvershoot, 0.0f);
}

Tween& Tween::SetEase(Ease ease, float overshoot, float period) {
    // Unset is resolved now, with the default in force at this call.
    ease_ = ease == Ease::Unset ? TweenDefaults::ease : ease;
    overshoot_ = overshoot;
    period_ = period;
    // A curve or function takes precedence over ease_ in EaseAt, so both must go for the new ease
    // to show.
    curve_.reset();
    easeFunction_.reset();
    return *this;
}

Tween& Tween::SetEase(AnimationCurve curve) {
    curve_ = std::make_unique<AnimationCurve>(std::move(curve));
    easeFunction_.reset();
    return *this;
}

Tween& Tween::SetEase(EaseFunction ease) {
    curve_.reset();
    easeFunction_ = std::make_unique<EaseFunction>(std::move(ease));
    return *this;
}

// Any negative count means endless and is stored as −1; 0 becomes 1. Inside a sequence endless
// becomes one pass, since the sequence needs a finite length.
Tween& Tween::SetLoops(int loops, LoopType type) {
    loops_ = loops < 0 ? -1 : std::max(1, loops);
    if (loops_ < 0 && sequence_) loops_ = 1;
    loopType_ = type;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    delay_ = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    relative_ = relative;
    return *this;
}

Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    ignoreTimeScale_ = ignoreTimeScale;
    return *this;
}

// Maps numbers outside the enumeration to Normal. The manager compares update types for equality,
// so a tween with an unknown one would sit in its list and never advance.
UpdateType KnownUpdateType(UpdateType type) {
    switch (type) {
        case UpdateType::Normal:
        case UpdateType::Late:
        case UpdateType::Fixed:
        case UpdateType::Manual:
            return type;
    }
    return UpdateType::Normal;
}

Tween& Tween::SetUpdate(UpdateType type, bool ignoreTimeScale) {
    updateType_ = KnownUpdateType(type);
    ignoreTimeScale_ = ignoreTimeScale;
    return *this;
}

// Here the setting has no effect and the call just keeps the chain going; the same holds for the
// other setters below that ignore their argument. ChangeEndValue and ChangeStartValue return false
// to say that nothing changed.
Tween& Tween::SetAxisConstraint(AxisConstraint) {
    return *this;
}

Tween& Tween::SetSnapping(bool) {
    return *this;
}

bool Tween::ChangeEndValue(const TweenValue&) {
    return false;
}

bool Tween::ChangeStartValue(const TweenValue&) {
    return false;
}

Tween& Tween::SetLookAhead(float) {
    return *this;
}

Tween& Tween::From(bool) {
    return *this;
}

// Applies only the options that were set, through the tween's own setters, so their limits hold
// here too. Options and callbacks left out keep the tween's present values.
Tween& Tween::SetAs(const TweenParams& p) {
    if (p.curve_) {
        SetEase(*p.curve_);
    } else if (p.easeFunction_) {
        SetEase(p.easeFunction_);
    } else if (p.ease_) {
        SetEase(*p.ease_, p.overshoot_, p.period_);
    }
    if (p.loops_) SetLoops(*p.loops_, p.loopType_);
    if (p.delay_) SetDelay(*p.delay_);
    if (p.relative_) SetRelative(*p.relative_);
    if (p.updateType_) SetUpdate(*p.updateType_, p.ignoreTimeScale_);
    if (p.autoKill_) SetAutoKill(*p.autoKill_);
    if (p.id_) SetId(*p.id_);
    // The flag, not the pointer, tells whether a target was given: SetTarget(nullptr) on the
    // parameters clears the tween's target.
    if (p.hasTarget_) SetTarget(p.target_.get());
    if (p.timeScale_) SetTimeScale(*p.timeScale_);
    if (p.onStart_) OnStart(p.onStart_);
    if (p.onUpdate_) OnUpdate(p.onUpdate_);
    if (p.onStepComplete_) OnStepComplete(p.onStepComplete_);
    if (p.onComplete_) OnComplete(p.onComplete_);
    if (p.onKill_) OnKill(p.onKill_);
    if (p.onPlay_) OnPlay(p.onPlay_);
    if (p.onPause_) OnPause(p.onPause_);
    if (p.onRewind_) OnRewind(p.onRewind_);
    return *this;
}

// Copies settings and callbacks but not progress: position, playing state and membership of a
// sequence stay this tween's own.
Tween& Tween::SetAs(const Tween& o) {
    if (&o == this) return *this;
    if (o.curve_) {
        SetEase(*o.curve_);
    } else if (o.easeFunction_) {
        SetEase(*o.easeFunction_);
    } else {
        SetEase(o.ease_, o.overshoot_, o.period_);
    }
    // An endless count means nothing inside a sequence, so a nested tween keeps its own loops and
    // loop type then.
    if (!sequence_ || o.loops_ >= 0) SetLoops(o.loops_, o.loopType_);
    SetDelay(o.delay_);
    SetRelative(o.relative_);
    SetUpdate(o.updateType_, o.ignoreTimeScale_);
    SetAutoKill(o.autoKill_);
    if (!o.id().empty()) SetId(o.id());
    if (o.hasTarget_) SetTarget(o.target_.get());
    SetTimeScale(o.timeScale_);
    if (o.extras_) {
        const Extras& e = *o.extras_;
        if (e.onStart) OnStart(e.onStart);
        if (e.onUpdate) OnUpdate(e.onUpdate);
        if (e.onStepComplete) OnStepComplete(e.onStepComplete);
        if (e.onComplete) OnComplete(e.onComplete);
        if (e.onKill) OnKill(e.onKill);
        if (e.onPlay) OnPlay(e.onPlay);
        if (e.onPause) OnPause(e.onPause);
        if (e.onRewind) OnRewind(e.onRewind);
    }
    return *this;
}

// ---- TweenParams ---------------------------------------------------------------------------

TweenParams& TweenParams::Clear() {
    *this = TweenParams();
    return *this;
}
TweenParams& TweenParams::SetEase(Ease ease, float overshoot, float period) {
    ease_ = ease;
    overshoot_ = overshoot;
    period_ = period;
    curve_.reset();
    easeFunction_ = nullptr;
    return *this;
}
// ease_ may still hold an earlier choice; SetAs looks at the curve first, so it does no harm.
TweenParams& TweenParams::SetEase(AnimationCurve curve) {
    curve_ = std::move(curve);
    easeFunction_ = nullptr;
    return *this;
}
TweenParams& TweenParams::SetEase(EaseFunction ease) {
    curve_.reset();
    // An empty function would look like none at all to SetAs, which would then fall back to ease_.
    // The identity stands in for it, giving a linear ease.
    easeFunction_ = ease ? std::move(ease) : EaseFunction([](float x) { return x; });
    return *this;
}
TweenParams& TweenParams::SetLoops(int loops, LoopType type) {
    // Kept as given; the tween's SetLoops brings it into range when the parameters are applied.
    loops_ = loops;
    loopType_ = type;
    return *this;
}
TweenParams& TweenParams::SetDelay(float seconds) {
    delay_ = seconds;
    return *this;
}
TweenParams& TweenParams::SetRelative(bool relative) {
    relative_ = relative;
    return *this;
}
TweenParams& TweenParams::SetUpdate(UpdateType type, bool ignoreTimeScale) {
    updateType_ = type;
    ignoreTimeScale_ = ignoreTimeScale;
    return *this;
}
TweenParams& TweenParams::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return *this;
}
TweenParams& TweenParams::SetId(std::string id) {
    id_ = std::move(id);
    return *this;
}
TweenParams& TweenParams::SetTarget(Object* target) {
    hasTarget_ = true;
    target_ = target;
    return *this;
}
TweenParams& TweenParams::SetTimeScale(float scale) {
    timeScale_ = scale;
    return *this;
}
TweenParams& TweenParams::OnStart(Callback callback) {
    onStart_ = std::move(callback);
    return *this;
}
TweenParams& TweenParams::OnUpdate(Callback callback) {
    onUpdate_ = std::move(callback);
    return *this;
}
TweenParams& TweenParams::OnStepComplete(Callback callback) {
    onStepComplete_ = std::move(callback);
    return *this;
}
TweenParams& TweenParams::OnComplete(Callback callback) {
    onComplete_ = std::move(callback);
    return *this;
}
TweenParams& TweenParams::OnKill(Callback callback) {
    onKill_ = std::move(callback);
    return *this;
}
TweenParams& TweenParams::OnPlay(Callback callback) {
    onPlay_ = std::move(callback);
    return *this;
}
TweenParams& TweenParams::OnPause(Callback callback) {
    onPause_ = std::move(callback);
    return *this;
}
TweenParams& TweenParams::OnRewind(Callback callback) {
    onRewind_ = std::move(callback);
    return *this;
}

// ---- Tween --------------------------------------------------------------------------------

Tween& Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return *this;
}

Tween& Tween::SetTarget(Object* target) {
    target_ = target;
    // Distinguishes a tween that has no target from one whose target has since gone.
    hasTarget_ = target != nullptr;
    return *this;
}

Tween& Tween::SetId(std::string id) {
    extras().id = std::move(id);
    return *this;
}

Tween& Tween::SetTimeScale(float scale) {
    // 0 freezes the tween. Direction is a matter of backwards_, not of a negative scale.
    timeScale_ = std::max(0.0f, scale);
    return *this;
}

Tween& Tween::OnStart(Callback callback) {
    extras().onStart = std::move(callback);
    return *this;
}
Tween& Tween::OnUpdate(Callback callback) {
    extras().onUpdate = std::move(callback);
    return *this;
}
Tween& Tween::OnStepComplete(Callback callback) {
    extras().onStepComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(Callback callback) {
    extras().onComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnKill(Callback callback) {
    extras().onKill = std::move(callback);
    return *this;
}

Tween& Tween::OnPlay(Callback callback) {
    extras().onPlay = std::move(callback);
    return *this;
}
Tween& Tween::OnPause(Callback callback) {
    extras().onPause = std::move(callback);
    return *this;
}
Tween& Tween::OnRewind(Callback callback) {
    extras().onRewind = std::move(callback);
    return *this;
}

// Reports onPlay only when IsPlaying turns from false to true, so a second Play in a row stays
// quiet. A killed tween stays stopped.
void Tween::Play() {
    const bool was = IsPlaying();
    playing_ = !killed_;
    if (!was && IsPlaying()) Fire(&Extras::onPlay);
}

void Tween::Pause() {
    const bool was = IsPlaying();
    playing_ = false;
    if (was) Fire(&Extras::onPause);
}

void Tween::TogglePause() {
    if (playing_) {
        Pause();
    } else {
        Play();
    }
}

void Tween::PlayBackwards() {
    if (killed_) return;
    const bool was = IsPlaying();
    backwards_ = true;
    // A finished tween that was not killed becomes unfinished again, as long as it has some way to
    // go back.
    if (position_ > 0) complete_ = false;
    playing_ = true;
    if (!was && IsPlaying()) Fire(&Extras::onPlay);
}

void Tween::PlayForward() {
    if (killed_) return;
    backwards_ = false;
    Play();
}

// Changes the direction alone; a paused tween stays paused.
void Tween::Flip() {
    backwards_ = !backwards_;
    if (backwards_ && position_ > 0) complete_ = false;
}

// Goes back to the very beginning, delay included. started_ stays true, so Startup and onStart do
// not run a second time.
void Tween::Restart() {
    if (killed_) return;
    if (started_) RenderPass(0, 0, false);
    position_ = 0;
    renderedLoop_ = 0;
    complete_ = false;
    playing_ = true;
    // Has to follow the RenderPass above: a sequence recognises the step back by its old timeline
    // position, which this call wipes.
    Rewound();
}

void Tween::Rewind() {
    Restart();
    // Restart has just set playing_, so it is cleared afterwards.
    playing_ = false;
    Fire(&Extras::onRewind);
}

// Jumps to the end with callbacks. Does nothing for a nested tween, whose position belongs to its
// sequence.
void Tween::Complete() {
    if (killed_ || complete_ || sequence_) return;
    // An endless tween ends with its current pass: at 2.4 s with passes of 1 s, 2 are done, so the
    // count becomes 3 and the end lies at 3 s.
    if (loops_ < 0) loops_ = CompletedLoops() + 1;
    MoveTo(TotalDuration(), true);
}

void Tween::Kill(bool complete) {
    if (killed_ || sequence_) return;
    if (complete) Complete();
    // Complete may already have killed the tween through autoKill_ or a callback; a second Die
    // would report onKill twice.
    if (!killed_) Die();
}

// Counts seconds from the end of the delay and moves without callbacks. Since MoveTo kills only
// when it may fire, a jump to the end leaves the tween alive.
void Tween::Goto(float seconds, bool andPlay) {
    if (killed_) return;
    MoveTo(delay_ + std::max(0.0f, seconds), false);
    playing_ = andPlay;
}

float Tween::Duration(bool includeLoops) const {
    const float pass = PassDuration();
    if (!includeLoops) return pass;
    // An endless loop over a pass of no length counts as 0, not as infinity.
    if (loops_ < 0) return pass > 0 ? kForever : 0.0f;
    return pass * static_cast<float>(loops_);
}

float Tween::Elapsed(bool includeLoops) const {
    const float elapsed = std::max(0.0f, position_ - delay_);
    if (includeLoops) return elapsed;
    const float pass = PassDuration();
    if (pass <= 0) return 0;
    // Finished passes are taken off, but at most loops_ − 1 of them, so a finished tween reports a
    // full pass instead of 0: for 3 passes of 1 s, 3 − 1 · 2 = 1.
    return elapsed - pass * static_cast<float>(std::min(CompletedLoops(), std::max(0, loops_ - 1)));
}

float Tween::ElapsedPercentage(bool includeLoops) const {
    const float duration = Duration(includeLoops);
    if (complete_) return 1;
    // An endless tween has no meaningful share and reports 0. The negated test also catches a
    // duration that is not a number.
    if (!(duration > 0) || std::isinf(duration)) return 0;
    return std::clamp(Elapsed(includeLoops) / duration, 0.0f, 1.0f);
}

int Tween::CompletedLoops() const {
    const float pass = PassDuration();
    // A pass without length cannot be divided by, so the tween counts as having done either none
    // of its passes or all.
    if (pass <= 0) return complete_ ? std::max(1, loops_) : 0;
    const int done = detail::WholeCount(static_cast<double>(position_ - delay_) / pass);
    return loops_ < 0 ? done : std::min(done, loops_);
}

// Tries the function, then the curve, then the named ease. An empty function and a curve without
// keys both count as linear.
float Tween::EaseAt(float x) const {
    if (easeFunction_) return *easeFunction_ ? (*easeFunction_)(x) : x;
    if (curve_) {
        if (curve_->keys().empty()) return x;
        // Progress is stretched over the curve's own time: with a last key at 2 s, x = 0.5 reads
        // the curve at 1 s.
        return curve_->Evaluate(x * curve_->keys().back().time);
    }
    return EvaluateEase(ease_, x, overshoot_, period_);
}

float Tween::TotalDuration() const {
    return delay_ + Duration(true);
}

// Takes one step and returns whether the manager should keep the tween in its list. A nested tween
// returns false, so it leaves the list and its sequence moves it from then on.
bool Tween::Advance(float scaledDelta, float unscaledDelta) {
    if (killed_ || sequence_) return false;
    if (TargetLost()) {
        // Sets the flag without calling Die, so onKill does not fire.
        killed_ = true;  // its object is gone: silently, nothing more is written
        if (TweenDefaults::logBehaviour == LogBehaviour::Verbose)
            Debug::Log("Tween dropped: its target was destroyed" +
                       (id().empty() ? std::string() : " (" + id() + ")"));
        return false;
    }
    // Paused and finished tweens stay listed, because they may be played again or turned back.
    if (!playing_ || (complete_ && !backwards_)) return true;
    // The tween's own scale and the global one multiply, and both apply to unscaled time too: 0.02
    // s at 2 and 0.5 stays 0.02 s.
    const float step =
        (ignoreTimeScale_ ? unscaledDelta : scaledDelta) * timeScale_ * TweenDefaults::timeScale;
    if (backwards_) {
        MoveTo(position_ - step, true);
        // Going backwards crosses the delay as well; the tween stops and reports onRewind at 0,
        // not at its start value.
        if (!killed_ && position_ <= 0) {
            playing_ = false;
            Fire(&Extras::onRewind);
        }
        return !killed_;
    }
    MoveTo(position_ + step, true);
    return !killed_;
}

// Puts the tween at a position counted from the start of its delay and brings everything visible
// in line with it. With fire false it is a silent jump: no callbacks, no replay of skipped passes
// and no automatic kill.
void Tween::MoveTo(float position, bool fire) {
    if (killed_) return;
    const float total = TotalDuration();
    position = std::clamp(position, 0.0f, total);
    position_ = position;
    if (started_ && loops_ == 1 && position >= delay_ && position < total) {
        // The common case, inside a single pass: no loop to find, no end to handle.
        complete_ = false;
        renderedLoop_ = 0;
        // The position lies before the total here, so the pass has a length and the division is
        // not by zero. A single pass needs no Yoyo turn either, which is why RenderPass can be
        // bypassed.
        Render(0, (position - delay_) / passDuration_, fire);
        if (fire && extras_) Fire(&Extras::onUpdate);
        return;
    }
    if (position < delay_) {
        // Back before the delay (a rewind): the start value, if it was ever read.
        if (started_) RenderPass(0, 0, false);
        renderedLoop_ = 0;
        complete_ = false;
        return;
    }
    // First arrival beyond the delay. The flag is set even when fire is false, so a tween started
    // by a silent jump does not report onStart later.
    if (!started_) {
        started_ = true;
        Startup();
        if (fire) Fire(&Extras::onStart);
        if (killed_) return;
    }
    const float pass = PassDuration();
    const float inPasses = position - delay_;
    // Begins with the answer for the very end: the last pass, at its full length. Dividing would
    // give pass 3 at 0 for 3 passes of 1 s at 3 s, where pass 2 at 1 s is wanted. A pass of no
    // length keeps this answer too.
    int loop = loops_ < 0 ? 0 : loops_ - 1;
    float local = pass;
    if (pass > 0 && !(loops_ > 0 && inPasses >= pass * static_cast<float>(loops_))) {
        // Otherwise the position falls inside a pass: 2.4 s with passes of 1 s gives loop 2 and
        // local 0.4.
        loop = detail::WholeCount(static_cast<double>(inPasses) / pass);
        local = inPasses - pass * static_cast<float>(loop);
    }
    if (fire && loop > renderedLoop_) {
        // Each pass that ended in this step shows its end and reports it.
        for (int l = std::max(renderedLoop_, loop - kMaxPassesReplayed); l < loop && !killed_;
             ++l) {
            RenderPass(l, pass, fire);
            // The last pass of a finite tween is not reported here but at completion below, so 3
            // passes give 3 reports.
            Fire(&Extras::onStepComplete);
        }
        if (killed_) return;
    }
    renderedLoop_ = loop;
    RenderPass(loop, local, fire);
    if (fire) Fire(&Extras::onUpdate);
    // Remembered so that a tween already at its end does not report completion again. complete_
    // changes before the callbacks run, so they see the tween as complete.
    const bool wasComplete = complete_;
    complete_ = position >= total;
    if (complete_ && !wasComplete && fire && !killed_) {
        Fire(&Extras::onStepComplete);
        Fire(&Extras::onComplete);
        // A nested tween is kept alive, since its sequence may loop or rewind and need it again.
        if (autoKill_ && !sequence_ && !killed_) Die();
    }
}

void Tween::RenderPass(int loop, float passPosition, bool fire) {
    const float pass = PassDuration();
    // A pass without length shows its end.
    float x = pass > 0 ? std::clamp(passPosition / pass, 0.0f, 1.0f) : 1.0f;
    // Odd passes run back to front under Yoyo: a quarter into pass 1 shows x = 0.75.
    if (loopType_ == LoopType::Yoyo && loop % 2 == 1) x = 1 - x;
    Render(loop, x, fire);
}

void Tween::Fire(const Callback& callback) const {
    if (callback) detail::Guarded([&callback] { callback(); });
}

void Tween::Fire(Callback Extras::*hook) const {
    if (!extras_) return;
    // A copy: the callback may replace itself.
    const Callback callback = (*extras_).*hook;
    Fire(callback);
}

// Made on first use, so a tween without an id or callbacks does without the allocation.
Tween::Extras& Tween::extras() {
    if (!extras_) extras_ = std::make_unique<Extras>();
    return *extras_;
}

const std::string& Tween::id() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return extras_ ? extras_->id : none;
}

void Tween::Die() {
    // Set first, so that a Kill from inside a callback finds the tween dead and returns. A
    // sequence's parts die in Killed, before its own onKill.
    killed_ = true;
    Killed();
    Fire(&Extras::onKill);
}

// ---- Sequence -----------------------------------------------------------------------------

void Sequence::CheckOpen() const {
    // Render holds references into entries_ while callbacks run; an insertion from one of them
    // could move the entries under it.
    if (hasStarted() || !IsActive())
        throw InvalidOperationException("a sequence cannot change once it has started");
}

void Sequence::Adopt(const std::shared_ptr<Tween>& tween) {
    CheckOpen();
    if (!tween) throw ArgumentException("a sequence takes a tween, not nil");
    // Rejects the sequence itself, a tween that already has a sequence, and one that is dead or
    // has started.
    if (tween.get() == this || tween->sequence_ || !tween->IsActive() || tween->hasStarted())
        throw InvalidOperationException(
            "a tween goes into a sequence before it runs, and into one sequence only");
    // From here on the tween's own Advance, Complete and Kill do nothing.
    tween->sequence_ = this;
    if (tween->loops_ < 0) tween->loops_ = 1;
}

// Adds a tween at a time on the sequence's timeline, with negative times taken as 0. The pass
// grows only if the tween ends later: 2 s long, with 1 s placed at 1.5, it becomes 2.5 s.
void Sequence::Place(float at, const std::shared_ptr<Tween>& tween) {
    Adopt(tween);
    at = std::max(0.0f, at);
    entries_.push_back({at, tween, {}});
    passDuration_ = std::max(passDuration_, at + Span(*tween));
    lastPlaced_ = at;
}

// Makes room at the front. lastPlaced_ moves too, so that a later Join still meets its tween.
void Sequence::Shift(float seconds) {
    for (Entry& entry : entries_)
        entry.start += seconds;
    passDuration_ += seconds;
    lastPlaced_ += seconds;
}

Sequence& Sequence::Append(const std::shared_ptr<Tween>& tween) {
    Place(passDuration_, tween);
    return *this;
}

Sequence& Sequence::Prepend(const std::shared_ptr<Tween>& tween) {
    // Comes before the span is measured, because it turns endless loops into one pass.
    Adopt(tween);
    const float span = Span(*tween);
    Shift(span);
    entries_.insert(entries_.begin(), Entry{0, tween, {}});
    passDuration_ = std::max(passDuration_, span);
    lastPlaced_ = 0;
    return *this;
}

// Starts together with the tween placed last. Appended intervals and callbacks do not change that
// time, so Append, AppendInterval, Join still pairs the two tweens.
Sequence& Sequence::Join(const std::shared_ptr<Tween>& tween) {
    Place(lastPlaced_, tween);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const std::shared_ptr<Tween>& tween) {
    Place(atSeconds, tween);
    return *this;
}

Sequence& Sequence::AppendCallback(Callback callback) {
    return InsertCallback(passDuration_, std::move(callback));
}

Sequence& Sequence::PrependCallback(Callback callback) {
    CheckOpen();
    // A callback takes no time, so nothing is shifted; being first in the list, it precedes other
    // entries at 0 when playing forward.
    entries_.insert(entries_.begin(), Entry{0, nullptr, std::move(callback)});
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, Callback callback) {
    CheckOpen();
    atSeconds = std::max(0.0f, atSeconds);
    entries_.push_back({atSeconds, nullptr, std::move(callback)});
    // A callback beyond the end lengthens the pass, or the timeline would not get as far as its
    // time.
    passDuration_ = std::max(passDuration_, atSeconds);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    CheckOpen();
    // A gap is just extra length without an entry: after 2 s and an interval of 1 s, the next
    // Append starts at 3 s.
    passDuration_ += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    CheckOpen();
    Shift(std::max(0.0f, seconds));
    return *this;
}

// Turns x into a time on the sequence's timeline and moves the parts there, in order. The step
// from the previous time decides the direction and which callbacks were passed.
void Sequence::Render(int loop, float x, bool fire) {
    if (loop != timelineLoop_) {
        // A restarting pass puts the parts back and the timeline at −1, before callbacks placed at
        // 0. Yoyo goes on from where the last pass ended, since its next pass runs the other way.
        if (loopType() != LoopType::Yoyo) {
            RewindNested();
            timelinePosition_ = -1;
        }
        timelineLoop_ = loop;
    }
    const float position = x * passDuration_;
    const float previous = timelinePosition_;
    const bool forward = position >= previous;
    auto visit = [&](Entry& entry) {
        // A callback earlier in this walk may have killed the sequence.
        if (!IsActive()) return;
        if (entry.tween) {
            Tween& nested = *entry.tween;
            // Left untouched, so that it does not start up before its time comes.
            if (!nested.started_ && position < entry.start) return;  // not reached yet
            // The clamp holds parts already passed at their end and parts not yet reached at 0. A
            // part of 1 s starting at 2 stands at 0.4 when the time is 2.4, and at 1 when it is 5.
            const float at = std::clamp(position - entry.start, 0.0f, Span(nested));
            if (nested.started_ && at == nested.position_) return;
            nested.MoveTo(at, fire);
        } else if (fire) {
            // One end of the step counts and the other does not, so a callback is not repeated
            // when the next step begins at its time. Placed at 1 s, it fires on the step from 0.9
            // to 1.0 but not on the one from 1.0 to 1.1.
            const bool crossed = forward ? previous < entry.start && entry.start <= position
                                         : position <= entry.start && entry.start < previous;
            if (crossed) Fire(entry.callback);
        }
    };
    // Backwards, later parts go first, so that the earlier ones have the last word.
    if (forward) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            visit(entries_[i]);
    } else {
        for (std::size_t i = entries_.size(); i-- > 0;)
            visit(entries_[i]);
    }
    timelinePosition_ = position;
}

// Goes from last to first, so that where several parts write the same value the earliest one's
// start remains. Silent, and parts that have not started are skipped.
void Sequence::RewindNested() {
    for (std::size_t i = entries_.size(); i-- > 0;) {
        if (entries_[i].tween && entries_[i].tween->started_) entries_[i].tween->MoveTo(0, false);
    }
}

void Sequence::Rewound() {
    // Before 0, so that callbacks at 0 count as crossed on the next step forward.
    timelinePosition_ = -1;
    timelineLoop_ = 0;
}

void Sequence::Killed() {
    for (Entry& entry : entries_) {
        // Calls Die directly, because Kill ignores a tween that belongs to a sequence.
        if (entry.tween && entry.tween->IsActive()) entry.tween->Die();
    }
}

// ---- TweenManager -------------------------------------------------------------------------

namespace {
std::weak_ptr<TweenManager>& CurrentManager() {
    // Weak, so this does not keep the manager alive: once the pumps release it, TryCurrent returns
    // null and Current makes another.
    static std::weak_ptr<TweenManager> current;
    return current;
}
}  // namespace

TweenManager& TweenManager::Current() {
    if (TweenManager* manager = TryCurrent()) return *manager;
    // The engine's pump holds the manager, so it goes, tweens and all, with the engine.
    auto manager = std::make_shared<TweenManager>();
    Engine& engine = Engine::Current();
    engine.AddFramePump(FramePhase::Tweens, [manager] { manager->Step(); });
    engine.AddFramePump(FramePhase::LateTweens, [manager] { manager->LateStep(); });
    engine.AddFramePump(FramePhase::FixedTweens, [manager] { manager->FixedStep(); });
    CurrentManager() = manager;
    return *manager;
}

TweenManager* TweenManager::TryCurrent() {
    // The temporary owner from lock ends with this line; the pointer stays good only while the
    // engine's pumps hold the manager.
    return CurrentManager().lock().get();
}

// The tween waits in added_ until the next step of whichever update type comes first.
void TweenManager::Add(std::shared_ptr<Tween> tween) {
    added_.push_back(std::move(tween));
}

void TweenManager::Step() {
    Advance(UpdateType::Normal, Time::deltaTime(), Time::unscaledDeltaTime());
}

void TweenManager::LateStep() {
    Advance(UpdateType::Late, Time::deltaTime(), Time::unscaledDeltaTime());
}

void TweenManager::FixedStep() {
    // A fixed tick stands for one fixed time step of game time; a tween that ignores the time
    // scale takes that step unscaled.
    const float step = Time::fixedDeltaTime();
    const float scale = Time::timeScale();
    // Undoes the time scale: a step of 0.02 at scale 0.5 is 0.04 unscaled. At scale 0 there is
    // nothing to divide by, so the step is used as it is.
    Advance(UpdateType::Fixed, step, scale > 0 ? step / scale : step);
}

void TweenManager::ManualStep(float scaledDelta, float unscaledDelta) {
    // Negative times count as 0; a manual step cannot run tweens backwards.
    Advance(UpdateType::Manual, std::max(0.0f, scaledDelta), std::max(0.0f, unscaledDelta));
}

// Steps the tweens of one type and closes the gaps in the same walk: survivors move down to kept,
// in their old order, and the rest is cut off at the end.
void TweenManager::Advance(UpdateType type, float scaled, float unscaled) {
    if (!added_.empty()) {
        for (auto& tween : added_)
            tweens_.push_back(std::move(tween));
        added_.clear();
    }
    // Tweens made during the pass wait in added_ for the next step; this list does not move.
    std::size_t kept = 0;
    constexpr std::size_t kAhead = 4;  // tweens live apart in memory: ask for them early
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (i + kAhead < tweens_.size()) {
            const char* ahead = reinterpret_cast<const char*>(tweens_[i + kAhead].get());
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + 128);
        }
        Tween& tween = *tweens_[i];
        // A tween of another type is not advanced, but it is still dropped once it is dead or
        // belongs to a sequence.
        if (tween.updateType_ != type ? !tween.IsActive() || tween.isInSequence()
                                      : !tween.Advance(scaled, unscaled))
            continue;
        if (kept != i) tweens_[kept] = std::move(tweens_[i]);
        ++kept;
    }
    tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(kept), tweens_.end());
}

std::size_t TweenManager::activeCount() const {
    std::size_t count = 0;
    for (const auto* list : {&tweens_, &added_}) {
        for (const auto& tween : *list)
            count += tween->IsActive() && !tween->isInSequence() ? 1 : 0;
    }
    return count;
}

template <class Fn>
int TweenManager::ForEachLive(Fn&& fn) {
    // A snapshot: completing a tween runs callbacks that may make or kill others.
    std::vector<std::shared_ptr<Tween>> snapshot = tweens_;
    snapshot.insert(snapshot.end(), added_.begin(), added_.end());
    int count = 0;
    for (const auto& tween : snapshot) {
        // Liveness is tested just before each call, because an earlier one may have killed this
        // tween. The result counts the tweens for which fn returned true.
        if (tween->IsActive() && !tween->isInSequence() && fn(*tween)) ++count;
    }
    return count;
}

int TweenManager::ForEach(const std::function<bool(Tween&)>& fn) {
    return ForEachLive(fn);
}

int TweenManager::Kill(const Object* target, bool complete) {
    // Without this, null would match the tweens whose target() is null.
    if (!target) return 0;
    return ForEachLive([&](Tween& tween) {
        if (tween.target() != target) return false;
        tween.Kill(complete);
        return true;
    });
}

int TweenManager::KillById(const std::string& id, bool complete) {
    return ForEachLive([&](Tween& tween) {
        if (tween.id() != id) return false;
        tween.Kill(complete);
        return true;
    });
}

int TweenManager::KillAll(bool complete) {
    return ForEachLive([&](Tween& tween) {
        tween.Kill(complete);
        return true;
    });
}

int TweenManager::Complete(const Object* target) {
    if (!target) return 0;
    return ForEachLive([&](Tween& tween) {
        // Finished tweens are passed over, so the count covers just those completed by this call.
        if (tween.target() != target || tween.IsComplete()) return false;
        tween.Complete();
        return true;
    });
}

// Hands out shared ownership, so the tweens found stay valid even if the manager drops them
// meanwhile.
std::vector<std::shared_ptr<Tween>> TweenManager::TweensOf(const Object* target) const {
    std::vector<std::shared_ptr<Tween>> found;
    for (const auto* list : {&tweens_, &added_}) {
        for (const auto& tween : *list) {
            if (tween->IsActive() && target && tween->target() == target) found.push_back(tween);
        }
    }
    return found;
}

}  // namespace engine
