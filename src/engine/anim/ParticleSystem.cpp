/*
 * Simulates particles as a queue of birth times, without positions or movement. Play, Pause, Stop
 * and Simulate set the playing, paused and emitting flags, and Update feeds frame time to Advance
 * while playing. Advance expires old particles, then emits the burst and the steady rate. age_
 * runs from the last restart and dates the births, while time_ counts within the current cycle
 * once the start delay is over.
 */
#include "engine/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

namespace engine {

namespace {
// Long simulations are stepped in pieces no longer than this, so emission and expiry mix as
// they would frame by frame.
constexpr float kSimulationStep = 1.0f / 30.0f;
}  // namespace

template <class Fn>
void ParticleSystem::ForSelfAndChildren(bool withChildren, Fn&& fn) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    for (ParticleSystem* system : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
        fn(*system);
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::Restart() {
    time_ = 0;
    age_ = 0;
    pendingEmission_ = 0;
    burstDone_ = false;
    births_.clear();
    totalEmitted_ = 0;
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& system) {
        // Only a stopped system starts afresh. A paused one resumes where it was, and a running
        // one merely has its emission switched on again.
        if (!system.playing_ && !system.paused_) system.Restart();
        system.playing_ = true;
        system.paused_ = false;
        system.emitting_ = true;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& system) {
        if (!system.playing_) return;
        system.playing_ = false;
        system.paused_ = true;
    });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
    ForSelfAndChildren(withChildren, [behavior](ParticleSystem& system) {
        system.emitting_ = false;
        // Otherwise playing_ stays as it is, so a running system keeps advancing until its last
        // particles have died out.
        if (behavior == StopBehavior::StopEmittingAndClear) {
            system.births_.clear();
            system.playing_ = false;
            system.paused_ = false;
        }
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& system) { system.births_.clear(); });
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
    ForSelfAndChildren(withChildren, [seconds, restart](ParticleSystem& system) {
        if (restart) system.Restart();
        system.emitting_ = true;
        // For example, 0.05 seconds runs as one step of 1/30 and one of about 0.0167. Zero or
        // negative time runs no step.
        for (float left = std::max(0.0f, seconds); left > 0; left -= kSimulationStep)
            system.Advance(std::min(left, kSimulationStep));
        // Left paused, so frames do not move it and a later Play continues from this point instead
        // of restarting.
        system.playing_ = false;
        system.paused_ = true;
    });
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) {
        // Particles over the limit are dropped, not saved for later. A negative maxParticles
        // counts as zero.
        if (static_cast<int>(births_.size()) >= std::clamp(maxParticles, 0, kParticleLimit)) break;
        births_.push_back(age_);
        ++totalEmitted_;
    }
}

void ParticleSystem::Expire() {
    // Looking at the front is enough: age_ only grows between restarts and a restart empties the
    // queue, so the oldest birth comes first. The lifetime is read here, so changing it also
    // affects living particles.
    while (!births_.empty() && age_ - births_.front() >= startLifetime)
        births_.pop_front();
}

void ParticleSystem::Advance(float seconds) {
    if (seconds <= 0) return;
    age_ += seconds;
    // Expiry comes before emission so that dead particles free their places under the limit.
    Expire();
    if (!emitting_) {
        // Stopped emitting: the particles die out, then the system stops.
        if (births_.empty() && playing_) playing_ = false;
        return;
    }
    if (age_ < startDelay) return;
    time_ += seconds;
    if (!burstDone_) {
        burstDone_ = true;
        Emit(burstCount);
    }
    pendingEmission_ += std::max(0.0f, rateOverTime) * seconds;
    const int whole = detail::WholeCount(pendingEmission_);
    // The fraction is carried over so that low rates still emit. At 15 per second and steps of
    // 0.1, the first step has 1.5, emits 1 and keeps 0.5; the next has 2 and emits 2.
    pendingEmission_ = std::fmod(pendingEmission_, 1.0f);
    Emit(whole);
    if (time_ >= duration) {
        // A looping system keeps the overshoot, so 5.02 with a duration of 5 becomes 0.02, and its
        // burst fires again on the next step. A zero duration is treated as not looping, which
        // avoids a remainder by zero.
        if (looping && duration > 0) {
            time_ = std::fmod(time_, duration);
            burstDone_ = false;
        } else {
            time_ = duration;
            emitting_ = false;
        }
    }
}

void ParticleSystem::Update() {
    if (playing_) Advance(Time::deltaTime());
}

void ParticleSystem::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("duration", duration);
    visitor.Field("looping", looping);
    visitor.Field("playOnAwake", playOnAwake);
    visitor.Field("startDelay", startDelay);
    visitor.Field("startLifetime", startLifetime);
    visitor.Field("startSize", startSize);
    visitor.Field("startColor", startColor);
    visitor.Field("maxParticles", maxParticles);
    visitor.Field("rateOverTime", rateOverTime);
    visitor.Field("burstCount", burstCount);
    visitor.Field("renderer", renderer);
}

}  // namespace engine
