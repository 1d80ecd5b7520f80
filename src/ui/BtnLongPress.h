#pragma once

// A button with separate click, release and long-press events. Holding past
// `pressDurationTime` and a further 0.1 s of frame time raises onPress once; a press that went
// past the threshold raises no click.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

namespace Brivok {

class BtnLongPress : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerExitHandler,
                     public engine::IPointerClickHandler {
public:
    float pressDurationTime = 1.0f;
    engine::Event<> onPress;
    engine::Event<> onClick;
    engine::Event<> onClickUp;

    bool isDown() const { return isDown_; }
    bool isPress() const { return isPress_; }

    void Start() override;
    void Update() override;
    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;
    void OnPointerClick(engine::PointerEventData& data) override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    // A button on the same object that is present and not interactable blocks clicks and
    // long presses.
    bool Blocked() const;

    engine::Ref<engine::Button> btn;
    bool isDown_ = false;
    bool isPress_ = false;
    float downTime = 0;
    // Left partly used by a hold released between the threshold and onPress, as it always was.
    float timer = 0.1f;
};

}  // namespace Brivok
