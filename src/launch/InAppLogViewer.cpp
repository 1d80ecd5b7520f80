/*
 * Collects log lines through a sink that is registered only between OnEnable and OnDisable, and
 * once a frame moves them into a bounded list from which the console text is rebuilt.
 */
#include "launch/InAppLogViewer.h"

#include "engine/core/Reflect.h"

namespace Brivok {

void InAppLogViewer::OnEnable() {
    sink_ = std::make_shared<engine::CaptureSink>();
    engine::Debug::AddSink(sink_);
}

void InAppLogViewer::OnDisable() {
    if (sink_) engine::Debug::RemoveSink(sink_);
    sink_.reset();
}

// Lines logged on any thread arrive in the sink; the main thread moves them here once a frame.
void InAppLogViewer::Update() {
    if (!sink_) return;
    const auto entries = sink_->Take();
    if (entries.empty()) return;
    for (const engine::LogEntry& entry : entries) {
        lines_.push_back(std::string(engine::LogLevelName(entry.level)) + ": " + entry.message);
        // One line goes in and at most one goes out, so the list never stays above kLines: the
        // 201st line drops the first.
        if (lines_.size() > kLines) lines_.pop_front();
    }
    if (console) {
        std::string text;
        for (const std::string& line : lines_)
            text += line + "\n";
        console->SetText(std::move(text));
    }
}

std::deque<std::string> InAppLogViewer::Lines() const {
    return lines_;
}

void InAppLogViewer::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("console", console);
}

}  // namespace Brivok
