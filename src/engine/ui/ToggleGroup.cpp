/*
 * Keeps a set of toggles exclusive by listening to each member's onValueChanged. Registering
 * records the toggle in members_ and in a shared map from toggle to group, through which a toggle
 * leaves its old group when it joins another. A change then arrives at OnToggleChanged, which
 * turns the others off or puts the last one back on. Those corrections raise further change
 * events, so the methods here can be re-entered.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"

namespace engine {

namespace {

// Which group each toggle belongs to, by the toggle's instance id.
std::unordered_map<std::int64_t, Ref<ToggleGroup>>& Groups() {
    static std::unordered_map<std::int64_t, Ref<ToggleGroup>> groups;
    return groups;
}

}  // namespace

ToggleGroup* ToggleGroup::GroupOf(const Toggle* toggle) {
    if (!toggle) return nullptr;
    auto it = Groups().find(toggle->GetInstanceID());
    if (it == Groups().end()) return nullptr;
    ToggleGroup* group = it->second.get();
    // The group is gone, so its stale entry is dropped on lookup.
    if (!group) Groups().erase(it);
    return group;
}

void ToggleGroup::SetGroup(Toggle* toggle, ToggleGroup* group) {
    if (!toggle) return;
    if (ToggleGroup* old = GroupOf(toggle); old && old != group) old->UnregisterToggle(toggle);
    if (group) group->RegisterToggle(toggle);
}

ToggleGroup::Member* ToggleGroup::Find(const Toggle* toggle) {
    for (Member& member : members_) {
        if (member.toggle.get() == toggle) return &member;
    }
    return nullptr;
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    if (!toggle || Find(toggle)) return;
    // The old group must let go before the map is written: UnregisterToggle erases the toggle's
    // entry and would otherwise remove the new one.
    if (ToggleGroup* old = GroupOf(toggle); old && old != this) old->UnregisterToggle(toggle);
    Groups()[toggle->GetInstanceID()] = this;
    Member member;
    member.toggle = toggle;
    // The listener holds Refs and tests both, so a change raised after either object is destroyed
    // does nothing.
    member.listener = toggle->onValueChanged.AddListener(
        [self = Ref<ToggleGroup>(this), target = Ref<Toggle>(toggle)](bool isOn) {
            if (self && target) self->OnToggleChanged(target.get(), isOn);
        });
    members_.push_back(member);
    // Runs after push_back so that AnyTogglesOn already counts this toggle while the others go
    // off; without allowSwitchOff they would otherwise be switched back on.
    if (toggle->isOn()) NotifyToggleOn(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    Member* member = Find(toggle);
    if (!member) return;
    if (Toggle* alive = member->toggle.get())
        alive->onValueChanged.RemoveListener(member->listener);
    // For a null toggle this removes every member whose toggle has been destroyed.
    std::erase_if(members_, [&](const Member& m) { return m.toggle.get() == toggle; });
    if (toggle) Groups().erase(toggle->GetInstanceID());
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle) {
    const auto members = members_;  // turning one off may re-enter
    for (const Member& member : members) {
        Toggle* other = member.toggle.get();
        if (other && other != toggle && other->isOn()) other->SetIsOn(false);
    }
}

void ToggleGroup::OnToggleChanged(Toggle* toggle, bool isOn) {
    if (isOn) {
        NotifyToggleOn(toggle);
    } else if (!allowSwitchOff && !settingOff_ && !AnyTogglesOn()) {
        // The last one on stays on.
        toggle->SetIsOn(true);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(members_.begin(), members_.end(),
                       [](const Member& m) { return m.toggle && m.toggle->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (const Member& member : members_) {
        if (member.toggle && member.toggle->isOn()) on.push_back(member.toggle.get());
    }
    return on;
}

void ToggleGroup::SetAllTogglesOff() {
    // Without the flag, turning off the last toggle that is on could make OnToggleChanged switch
    // it straight back on.
    settingOff_ = true;
    const auto members = members_;
    for (const Member& member : members) {
        if (member.toggle) member.toggle->SetIsOn(false);
    }
    settingOff_ = false;
}

void ToggleGroup::OnEnable() {
    for (const auto& toggle : toggles)
        RegisterToggle(toggle.get());
}

void ToggleGroup::OnDestroy() {
    // Iterates over a copy because UnregisterToggle erases from members_.
    const auto members = members_;
    for (const Member& member : members)
        UnregisterToggle(member.toggle.get());
}

void ToggleGroup::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("allowSwitchOff", allowSwitchOff);
    visitor.Field("toggles", toggles);
}

}  // namespace engine
