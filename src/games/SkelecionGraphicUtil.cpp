/*
 * Small controls over skeletons, particle systems and canvases that other code calls by hand;
 * nothing here runs per frame except the tweens it starts. SkelecionGraphicUtil finds its label
 * and flight tool in Awake, so SetTimes and FlyPos do nothing before that. SpineParam and
 * EffectLayer work directly on their public lists, mostly through the shared EachSet helper, which
 * passes over empty entries. Work that finishes later holds its own references instead of the
 * component.
 */
#include "games/SkelecionGraphicUtil.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace Brivok {

// ---- SkelecionGraphicUtil ------------------------------------------------------------------

void SkelecionGraphicUtil::Awake() {
    times = gameObject()->GetComponentInChildren<engine::RichText>();
    flyTool = gameObject()->GetComponentInChildren<FlyTool>();
}

void SkelecionGraphicUtil::PlaySpineAnimation(const std::string& name) {
    if (!skelecionGraphic) {
        engine::Debug::Log("skelecionGraphic == null");
        return;
    }
    // Track 1 leaves track 0 as it is, so an animation running there goes on underneath.
    skelecionGraphic->state().SetAnimation(1, name, true);
}

void SkelecionGraphicUtil::PauseSpineAniamtion() {
    if (!skelecionGraphic) return;
    const engine::SkeletonData* data = skelecionGraphic->skeletonData();
    const int animations = data ? static_cast<int>(data->animations().size()) : 0;
    // Counting up to the number of animations itself keeps track 1 included for a skeleton with a
    // single animation. Three animations clear tracks 0 to 3, while the cap keeps the index within
    // the tracks the state can hold. Without data only track 0 is cleared.
    const int last = std::min(animations, engine::AnimationState::kMaxTracks - 1);
    for (int track = 0; track <= last; ++track)
        skelecionGraphic->state().SetEmptyAnimation(track, 0);
}

void SkelecionGraphicUtil::SetTimes(const std::string& content) {
    if (times) times->SetText(content);
}

void SkelecionGraphicUtil::FlyPos(engine::Vector3 tarPos, float time, FlyCallback oncomplate) {
    // Without a flight tool the call ends here and `oncomplate` is never run, so a caller must not
    // wait for it.
    if (!flyTool) return;
    // The callback captures this copy rather than the component, and checks it again on landing
    // because the label may be gone by then.
    engine::Ref<engine::RichText> label = times;
    flyTool->FlyPos(flyTool->transform()->position(), tarPos, time,
                    [label, oncomplate = std::move(oncomplate)] {
                        if (label) {
                            label->transform()->SetLocalPosition({0, 0, 0});
                            label->SetText("");
                        }
                        // Runs last, so a callback that sets new label text is not wiped by the
                        // reset above.
                        if (oncomplate) oncomplate();
                    });
}

void SkelecionGraphicUtil::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("skelecionGraphic", skelecionGraphic);
}

// ---- SpineParam ------------------------------------------------------------------------------

namespace {
template <class T, class Fn>
void EachSet(const std::vector<engine::Ref<T>>& list, Fn&& fn) {
    for (const auto& entry : list) {
        if (T* item = entry.get()) fn(*item);
    }
}

void SortSystems(const std::vector<engine::Ref<engine::ParticleSystem>>& list, int order) {
    EachSet(list, [order](engine::ParticleSystem& s) { s.renderer.sortingOrder = order; });
}

void ActivateSystems(const std::vector<engine::Ref<engine::ParticleSystem>>& list, bool active) {
    // Switches the whole game object, so everything else on it and below it goes on or off too.
    EachSet(list, [active](engine::ParticleSystem& s) { s.gameObject()->SetActive(active); });
}

void SortCanvases(const std::vector<engine::Ref<engine::Canvas>>& list, int order) {
    EachSet(list, [order](engine::Canvas& c) { c.SetSortingOrder(order); });
}

// Replaces the alpha as well as the colour: both tints below pass alpha 1, which ends a faded
// look, though a fade still running writes its own alpha again at its next step.
void Tint(engine::SkeletonMeshView* mesh, engine::Color color) {
    if (mesh) mesh->skeleton.color = color;
}
}  // namespace

void SpineParam::SetOrderinLayer(int order) {
    if (SkeletonMesh) SkeletonMesh->renderer.sortingOrder = order;
    // For order 10 the skeleton gets 10 and these effects 8. The higher effects and both canvas
    // lists keep their orders and have setters of their own.
    SortSystems(particleSystems, order - 2);
}

void SpineParam::SetOrderinLayerSame(int order) {
    if (SkeletonMesh) SkeletonMesh->renderer.sortingOrder = order;
    SortSystems(particleSystems, order);
}

void SpineParam::SetEffectLayer(int order) {
    SortSystems(particleSystems, order);
}

void SpineParam::SetEffectHigher(int order) {
    SortSystems(particleSystemsHiger, order);
}

void SpineParam::HideEffect() {
    ActivateSystems(particleSystems, false);
}

void SpineParam::ShowEffect() {
    ActivateSystems(particleSystems, true);
}

void SpineParam::HideHigherEffect() {
    ActivateSystems(particleSystemsHiger, false);
}

void SpineParam::ShowHigherEffect() {
    ActivateSystems(particleSystemsHiger, true);
}

void SpineParam::ReShowEffect() {
    // Hiding first sends objects that are already active through off and on; ShowEffect alone
    // would leave them as they were.
    HideEffect();
    ShowEffect();
}

void SpineParam::ReShowHigerEffect() {
    HideHigherEffect();
    ShowHigherEffect();
}

void SpineParam::SetCanvasLayer(int order) {
    SortCanvases(canvasList, order);
}

void SpineParam::SetTopCanvas(int order) {
    SortCanvases(topCanvasList, order);
}

void SpineParam::SetSpineAlpha(float value, float target, float time, engine::Ease ease,
                               FlyCallback callback) {
    // Gives OnComplete something callable when the caller passed no callback.
    if (!callback) callback = [] {};
    if (!SkeletonMesh) return;
    // Applied at once, so the starting alpha shows without waiting for the tween's first step.
    SkeletonMesh->skeleton.color.a = value;
    // The tween can outlast the mesh, so each step tests this reference before writing. With two
    // fades running, the one that writes last in a frame decides the alpha.
    engine::Ref<engine::SkeletonMeshView> mesh = SkeletonMesh;
    engine::Tweens::Float(value, target, time,
                          [mesh](float alpha) {
                              if (mesh) mesh->skeleton.color.a = alpha;
                          })
        ->SetEase(ease)
        .OnComplete(std::move(callback));
}

void SpineParam::SetSpineColorGray() {
    Tint(SkeletonMesh.get(), {0.5f, 0.5f, 0.5f, 1});
}

void SpineParam::SetSpineColorWhite() {
    Tint(SkeletonMesh.get(), {1, 1, 1, 1});
}

void SpineParam::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("animator", animator);
    visitor.Field("SkeletonMesh", SkeletonMesh);
    visitor.Field("particleSystems", particleSystems);
    visitor.Field("canvasList", canvasList);
    visitor.Field("images", images);
    visitor.Field("topCanvasList", topCanvasList);
    visitor.Field("particleSystemsHiger", particleSystemsHiger);
    visitor.Field("animator2", animator2);
    visitor.Field("texts", texts);
    visitor.Field("richTexts", richTexts);
    visitor.Field("buttons", buttons);
    visitor.Field("objs", objs);
}

// ---- EffectLayer -----------------------------------------------------------------------------

void EffectLayer::SetOrderinLayer(int order, bool recursion) {
    // Loops by index because the position in the list counts: with order 10 and an empty second
    // entry, the first gets 10 and the third still gets 12.
    for (std::size_t i = 0; i < particleSystems.size(); ++i) {
        if (auto* system = particleSystems[i].get())
            system->renderer.sortingOrder = recursion ? order + static_cast<int>(i) : order;
    }
}

void EffectLayer::Play(bool isAll) {
    // All systems stop before any is replayed. Stopping and playing include children, so in a
    // single loop a later entry lying below an earlier one would clear what its parent had just
    // started.
    EachSet(particleSystems, [](engine::ParticleSystem& s) {
        s.Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
    });
    auto replay = [](engine::ParticleSystem& s) {
        s.Simulate(0, true, true);
        s.Play(true);
    };
    if (isAll) {
        EachSet(particleSystems, replay);
    } else if (!particleSystems.empty() && particleSystems.front()) {
        replay(*particleSystems.front());
    }
}

void EffectLayer::Reflect(engine::FieldVisitor& visitor) {
    Component::Reflect(visitor);
    visitor.Field("particleSystems", particleSystems);
}

}  // namespace Brivok
