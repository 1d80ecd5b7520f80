// What scripts reach of the engine's animation stand-ins: skeleton views and their animation
// state, particle systems, animators, cameras, and animation curves with their keys.

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/Camera.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/AnimationCurve.h"
#include "lua/LuaRegistry.h"

namespace {

using engine::AnimationCurve;
using engine::Animator;
using engine::Keyframe;
using engine::ParticleSystem;

// ---- curves ----
AnimationCurve MakeCurve(std::vector<Keyframe> keys) {
    return AnimationCurve(std::move(keys));
}
AnimationCurve MakeEmptyCurve() {
    return AnimationCurve();
}
Keyframe MakeKey(float time, float value) {
    return Keyframe(time, value);
}
Keyframe MakeKeyWithTangents(float time, float value, float in, float out) {
    return Keyframe(time, value, in, out);
}
std::vector<Keyframe> KeysOf(const AnimationCurve& curve) {
    return curve.keys();
}
int AddKeyAt(AnimationCurve& curve, float time, float value) {
    return curve.AddKey(time, value);
}

// ---- skeletons ----
void PlayOn(engine::SkeletonUIView& view, int track, std::string name, bool loop) {
    view.state().SetAnimation(track, name, loop);
}
void EmptyOn(engine::SkeletonUIView& view, int track, float mix) {
    view.state().SetEmptyAnimation(track, mix);
}
std::string CurrentOf(const engine::SkeletonUIView& view, int track) {
    return view.CurrentAnimation(track);
}
void MeshPlayOn(engine::SkeletonMeshView& view, int track, std::string name, bool loop) {
    view.state().SetAnimation(track, name, loop);
}
void MeshEmptyOn(engine::SkeletonMeshView& view, int track, float mix) {
    view.state().SetEmptyAnimation(track, mix);
}
std::string MeshCurrentOf(const engine::SkeletonMeshView& view, int track) {
    return view.CurrentAnimation(track);
}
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
int MeshOrderOf(const engine::SkeletonMeshView& view) {
    return view.renderer.sortingOrder;
}
void SetMeshOrder(engine::SkeletonMeshView& view, int order) {
    view.renderer.sortingOrder = order;
}

// ---- particles ----
void PlayAll(ParticleSystem& s) {
    s.Play(true);
}
void StopAll(ParticleSystem& s) {
    s.Stop(true);
}
void StopClearing(ParticleSystem& s, bool withChildren, bool clear) {
    s.Stop(withChildren, clear ? ParticleSystem::StopBehavior::StopEmittingAndClear
                               : ParticleSystem::StopBehavior::StopEmitting);
}
void ClearAll(ParticleSystem& s) {
    s.Clear(true);
}
void SimulateFor(ParticleSystem& s, float seconds) {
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
bool InState(const Animator& a, int layer, std::string name) {
    return a.IsInState(layer, name);
}

}  // namespace

BRIVOK_LUA_BINDINGS(Anim) {
    registry.ValueType<Keyframe>("Engine", "Keyframe")
        .Factory<&MakeKey>({"time", "value"})
        .Factory<&MakeKeyWithTangents>({"time", "value", "inTangent", "outTangent"})
        .Field<&Keyframe::time>("time")
        .Field<&Keyframe::value>("value")
        .Field<&Keyframe::inTangent>("inTangent")
        .Field<&Keyframe::outTangent>("outTangent");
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

    registry.Class<Animator, engine::Component>("Engine", "Animator")
        .Method<&PlayState>("Play", {"stateName"})
        .Method<&PlayStateOn>("Play", {"stateName", "layer"})
        .Method<&PlayStateAt>("Play", {"stateName", "layer", "normalizedTime"})
        .Method<&Animator::HasState>("HasState", {"layer", "stateName"})
        .Method<&InState>("IsInState", {"layer", "stateName"})
        .Method<&StateNameOf>("CurrentStateName", {"layer"})
        .Method<&StateTimeOf>("CurrentNormalizedTime", {"layer"})
        .Property<&Animator::layerCount>("layerCount")
        .Field<&Animator::speed>("speed");

    registry.Class<engine::Camera, engine::Component>("Engine", "Camera")
        .StaticProperty<&engine::Camera::main>("main")
        .Property<&engine::Camera::aspect, &engine::Camera::SetAspect>("aspect")
        .Field<&engine::Camera::depth>("depth")
        .Field<&engine::Camera::orthographicSize>("orthographicSize")
        .Field<&engine::Camera::backgroundColor>("backgroundColor");
}
