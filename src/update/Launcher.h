#pragma once

// What the update manager knows of the launcher, which lives in the layer above: its scene
// object holds the update manager, and the scripts reach its restart through the manager.

#include "engine/core/Component.h"
#include "engine/core/FrameTask.h"

namespace Brivok {

class Launcher : public engine::Component {
public:
    // Shows the loading screen, tears the scripts and every bundle down, and goes through the
    // first-start copy decision, the update check and the script start again.
    virtual engine::FrameTask Restar() = 0;
};

// A host on which scripts run frame tasks; the update manager holds one and never uses it.
class FrameTask_Runner : public engine::Component {};

}  // namespace Brivok
