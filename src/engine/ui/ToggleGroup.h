#pragma once

// At most one toggle of a group on at a time; without allowSwitchOff, one always stays on.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"

namespace engine {

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    // The group's toggles (authored); registered when the group is enabled.
    std::vector<Ref<Toggle>> toggles;

    // Joins `toggle` to this group (leaving any other group). A toggle that is on turns the
    // others off.
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Turns every other toggle off.
    void NotifyToggleOn(Toggle* toggle);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    // Turns every toggle off, whether switching off is allowed or not.
    void SetAllTogglesOff();

    // The group `toggle` belongs to, or null.
    static ToggleGroup* GroupOf(const Toggle* toggle);
    // Sets or clears (null) the group of `toggle`.
    static void SetGroup(Toggle* toggle, ToggleGroup* group);

    void OnEnable() override;
    void OnDestroy() override;
    void Reflect(FieldVisitor& visitor) override;

private:
    struct Member {
        Ref<Toggle> toggle;
        Event<bool>::ListenerId listener = 0;
    };
    void OnToggleChanged(Toggle* toggle, bool isOn);
    Member* Find(const Toggle* toggle);

    std::vector<Member> members_;
    bool settingOff_ = false;
};

}  // namespace engine
