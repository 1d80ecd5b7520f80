// Fuzzes the skeleton export reader: any text must end in skeleton data or a FormatException,
// and the data must play: every animation set on a track and stepped past its end.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/anim/Skeleton.h"
#include "engine/core/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    try {
        auto skeleton = engine::SkeletonData::Parse(json, "fuzz.json");
        engine::AnimationState state(skeleton);
        int track = 0;
        for (const auto& animation : skeleton->animations()) {
            state.SetAnimation(track, animation.name, true);
            track = (track + 1) % engine::AnimationState::kMaxTracks;
        }
        for (int step = 0; step < 4; ++step)
            state.Update(0.5f);
    } catch (const engine::FormatException&) {
    }
    return 0;
}
