/*
 * Keeps keyframes sorted by time and evaluates them as a piecewise cubic. The constructor and
 * SetKeys sort, and AddKey preserves the order, which Evaluate relies on for its binary search. A
 * time outside the keys is first mapped into the keyed range by WrapTime; the end keys are then
 * answered directly and times between them go to Hermite.
 */
#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

namespace {
void SortByTime(std::vector<Keyframe>& keys) {
    // Stable, so keys sharing a time keep their given order; such duplicates are kept here, while
    // AddKey refuses them.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float Hermite(const Keyframe& k0, const Keyframe& k1, float time) {
    const float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    // s runs from 0 to 1 over the segment, so tangents, being slopes per unit of time, are scaled
    // by dt below. With flat keys (0, 0) and (2, 10), time 0.5 gives s = 0.25, h01 = 0.15625 and
    // the value 1.5625.
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * k0.outTangent * dt + h01 * k1.value + h11 * k1.inTangent * dt;
}
}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    SortByTime(keys_);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
    const float slope = (v1 - v0) / (t1 - t0);
    // With both inner tangents equal to the chord's slope the cubic reduces to a straight line.
    // The outer tangents belong to no segment, so they stay 0.
    return AnimationCurve({Keyframe(t0, v0, 0, slope), Keyframe(t1, v1, slope, 0)});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
    return AnimationCurve({Keyframe(t0, v0), Keyframe(t1, v1)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return Linear(t0, value, t1, value);
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    SortByTime(keys_);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    // The first key not earlier than the new one is both the only place to look for an equal time
    // and the place to insert.
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (at != keys_.end() && at->time == key.time) return -1;
    const auto index = at - keys_.begin();
    keys_.insert(at, key);
    return static_cast<int>(index);
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return;
    keys_.erase(keys_.begin() + index);
}

float AnimationCurve::WrapTime(float time) const {
    const float first = keys_.front().time;
    const float last = keys_.back().time;
    const float range = last - first;
    // Evaluate calls this just for times outside the keys, so a time not before the first is past
    // the last. With keys from 1 to 3, time 3.5 becomes 1.5 under Loop and 2.5 under PingPong.
    const WrapMode mode = time < first ? preWrapMode_ : postWrapMode_;
    if (range <= 0) return first;
    switch (mode) {
        case WrapMode::Loop:
            return first + Mathf::Repeat(time - first, range);
        case WrapMode::PingPong:
            return first + Mathf::PingPong(time - first, range);
        default:
            return std::clamp(time, first, last);
    }
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    // NaN and both infinities take the first key's value, since they cannot be placed in a
    // segment.
    if (keys_.size() == 1 || !std::isfinite(time)) return keys_.front().value;
    if (time < keys_.front().time || time > keys_.back().time) time = WrapTime(time);
    // Answering both ends here ensures that the search below finds a key with another before it.
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The segment whose end is the first key after `time`.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    return Hermite(*(next - 1), *next, time);
}

}  // namespace engine
