/*
 * Places an object in space relative to its parent and edits the hierarchy that the game objects
 * own. Setters store local values and call Invalidate, which marks the subtree stale;
 * localToWorldMatrix rebuilds the matrix on the next read, asking the parent first. World setters
 * convert into the parent's space and then go through the local setters. World rotation and scale
 * are not cached: each read walks up the parents.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Strings.h"

namespace engine {

Transform::Transform() = default;

Transform* Transform::parent() const {
    GameObject* parentObject = gameObject()->parent();
    return parentObject ? parentObject->transform() : nullptr;
}

Transform* Transform::root() const {
    const Transform* current = this;
    while (Transform* up = current->parent())
        current = up;
    return const_cast<Transform*>(current);
}

// The walk starts at this transform, so it counts as its own child. A null ancestor gives false,
// because the loop ends before null is ever compared.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* current = this; current; current = current->parent()) {
        if (current == ancestor) return true;
    }
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* self = gameObject();
    GameObject* newParentObject = newParent ? newParent->gameObject() : nullptr;
    // Setting the same parent again changes nothing: sibling order stays and OnParentChanged is
    // not called.
    if (newParentObject == self->parent()) return;
    // Without this check the object could end up owning its own ancestor, and every walk up the
    // parents would loop forever.
    if (newParent && newParent->IsChildOf(this)) {
        throw InvalidOperationException("Cannot make '" + self->name() +
                                        "' a child of itself or of one of its children");
    }
    // World values come from the chain of parents, so they must be read before Detach changes it.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();

    // From here `owned` holds the object alone; it must be moved into a new list below or it would
    // be destroyed at the end of this call.
    std::unique_ptr<GameObject> owned = self->Detach();
    if (newParentObject) {
        self->parent_ = newParentObject;
        newParentObject->children_.push_back(std::move(owned));
        if (self->scene_ != newParentObject->scene_)
            self->SetSceneRecursive(newParentObject->scene_);
    } else {
        self->scene_->roots_.push_back(std::move(owned));
    }
    // The cached matrices of the subtree were built under the old parent. When local values are
    // kept, this is the only thing that makes them follow the new one.
    Invalidate();
    if (worldPositionStays) {
        const Transform* up = parent();
        const Quaternion parentRotation = up ? up->rotation() : Quaternion{1, 0, 0, 0};
        const Vector3 parentScale = up ? up->lossyScale() : Vector3{1, 1, 1};
        localPosition_ = up ? up->InverseTransformPoint(worldPosition) : worldPosition;
        localRotation_ = glm::normalize(glm::inverse(parentRotation) * worldRotation);
        // Undoes the parent's scale per axis: world scale 2 under a parent scale of 4 gives local
        // 0.5. An axis the parent scales to zero cannot be undone, so the world value is kept
        // there instead of dividing by zero.
        auto divide = [](float value, float by) { return by == 0.0f ? value : value / by; };
        localScale_ = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                       divide(worldScale.z, parentScale.z)};
        Invalidate();
    }
    OnParentChanged(worldPositionStays);
    // An object at the root has no parent to switch it off, so its parent state counts as active.
    self->RefreshActiveInHierarchy(newParentObject ? newParentObject->activeInHierarchy() : true);
}

int Transform::childCount() const {
    return static_cast<int>(gameObject()->children().size());
}

Transform* Transform::GetChild(int index) const {
    const auto& children = gameObject()->children();
    if (index < 0 || index >= static_cast<int>(children.size())) {
        throw IndexOutOfRangeException("Transform child out of bounds: " + std::to_string(index) +
                                       " of " + std::to_string(children.size()));
    }
    return children[static_cast<std::size_t>(index)]->transform();
}

// Linear search through the parent's children, or the scene's roots for an object without a
// parent.
int Transform::GetSiblingIndex() const {
    const GameObject* self = gameObject();
    const auto& siblings = self->parent() ? self->parent()->children() : self->scene()->roots();
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == self) return static_cast<int>(i);
    }
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* self = gameObject();
    auto& siblings = self->parent_ ? self->parent_->children_ : self->scene_->roots_;
    const int current = GetSiblingIndex();
    const int target = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (current < 0 || current == target) return;
    auto from = siblings.begin() + current;
    auto to = siblings.begin() + target;
    // Rotating only the range between both places keeps the order of the others. In A B C D,
    // moving index 1 to 3 gives A C D B; moving index 3 to 1 gives A D B C.
    if (current < target) {
        std::rotate(from, from + 1, to + 1);
    } else {
        std::rotate(to, from, from + 1);
    }
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(INT32_MAX);
}

// Each round goes one level down, and the first child with a matching name wins. There is no
// backtracking: if that child lacks the rest of the path, a later sibling of the same name is not
// tried. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const std::string_view segment = strings::TakeSegment(path);
        const Transform* next = nullptr;
        for (const auto& child : current->gameObject()->children()) {
            if (child->name() == segment) {
                next = child->transform();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

void Transform::SetLocalPosition(Vector3 position) {
    AssignLocalPosition(position);
    OnLocalPositionSet();
}

void Transform::AssignLocalPosition(Vector3 position) {
    localPosition_ = position;
    Invalidate();
}

void Transform::SetLocalRotation(Quaternion rotation) {
    // Kept at unit length, since the matrix built from a longer or shorter quaternion would
    // distort the object.
    localRotation_ = glm::normalize(rotation);
    Invalidate();
}

void Transform::SetLocalScale(Vector3 scale) {
    localScale_ = scale;
    Invalidate();
}

Vector3 Transform::localEulerAngles() const {
    return math::EulerAngles(localRotation_);
}

void Transform::SetLocalEulerAngles(Vector3 degrees) {
    SetLocalRotation(math::Euler(degrees));
}

Vector3 Transform::position() const {
    return Vector3(localToWorldMatrix()[3]);
}

void Transform::SetPosition(Vector3 position) {
    const Transform* up = parent();
    SetLocalPosition(up ? up->InverseTransformPoint(position) : position);
}

// Parents multiply on the left, so the innermost rotation applies first. Working from quaternions
// instead of the matrix keeps scale out of the result.
Quaternion Transform::rotation() const {
    Quaternion result = localRotation_;
    for (const Transform* up = parent(); up; up = up->parent())
        result = up->localRotation_ * result;
    return result;
}

void Transform::SetRotation(Quaternion rotation) {
    const Transform* up = parent();
    SetLocalRotation(up ? glm::inverse(up->rotation()) * rotation : rotation);
}

Vector3 Transform::eulerAngles() const {
    return math::EulerAngles(rotation());
}

void Transform::SetEulerAngles(Vector3 degrees) {
    SetRotation(math::Euler(degrees));
}

// A plain product per axis. With a rotated child under an unevenly scaled parent the matrix can
// hold a shear that these three numbers cannot express.
Vector3 Transform::lossyScale() const {
    Vector3 result = localScale_;
    for (const Transform* up = parent(); up; up = up->parent())
        result *= up->localScale_;
    return result;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        Matrix4x4 local = glm::mat4_cast(localRotation_);
        // Scaling the columns of the rotation matrix makes points scale first, then rotate, then
        // move by the fourth column.
        local[0] *= localScale_.x;
        local[1] *= localScale_.y;
        local[2] *= localScale_.z;
        local[3] = Vector4(localPosition_, 1.0f);
        const Transform* up = parent();
        // The parent is brought up to date before this one is marked clean. Invalidate relies on
        // that: a clean child under a dirty parent would be missed by its early stop.
        world_ = up ? up->localToWorldMatrix() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vector3 Transform::TransformPoint(Vector3 point) const {
    return Vector3(localToWorldMatrix() * Vector4(point, 1.0f));
}

Vector3 Transform::InverseTransformPoint(Vector3 point) const {
    return Vector3(worldToLocalMatrix() * Vector4(point, 1.0f));
}

// Uses rotation alone, so position and scale do not affect a direction and its length is kept.
Vector3 Transform::TransformDirection(Vector3 direction) const {
    return rotation() * direction;
}

Vector3 Transform::InverseTransformDirection(Vector3 direction) const {
    return glm::inverse(rotation()) * direction;
}

void Transform::Invalidate() {
    // A dirty transform has only dirty descendants, so the walk stops at the first dirty one.
    if (worldDirty_) return;
    worldDirty_ = true;
    for (const auto& child : gameObject()->children())
        child->transform()->Invalidate();
}

}  // namespace engine
