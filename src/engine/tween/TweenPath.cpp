/*
 * Turns waypoints into cubic or straight segments and finds points on them by distance travelled.
 * Build must run before PointAt: it lays out segments_ and fills samples_ with running distances,
 * which PointAt searches to turn a share of the length into a segment and a parameter for
 * Evaluate. PathOrientation stands apart and turns a direction into a rotation.
 */
#include "engine/tween/TweenPath.h"

#include <algorithm>

namespace engine {

// At least one piece per segment, so Build never divides by zero.
TweenPath::TweenPath(PathType type, std::vector<Vector3> waypoints, int resolution)
    : type_(type), waypoints_(std::move(waypoints)), resolution_(std::clamp(resolution, 1, 1000)) {}

void TweenPath::Build(Vector3 start) {
    // Cleared first, so a path can be built again from another start.
    segments_.clear();
    samples_.clear();
    length_ = 0;
    if (type_ == PathType::CubicBezier) {
        Vector3 from = start;
        Vector3 outControl = start;
        for (std::size_t i = 0; i < waypoints_.size(); i += 3) {
            const Vector3 point = waypoints_[i];
            const Vector3 before = i + 1 < waypoints_.size() ? waypoints_[i + 1] : point;
            const Vector3 after = i + 2 < waypoints_.size() ? waypoints_[i + 2] : point;
            segments_.push_back({from, outControl, before, point});
            from = point;
            outControl = after;
        }
    } else {
        std::vector<Vector3> points;
        points.reserve(waypoints_.size() + 1);
        points.push_back(start);
        points.insert(points.end(), waypoints_.begin(), waypoints_.end());
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            // Mirrored outer points: for points at 0 and 10 alone, before is -10 and after is 20.
            const Vector3 before = i > 0 ? points[i - 1] : 2.0f * points[0] - points[1];
            const Vector3 after =
                i + 2 < points.size() ? points[i + 2] : 2.0f * points[i + 1] - points[i];
            segments_.push_back({points[i], before, after, points[i + 1]});
        }
    }
    // A straight segment's length is exact with one piece.
    const int pieces = type_ == PathType::Linear ? 1 : resolution_;
    samples_.push_back({0, 0, 0});
    for (std::uint32_t s = 0; s < segments_.size(); ++s) {
        Vector3 previous = segments_[s].p0;
        for (int k = 1; k <= pieces; ++k) {
            const float u = static_cast<float>(k) / static_cast<float>(pieces);
            const Vector3 point = Evaluate(segments_[s], u);
            length_ += glm::length(point - previous);
            samples_.push_back({length_, s, u});
            previous = point;
        }
    }
    // Added after sampling, so a path without waypoints keeps a single sample and PointAt gives
    // the start.
    if (segments_.empty()) segments_.push_back({start, start, start, start});
}

Vector3 TweenPath::Evaluate(const Segment& g, float u) const {
    switch (type_) {
        case PathType::Linear:
            return g.p0 + (g.p1 - g.p0) * u;
        case PathType::CatmullRom: {
            const float u2 = u * u;
            const float u3 = u2 * u;
            return 0.5f * ((2.0f * g.p0) + (-g.c0 + g.p1) * u +
                           (2.0f * g.c0 - 5.0f * g.p0 + 4.0f * g.p1 - g.c1) * u2 +
                           (-g.c0 + 3.0f * g.p0 - 3.0f * g.p1 + g.c1) * u3);
        }
        case PathType::CubicBezier: {
            const float v = 1 - u;
            return v * v * v * g.p0 + 3 * v * v * u * g.c0 + 3 * v * u * u * g.c1 +
                   u * u * u * g.p1;
        }
    }
    return g.p1;
}

Vector3 TweenPath::PointAt(float t) const {
    if (samples_.size() < 2) return segments_.empty() ? Vector3{} : segments_.back().p1;
    t = std::clamp(t, 0.0f, 1.0f);
    // With no length there is nothing to divide the way by, so the point stays at the start until
    // t reaches 1.
    if (length_ <= 0) return t < 1 ? segments_.front().p0 : segments_.back().p1;
    const float distance = t * length_;
    // The search skips the first sample, so the one before the hit exists. Distances never fall
    // along the list, as lower_bound needs.
    const auto it = std::lower_bound(samples_.begin() + 1, samples_.end(), distance,
                                     [](const Sample& s, float d) { return s.distance < d; });
    if (it == samples_.end()) return segments_.back().p1;
    const Sample& hi = *it;
    const Sample& lo = *(it - 1);
    const float span = hi.distance - lo.distance;
    const float share = span > 0 ? (distance - lo.distance) / span : 1.0f;
    // Across a joint, lo is the last sample of the segment before, so u starts at 0. Two straight
    // segments of 10 at t 0.75: distance 15 lies between 10 and 20, share 0.5, halfway along the
    // second.
    const float loU = lo.segment == hi.segment ? lo.u : 0.0f;
    return Evaluate(segments_[hi.segment], loU + (hi.u - loU) * share);
}

std::optional<Quaternion> PathOrientation(PathMode mode, Vector3 way) {
    constexpr float kDegrees = 57.2957795f;
    switch (mode) {
        case PathMode::Full3D: {
            if (glm::length(way) < 1e-6f) return std::nullopt;
            // Yaw is 0 along +z and 90 degrees along +x.
            const float yaw = std::atan2(way.x, way.z) * kDegrees;
            const float pitch =
                -std::atan2(way.y, std::sqrt(way.x * way.x + way.z * way.z)) * kDegrees;
            return math::Euler(pitch, yaw, 0);
        }
        case PathMode::TopDown2D:
            // Height is ignored here, so a way straight up or down gives no rotation.
            if (std::abs(way.x) < 1e-6f && std::abs(way.z) < 1e-6f) return std::nullopt;
            return math::Euler(0, std::atan2(way.x, way.z) * kDegrees, 0);
        case PathMode::Sidescroller2D:
            if (std::abs(way.x) < 1e-6f && std::abs(way.y) < 1e-6f) return std::nullopt;
            return math::Euler(0, 0, std::atan2(way.y, way.x) * kDegrees);
        case PathMode::Ignore:
        default:
            return std::nullopt;
    }
}

}  // namespace engine
