/*
 * Fills rich text labels from a shared lookup and passes clicks on their links to a callback.
 * Labels pull their text: the lookup is asked in OnEnable and whenever Localize is called.
 * Installing a lookup or changing the key therefore shows nothing until one of these runs.
 */
#include "ui/TxtCode.h"

#include <exception>

#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace Brivok {

void TxtCode::Localize() {
    try {
        if (key.empty() || !OnGetLocalizeText) return;
        const std::optional<std::string> text = OnGetLocalizeText(key);
        if (!text) return;
        // Tested after the lookup, so a missing label is reported only when there is text to put
        // in it.
        if (!textLabel) throw engine::NullReferenceException("TxtCode: no label to fill");
        textLabel->SetText(*text);
    } catch (const std::exception& e) {
        engine::Debug::LogError("123" + std::string(e.what()));
    }
}

void TxtCode::OnEnable() {
    if (!textLabel) textLabel = GetComponent<engine::RichText>();
    Localize();
}

void TxtCode::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("key", key);
    visitor.Field("textLabel", textLabel);
}

void TextLinkProcess::Awake() {
    ttp = GetComponent<engine::RichText>();
    cam_ = engine::GameObject::Find(uiCamPath);
}

void TextLinkProcess::OnPointerClick(engine::PointerEventData& e) {
    if (!ttp) return;
    const engine::EventSystem* events = engine::EventSystem::current();
    const engine::PointerEventData* primary = events ? events->pointer(0) : nullptr;
    // Pointer 0's current position is preferred; the event's own position serves when there is no
    // event system or no such pointer.
    const engine::Vector2 point = primary ? primary->position : e.position;
    const engine::RichText::Link* link = ttp->FindLinkAt(point);
    if (link && clickCallBack) {
        // Copies: the callback may change the label's text, which invalidates the link.
        const std::string href = link->href;
        const std::string label = link->label;
        clickCallBack(href, label);
    }
}

void TextLinkProcess::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("uiCamPath", uiCamPath);
}

}  // namespace Brivok
