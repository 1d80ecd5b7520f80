#pragma once

// Position, rotation and scale of a scene object, relative to its parent. World values are
// derived from the chain of parents and cached until something on that chain changes.
// The hierarchy itself (parent, ordered children) belongs to the scene objects; a transform
// is its view in space.

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform : public Component {
public:
    Transform* parent() const;
    // Reparents the object (null: to the root of its scene). With `worldPositionStays` the
    // world position, rotation and scale are kept; otherwise the local values are.
    // Throws InvalidOperationException when `parent` is this transform or one of its children.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too

    int childCount() const;
    // Throws IndexOutOfRangeException for a bad index.
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the valid range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A child by name, or a path of names ("a/b/c"), inactive children included.
    Transform* Find(std::string_view path) const;

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 position);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion rotation);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 scale);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(Vector3 degrees);

    Vector3 position() const;
    void SetPosition(Vector3 position);
    Quaternion rotation() const;
    void SetRotation(Quaternion rotation);
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 degrees);
    Vector3 lossyScale() const;

    Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
    Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }
    Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(Vector3 point) const;
    Vector3 InverseTransformPoint(Vector3 point) const;
    Vector3 TransformDirection(Vector3 direction) const;
    Vector3 InverseTransformDirection(Vector3 direction) const;
    void Translate(Vector3 worldOffset) { SetPosition(position() + worldOffset); }

protected:
    Transform();
    // The local position changed through the public setters (not through layout).
    virtual void OnLocalPositionSet() {}
    // The parent changed; the local values are already those that the mode asked for.
    virtual void OnParentChanged(bool /*worldPositionStays*/) {}
    // Sets the local position without telling OnLocalPositionSet (layout code uses this).
    void AssignLocalPosition(Vector3 position);
    void Invalidate();

private:
    friend class GameObject;

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    mutable Matrix4x4 world_{1.0f};
    mutable bool worldDirty_ = true;
};

}  // namespace engine
