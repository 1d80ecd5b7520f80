#pragma once

// The in-app log viewer: a debugging aid whose visibility follows the configuration's openLog.
// While its object is active it keeps the most recent log lines and shows them in its text
// element, the way the phone app's console overlay does.

#include <deque>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"

namespace Brivok {

class InAppLogViewer : public engine::Component {
public:
    static constexpr std::size_t kLines = 200;

    // Where the lines are shown; may be absent (the lines are kept all the same).
    engine::Ref<engine::Text> console;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Reflect(engine::FieldVisitor& visitor) override;

    // The kept lines, oldest first.
    std::deque<std::string> Lines() const;

private:
    std::shared_ptr<engine::CaptureSink> sink_;
    std::deque<std::string> lines_;
};

}  // namespace Brivok
