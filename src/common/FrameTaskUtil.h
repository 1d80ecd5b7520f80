#pragma once

// A persistent single-instance component that hosts frame tasks for code without a component
// of its own (the scripts): tasks started here outlive scene changes.

#include <string_view>

#include "common/MonoSingleton.h"
#include "engine/core/FrameTask.h"

namespace Brivok {

class FrameTaskUtil : public MonoSingleton<FrameTaskUtil> {
public:
    // Starts the frame task registered on this component under `methodName`, with no
    // argument. An unknown name logs an error and returns the zero handle.
    engine::FrameTaskHandle StartFrameTask1(std::string_view methodName);
};

}  // namespace Brivok
