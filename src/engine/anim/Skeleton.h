#pragma once

// Skeletons: the data of a skeletal animation export (its JSON form), an animation state that
// plays the named animations on tracks with their events and completions, and two views that
// show a skeleton — in a canvas (SkeletonUIView) or in the world as a mesh with a renderer
// sorting order (SkeletonMeshView). Only what the shell asks about is kept: bones, slots,
// skins and attachment names, animations with their durations and events. Nothing deforms.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace engine {

struct SkeletonEventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// One event key of an animation.
struct SkeletonEventKey {
    float time = 0;
    SkeletonEventData event;
};

struct SkeletonAnimationData {
    std::string name;
    // The time of its last key (0 for an animation without keys).
    float duration = 0;
    std::vector<SkeletonEventKey> events;  // by time
};

struct SkeletonBoneData {
    std::string name;
    std::string parent;  // empty for the root
};

struct SkeletonSlotData {
    std::string name;
    std::string bone;
    std::string attachment;  // shown in the setup pose; empty for none
    Color color = Color::White();
};

struct SkeletonSkinData {
    std::string name;
    // (slot, attachment) pairs.
    std::vector<std::pair<std::string, std::string>> attachments;
};

class SkeletonData {
public:
    // Limits on what one export may hold.
    static constexpr std::size_t kMaxBytes = 16u << 20;
    static constexpr std::size_t kMaxItems = 100'000;

    // Reads the JSON export. Throws FormatException naming `source` for text that is not
    // JSON, not an export (no "bones" list), a member of the wrong kind, or an export past
    // the limits above.
    static std::shared_ptr<const SkeletonData> Parse(std::string_view json,
                                                     std::string_view source);

    const std::string& name() const { return name_; }
    float width() const { return width_; }
    float height() const { return height_; }
    const std::vector<SkeletonBoneData>& bones() const { return bones_; }
    const std::vector<SkeletonSlotData>& slots() const { return slots_; }
    const std::vector<SkeletonSkinData>& skins() const { return skins_; }
    const std::vector<SkeletonEventData>& events() const { return events_; }
    const std::vector<SkeletonAnimationData>& animations() const { return animations_; }
    // By exact name; null when there is none.
    const SkeletonAnimationData* FindAnimation(std::string_view name) const;

private:
    friend class SkeletonDataReader;
    std::string name_;
    float width_ = 0;
    float height_ = 0;
    std::vector<SkeletonBoneData> bones_;
    std::vector<SkeletonSlotData> slots_;
    std::vector<SkeletonSkinData> skins_;
    std::vector<SkeletonEventData> events_;
    std::vector<SkeletonAnimationData> animations_;
};

// What one track plays.
struct TrackEntry {
    int track = 0;
    const SkeletonAnimationData* animation = nullptr;  // null: the empty animation
    bool loop = false;
    float time = 0;   // since the entry began (delay included)
    float delay = 0;  // before it starts (queued entries)
    float mixDuration = 0;
    float timeScale = 1;
    int completedLoops = 0;
    std::function<void(TrackEntry&)> Complete;
    std::function<void(TrackEntry&, const SkeletonEventData&)> Event;

    const std::string& animationName() const;
    // Time inside the animation (looped, or held at its end).
    float animationTime() const;
    bool isEmpty() const { return animation == nullptr; }
};

// Plays animations of one skeleton's data on numbered tracks. Events fire when their key's
// time is passed; Complete fires each time an animation reaches its end (every loop for a
// looping one). Callbacks: the entry's own, then the state's.
class AnimationState {
public:
    static constexpr int kMaxTracks = 64;

    explicit AnimationState(std::shared_ptr<const SkeletonData> data = nullptr);
    void SetData(std::shared_ptr<const SkeletonData> data);
    const SkeletonData* data() const { return data_.get(); }

    // Replaces what the track plays. Throws ArgumentException "animation not found: <name>"
    // for a name the data does not have, and for a track outside [0, kMaxTracks).
    TrackEntry& SetAnimation(int track, std::string_view name, bool loop);
    // Queues an animation after the current one (after `delay` seconds of it, or at its end
    // when `delay` <= 0). Same errors as SetAnimation.
    TrackEntry& AddAnimation(int track, std::string_view name, bool loop, float delay);
    // The empty animation: the track shows nothing of its own from now on.
    TrackEntry& SetEmptyAnimation(int track, float mixDuration);
    void ClearTrack(int track);
    void ClearTracks();
    // The entry a track plays, or null for a track never set (or cleared).
    TrackEntry* GetCurrent(int track);
    const TrackEntry* GetCurrent(int track) const;
    int trackCount() const { return static_cast<int>(tracks_.size()); }

    // Advances every track by `delta` seconds (times the state's time scale).
    void Update(float delta);
    float timeScale = 1;

    std::function<void(TrackEntry&)> Complete;
    std::function<void(TrackEntry&, const SkeletonEventData&)> Event;

private:
    struct Track {
        std::optional<TrackEntry> current;
        std::vector<TrackEntry> queue;
        // Grows whenever the current entry is replaced or cleared, so that a step notices a
        // callback that did so.
        std::uint64_t generation = 0;
    };
    const SkeletonAnimationData& Require(std::string_view name) const;
    Track& TrackAt(int track);
    void Advance(Track& track, float delta);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<Track> tracks_;
};

// The skeleton behind a view: its data (read from a text asset holding the JSON export), its
// animation state and its colour.
class SkeletonInstance {
public:
    // Reads the data on first use; logs an error and stays empty on bad data.
    const SkeletonData* data();
    AnimationState& state();
    const AnimationState& state() const {
        Load();
        return state_;
    }
    Ref<TextAsset> skeletonJson;
    Color color = Color::White();
    float timeScale = 1;
    // The animation a freshly loaded skeleton starts on track 0 (empty: none).
    std::string startingAnimation;
    bool startingLoop = true;
    // The pictures of the attachments, each named after the attachment it shows (as an
    // atlas names its regions). The renderer draws a slot's attachment with the picture of
    // that name; a skeleton without any shows as a labelled box.
    std::vector<Ref<Sprite>> attachmentImages;
    // The picture named `attachment`, or null.
    Sprite* FindAttachmentImage(std::string_view attachment) const;

    void Update(float delta);
    // Gives data made in code (tests, tools) instead of a text asset.
    void SetData(std::shared_ptr<const SkeletonData> data);

private:
    // Reading the export is not a change anyone sees: it happens on first use, even const.
    void Load() const;
    mutable std::shared_ptr<const SkeletonData> data_;
    mutable AnimationState state_;
    mutable bool loaded_ = false;
};

// A skeleton drawn inside a canvas.
class SkeletonUIView : public Graphic {
public:
    SkeletonInstance skeleton;

    engine::AnimationState& state() { return skeleton.state(); }
    const SkeletonData* skeletonData() { return skeleton.data(); }
    // The name of what track `track` plays ("" for none or the empty animation).
    std::string CurrentAnimation(int track = 0) const;

    void Update() override;
    void Reflect(FieldVisitor& visitor) override;
};

// How a world-space drawable sorts against the others.
struct RendererSettings {
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    bool enabled = true;
    // What it is drawn with: the colour and main texture of its material (none: plain).
    Ref<Material> material;
    void Reflect(FieldVisitor& visitor);
};

// A skeleton drawn in the world as a mesh.
class SkeletonMeshView : public Component {
public:
    SkeletonInstance skeleton;
    RendererSettings renderer;

    engine::AnimationState& state() { return skeleton.state(); }
    const SkeletonData* skeletonData() { return skeleton.data(); }
    std::string CurrentAnimation(int track = 0) const;
    int sortingOrder() const { return renderer.sortingOrder; }

    void Update() override;
    void Reflect(FieldVisitor& visitor) override;
};

}  // namespace engine
