#pragma once

// The view structure of slot machines: reels (columns) of symbol cells whose named parts the
// game scripts look up, a table of named reel curves, the generators that lay a machine out
// in its object template, and the single-reel kit whose cells may be several rows tall.
//
// Three kits live side by side:
//   common       CommonSlotSymbol, CommonSlotSymbolList, CommonSlotReelCurveConfig,
//                SlotCommonCreator (generator)
//   Zivo         ZivoSymbol (a skeletal cell), ZivoReel, ZivoReelCreator (generator)
//   single-reel  SlotReelMgr, SlotReelConfig, Symbol, SlotRespinConfig
//
// The generators are authoring commands (brivok-content generate); at run time only the
// scripts call into these classes.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/Skeleton.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "games/FlyTool.h"

namespace Brivok {

class ZivoReelCreator;

// ---- the common kit ------------------------------------------------------------------------

struct SymbolIconTemplate {
    std::string iconName;
    engine::Ref<engine::Image> icon;
    void Reflect(engine::FieldVisitor& visitor);
};
struct SymbolObjectTemplate {
    std::string objectName;
    engine::Ref<engine::GameObject> _object;
    void Reflect(engine::FieldVisitor& visitor);
};
struct SymbolTxtTemplate {
    std::string txtName;
    engine::Ref<engine::RichText> txt;
    void Reflect(engine::FieldVisitor& visitor);
};
struct SymbolTextOldTemplate {
    std::string textOldName;
    engine::Ref<engine::Text> textOld;
    void Reflect(engine::FieldVisitor& visitor);
};
struct CurVeConfig {
    std::string curveName;
    engine::AnimationCurve curve;
    void Reflect(engine::FieldVisitor& visitor);
};

// One cell: its named parts, registered once when the component is created. A name that
// appears twice in one array stops the registration there (logged as an error): the entries
// before it stay, the rest of that array and the arrays after it are not registered.
class CommonSlotSymbol : public engine::Component {
public:
    std::vector<SymbolIconTemplate> imagesConfig;
    std::vector<SymbolObjectTemplate> objectsConfig;
    std::vector<SymbolTxtTemplate> txtsConfig;
    std::vector<SymbolTextOldTemplate> textsOldConfig;

    // Lookups by exact name among the parts registered at creation; null when unknown.
    engine::Image* GetImage(const std::string& name) const;
    engine::RichText* GetTxt(const std::string& name) const;
    engine::Text* GetTextOld(const std::string& name) const;
    engine::GameObject* GetObject(const std::string& name) const;
    engine::Transform* GetTransform(const std::string& name) const;
    std::int32_t GetId() const { return commonSlotSymblId; }
    void SetReelIndex(std::int32_t index) { reelIndex = index; }
    std::int32_t GetReelIndex() const { return reelIndex; }

    void Awake() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    void Register();

    std::int32_t commonSlotSymblId = 0;
    std::int32_t reelIndex = 0;
    std::unordered_map<std::string, engine::Ref<engine::Image>> imageDict;
    std::unordered_map<std::string, engine::Ref<engine::GameObject>> objectDict;
    std::unordered_map<std::string, engine::Ref<engine::RichText>> txtDict;
    std::unordered_map<std::string, engine::Ref<engine::Text>> textOldDict;
};

// Named curves for the reels below it (it sits two levels above them).
class CommonSlotReelCurveConfig : public engine::Component {
public:
    std::vector<CurVeConfig> curveConfig;

    // The curve registered under `curveName`, or null.
    const engine::AnimationCurve* GetAnimationCurve(const std::string& curveName) const;

    void Awake() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    std::unordered_map<std::string, engine::AnimationCurve> dict;
};

// One reel: its cells bottom to top. The curve table is looked up before the first frame tick,
// on the object two levels up.
class CommonSlotSymbolList : public engine::Component {
public:
    std::vector<engine::Ref<CommonSlotSymbol>> list;

    std::int32_t GetLength() const { return static_cast<std::int32_t>(list.size()); }
    // Null at or beyond the end; a negative index throws IndexOutOfRangeException.
    CommonSlotSymbol* GetItem(std::int32_t index) const;
    void Add(CommonSlotSymbol* target) { list.emplace_back(target); }
    // Nothing at or beyond the end; a negative index throws IndexOutOfRangeException.
    void RemoveAt(std::int32_t index);
    // Null without a curve table (and before the first frame tick).
    const engine::AnimationCurve* GetCurve(const std::string& name) const;
    CommonSlotReelCurveConfig* curveTable() const { return curveConfig.get(); }

    void Start() override;
    void Reflect(engine::FieldVisitor& visitor) override;

private:
    engine::Ref<CommonSlotReelCurveConfig> curveConfig;
};

// Timing values the game scripts read; shared by both generators.
struct SlotTimings {
    float reelTimeInterval = 0.04f;
    float reelDisappearTimeInterval = 0.04f;
    float waitDisappearReelTime = 1.0f;
    float waitFastDisappearReelTime = 1.0f;
    float showSymbolTimeInterval = 0.05f;
    float disappearSymbolTimeInterval = 0.04f;
    float showTimeLength = 0.75f;
    engine::AnimationCurve showCurve;
    float disappearTimeLength = 0.75f;
    engine::AnimationCurve disappearCurve;
    float showFastTimeLength = 0.75f;
    engine::AnimationCurve showwFastCurve;
    float disappearFastTimeLength = 0.75f;
    engine::AnimationCurve disappearFastCurve;
    float waitForBoomEffect = 0.4f;
    float showBoomEffectTimeLength = 0.5f;
    float reelStopWaitShowPaytable = 1.2f;
};

// Lays a machine out: `reelCount` reels of `reelItemCount` cells under `ReelParent`, reel i
// at x = W × (i − 1), cell j at y = H × (j − 1), cell 1 first in the reel's list and last in
// its sibling order. Throws NullReferenceException without a reel or cell template.
class SlotCommonCreator : public engine::Component, public SlotTimings {
public:
    engine::Ref<ZivoReelCreator> creator;
    engine::Ref<CommonSlotSymbol> symbolTemplate;
    engine::Ref<CommonSlotSymbolList> reelTemplate;
    std::int32_t reelCount = 6;
    std::int32_t reelItemCount = 5;
    engine::Ref<engine::Transform> ReelParent;
    float StableToClearTime = 1.0f;
    float ClearToFiLLTime = 1.0f;
    float afterClearSameSymbolInTime = 1.0f;
    engine::AnimationCurve afterClearSameSymbolInCurve;
    float freespinFinishToResultPanel = 1.0f;

    void Create();
    // Copies the curves and timings (not the cascade or structural fields) from `creator`.
    // Throws NullReferenceException without one, changing nothing.
    void CopyCurve();

    void Reflect(engine::FieldVisitor& visitor) override;
};

// ---- the Zivo kit --------------------------------------------------------------------------

class ZivoSymbol;

class ZivoReel : public engine::Component {
public:
    engine::Ref<ZivoReelCreator> creator;
    std::vector<engine::Ref<ZivoSymbol>> list;

    // Hands its creator to every cell.
    void Start() override;
    void Reflect(engine::FieldVisitor& visitor) override;
};

// A cell whose picture is a skeletal child; everything but AddChild does nothing until one is
// attached, then goes through the child's SkelecionGraphicUtil.
class ZivoSymbol : public engine::Component {
public:
    engine::Ref<ZivoReelCreator> creator;
    std::int32_t index = -1;
    std::int32_t symbolId = 0;
    engine::Ref<FlyTool> tool;
    engine::Ref<engine::Transform> spineParent;
    engine::Ref<engine::Transform> spine;
    engine::Ref<engine::Image> icon;

    // Throws NullReferenceException for a null child (after forgetting the previous one).
    void AddChild(engine::Transform* _child);
    void PlaySpineAnimation(const std::string& animationName);
    void PauseSpineAniamtion();
    void SetOrder(int order);
    void SetTimes(const std::string& content);
    void FlyPos(engine::Vector3 tarPos, float time, FlyCallback oncomplate = {});

    void Reflect(engine::FieldVisitor& visitor) override;
};

// The Zivo generator: the common layout, with each reel and cell told its creator.
class ZivoReelCreator : public engine::Component, public SlotTimings {
public:
    engine::Ref<ZivoSymbol> symbolTemplate;
    engine::Ref<ZivoReel> reelTemplate;
    std::int32_t reelCount = 6;
    std::int32_t reelItemCount = 5;
    engine::Ref<engine::Transform> ReelParent;

    void Create();
    void Reflect(engine::FieldVisitor& visitor) override;
};

// ---- the single-reel kit -------------------------------------------------------------------

class SlotReelMgr : public engine::Component {
public:
    std::int32_t reelCount = 0;
    float reelWidth = 0, symbolHeight = 0, symbolWidth = 0, playDelay = 0;
    engine::AnimationCurve startCurve, loopCurve, wild3Curve;
    float startSpeed = 0, loopSpeed = 0, endSpeed = 0;

    void Reflect(engine::FieldVisitor& visitor) override;
};

class SlotRespinConfig : public engine::Component {
public:
    engine::AnimationCurve startCurve, loopCurve, endCurve;
    void Reflect(engine::FieldVisitor& visitor) override;
};

// A cell `symbolMultpl` rows tall.
class Symbol : public engine::Component {
public:
    engine::Ref<engine::SkeletonUIView> skelecionGraphic;
    engine::Ref<engine::RectTransform> rect;
    std::int32_t symbolMultpl = 1;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::GameObject> bg;
    std::string symbolId;
    engine::Ref<engine::GameObject> child;

    // The rectangle keeps its width and becomes symbolMultpl × yParam high.
    void SetHight(float xParam, float yParam);
    engine::Vector3 LocalPosition() const;
    void SetImage(engine::Sprite* _sprite);
    // Leaves the icon with the default material.
    void SetBlur(engine::Material* blur);
    bool ChildIsNull() const { return !child; }
    // Attaches a display child once (see the source for the sorting-canvas rule).
    void AddChild(engine::GameObject* newChild, int layer);
    void RemoveChild();
    void PauseSpineAniamtion();
    // Throws the skeleton's animation-not-found error for an unknown name (tracks emptied).
    void PlaySpineAnimation(const std::string& name);
    void SetChildLayer() {}
    void SetBgShowState(bool isShow);
    void ShowChild(const std::string& childName);
    void HideChild(const std::string& childName);

    void Reflect(engine::FieldVisitor& visitor) override;
};

// One reel of tall cells laid out around its middle cell.
class SlotReelConfig : public engine::Component {
public:
    engine::Ref<SlotReelMgr> reelMgr;
    std::vector<engine::Ref<Symbol>> symbls;
    float symbolHeight = 0, symbolWidth = 0;
    float startSpeed = 0, loopSpeed = 0, endSpeed = 0;
    engine::AnimationCurve startCurve, loopCurve, endCurve, wild3Curve;
    std::int32_t index = 0;

    // Copies the shared settings, then stacks the cells without gaps around the middle one
    // (index n / 2 at y = 0). Throws IndexOutOfRangeException without cells (after copying)
    // and NullReferenceException without reelMgr.
    void Init();
    // Moves the reel down by one cell of the second cell's height over startSpeed seconds on
    // startCurve. Throws IndexOutOfRangeException with fewer than two cells.
    void Play();

    void Reflect(engine::FieldVisitor& visitor) override;
};

}  // namespace Brivok
