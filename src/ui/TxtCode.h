#pragma once

// Rich text labels driven by the scripts: TxtCode fills one with the localised text of a key,
// through a lookup the scripts install; TextLinkProcess reports clicks on its links.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RichText.h"

namespace Brivok {

class TxtCode : public engine::Component {
public:
    // The lookup, shared by every label: the text for a key, or none to keep the label as is.
    static inline std::function<std::optional<std::string>(const std::string&)> OnGetLocalizeText;

    std::string key;

    // Sets the label to the lookup's text for `key`. Does nothing for an empty key or without
    // a lookup. A failure (no label, a failing lookup) is logged as "123" followed by its text
    // and leaves the label as it was; nothing propagates.
    void Localize();

    // Takes the label of its own object when none is set, then localises.
    void OnEnable() override;
    void Reflect(engine::FieldVisitor& visitor) override;

    engine::Ref<engine::RichText> textLabel;
};

class TextLinkProcess : public engine::Component, public engine::IPointerClickHandler {
public:
    // Called with the link's id and its visible text.
    std::function<void(const std::string&, const std::string&)> clickCallBack;
    std::string uiCamPath = "UICamera";

    // The label, and the object named uiCamPath, taken when the component is created. UI is
    // drawn without a camera in this engine, so the hit test is in screen space either way.
    void Awake() override;
    // Hit-tests the links at the primary pointer's present position.
    void OnPointerClick(engine::PointerEventData& e) override;
    void Reflect(engine::FieldVisitor& visitor) override;

    const engine::Ref<engine::GameObject>& cam() const { return cam_; }

private:
    engine::Ref<engine::RichText> ttp;
    engine::Ref<engine::GameObject> cam_;
};

}  // namespace Brivok
