#pragma once

// Particle systems as state: whether they play, how long they have, how many particles are
// alive (emitted at `rateOverTime` per second plus bursts, each living `startLifetime`
// seconds, at most `maxParticles`), and a renderer sorting order. Nothing moves; the
// renderer draws the alive count as small sprites.

#include <deque>
#include <string>
#include <vector>

#include "engine/anim/Skeleton.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class ParticleSystem : public Component {
public:
    enum class StopBehavior { StopEmitting = 0, StopEmittingAndClear = 1 };
    // However many `maxParticles` asks for, no system keeps more alive than this.
    static constexpr int kParticleLimit = 100'000;

    // Authored.
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0;
    float startLifetime = 5;
    float startSize = 1;
    Color startColor = Color::White();
    int maxParticles = 1000;
    float rateOverTime = 10;
    // Emitted at once at the start of each cycle.
    int burstCount = 0;
    RendererSettings renderer;

    // With children: every particle system below this one, in hierarchy order, too.
    void Play(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    // Removes every alive particle.
    void Clear(bool withChildren = true);
    // Runs `seconds` of the system at once (from time 0 when `restart`), leaving it paused.
    void Simulate(float seconds, bool withChildren = true, bool restart = true);
    // Emits `count` particles now.
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    bool isEmitting() const { return playing_ && emitting_; }
    // Time in the current cycle.
    float time() const { return time_; }
    // Alive particles: what the renderer draws.
    int particleCount() const { return static_cast<int>(births_.size()); }
    // Every particle emitted since the last restart.
    long long totalEmitted() const { return totalEmitted_; }
    int sortingOrder() const { return renderer.sortingOrder; }

    void Awake() override;
    void Update() override;
    void Reflect(FieldVisitor& visitor) override;

private:
    template <class Fn>
    void ForSelfAndChildren(bool withChildren, Fn&& fn);
    void Restart();
    void Advance(float seconds);
    void Expire();

    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    float time_ = 0;  // in the current cycle
    float age_ = 0;   // since the last restart
    float pendingEmission_ = 0;
    bool burstDone_ = false;
    std::deque<float> births_;  // ages at which the alive particles were born
    long long totalEmitted_ = 0;
};

}  // namespace engine
