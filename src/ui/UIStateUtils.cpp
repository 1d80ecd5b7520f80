/*
 * Switches the state of authored objects: visibility by toggle or language, image colours, and a
 * list of nodes. ToggleUtil follows its toggle through a listener, while ShowByLanguage decides
 * once in Start. Empty references in the object and image lists are skipped.
 */
#include "ui/UIStateUtils.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/platform/PlayerPrefs.h"

namespace Brivok {

void ToggleUtil::Start() {
    if (!toggle) return;
    // The listener holds a Ref and tests it at each call, because the toggle can outlive this
    // component.
    toggle->onValueChanged.AddListener([self = engine::Ref<ToggleUtil>(this)](bool ison) {
        if (self) self->Apply(ison);
    });
    // Brings the objects in line with the toggle's present state without waiting for a change.
    Apply(toggle->isOn());
}

void ToggleUtil::Apply(bool ison) {
    for (const auto& object : isOnShow) {
        if (object) object->SetActive(ison);
    }
    for (const auto& object : isOnHide) {
        if (object) object->SetActive(!ison);
    }
}

void ToggleUtil::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("toggle", toggle);
    visitor.Field("isOnShow", isOnShow);
    visitor.Field("isOnHide", isOnHide);
}

void UIList::RemoveAt(int index) {
    if (index < 0 || index >= GetLength()) return;
    list.erase(list.begin() + index);
}

engine::Transform* UIList::GetItem(int index) const {
    if (index < 0 || index >= GetLength()) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

void UIList::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("list", list);
}

void ChangeImageColor::Paint(const engine::Color& color) {
    for (const auto& image : images) {
        if (image) image->color = color;
    }
}

void ChangeImageColor::ChangeColor() {
    Paint(target);
}

void ChangeImageColor::Reset() {
    Paint(engine::Color::White());
}

void ChangeImageColor::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("images", images);
    visitor.Field("target", target);
}

void ShowByLanguage::Start() {
    // A stored choice replaces the authored languageId; without one the authored value stands.
    if (engine::PlayerPrefs::HasKey("languageid")) {
        languageId = engine::PlayerPrefs::GetInt("languageid");
    }
    // A languageId of 2 matches Portuguese and keeps such an object active; a stored 1 would
    // deactivate it.
    gameObject()->SetActive(static_cast<int>(showOnLaungeId) == languageId);
}

void ShowByLanguage::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("languageId", languageId);
    visitor.Field("showOnLaungeId", showOnLaungeId);
}

}  // namespace Brivok
