/*
 * Small value types for geometric queries: rays that normalise their direction whenever it is set,
 * and a box stored as centre and half size. The box derives its corners on demand, and its growing
 * operations go through SetMinMax or change the half size directly, so there is no cached state to
 * keep in step.
 */
#pragma once

// Rays and axis-aligned boxes, as scripts and ray casts use them.

#include <algorithm>

#include "engine/core/Math.h"

namespace engine {

// A half-line from `origin` along `direction`, which is kept at length 1 (zero stays zero).
class Ray {
public:
    Ray() = default;
    Ray(Vector3 origin, Vector3 direction) : origin_(origin) { SetDirection(direction); }
    Vector3 origin() const { return origin_; }
    void SetOrigin(Vector3 origin) { origin_ = origin; }
    Vector3 direction() const { return direction_; }
    void SetDirection(Vector3 direction) {
        // A direction of length 1e-5 or less becomes zero rather than being divided by a tiny
        // number; GetPoint then returns the origin for any finite distance.
        const float length = glm::length(direction);
        direction_ = length > 1e-5f ? direction / length : Vector3(0);
    }
    // As the direction has unit length, distance is in the units of the coordinates; a negative
    // one lies behind the origin.
    Vector3 GetPoint(float distance) const { return origin_ + direction_ * distance; }

private:
    Vector3 origin_{0};
    Vector3 direction_{0, 0, 1};
};

// The flat counterpart of Ray, except that its default direction is +x instead of +z.
class Ray2D {
public:
    Ray2D() = default;
    Ray2D(Vector2 origin, Vector2 direction) : origin_(origin) { SetDirection(direction); }
    Vector2 origin() const { return origin_; }
    void SetOrigin(Vector2 origin) { origin_ = origin; }
    Vector2 direction() const { return direction_; }
    void SetDirection(Vector2 direction) {
        const float length = glm::length(direction);
        direction_ = length > 1e-5f ? direction / length : Vector2(0);
    }
    Vector2 GetPoint(float distance) const { return origin_ + direction_ * distance; }

private:
    Vector2 origin_{0};
    Vector2 direction_{1, 0};
};

// An axis-aligned box by its centre and half its size.
struct Bounds {
    Vector3 center{0};
    Vector3 extents{0};

    Bounds() = default;
    Bounds(Vector3 centre, Vector3 size) : center(centre), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    void SetSize(Vector3 size) { extents = size * 0.5f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    // From (0,0,0) and (4,2,2) this gives extents (2,1,1) and centre (2,1,1). Each min component
    // should not exceed its max: negative extents make Contains false for every point.
    void SetMinMax(Vector3 min, Vector3 max) {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }
    // Edges included.
    bool Contains(Vector3 point) const {
        const Vector3 lo = min(), hi = max();
        return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y &&
               point.z >= lo.z && point.z <= hi.z;
    }
    // Boxes that only touch at a face, edge or corner count as intersecting.
    bool Intersects(const Bounds& other) const {
        const Vector3 lo = min(), hi = max(), olo = other.min(), ohi = other.max();
        return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z &&
               hi.z >= olo.z;
    }
    // Grows to take in `point`.
    void Encapsulate(Vector3 point) { SetMinMax(glm::min(min(), point), glm::max(max(), point)); }
    // A default box is the single point at the origin, so growing one always keeps the origin
    // inside; start from the first real box or point instead.
    void Encapsulate(const Bounds& other) {
        SetMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
    }
    // Grows by `amount` along every axis (half on each side).
    void Expand(float amount) { extents += Vector3(amount * 0.5f); }
    // A point inside the box comes back unchanged.
    Vector3 ClosestPoint(Vector3 point) const { return glm::clamp(point, min(), max()); }
    // Compares the floats exactly, without a tolerance.
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace engine
