// What scripts reach of the engine's animation stand-ins: skeleton views and their animation
// state, particle systems, animators with their controllers, clips and state information,
// cameras, and animation curves with their keys.

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/Camera.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/GameObject.h"
#include "lua/LuaRegistry.h"

namespace {

using engine::AnimationCurve;
using engine::Animator;
using engine::Keyframe;
using engine::ParticleSystem;

// ---- curves ----
AnimationCurve MakeCurve(std::vector<Keyframe> keys) {
    // The list arrived by value, so it is moved into the curve and not copied a second time.
    return AnimationCurve(std::move(keys));
}
// Serves the constructor without arguments. A curve made this way gets its keys afterwards through
// AddKey.
AnimationCurve MakeEmptyCurve() {
    return AnimationCurve();
}
// C++ gives no address for a constructor, and Factory takes a function as its template argument,
// so each Keyframe constructor that scripts may use is wrapped in a plain function.
Keyframe MakeKey(float time, float value) {
    return Keyframe(time, value);
}
Keyframe MakeKeyWithTangents(float time, float value, float in, float out) {
    return Keyframe(time, value, in, out);
}
// Returns a copy of the key list. A script that edits the list it read leaves the curve as it was;
// AddKey and RemoveKey are the registered ways to change it.
std::vector<Keyframe> KeysOf(const AnimationCurve& curve) {
    return curve.keys();
}
int AddKeyAt(AnimationCurve& curve, float time, float value) {
    return curve.AddKey(time, value);
}

// ---- skeletons ----
void PlayOn(engine::SkeletonUIView& view, int track, std::string name, bool loop) {
    // The animation state belongs to the view and is not registered for scripts, so the track
    // calls go through the view itself.
    view.state().SetAnimation(track, name, loop);
}
void EmptyOn(engine::SkeletonUIView& view, int track, float mix) {
    view.state().SetEmptyAnimation(track, mix);
}
std::string CurrentOf(const engine::SkeletonUIView& view, int track) {
    return view.CurrentAnimation(track);
}
// The mesh view repeats the track functions of the UI view because each registered function is
// tied to one view type. A change to one set usually belongs in the other too, or the two script
// interfaces drift apart.
void MeshPlayOn(engine::SkeletonMeshView& view, int track, std::string name, bool loop) {
    view.state().SetAnimation(track, name, loop);
}
void MeshEmptyOn(engine::SkeletonMeshView& view, int track, float mix) {
    view.state().SetEmptyAnimation(track, mix);
}
std::string MeshCurrentOf(const engine::SkeletonMeshView& view, int track) {
    return view.CurrentAnimation(track);
}
// The colour is handed out by value. Changing one channel of the value read does not touch the
// skeleton; the script has to assign the whole colour back, which ends in SetUiColor.
engine::Color UiColorOf(const engine::SkeletonUIView& view) {
    return view.skeleton.color;
}
void SetUiColor(engine::SkeletonUIView& view, engine::Color color) {
    view.skeleton.color = color;
}
engine::Color MeshColorOf(const engine::SkeletonMeshView& view) {
    return view.skeleton.color;
}
void SetMeshColor(engine::SkeletonMeshView& view, engine::Color color) {
    view.skeleton.color = color;
}
// The order is kept on the view's renderer, which scripts do not see, so it appears to them as a
// property of the view.
int MeshOrderOf(const engine::SkeletonMeshView& view) {
    return view.renderer.sortingOrder;
}
void SetMeshOrder(engine::SkeletonMeshView& view, int order) {
    view.renderer.sortingOrder = order;
}

// ---- particles ----
void PlayAll(ParticleSystem& s) {
    // Play without an argument includes the child systems: the flag is the same one that the other
    // form exposes as withChildren.
    s.Play(true);
}
void StopAll(ParticleSystem& s) {
    // Includes the children and names no stop behaviour, so Stop's own default decides what
    // happens to particles already alive.
    s.Stop(true);
}
void StopClearing(ParticleSystem& s, bool withChildren, bool clear) {
    // The script's boolean is turned into the engine's enum, which is not registered. For example,
    // Stop(false, true) stops this system alone and removes its live particles, while Stop(true,
    // false) stops the children too and ends emission without clearing.
    s.Stop(withChildren, clear ? ParticleSystem::StopBehavior::StopEmittingAndClear
                               : ParticleSystem::StopBehavior::StopEmitting);
}
void ClearAll(ParticleSystem& s) {
    s.Clear(true);
}
void SimulateFor(ParticleSystem& s, float seconds) {
    // Both flags are fixed at true, so a script chooses nothing but the time.
    s.Simulate(seconds, true, true);
}
int ParticleOrderOf(const ParticleSystem& s) {
    return s.renderer.sortingOrder;
}
void SetParticleOrder(ParticleSystem& s, int order) {
    s.renderer.sortingOrder = order;
}

// ---- animators ----
void PlayState(Animator& a, std::string name) {
    // The three Play functions differ in how much the script decides; whatever a shorter form
    // leaves out is settled by Animator::Play.
    a.Play(name);
}
void PlayStateOn(Animator& a, std::string name, int layer) {
    a.Play(name, layer);
}
void PlayStateAt(Animator& a, std::string name, int layer, float normalizedTime) {
    a.Play(name, layer, normalizedTime);
}
std::string StateNameOf(const Animator& a, int layer) {
    return a.GetCurrentAnimatorStateInfo(layer).name;
}
float StateTimeOf(const Animator& a, int layer) {
    return a.GetCurrentAnimatorStateInfo(layer).normalizedTime;
}
// The layer comes first here, as in HasState, whereas the Play forms take the state name first.
bool InState(const Animator& a, int layer, std::string name) {
    return a.IsInState(layer, name);
}
// A snapshot by value: its time does not move on with the animator, so a script waiting for a
// state to finish has to ask again each time.
Animator::StateInfo StateInfoOf(const Animator& a, int layer) {
    return a.GetCurrentAnimatorStateInfo(layer);
}
bool StateIsNamed(const Animator::StateInfo& info, std::string_view name) {
    // A state without a name matches nothing, not even the empty string; a plain comparison would
    // answer true for IsName("").
    return !info.name.empty() && info.name == name;
}

// What drives an animator, as scripts see it: its name and the clips of its states, every
// layer's in order.
struct AnimatorController {
    std::string name;
    // Copies of the states' data, so the controller stays usable whatever later becomes of the
    // animator.
    std::vector<engine::AnimatorStateData> clips;
};
// Builds a new controller on every call. Since a property read ends here, a script that loops over
// the clips does better to read runtimeAnimatorController once and keep it; changes to the result
// do not reach the animator.
AnimatorController ControllerOf(const Animator& a) {
    // An animator without a game object gives an empty name instead of following a null pointer.
    AnimatorController controller{a.gameObject() ? a.gameObject()->name() : std::string(), {}};
    // Appending layer after layer keeps the order: with two states in the first layer and three in
    // the second, the list has five clips and the second layer starts at the third.
    for (const engine::AnimatorLayerData& layer : a.layers)
        controller.clips.insert(controller.clips.end(), layer.states.begin(), layer.states.end());
    return controller;
}
// The reference points into the controller, so it is valid no longer than the controller itself.
const std::vector<engine::AnimatorStateData>& ClipsOf(const AnimatorController& controller) {
    return controller.clips;
}
const std::string& ControllerName(const AnimatorController& controller) {
    return controller.name;
}
// A clip is a state's timeline: its name, length, loop flag and events.
const std::string& ClipName(const engine::AnimatorStateData& clip) {
    return clip.name;
}
float ClipLength(const engine::AnimatorStateData& clip) {
    return clip.length;
}
bool ClipLoops(const engine::AnimatorStateData& clip) {
    return clip.loop;
}
const std::vector<engine::AnimationEventData>& ClipEvents(const engine::AnimatorStateData& clip) {
    return clip.events;
}

}  // namespace

// Functions are passed as template arguments and the string lists name their parameters for
// scripts. Registering several functions under one name, as with Play and Stop, gives that name
// several forms, which differ here in their number of arguments.
BRIVOK_LUA_BINDINGS(Anim) {
    registry.ValueType<Keyframe>("Engine", "Keyframe")
        .Factory<&MakeKey>({"time", "value"})
        .Factory<&MakeKeyWithTangents>({"time", "value", "inTangent", "outTangent"})
        .Field<&Keyframe::time>("time")
        .Field<&Keyframe::value>("value")
        .Field<&Keyframe::inTangent>("inTangent")
        .Field<&Keyframe::outTangent>("outTangent");
    // The property "keys" has a getter and no setter, so replacing the whole list means making a
    // new curve from it.
    registry.ValueType<AnimationCurve>("Engine", "AnimationCurve")
        .Factory<&MakeEmptyCurve>()
        .Factory<&MakeCurve>({"keys"})
        .Static<&AnimationCurve::Linear>("Linear",
                                         {"timeStart", "valueStart", "timeEnd", "valueEnd"})
        .Static<&AnimationCurve::EaseInOut>("EaseInOut",
                                            {"timeStart", "valueStart", "timeEnd", "valueEnd"})
        .Method<&AnimationCurve::Evaluate>("Evaluate", {"time"})
        .Method<&AddKeyAt>("AddKey", {"time", "value"})
        .Method<&AnimationCurve::RemoveKey>("RemoveKey", {"index"})
        .Property<&AnimationCurve::length>("length")
        .Property<&KeysOf>("keys");

    registry.Class<engine::SkeletonUIView, engine::Component>("Engine", "SkeletonUIView")
        .Method<&PlayOn>("SetAnimation", {"track", "name", "loop"})
        .Method<&EmptyOn>("SetEmptyAnimation", {"track", "mixDuration"})
        .Method<&CurrentOf>("CurrentAnimation", {"track"})
        .Property<&UiColorOf, &SetUiColor>("skeletonColor");
    // The shared members carry the same script names as on SkeletonUIView, so a script can treat
    // both views alike; sortingOrder exists on this one alone.
    registry.Class<engine::SkeletonMeshView, engine::Component>("Engine", "SkeletonMeshView")
        .Method<&MeshPlayOn>("SetAnimation", {"track", "name", "loop"})
        .Method<&MeshEmptyOn>("SetEmptyAnimation", {"track", "mixDuration"})
        .Method<&MeshCurrentOf>("CurrentAnimation", {"track"})
        .Property<&MeshColorOf, &SetMeshColor>("skeletonColor")
        .Property<&MeshOrderOf, &SetMeshOrder>("sortingOrder");

    registry.Class<ParticleSystem, engine::Component>("Engine", "ParticleSystem")
        .Method<&PlayAll>("Play")
        .Method<&ParticleSystem::Play>("Play", {"withChildren"})
        .Method<&StopAll>("Stop")
        .Method<&StopClearing>("Stop", {"withChildren", "clear"})
        .Method<&ClearAll>("Clear")
        .Method<&ParticleSystem::Pause>("Pause", {"withChildren"})
        .Method<&SimulateFor>("Simulate", {"seconds"})
        .Method<&ParticleSystem::Emit>("Emit", {"count"})
        .Property<&ParticleSystem::isPlaying>("isPlaying")
        .Property<&ParticleSystem::isStopped>("isStopped")
        .Property<&ParticleSystem::particleCount>("particleCount")
        .Property<&ParticleSystem::time>("time")
        .Property<&ParticleOrderOf, &SetParticleOrder>("sortingOrder");

    // Play, IsInState and the state queries all take layer numbers as they are and leave the range
    // to the animator.
    registry.Class<Animator, engine::Component>("Engine", "Animator")
        .Method<&PlayState>("Play", {"stateName"})
        .Method<&PlayStateOn>("Play", {"stateName", "layer"})
        .Method<&PlayStateAt>("Play", {"stateName", "layer", "normalizedTime"})
        .Method<&Animator::HasState>("HasState", {"layer", "stateName"})
        .Method<&InState>("IsInState", {"layer", "stateName"})
        .Method<&StateNameOf>("CurrentStateName", {"layer"})
        .Method<&StateTimeOf>("CurrentNormalizedTime", {"layer"})
        .Method<&StateInfoOf>("GetCurrentAnimatorStateInfo", {"layer"})
        .Property<&ControllerOf>("runtimeAnimatorController")
        .Property<&Animator::layerCount>("layerCount")
        .Field<&Animator::speed>("speed");
    // Unlike the Keyframe members, these are properties without a setter, because writing to a
    // snapshot would have no effect on the animator.
    registry.ValueType<Animator::StateInfo>("Engine", "AnimatorStateInfo")
        .Method<&StateIsNamed>("IsName", {"name"})
        .Property<&Animator::StateInfo::name>("name")
        .Property<&Animator::StateInfo::normalizedTime>("normalizedTime")
        .Property<&Animator::StateInfo::length>("length")
        .Property<&Animator::StateInfo::loop>("loop");
    registry.ValueType<AnimatorController>("Engine", "RuntimeAnimatorController")
        .Property<&ControllerName>("name")
        .Property<&ClipsOf>("animationClips");
    // A state's data appears to scripts as a clip, and its field "loop" goes by the name isLooping
    // here, although AnimatorStateInfo keeps "loop".
    registry.ValueType<engine::AnimatorStateData>("Engine", "AnimationClip")
        .Property<&ClipName>("name")
        .Property<&ClipLength>("length")
        .Property<&ClipLoops>("isLooping")
        .Property<&ClipEvents>("events");
    registry.ValueType<engine::AnimationEventData>("Engine", "AnimationEvent")
        .Field<&engine::AnimationEventData::time>("time")
        .Field<&engine::AnimationEventData::functionName>("functionName")
        .Field<&engine::AnimationEventData::stringParameter>("stringParameter")
        .Field<&engine::AnimationEventData::floatParameter>("floatParameter")
        .Field<&engine::AnimationEventData::intParameter>("intParameter");

    // Aspect is written through SetAspect, while depth, size and background colour are plain
    // fields that scripts write directly.
    registry.Class<engine::Camera, engine::Component>("Engine", "Camera")
        .StaticProperty<&engine::Camera::main>("main")
        .Property<&engine::Camera::aspect, &engine::Camera::SetAspect>("aspect")
        .Field<&engine::Camera::depth>("depth")
        .Field<&engine::Camera::orthographicSize>("orthographicSize")
        .Field<&engine::Camera::backgroundColor>("backgroundColor");
}
