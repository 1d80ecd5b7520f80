#pragma once

// Small UI state switches content authors place on screens: objects shown by a toggle, an
// editable list of nodes, a group of images recoloured at once, and objects shown for one
// language only.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace Brivok {

// Shows `isOnShow` and hides `isOnHide` while the toggle is on, and the other way round.
class ToggleUtil : public engine::Component {
public:
    engine::Ref<engine::Toggle> toggle;
    std::vector<engine::Ref<engine::GameObject>> isOnShow;
    std::vector<engine::Ref<engine::GameObject>> isOnHide;

    void Start() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    void Apply(bool ison);
};

// An ordered, authored list of scene nodes.
class UIList : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> list;

    int GetLength() const { return static_cast<int>(list.size()); }
    void Add(engine::Transform* target) { list.emplace_back(target); }
    // Nothing outside 0 .. length - 1.
    void RemoveAt(int index);
    // Null outside 0 .. length - 1.
    engine::Transform* GetItem(int index) const;
    void Reflect(engine::FieldVisitor& visitor) override;
};

class ChangeImageColor : public engine::Component {
public:
    std::vector<engine::Ref<engine::Image>> images;
    engine::Color target = engine::Color::White();

    void ChangeColor();
    // Back to white.
    void Reset();
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    void Paint(const engine::Color& color);
};

enum class Language : int { English = 1, Portuguese = 2, Other = 3 };

// Shows its object only for one language: the stored choice "languageid" (default 2), read
// once before the first frame.
class ShowByLanguage : public engine::Component {
public:
    int languageId = 2;
    Language showOnLaungeId = Language::Portuguese;

    void Start() override;
    void Reflect(engine::FieldVisitor& visitor) override;
};

}  // namespace Brivok
