#pragma once

// Animators as state: layers of named states, each a clip with a length, a loop flag and
// events at times. Playing a state starts it at a normalised time; the clock then runs with
// the frame and each event is handed, when its time is passed, to the components on the
// animator's object that take animation events.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class FieldVisitor;

// An event of a clip: the receiving function's name and its parameters.
struct AnimationEventData {
    float time = 0;  // seconds into the clip
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
    void Reflect(FieldVisitor& visitor);
};

struct AnimatorStateData {
    std::string name;
    float length = 1;  // seconds
    bool loop = false;
    float speed = 1;
    std::vector<AnimationEventData> events;
    void Reflect(FieldVisitor& visitor);
};

struct AnimatorLayerData {
    std::string name = "Base Layer";
    std::string defaultState;  // played when the animator starts; empty: none
    std::vector<AnimatorStateData> states;
    void Reflect(FieldVisitor& visitor);
};

// Implemented by components that take animation events (found on the animator's object).
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    // Returns true when the component has a function of that name (and ran it).
    virtual bool ReceiveAnimationEvent(const AnimationEventData& event) = 0;
};

class Animator : public Component {
public:
    std::vector<AnimatorLayerData> layers;
    float speed = 1;

    struct StateInfo {
        std::string name;          // empty: the layer plays nothing
        float normalizedTime = 0;  // whole passes plus the share of the current one
        float length = 0;
        bool loop = false;
    };

    // Plays `stateName` on `layer` from `normalizedTime` (0 = its beginning). With layer -1,
    // on whichever layer holds it, the first such. Logs a warning and does nothing for a name
    // no layer (or the given layer) has.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
    bool HasState(int layer, std::string_view stateName) const;
    StateInfo GetCurrentAnimatorStateInfo(int layer) const;
    bool IsInState(int layer, std::string_view stateName) const;
    int layerCount() const { return static_cast<int>(layers.size()); }

    void Start() override;
    void Update() override;
    void Reflect(FieldVisitor& visitor) override;

private:
    struct Playing {
        const AnimatorStateData* state = nullptr;
        float time = 0;  // seconds since the start of its first pass
    };
    const AnimatorStateData* Find(int layer, std::string_view name) const;
    void Advance(std::size_t layer, float delta);
    void Send(const AnimationEventData& event);

    std::vector<Playing> playing_;
};

}  // namespace engine
