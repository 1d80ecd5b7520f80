/*
 * Registers the skeleton, particle, animator, camera, light and renderer components with
 * ComponentTypes in a single call.
 */
#include "engine/anim/AnimComponents.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Camera.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/SceneRenderers.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace engine {

void RegisterAnimComponents() {
    ComponentTypes::Register<SkeletonUIView>();
    ComponentTypes::Register<SkeletonMeshView>();
    ComponentTypes::Register<ParticleSystem>();
    ComponentTypes::Register<Animator>();
    ComponentTypes::Register<Camera>();
    // Registered under an explicit name, unlike the others, so a lookup by name has to use this
    // string.
    ComponentTypes::Register<SceneRenderer>("Renderer");
    ComponentTypes::Register<SkinnedMeshRenderer>();
    ComponentTypes::Register<Light>();
    ComponentTypes::Register<LineRenderer>();
}

}  // namespace engine
