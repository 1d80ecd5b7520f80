/*
 * Answers questions about renderers, lights and lines from their stored fields and the object's
 * transform, drawing nothing. Boxes, lengths and light strengths are worked out anew on each call,
 * so there is no cache to refresh after a field changes. The bounds of skinned meshes and lines
 * both collect world points, box them with one shared helper and then pad the box. Line points can
 * change only through setters that keep their number within the limit.
 */
#include "engine/anim/SceneRenderers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// Needs at least one point, as it starts from the first one; starting from an empty box at the
// origin would stretch the result to include the origin.
Bounds Around(const std::vector<Vector3>& points) {
    Bounds box(points.front(), Vector3(0.0f));
    for (const Vector3& point : points)
        box.Encapsulate(point);
    return box;
}

}  // namespace

bool SceneRenderer::isVisible() const {
    return renderer.enabled && isActiveAndEnabled();
}

// The centre goes through the whole transform, but the size takes only the scale. The absolute
// value keeps a mirrored object's size positive: size 1 under scale (2, -3, 1) gives (2, 3, 1).
Bounds SceneRenderer::bounds() const {
    const Transform* t = transform();
    const Vector3 scale = glm::abs(t->lossyScale());
    return Bounds(t->TransformPoint(localBounds.center), localBounds.size() * scale);
}

void SceneRenderer::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    renderer.Reflect(visitor);
    visitor.Field("localBoundsCenter", localBounds.center);
    visitor.Field("localBoundsExtents", localBounds.extents);
}

Bounds SkinnedMeshRenderer::bounds() const {
    std::vector<Vector3> points;
    for (const Ref<Transform>& bone : bones) {
        if (const Transform* t = bone.get()) points.push_back(t->position());
    }
    // The root counts as one more point, so a root alone is enough to avoid the fallback below.
    if (const Transform* root = rootBone.get()) points.push_back(root->position());
    if (points.empty()) return SceneRenderer::bounds();
    Bounds box = Around(points);
    // Extents are half sizes, so each side moves out by that much: bones at x 0 and 4 with an
    // extent of 0.5 span -0.5 to 4.5.
    box.extents += localBounds.extents;
    return box;
}

void SkinnedMeshRenderer::Reflect(FieldVisitor& visitor) {
    SceneRenderer::Reflect(visitor);
    visitor.Field("rootBone", rootBone);
    visitor.Field("bones", bones);
    visitor.Field("updateWhenOffscreen", updateWhenOffscreen);
    visitor.Field("quality", quality);
}

float Light::IntensityAt(Vector3 point) const {
    if (!isActiveAndEnabled()) return 0;
    // Tested before the range, which does not limit a directional light.
    if (type == LightType::Directional) return intensity;
    if (range <= 0) return 0;
    const Vector3 offset = point - transform()->position();
    const float distance = glm::length(offset);
    if (distance >= range) return 0;
    // At the light's own position there is no direction to compare, and the division would be by
    // zero, so the cone test is skipped.
    if (type == LightType::Spot && distance > 1e-6f) {
        const float cosine = glm::dot(offset / distance, transform()->forward());
        // The angle spans the whole cone, so 30 degrees allows 15 to either side of forward. A
        // wider angle has a smaller cosine, hence the less-than test.
        const float halfAngle = Mathf::Clamp(spotAngle, 0.0f, 179.0f) * 0.5f * Mathf::Deg2Rad;
        if (cosine < std::cos(halfAngle)) return 0;
    }
    // With intensity 2 and range 10, a point 5 away has share 0.5 and gets 2 * (1 - 0.25) = 1.5.
    const float share = distance / range;
    return intensity * (1.0f - share * share);
}

void Light::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("type", type);
    visitor.Field("color", color);
    visitor.Field("intensity", intensity);
    visitor.Field("range", range);
    visitor.Field("spotAngle", spotAngle);
    visitor.Field("shadows", shadows);
    visitor.Field("shadowStrength", shadowStrength);
    visitor.Field("cullingMask", cullingMask);
}

void LineRenderer::SetPositionCount(int count) {
    if (count < 0 || count > kMaxPositions) {
        throw ArgumentException("LineRenderer.positionCount: " + std::to_string(count) +
                                " is not between 0 and " + std::to_string(kMaxPositions));
    }
    // The range check has to come first, since a negative count would become a huge size in this
    // cast.
    positions_.resize(static_cast<std::size_t>(count), Vector3(0.0f));
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        throw IndexOutOfRangeException("LineRenderer: no position " + std::to_string(index) +
                                       " of " + std::to_string(positionCount()));
    }
    return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    GetPosition(index);  // checks the index
    positions_[static_cast<std::size_t>(index)] = position;
}

void LineRenderer::SetPositions(std::vector<Vector3> positions) {
    if (positions.size() > static_cast<std::size_t>(kMaxPositions)) {
        throw ArgumentException("LineRenderer.SetPositions: more than " +
                                std::to_string(kMaxPositions) + " positions");
    }
    positions_ = std::move(positions);
}

float LineRenderer::WidthAt(float t) const {
    return Mathf::Lerp(startWidth, endWidth, t) * widthMultiplier;
}

float LineRenderer::length() const {
    float total = 0;
    for (std::size_t i = 1; i < positions_.size(); ++i)
        total += glm::distance(WorldPoint(positions_[i - 1]), WorldPoint(positions_[i]));
    // With just two points the closing segment would count the same stretch twice. Points forming
    // a 3-4-5 triangle measure 7 open and 12 looped.
    if (loop && positions_.size() > 2)
        total += glm::distance(WorldPoint(positions_.back()), WorldPoint(positions_.front()));
    return total;
}

Vector3 LineRenderer::WorldPoint(Vector3 point) const {
    return useWorldSpace ? point : transform()->TransformPoint(point);
}

Bounds LineRenderer::bounds() const {
    if (positions_.empty()) return Bounds(transform()->position(), Vector3(0.0f));
    std::vector<Vector3> points;
    points.reserve(positions_.size());
    for (const Vector3& point : positions_)
        points.push_back(WorldPoint(point));
    Bounds box = Around(points);
    // Half the wider end, as the line reaches that far to each side of its points: widths 1 and 3
    // with multiplier 2 add 3.
    box.extents += Vector3(std::max(std::abs(startWidth), std::abs(endWidth)) *
                           std::abs(widthMultiplier) * 0.5f);
    return box;
}

void LineRenderer::Reflect(FieldVisitor& visitor) {
    SceneRenderer::Reflect(visitor);
    visitor.Field("startWidth", startWidth);
    visitor.Field("endWidth", endWidth);
    visitor.Field("widthMultiplier", widthMultiplier);
    visitor.Field("startColor", startColor);
    visitor.Field("endColor", endColor);
    visitor.Field("loop", loop);
    visitor.Field("useWorldSpace", useWorldSpace);
    visitor.Field("positions", positions_);
}

}  // namespace engine
