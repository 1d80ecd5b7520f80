#pragma once

// Skeleton helpers placed in object templates: one UI skeleton with its counter label and
// flight tool (SkelecionGraphicUtil); one world-space skeleton with the effects and canvases
// around it (SpineParam); a list of particle systems (EffectLayer). Missing skeletons,
// labels and list entries are skipped.

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Selectable.h"
#include "games/FlyTool.h"

namespace Brivok {

class SkelecionGraphicUtil : public engine::Component {
public:
    engine::Ref<engine::SkeletonUIView> skelecionGraphic;

    // Track 1, looping. Without a skeleton: logs "skelecionGraphic == null".
    void PlaySpineAnimation(const std::string& name);
    // The empty animation (no mix) on every track from 0 to the number of animations the
    // skeleton's data has, that number included.
    void PauseSpineAniamtion();
    // The counter label shows `content`.
    void SetTimes(const std::string& content);
    // Flies the flight tool from where it is to `tarPos`; at the end the counter label goes
    // back to (0, 0, 0) and empties, then `oncomplate` runs.
    void FlyPos(engine::Vector3 tarPos, float time, FlyCallback oncomplate = {});

    engine::RichText* counterLabel() const { return times.get(); }
    FlyTool* flightTool() const { return flyTool.get(); }

    // Looks up the counter label and the flight tool once (the first active ones on this
    // object or below).
    void Awake() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    engine::Ref<engine::RichText> times;
    engine::Ref<FlyTool> flyTool;
};

class SpineParam : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::SkeletonMeshView> SkeletonMesh;
    std::vector<engine::Ref<engine::ParticleSystem>> particleSystems;
    std::vector<engine::Ref<engine::Canvas>> canvasList;
    std::vector<engine::Ref<engine::Image>> images;
    std::vector<engine::Ref<engine::Canvas>> topCanvasList;
    std::vector<engine::Ref<engine::ParticleSystem>> particleSystemsHiger;
    engine::Ref<engine::Animator> animator2;
    std::vector<engine::Ref<engine::Text>> texts;
    std::vector<engine::Ref<engine::RichText>> richTexts;
    std::vector<engine::Ref<engine::Button>> buttons;
    std::vector<engine::Ref<engine::GameObject>> objs;

    // The skeleton's renderer gets `order`, the effects `order` − 2 (behind it).
    void SetOrderinLayer(int order);
    // The skeleton and the effects all get `order`.
    void SetOrderinLayerSame(int order);
    void SetEffectLayer(int order);
    void SetEffectHigher(int order);
    void HideEffect();
    void ShowEffect();
    void HideHigherEffect();
    void ShowHigherEffect();
    void ReShowEffect();
    void ReShowHigerEffect();
    void SetCanvasLayer(int order);
    void SetTopCanvas(int order);
    // Fades the skeleton colour's alpha from `value` to `target` over `time` seconds; the
    // callback runs at the end. Nothing (not even the callback) without a skeleton. Two
    // fades run side by side; neither is tied to this component.
    void SetSpineAlpha(float value, float target, float time, engine::Ease ease,
                       FlyCallback callback = {});
    void SetSpineColorGray();
    void SetSpineColorWhite();

    void Reflect(engine::FieldVisitor& visitor) override;
};

class EffectLayer : public engine::Component {
public:
    std::vector<engine::Ref<engine::ParticleSystem>> particleSystems;

    // Entry i gets `order` + i with `recursion`, `order` without.
    void SetOrderinLayer(int order, bool recursion);
    // Stops and clears every system (with its children), then rewinds and plays every one
    // (`isAll`) or only the first.
    void Play(bool isAll);

    void Reflect(engine::FieldVisitor& visitor) override;
};

}  // namespace Brivok
