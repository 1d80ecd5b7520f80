#pragma once

// Runs the frame tasks of every component. Part of the frame loop; shell code starts and stops
// tasks through Component.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FrameTask.h"
#include "engine/core/Object.h"

namespace engine {

class Component;

class FrameTaskScheduler {
public:
    FrameTaskScheduler();
    ~FrameTaskScheduler();

    // Runs the task's first step now. Returns the zero handle when it ended in that step.
    FrameTaskHandle Start(Component& owner, std::unique_ptr<IEnumerator> task, std::string name);
    bool IsRunning(FrameTaskHandle handle) const;
    void Stop(FrameTaskHandle handle);
    void StopNamed(const Component& owner, std::string_view name);
    void StopAll(const Component& owner);
    void StopEverything();
    std::size_t runningCount() const;

    // The frame loop's resume points.
    void ResumeFrameWaits();  // next-frame, time and condition waits
    void ResumeFixedTickWaits();
    void ResumeEndOfFrameWaits();

private:
    struct Task;

    void Advance(Task& task);
    void Park(Task& task, YieldInstruction instruction);
    void Finish(Task& task);
    void Stop(Task& task);
    template <class Ready>
    void ResumeWhere(Ready ready);
    void Compact();

    std::vector<std::unique_ptr<Task>> tasks_;
    std::uint64_t lastId_ = 0;
    std::size_t finished_ = 0;
    int passDepth_ = 0;
};

}  // namespace engine
