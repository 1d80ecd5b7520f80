/*
 * Turns a skeleton's JSON export into shared read-only data and plays its animations as time,
 * events and completions, without posing any bones. The reader fills the data once; the animation
 * state then looks animations up by name and keeps raw pointers into that data, so the two must be
 * replaced together. Each track holds a current entry and a queue, and an update advances the
 * entry, fires its callbacks and then considers the next one. Callbacks may change the tracks, so
 * each track carries a generation number that tells a running step to stop. The views load the
 * data on first use and pass on frame time.
 */
#include "engine/anim/Skeleton.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Guarded.h"
#include "engine/core/Json.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

namespace engine {

// ---- reading the export --------------------------------------------------------------------

class SkeletonDataReader {
public:
    // Keeps a view of the source name for error messages, so that text must outlive the reader.
    SkeletonDataReader(std::string_view source) : source_(source) {}

    // Meant for one call per reader, since the item count is never reset. The size is checked
    // before parsing so that an oversized export costs no parse. Bones are the one required
    // section; the others may be missing and leave their lists empty.
    std::shared_ptr<const SkeletonData> Read(std::string_view json) {
        if (json.size() > SkeletonData::kMaxBytes) Bad("the export is larger than 16 MiB");
        rapidjson::Document document;
        if (std::string error = engine::json::ParseFirstValue(document, json); !error.empty()) Bad(error);
        if (!document.IsObject()) Bad("the export is not a JSON object");
        auto data = std::make_shared<SkeletonData>();
        data_ = data.get();
        if (const auto* skeleton = Object(document, "skeleton")) {
            data_->width_ = Number(*skeleton, "width", 0);
            data_->height_ = Number(*skeleton, "height", 0);
            data_->name_ = String(*skeleton, "name");
        }
        const auto* bones = engine::json::Member(document, "bones");
        if (!bones || !bones->IsArray()) Bad("the export has no \"bones\" list");
        ReadBones(*bones);
        if (const auto* slots = List(document, "slots")) ReadSlots(*slots);
        // Fetched without a type check because this section may be a list or an object.
        if (const auto* skins = engine::json::Member(document, "skins")) ReadSkins(*skins);
        // Events have to be read before animations, as each event key is looked up among the
        // declared events.
        if (const auto* events = Object(document, "events")) ReadEvents(*events);
        if (const auto* animations = Object(document, "animations")) ReadAnimations(*animations);
        return data;
    }

private:
    [[noreturn]] void Bad(const std::string& problem) const {
        throw FormatException(std::string(source_) + ": " + problem);
    }
    // One running total for the whole export, so many small lists reach the limit just as one
    // large list does. Callers count a list before copying it, which stops an excessive one early.
    void Count(std::size_t n) {
        items_ += n;
        if (items_ > SkeletonData::kMaxItems) Bad("the export holds too many items");
    }
    // A missing member gives null, which callers take as an absent section, while a member of the
    // wrong type fails the whole read.
    const rapidjson::Value* Object(const rapidjson::Value& parent, const char* name) const {
        const auto* value = engine::json::Member(parent, name);
        if (!value) return nullptr;
        if (!value->IsObject()) Bad(std::string("\"") + name + "\" is not an object");
        return value;
    }
    const rapidjson::Value* List(const rapidjson::Value& parent, const char* name) const {
        const auto* value = engine::json::Member(parent, name);
        if (!value) return nullptr;
        if (!value->IsArray()) Bad(std::string("\"") + name + "\" is not a list");
        return value;
    }
    std::string String(const rapidjson::Value& parent, const char* name) const {
        const auto* value = engine::json::Member(parent, name);
        // A missing member and an explicit null both read as empty text, which makes them the same
        // to callers.
        if (!value || value->IsNull()) return {};
        if (!value->IsString()) Bad(std::string("\"") + name + "\" is not a string");
        // Built with the stored length, so a zero character inside the text does not cut it short.
        return {value->GetString(), value->GetStringLength()};
    }
    float Number(const rapidjson::Value& parent, const char* name, float fallback) const {
        const auto* value = engine::json::Member(parent, name);
        if (!value) return fallback;
        if (!value->IsNumber()) Bad(std::string("\"") + name + "\" is not a number");
        return static_cast<float>(value->GetDouble());
    }
    std::string RequireName(const rapidjson::Value& item, const char* what) const {
        // Checked before any member is looked up, because only an object has members.
        if (!item.IsObject()) Bad(std::string("a ") + what + " is not an object");
        std::string name = String(item, "name");
        if (name.empty()) Bad(std::string("a ") + what + " has no name");
        return name;
    }

    void ReadBones(const rapidjson::Value& bones) {
        Count(bones.Size());
        // Braced initialisers run left to right, so the name check rejects an element that is not
        // an object before its parent is read. The parent stays a name and is not checked against
        // the other bones.
        for (const auto& bone : bones.GetArray())
            data_->bones_.push_back({RequireName(bone, "bone"), String(bone, "parent")});
    }

    void ReadSlots(const rapidjson::Value& slots) {
        Count(slots.Size());
        for (const auto& slot : slots.GetArray()) {
            SkeletonSlotData data{RequireName(slot, "slot"), String(slot, "bone"),
                                  String(slot, "attachment"), Color::White()};
            const std::string color = String(slot, "color");
            // A slot without a colour keeps the white set above.
            if (!color.empty()) data.color = HexColor(color);
            data_->slots_.push_back(std::move(data));
        }
    }

    // Reads two hex digits per channel and scales 0 to 255 down to 0 to 1. Six digits leave alpha
    // at its preset 1: "ff8000" gives 1, 128 / 255 (about 0.5), 0 and 1.
    Color HexColor(const std::string& text) const {
        if (text.size() != 8 && text.size() != 6) Bad("a colour is not rrggbbaa: " + text);
        float channels[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i * 2 < text.size(); ++i) {
            int value = 0;
            for (char c : text.substr(i * 2, 2)) {
                int digit = 0;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                else
                    Bad("a colour is not rrggbbaa: " + text);
                // The first digit of a pair ends up worth sixteen: "80" goes from 8 to 8 * 16 + 0
                // = 128.
                value = value * 16 + digit;
            }
            channels[i] = static_cast<float>(value) / 255.0f;
        }
        return {channels[0], channels[1], channels[2], channels[3]};
    }

    // Skins as a list of {name, attachments: {slot: {attachment: {...}}}}, or, in older
    // exports, an object {skinName: {slot: {attachment: {...}}}}.
    void ReadSkins(const rapidjson::Value& skins) {
        if (skins.IsArray()) {
            Count(skins.Size());
            for (const auto& skin : skins.GetArray()) {
                SkeletonSkinData data{RequireName(skin, "skin"), {}};
                if (const auto* attachments = Object(skin, "attachments"))
                    ReadAttachments(*attachments, data);
                data_->skins_.push_back(std::move(data));
            }
        } else if (skins.IsObject()) {
            Count(skins.MemberCount());
            for (const auto& skin : skins.GetObject()) {
                SkeletonSkinData data{skin.name.GetString(), {}};
                if (!skin.value.IsObject()) Bad("a skin is not an object");
                ReadAttachments(skin.value, data);
                data_->skins_.push_back(std::move(data));
            }
        } else {
            Bad("\"skins\" is neither a list nor an object");
        }
    }

    // Flattens the nested objects into pairs of slot name and attachment name; what an attachment
    // itself contains is not kept.
    void ReadAttachments(const rapidjson::Value& slots, SkeletonSkinData& skin) {
        for (const auto& slot : slots.GetObject()) {
            if (!slot.value.IsObject()) Bad("the attachments of a slot are not an object");
            Count(slot.value.MemberCount());
            for (const auto& attachment : slot.value.GetObject())
                skin.attachments.emplace_back(slot.name.GetString(), attachment.name.GetString());
        }
    }

    SkeletonEventData ReadEventValues(const rapidjson::Value& value, std::string name) const {
        SkeletonEventData event;
        event.name = std::move(name);
        const auto* integer = engine::json::Member(value, "int");
        // A number that is not an integer, or does not fit an int, leaves the default in place,
        // whereas a float or string of the wrong type fails the read.
        if (integer && integer->IsInt()) event.intValue = integer->GetInt();
        event.floatValue = Number(value, "float", 0);
        event.stringValue = String(value, "string");
        return event;
    }

    void ReadEvents(const rapidjson::Value& events) {
        Count(events.MemberCount());
        for (const auto& event : events.GetObject()) {
            if (!event.value.IsObject()) Bad("an event is not an object");
            data_->events_.push_back(ReadEventValues(event.value, event.name.GetString()));
        }
    }

    // Searches in declaration order, so the first of two events with the same name is the one
    // found. The pointer holds only while the event list does not grow, which is so once
    // animations are being read.
    const SkeletonEventData* FindEvent(std::string_view name) const {
        for (const auto& event : data_->events_) {
            if (event.name == name) return &event;
        }
        return nullptr;
    }

    void ReadAnimations(const rapidjson::Value& animations) {
        Count(animations.MemberCount());
        for (const auto& member : animations.GetObject()) {
            if (!member.value.IsObject()) Bad("an animation is not an object");
            SkeletonAnimationData animation;
            animation.name = member.name.GetString();
            // The export's key times decide the length: with a last bone key at 1.2 and an event
            // key at 1.5, the animation lasts 1.5.
            animation.duration = LastKeyTime(member.value);
            if (const auto* keys = List(member.value, "events")) ReadEventKeys(*keys, animation);
            data_->animations_.push_back(std::move(animation));
        }
    }

    void ReadEventKeys(const rapidjson::Value& keys, SkeletonAnimationData& animation) {
        Count(keys.Size());
        for (const auto& key : keys.GetArray()) {
            if (!key.IsObject()) Bad("an event key is not an object");
            const std::string name = String(key, "name");
            const SkeletonEventData* declared = FindEvent(name);
            if (!declared) Bad("an event key names an undeclared event: " + name);
            // Copies the declared event, so the overrides below change this key alone.
            SkeletonEventKey event{Number(key, "time", 0), *declared};
            // A key may override the declared values.
            if (const auto* integer = engine::json::Member(key, "int"); integer && integer->IsInt())
                event.event.intValue = integer->GetInt();
            if (engine::json::Member(key, "float")) event.event.floatValue = Number(key, "float", 0);
            if (engine::json::Member(key, "string")) event.event.stringValue = String(key, "string");
            animation.events.push_back(std::move(event));
        }
        // Playback fires keys in list order, so they must be sorted by time. The stable sort keeps
        // keys with equal times in the order of the export.
        std::stable_sort(animation.events.begin(), animation.events.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
    }

    // The latest "time" of any key anywhere below `animation`, walked without recursion.
    float LastKeyTime(const rapidjson::Value& animation) {
        // Starting from 0 gives an animation without timed keys a duration of 0, which playback
        // handles separately.
        float last = 0;
        // An explicit stack lets deeply nested input use heap memory instead of call stack. The
        // visiting order does not matter, as only the maximum is kept.
        std::vector<const rapidjson::Value*> pending{&animation};
        while (!pending.empty()) {
            const rapidjson::Value* value = pending.back();
            pending.pop_back();
            if (value->IsObject()) {
                for (const auto& member : value->GetObject()) {
                    if (member.name == "time" && member.value.IsNumber())
                        last = std::max(last, static_cast<float>(member.value.GetDouble()));
                    else if (member.value.IsObject() || member.value.IsArray())
                        pending.push_back(&member.value);
                }
            } else if (value->IsArray()) {
                Count(value->Size());
                for (const auto& element : value->GetArray()) {
                    if (element.IsObject() || element.IsArray()) pending.push_back(&element);
                }
            }
        }
        // Playback divides by the duration, so an infinite one is replaced by 0.
        return std::isfinite(last) ? last : 0.0f;
    }

    std::string_view source_;
    SkeletonData* data_ = nullptr;
    std::size_t items_ = 0;
};

std::shared_ptr<const SkeletonData> SkeletonData::Parse(std::string_view json,
                                                        std::string_view source) {
    return SkeletonDataReader(source).Read(json);
}

// The pointer leads into this data's own list and is valid as long as the data is. With duplicate
// names the first match wins.
const SkeletonAnimationData* SkeletonData::FindAnimation(std::string_view name) const {
    for (const auto& animation : animations_) {
        if (animation.name == name) return &animation;
    }
    return nullptr;
}

// ---- the animation state ------------------------------------------------------------------

const std::string& TrackEntry::animationName() const {
    // A static string, because the method returns a reference and needs something lasting to refer
    // to when there is no animation.
    static const std::string empty;
    return animation ? animation->name : empty;
}

float TrackEntry::animationTime() const {
    if (!animation) return 0;
    // Time spent in the delay does not count as played. With time 5.5, delay 0.5 and duration 2, 5
    // seconds were played: a looping entry stands at 1, any other stays at the end, 2.
    const float played = std::max(0.0f, time - delay);
    const float duration = animation->duration;
    if (duration <= 0) return 0;
    if (loop) return std::fmod(played, duration);
    return std::min(played, duration);
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

void AnimationState::SetData(std::shared_ptr<const SkeletonData> data) {
    data_ = std::move(data);
    // Entries point into the previous data, so none may outlive the switch.
    tracks_.clear();
}

const SkeletonAnimationData& AnimationState::Require(std::string_view name) const {
    const SkeletonAnimationData* animation = data_ ? data_->FindAnimation(name) : nullptr;
    if (!animation) throw ArgumentException("animation not found: " + std::string(name));
    return *animation;
}

// Gives the track for a change, creating it and any lower ones as needed: asking for track 2 first
// creates 0, 1 and 2.
AnimationState::Track& AnimationState::TrackAt(int track) {
    if (track < 0 || track >= kMaxTracks)
        throw ArgumentException("track out of range: " + std::to_string(track));
    // Never reallocated: a callback may set another track while one is being stepped.
    if (tracks_.capacity() < kMaxTracks) tracks_.reserve(kMaxTracks);
    if (static_cast<std::size_t>(track) >= tracks_.size())
        tracks_.resize(static_cast<std::size_t>(track) + 1);
    Track& t = tracks_[static_cast<std::size_t>(track)];
    // Tells an Advance running on this track that a callback has stepped in.
    ++t.generation;
    return t;
}

TrackEntry& AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    // Looked up before the track is touched, so an unknown name throws and leaves what is playing
    // as it was.
    const SkeletonAnimationData& animation = Require(name);
    Track& t = TrackAt(track);
    t.queue.clear();
    // A fresh entry, so time, loop count and callbacks of the previous one do not carry over. The
    // returned reference holds until the track's current entry is replaced.
    t.current = TrackEntry{};
    t.current->track = track;
    t.current->animation = &animation;
    t.current->loop = loop;
    return *t.current;
}

TrackEntry& AnimationState::AddAnimation(int track, std::string_view name, bool loop, float delay) {
    const SkeletonAnimationData& animation = Require(name);
    Track& t = TrackAt(track);
    TrackEntry entry;
    entry.track = track;
    entry.animation = &animation;
    entry.loop = loop;
    entry.delay = delay;
    // On an idle track the entry becomes current at once and keeps its delay, which then holds
    // back its own playback. A queued entry's delay is measured on the current entry's time
    // instead.
    if (!t.current) {
        t.current = std::move(entry);
        return *t.current;
    }
    // The returned reference goes stale when Update moves the entry out of the queue.
    t.queue.push_back(std::move(entry));
    return t.queue.back();
}

// Sets an entry without an animation: it gathers time but fires nothing. A queued entry without a
// delay replaces it on the next step, as its duration counts as 0.
TrackEntry& AnimationState::SetEmptyAnimation(int track, float mixDuration) {
    Track& t = TrackAt(track);
    t.queue.clear();
    t.current = TrackEntry{};
    t.current->track = track;
    t.current->mixDuration = mixDuration;
    return *t.current;
}

void AnimationState::ClearTrack(int track) {
    // A track that was never created has nothing to clear, so an index out of range is ignored
    // here, not thrown as in TrackAt.
    if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return;
    Track& t = tracks_[static_cast<std::size_t>(track)];
    t.current.reset();
    t.queue.clear();
    ++t.generation;
}

// Clears the tracks one by one instead of emptying the list, so their generations go on counting
// and a step in progress notices the change.
void AnimationState::ClearTracks() {
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        ClearTrack(static_cast<int>(i));
}

TrackEntry* AnimationState::GetCurrent(int track) {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return nullptr;
    auto& current = tracks_[static_cast<std::size_t>(track)].current;
    return current ? &*current : nullptr;
}

const TrackEntry* AnimationState::GetCurrent(int track) const {
    // The cast is sound because the other overload changes nothing.
    return const_cast<AnimationState*>(this)->GetCurrent(track);
}

void AnimationState::Update(float delta) {
    delta *= timeScale;
    // A zero or negative scale freezes the tracks: no time passes, no callbacks run and no queued
    // entry takes over.
    if (delta <= 0) return;
    // Callbacks may give the state other data; what this step reads stays alive.
    const std::shared_ptr<const SkeletonData> keep = data_;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        Track& track = tracks_[i];
        // Cleared tracks stay in the list without an entry.
        if (!track.current) continue;
        Advance(track, delta);
        // A queued entry follows when its turn comes (after the delay, or the end).
        if (!track.queue.empty() && track.current) {
            TrackEntry& current = *track.current;
            TrackEntry& next = track.queue.front();
            // The time is the current entry's total, loops included. A delay of 0.5 takes over at
            // 0.5; without one, the entry waits for the current animation's duration, so a looping
            // entry gives way after its first pass.
            const float due =
                next.delay > 0 ? next.delay : (current.animation ? current.animation->duration : 0);
            if (current.time >= due) {
                TrackEntry following = std::move(next);
                track.queue.erase(track.queue.begin());
                // The wait is already over; keeping the delay would make the entry wait a second
                // time. It starts at time 0, and what the step ran past the due time is not
                // carried over.
                following.delay = 0;
                track.current = std::move(following);
            }
        }
    }
}

// Moves the current entry forward and fires what lies between its old and new time. Callbacks run
// in the middle of the step, so the generation is compared after them before the entry is used
// again.
void AnimationState::Advance(Track& track, float delta) {
    TrackEntry& entry = *track.current;
    const std::uint64_t generation = track.generation;
    const float before = entry.time;
    entry.time += delta * entry.timeScale;
    if (!entry.animation) return;
    const SkeletonAnimationData& animation = *entry.animation;
    const float duration = animation.duration;
    // Both ends are measured from the end of the delay, so a step wholly inside the delay covers
    // nothing.
    const float from = std::max(0.0f, before - entry.delay);
    const float to = std::max(0.0f, entry.time - entry.delay);
    auto replaced = [&] { return track.generation != generation || !track.current; };
    auto fire = [&](const SkeletonEventData& event) {
        // Copies: a callback may replace this very entry.
        auto own = entry.Event;
        auto shared = Event;
        if (own) detail::Guarded([&] { own(entry, event); });
        // The entry's own callback goes first; if it replaced the entry, the shared one is
        // skipped, since its entry is gone.
        if (shared && !replaced()) detail::Guarded([&] { shared(entry, event); });
    };
    auto complete = [&] {
        // Counted before the callbacks, so they see a number that includes the pass just ended.
        ++entry.completedLoops;
        auto own = entry.Complete;
        auto shared = Complete;
        if (own) detail::Guarded([&] { own(entry); });
        if (shared && !replaced()) detail::Guarded([&] { shared(entry); });
    };
    if (duration <= 0) {
        // Without a length there are no passes to count, so the entry completes once after its
        // delay, even when looping.
        if (entry.completedLoops == 0 && to > 0) complete();
        return;
    }
    // Each pass of the animation crossed in this step: its events, then its end.
    const int firstPass = detail::WholeCount(static_cast<double>(from) / duration);
    const int lastPass = entry.loop ? detail::WholeCount(static_cast<double>(to) / duration) : 0;
    // The cap bounds the work when a very short animation meets a long step; passes beyond the
    // first 1000 are not fired.
    for (int pass = firstPass; pass <= lastPass && pass - firstPass < 1000; ++pass) {
        const float start = static_cast<float>(pass) * duration;
        for (const auto& key : animation.events) {
            const float at = start + key.time;
            // The start of the step is included and its end is not, so a key exactly on the border
            // between two steps fires once, in the later one.
            if (at >= from && at < to && (entry.loop || at <= duration)) fire(key.event);
            if (replaced()) return;
        }
        const float end = start + duration;
        // Here the step's end is included and its start is not, so a pass completes in the very
        // step that reaches its end and not again in the next.
        if (end > from && end <= to && (entry.loop || pass == 0)) complete();
        if (replaced()) return;
    }
}

// ---- the skeleton behind a view -------------------------------------------------------------

void SkeletonInstance::Load() const {
    if (loaded_) return;
    // Set before parsing, so a broken export is reported once and not parsed again on every
    // access.
    loaded_ = true;
    if (!skeletonJson) return;
    try {
        data_ = SkeletonData::Parse(skeletonJson->text(), skeletonJson->name());
        // The data is in place before the starting animation is looked up, so a wrong name there
        // is logged but leaves the skeleton usable.
        state_.SetData(data_);
        if (!startingAnimation.empty()) state_.SetAnimation(0, startingAnimation, startingLoop);
    } catch (const Exception& e) {
        Debug::LogError(DescribeException(e));
    }
}

const SkeletonData* SkeletonInstance::data() {
    Load();
    return data_.get();
}

// Loads first, so a caller never sees the state before the starting animation has been set.
AnimationState& SkeletonInstance::state() {
    Load();
    return state_;
}

Sprite* SkeletonInstance::FindAttachmentImage(std::string_view attachment) const {
    for (const Ref<Sprite>& image : attachmentImages) {
        // Empty references are skipped, and the first image with a matching name wins.
        if (Sprite* sprite = image.get(); sprite && sprite->name() == attachment) return sprite;
    }
    return nullptr;
}

void SkeletonInstance::SetData(std::shared_ptr<const SkeletonData> data) {
    // Marks loading as done, or the next access would load the JSON and replace the data given
    // here.
    loaded_ = true;
    data_ = std::move(data);
    state_.SetData(data_);
}

void SkeletonInstance::Update(float delta) {
    // Scales multiply on the way down: 0.02 seconds at a skeleton scale of 2, a state scale of 0.5
    // and an entry scale of 3 move the entry by 0.06.
    state().Update(delta * timeScale);
}

namespace {
// An idle track and an entry without an animation give the same empty name.
std::string CurrentOf(const AnimationState& state, int track) {
    const TrackEntry* entry = state.GetCurrent(track);
    return entry ? entry->animationName() : std::string();
}

// Shared by both views, so a field added here appears in each of them under the same name.
void ReflectSkeleton(FieldVisitor& visitor, SkeletonInstance& skeleton) {
    visitor.Field("skeletonJson", skeleton.skeletonJson);
    visitor.Field("skeletonColor", skeleton.color);
    visitor.Field("timeScale", skeleton.timeScale);
    visitor.Field("startingAnimation", skeleton.startingAnimation);
    visitor.Field("startingLoop", skeleton.startingLoop);
    visitor.Field("attachmentImages", skeleton.attachmentImages);
}
}  // namespace

// Asking for the name also triggers loading, so it reports the starting animation even before the
// first Update.
std::string SkeletonUIView::CurrentAnimation(int track) const {
    return CurrentOf(skeleton.state(), track);
}

void SkeletonUIView::Update() {
    skeleton.Update(Time::deltaTime());
}

void SkeletonUIView::Reflect(FieldVisitor& visitor) {
    Graphic::Reflect(visitor);
    ReflectSkeleton(visitor, skeleton);
}

// SceneRenderer calls this directly, which puts these fields beside its own, while
// SkeletonMeshView passes the settings on as a single field.
void RendererSettings::Reflect(FieldVisitor& visitor) {
    visitor.Field("sortingOrder", sortingOrder);
    visitor.Field("sortingLayerName", sortingLayerName);
    visitor.Field("enabled", enabled);
    visitor.Field("material", material);
}

std::string SkeletonMeshView::CurrentAnimation(int track) const {
    return CurrentOf(skeleton.state(), track);
}

void SkeletonMeshView::Update() {
    skeleton.Update(Time::deltaTime());
}

void SkeletonMeshView::Reflect(FieldVisitor& visitor) {
    Component::Reflect(visitor);
    ReflectSkeleton(visitor, skeleton);
    // Handed over as one named field, not spread among the skeleton's fields.
    visitor.Field("renderer", renderer);
}

}  // namespace engine
