#pragma once

// Renderers, skinned mesh renderers, lights and line renderers as state: what content authors
// set on them (sorting, materials, colours, widths, points, bones) and what follows from it
// (visibility, world bounds, line length). Nothing here draws; the presentation toolkit of the
// headless engine keeps them so that scripts and templates meet the members they expect.

#include <string>
#include <vector>

#include "engine/anim/Skeleton.h"
#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/core/Math.h"

namespace engine {

class Transform;

// What every renderer has: sorting, material, and bounds in world space.
class SceneRenderer : public Component {
public:
    RendererSettings renderer;
    // Bounds in the object's own space, before its transform.
    Bounds localBounds{Vector3(0.0f), Vector3(1.0f)};

    int sortingOrder() const { return renderer.sortingOrder; }
    void SetSortingOrder(int order) { renderer.sortingOrder = order; }
    const std::string& sortingLayerName() const { return renderer.sortingLayerName; }
    void SetSortingLayerName(std::string name) { renderer.sortingLayerName = std::move(name); }
    Material* material() const { return renderer.material.get(); }
    void SetMaterial(Material* material) { renderer.material = Ref<Material>(material); }
    // Enabled, on an active object, and drawing something.
    bool isVisible() const;
    // The local bounds through the object's transform (position and lossy scale).
    virtual Bounds bounds() const;

    void Reflect(FieldVisitor& visitor) override;
};

// A mesh deformed by bones: its bounds follow the bones it has.
class SkinnedMeshRenderer : public SceneRenderer {
public:
    Ref<Transform> rootBone;
    std::vector<Ref<Transform>> bones;
    // Bounds recomputed from the bones every time they are read, even off screen.
    bool updateWhenOffscreen = false;
    // Bones per vertex: 0 (automatic), 1, 2 or 4.
    int quality = 0;

    // The bones' world positions (those still alive), grown by the local bounds' extents
    // around the root bone; the plain renderer's bounds without bones.
    Bounds bounds() const override;
    int boneCount() const { return static_cast<int>(bones.size()); }

    void Reflect(FieldVisitor& visitor) override;
};

enum class LightType { Spot = 0, Directional = 1, Point = 2, Area = 3 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

// A light in the scene: its kind, colour, strength and reach, and how strongly it reaches a point.
class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;  // degrees, for spot lights
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1;
    // Only objects on these layers are lit (bit per layer).
    int cullingMask = -1;

    // How strongly the light reaches `point` (world space), 0 to `intensity`: directional
    // lights reach everything; point and spot lights fall off with the square of the distance
    // over `range` and end there; a spot light also ends outside its cone (along the object's
    // forward direction).
    float IntensityAt(Vector3 point) const;

    void Reflect(FieldVisitor& visitor) override;
};

// A line through points, with a width and a colour at each end.
class LineRenderer : public SceneRenderer {
public:
    static constexpr int kMaxPositions = 100'000;

    float startWidth = 1;
    float endWidth = 1;
    float widthMultiplier = 1;
    Color startColor = Color::White();
    Color endColor = Color::White();
    // Joins the last point back to the first.
    bool loop = false;
    // Points are in world space (otherwise in the object's own space).
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with points at the origin or drops the last ones. Throws ArgumentException below 0
    // or above kMaxPositions.
    void SetPositionCount(int count);
    // Throws ArgumentOutOfRangeException for an index outside [0, positionCount).
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, Vector3 position);
    // Replaces every point (and the count).
    void SetPositions(std::vector<Vector3> positions);
    const std::vector<Vector3>& GetPositions() const { return positions_; }
    // The width `t` of the way along (0 start, 1 end), multiplier included.
    float WidthAt(float t) const;
    // Sum of the segments' lengths, the closing one included when looping.
    float length() const;
    // The points' box in world space, grown by half the widest width.
    Bounds bounds() const override;

    void Reflect(FieldVisitor& visitor) override;

private:
    Vector3 WorldPoint(Vector3 point) const;
    std::vector<Vector3> positions_;
};

}  // namespace engine
