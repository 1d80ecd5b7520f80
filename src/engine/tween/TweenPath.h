#pragma once

// Paths through waypoints, travelled at constant speed.
//
// The path starts at a start point (where the moved object is when its tween begins) and
// passes through the waypoints in order:
//   Linear       straight segments;
//   CatmullRom   a Catmull-Rom spline through every point, the ends mirrored;
//   CubicBezier  waypoints come in groups of three: the point reached, the control point
//                before it and the control point after it (used by the next segment). A
//                segment's first control is the previous group's "after" control (the start
//                point for the first segment), its second the group's "before" control. A
//                group cut short at the end of the list takes the missing controls from its
//                point, so that segment is straight.
// Curved segments are split into `resolution` pieces (1 to 1000) to measure their length; the
// position at a share of the way is found on the real curve.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PathType : std::int32_t { Linear = 0, CatmullRom = 1, CubicBezier = 2 };
// How a path object turns along the path when its tween has a look-ahead (see
// Tween::SetLookAhead); without one it only moves.
enum class PathMode : std::int32_t { Ignore = 0, Full3D = 1, TopDown2D = 2, Sidescroller2D = 3 };

// The rotation that faces `way` as `mode` says (see Tween::SetLookAhead); none for Ignore or
// a way too short to tell.
std::optional<Quaternion> PathOrientation(PathMode mode, Vector3 way);

class TweenPath {
public:
    TweenPath() = default;
    TweenPath(PathType type, std::vector<Vector3> waypoints, int resolution);

    // Fixes the start point and measures the path.
    void Build(Vector3 start);
    // The point at share `t` of the path's length (clamped to [0, 1]).
    Vector3 PointAt(float t) const;
    float length() const { return length_; }
    PathType type() const { return type_; }
    int resolution() const { return resolution_; }
    const std::vector<Vector3>& waypoints() const { return waypoints_; }

private:
    struct Segment {
        Vector3 p0, c0, c1, p1;  // c0/c1: controls (Catmull-Rom: the outer points)
    };
    struct Sample {
        float distance;
        std::uint32_t segment;
        float u;
    };
    Vector3 Evaluate(const Segment& segment, float u) const;

    PathType type_ = PathType::Linear;
    std::vector<Vector3> waypoints_;
    int resolution_ = 10;
    std::vector<Segment> segments_;
    std::vector<Sample> samples_;
    float length_ = 0;
};

}  // namespace engine
