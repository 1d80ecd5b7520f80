/*
 * Clones template reels and cells into a slot machine layout, resolves named cell parts and
 * curves, and positions and animates reels whose cells differ in height. Both generators pass
 * through GenerateMachine, which fills each reel's cell list from the bottom up. When a component
 * wakes, its configured arrays become dictionaries, and the name lookups read those dictionaries
 * rather than the arrays. In the single-reel kit, Init copies the shared settings into the reel,
 * and Play then uses the copied height, speed and curve. Skeleton calls on a cell do nothing until
 * AddChild has supplied a skeletal child.
 */
#include "games/SlotReels.h"

#include <string>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Debug.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "games/SkelecionGraphicUtil.h"

namespace Brivok {

namespace {

// Adds every entry of `entries` under its name; false (after logging) at a repeated name.
template <class Entry, class Map, class Name, class Value>
bool RegisterAll(const std::vector<Entry>& entries, Map& map, Name name, Value value,
                 const char* what) {
    for (const Entry& entry : entries) {
        // The member pointers let one loop serve every record type. emplace leaves an existing key
        // untouched, so at a repeated name the first entry keeps its value.
        if (!map.emplace(entry.*name, entry.*value).second) {
            engine::Debug::LogException(engine::DuplicateKeyException(
                std::string("An item with the same key has already been added (") + what + " '" +
                entry.*name + "')"));
            return false;
        }
    }
    return true;
}

// Serves the maps whose values are Refs. Null can mean an unknown name or a registered entry whose
// reference is empty; callers can't tell the two apart.
template <class Map>
auto* Lookup(const Map& map, const std::string& name) {
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}

// A plain Transform has no size, so it yields 0. GenerateMachine would then put all cells of a
// reel at y = 0, just as a zero from WidthOf puts all reels at x = 0.
float HeightOf(engine::Component* component) {
    auto* rect = dynamic_cast<engine::RectTransform*>(component->transform());
    return rect ? rect->sizeDelta().y : 0.0f;
}
float WidthOf(engine::Component* component) {
    auto* rect = dynamic_cast<engine::RectTransform*>(component->transform());
    return rect ? rect->sizeDelta().x : 0.0f;
}

// The layout both generators share. `onReel` and `onCell` see each clone before it is filled
// (a reel) or placed (a cell); `onCell` returns where the cell goes in the reel's list.
template <class Reel, class Cell, class OnReel, class OnCell>
void GenerateMachine(engine::Component& generator, Reel* reelTemplate, Cell* symbolTemplate,
                     std::int32_t reelCount, std::int32_t reelItemCount,
                     engine::Transform* reelParent, OnReel onReel, OnCell onCell) {
    if (!reelTemplate) throw engine::NullReferenceException("The reel template is not set");
    // The template itself is moved under the generator, renamed and recentred before any clone is
    // made. It stays in the scene beside the clones, and the first clone is also named Reel_1.
    reelTemplate->transform()->SetParent(generator.transform());
    reelTemplate->gameObject()->SetName("Reel_1");
    reelTemplate->transform()->SetLocalPosition({0, 0, 0});
    for (std::int32_t i = 0; i < reelCount; ++i) {
        // Checked inside the loop, so a missing cell template raises no error when reelCount is
        // zero or less. By this point the reel template has already been moved and renamed.
        if (!symbolTemplate) throw engine::NullReferenceException("The cell template is not set");
        const float cellHeight = HeightOf(symbolTemplate);
        const float reelWidth = WidthOf(reelTemplate);
        Reel* reel = engine::Instantiate(reelTemplate, reelParent);
        reel->gameObject()->SetName("Reel_" + std::to_string(i + 1));
        reel->gameObject()->SetActive(true);
        // Reels run left to right from zero without gaps: with a template 200 wide, the third reel
        // (i = 2) lands at x = 400.
        reel->transform()->SetLocalPosition({reelWidth * static_cast<float>(i), 0, 0});
        // Runs before any cell exists, so a callback can prepare the reel but can't yet reach its
        // cells.
        onReel(*reel);
        for (std::int32_t j = 0; j < reelItemCount; ++j) {
            Cell* cell = engine::Instantiate(symbolTemplate, reel->transform());
            // Each new cell moves ahead of the earlier ones, so sibling order is the reverse of
            // creation order: three cells end up as Symbol_3, Symbol_2, Symbol_1. The reel's list
            // keeps creation order, so a list index is not a sibling index.
            cell->transform()->SetAsFirstSibling();
            cell->gameObject()->SetName("Symbol_" + std::to_string(j + 1));
            cell->gameObject()->SetActive(true);
            // Cells stack upwards from the reel's origin: at height 150, j = 3 gives y = 450.
            cell->transform()->SetLocalPosition({0, cellHeight * static_cast<float>(j), 0});
            onCell(*reel, *cell);
        }
    }
}

// Both generators call this from their Reflect, so the shared timings are visited under the same
// names and in the same order. A member added to SlotTimings needs a line here to be visited,
// although CopyCurve picks it up without one.
void ReflectTimings(SlotTimings& t, engine::FieldVisitor& v) {
    v.Field("reelTimeInterval", t.reelTimeInterval);
    v.Field("reelDisappearTimeInterval", t.reelDisappearTimeInterval);
    v.Field("waitDisappearReelTime", t.waitDisappearReelTime);
    v.Field("waitFastDisappearReelTime", t.waitFastDisappearReelTime);
    v.Field("showSymbolTimeInterval", t.showSymbolTimeInterval);
    v.Field("disappearSymbolTimeInterval", t.disappearSymbolTimeInterval);
    v.Field("showTimeLength", t.showTimeLength);
    v.Field("showCurve", t.showCurve);
    v.Field("disappearTimeLength", t.disappearTimeLength);
    v.Field("disappearCurve", t.disappearCurve);
    v.Field("showFastTimeLength", t.showFastTimeLength);
    v.Field("showwFastCurve", t.showwFastCurve);
    v.Field("disappearFastTimeLength", t.disappearFastTimeLength);
    v.Field("disappearFastCurve", t.disappearFastCurve);
    v.Field("waitForBoomEffect", t.waitForBoomEffect);
    v.Field("showBoomEffectTimeLength", t.showBoomEffectTimeLength);
    v.Field("reelStopWaitShowPaytable", t.reelStopWaitShowPaytable);
}

// The first sorting canvas on `object` or its active descendants, depth first.
engine::Canvas* FirstCanvas(engine::GameObject* object) {
    return object->GetComponentInChildren<engine::Canvas>();
}

}  // namespace

// ---- records ---------------------------------------------------------------------------------

void SymbolIconTemplate::Reflect(engine::FieldVisitor& v) {
    v.Field("iconName", iconName);
    v.Field("icon", icon);
}
void SymbolObjectTemplate::Reflect(engine::FieldVisitor& v) {
    v.Field("objectName", objectName);
    v.Field("_object", _object);
}
void SymbolTxtTemplate::Reflect(engine::FieldVisitor& v) {
    v.Field("txtName", txtName);
    v.Field("txt", txt);
}
void SymbolTextOldTemplate::Reflect(engine::FieldVisitor& v) {
    v.Field("textOldName", textOldName);
    v.Field("textOld", textOld);
}
void CurVeConfig::Reflect(engine::FieldVisitor& v) {
    v.Field("curveName", curveName);
    v.Field("curve", curve);
}

// ---- CommonSlotSymbol ------------------------------------------------------------------------

void CommonSlotSymbol::Awake() {
    // The id comes from the instance and is narrowed to 32 bits. It isn't reflected, so it is
    // taken afresh each time the component wakes.
    commonSlotSymblId = static_cast<std::int32_t>(gameObject()->GetInstanceID());
    Register();
}

void CommonSlotSymbol::Register() {
    // The && chain carries the stop from one array to the next: a repeated object name, for
    // example, leaves the objects before it registered and both text dictionaries empty.
    RegisterAll(imagesConfig, imageDict, &SymbolIconTemplate::iconName, &SymbolIconTemplate::icon,
                "image") &&
        RegisterAll(objectsConfig, objectDict, &SymbolObjectTemplate::objectName,
                    &SymbolObjectTemplate::_object, "object") &&
        RegisterAll(txtsConfig, txtDict, &SymbolTxtTemplate::txtName, &SymbolTxtTemplate::txt,
                    "text") &&
        RegisterAll(textsOldConfig, textOldDict, &SymbolTextOldTemplate::textOldName,
                    &SymbolTextOldTemplate::textOld, "plain text");
}

engine::Image* CommonSlotSymbol::GetImage(const std::string& name) const {
    return Lookup(imageDict, name);
}
engine::RichText* CommonSlotSymbol::GetTxt(const std::string& name) const {
    return Lookup(txtDict, name);
}
engine::Text* CommonSlotSymbol::GetTextOld(const std::string& name) const {
    return Lookup(textOldDict, name);
}
engine::GameObject* CommonSlotSymbol::GetObject(const std::string& name) const {
    return Lookup(objectDict, name);
}
// Searches the object dictionary only; a name registered just as an image or a text gives null
// here.
engine::Transform* CommonSlotSymbol::GetTransform(const std::string& name) const {
    engine::GameObject* object = GetObject(name);
    return object ? object->transform() : nullptr;
}

// Only the configured arrays are visited. The dictionaries, the id and the reel index are runtime
// state, and Awake rebuilds the dictionaries from the arrays, so later edits to an array don't
// reach the lookups.
void CommonSlotSymbol::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("imagesConfig", imagesConfig);
    v.Field("objectsConfig", objectsConfig);
    v.Field("txtsConfig", txtsConfig);
    v.Field("textsOldConfig", textsOldConfig);
}

// ---- CommonSlotReelCurveConfig ---------------------------------------------------------------

void CommonSlotReelCurveConfig::Awake() {
    // Curves are stored by value, so changing curveConfig after this point leaves the registered
    // curves as they were. A repeated name is logged and ends the registration, keeping the
    // entries before it.
    RegisterAll(curveConfig, dict, &CurVeConfig::curveName, &CurVeConfig::curve, "curve");
}

const engine::AnimationCurve* CommonSlotReelCurveConfig::GetAnimationCurve(
    const std::string& curveName) const {
    auto it = dict.find(curveName);
    // Points at the curve inside the map, not at a copy, so the pointer must not outlive this
    // component.
    return it == dict.end() ? nullptr : &it->second;
}

void CommonSlotReelCurveConfig::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("curveConfig", curveConfig);
}

// ---- CommonSlotSymbolList --------------------------------------------------------------------

void CommonSlotSymbolList::Start() {
    // A generated reel's parent is ReelParent, so the curve table has to sit on the parent of
    // ReelParent to be found. A missing level or component leaves the reference null, and GetCurve
    // then returns null for every name.
    engine::Transform* parent = transform()->parent();
    engine::Transform* grandparent = parent ? parent->parent() : nullptr;
    curveConfig = grandparent ? grandparent->gameObject()->GetComponent<CommonSlotReelCurveConfig>()
                              : nullptr;
}

CommonSlotSymbol* CommonSlotSymbolList::GetItem(std::int32_t index) const {
    // The negative test comes first because the bounds test below would let a negative index
    // through to the cast, where it would turn into a huge unsigned position.
    if (index < 0) throw engine::IndexOutOfRangeException("Index was out of range");
    if (index >= GetLength()) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

void CommonSlotSymbolList::RemoveAt(std::int32_t index) {
    if (index < 0) throw engine::IndexOutOfRangeException("Index was out of range");
    if (index >= GetLength()) return;
    // Drops only the list entry; the cell object isn't destroyed or moved. Later cells shift down
    // by one index, so a loop that removes several should run from the end.
    list.erase(list.begin() + index);
}

const engine::AnimationCurve* CommonSlotSymbolList::GetCurve(const std::string& name) const {
    return curveConfig ? curveConfig->GetAnimationCurve(name) : nullptr;
}

// The curve table reference is left out of the visited fields because Start finds it again from
// the hierarchy.
void CommonSlotSymbolList::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("list", list);
}

// ---- SlotCommonCreator -----------------------------------------------------------------------

void SlotCommonCreator::Create() {
    // The reel needs no preparation here, so its callback is empty. Cells are appended in
    // placement order, which makes the list run bottom to top.
    GenerateMachine(
        *this, reelTemplate.get(), symbolTemplate.get(), reelCount, reelItemCount, ReelParent.get(),
        [](CommonSlotSymbolList&) {},
        [](CommonSlotSymbolList& reel, CommonSlotSymbol& cell) { reel.Add(&cell); });
}

void SlotCommonCreator::CopyCurve() {
    if (!creator) throw engine::NullReferenceException("The generator to copy from is not set");
    // Both sides are narrowed to their SlotTimings base, so the assignment copies exactly that
    // struct. Fields declared in the generator itself, such as reelCount or StableToClearTime,
    // keep their values.
    static_cast<SlotTimings&>(*this) = static_cast<const SlotTimings&>(*creator);
}

void SlotCommonCreator::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("creator", creator);
    v.Field("symbolTemplate", symbolTemplate);
    v.Field("reelTemplate", reelTemplate);
    v.Field("reelCount", reelCount);
    v.Field("reelItemCount", reelItemCount);
    v.Field("ReelParent", ReelParent);
    ReflectTimings(*this, v);
    v.Field("StableToClearTime", StableToClearTime);
    v.Field("ClearToFiLLTime", ClearToFiLLTime);
    v.Field("afterClearSameSymbolInTime", afterClearSameSymbolInTime);
    v.Field("afterClearSameSymbolInCurve", afterClearSameSymbolInCurve);
    v.Field("freespinFinishToResultPanel", freespinFinishToResultPanel);
}

// ---- the Zivo kit ----------------------------------------------------------------------------

void ZivoReelCreator::Create() {
    // Beyond the common layout, each reel and cell receives a reference back to this generator,
    // and cells join the reel's list from the bottom up.
    GenerateMachine(
        *this, reelTemplate.get(), symbolTemplate.get(), reelCount, reelItemCount, ReelParent.get(),
        [this](ZivoReel& reel) { reel.creator = this; },
        [this](ZivoReel& reel, ZivoSymbol& cell) {
            cell.creator = this;
            reel.list.emplace_back(&cell);
        });
}

void ZivoReelCreator::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("symbolTemplate", symbolTemplate);
    v.Field("reelTemplate", reelTemplate);
    v.Field("reelCount", reelCount);
    v.Field("reelItemCount", reelItemCount);
    v.Field("ReelParent", ReelParent);
    ReflectTimings(*this, v);
}

// Overwrites whatever creator a cell holds with the reel's own, even when that one is null. Empty
// list entries are skipped.
void ZivoReel::Start() {
    for (const auto& cell : list) {
        if (cell) cell->creator = creator;
    }
}

void ZivoReel::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("creator", creator);
    v.Field("list", list);
}

void ZivoSymbol::AddChild(engine::Transform* _child) {
    // Stored before the null check, so a failed call still clears the previous reference. The
    // previous child is only forgotten: it is neither detached nor destroyed here.
    spine = _child;
    if (!_child) throw engine::NullReferenceException("The child to attach is null");
    _child->SetParent(spineParent.get());
    // The local values are set after SetParent because they are relative to the new parent.
    _child->SetLocalPosition({0, 0, 0});
    _child->SetLocalScale({1, 1, 1});
    _child->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
}

namespace {
// Looks the component up anew on each call and only on the spine object itself, not its
// descendants. Callers treat null as nothing to do.
SkelecionGraphicUtil* UtilOf(const engine::Ref<engine::Transform>& spine) {
    return spine ? spine->gameObject()->GetComponent<SkelecionGraphicUtil>() : nullptr;
}
}  // namespace

void ZivoSymbol::PlaySpineAnimation(const std::string& animationName) {
    if (auto* util = UtilOf(spine)) util->PlaySpineAnimation(animationName);
}
void ZivoSymbol::PauseSpineAniamtion() {
    if (auto* util = UtilOf(spine)) util->PauseSpineAniamtion();
}
void ZivoSymbol::SetOrder(int order) {
    // The spine only decides whether anything happens. The canvas search starts at the cell's own
    // object, so a canvas on the cell itself is found before one on the child.
    if (!spine) return;
    if (engine::Canvas* canvas = FirstCanvas(gameObject())) {
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(order);
    }
}
void ZivoSymbol::SetTimes(const std::string& content) {
    if (auto* util = UtilOf(spine)) util->SetTimes(content);
}
void ZivoSymbol::FlyPos(engine::Vector3 tarPos, float time, FlyCallback oncomplate) {
    // Without an attached child that has the component, no flight starts and oncomplate is not
    // called from here, so a caller must not rely on it to continue.
    if (auto* util = UtilOf(spine)) util->FlyPos(tarPos, time, std::move(oncomplate));
}

void ZivoSymbol::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("creator", creator);
    v.Field("index", index);
    v.Field("symbolId", symbolId);
    v.Field("tool", tool);
    v.Field("spineParent", spineParent);
    v.Field("spine", spine);
    v.Field("icon", icon);
}

// ---- the single-reel kit ---------------------------------------------------------------------

void SlotReelMgr::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("reelCount", reelCount);
    v.Field("reelWidth", reelWidth);
    v.Field("symbolHeight", symbolHeight);
    v.Field("symbolWidth", symbolWidth);
    v.Field("playDelay", playDelay);
    v.Field("startCurve", startCurve);
    v.Field("loopCurve", loopCurve);
    v.Field("wild3Curve", wild3Curve);
    v.Field("startSpeed", startSpeed);
    v.Field("loopSpeed", loopSpeed);
    v.Field("endSpeed", endSpeed);
}

void SlotRespinConfig::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("startCurve", startCurve);
    v.Field("loopCurve", loopCurve);
    v.Field("endCurve", endCurve);
}

void SlotReelConfig::Init() {
    if (!reelMgr) throw engine::NullReferenceException("The reel settings are not set");
    // These are copies: later changes to reelMgr reach the reel only through another Init.
    // SlotReelMgr has no endCurve, so the reel's own endCurve is left alone.
    startCurve = reelMgr->startCurve;
    loopCurve = reelMgr->loopCurve;
    wild3Curve = reelMgr->wild3Curve;
    startSpeed = reelMgr->startSpeed;
    loopSpeed = reelMgr->loopSpeed;
    endSpeed = reelMgr->endSpeed;
    symbolHeight = reelMgr->symbolHeight;
    symbolWidth = reelMgr->symbolWidth;
    // The middle cell is read below, so an empty list has to stop here; the settings above have
    // already been copied.
    if (symbls.empty()) throw engine::IndexOutOfRangeException("The reel has no cells");
    const float h = symbolHeight;
    const auto rows = [&](std::size_t k) { return static_cast<float>(symbls[k]->symbolMultpl); };
    // With an even count the middle is the upper of the two central cells: four cells give index
    // 2, with two cells below and one above.
    const std::size_t mid = symbls.size() / 2;
    symbls[mid]->transform()->SetLocalPosition({0, 0, 0});
    // Only the second argument is used; the cell multiplies it by its own row count, so a two-row
    // cell at h = 100 becomes 200 high.
    symbls[mid]->SetHight(h, h);
    float below = 0;
    // Testing before decrementing lets the unsigned index finish at 0 without wrapping. When mid
    // is 0, the body doesn't run.
    for (std::size_t k = mid; k-- > 0;) {
        // A cell's y marks its lower edge, so its own rows count towards the offset. With h = 100
        // and row counts 1, 2, 1, 3, 1, index 1 goes to -200 and index 0 to -300.
        symbls[k]->transform()->SetLocalPosition({0, -h * (below + rows(k)), 0});
        symbls[k]->SetHight(h, h);
        below += rows(k);
    }
    // Going up, the offset starts with the middle cell's own rows, and each cell's rows are added
    // after it is placed. In the same example index 3 goes to 100 and index 4 to 400.
    float above = rows(mid);
    for (std::size_t k = mid + 1; k < symbls.size(); ++k) {
        symbls[k]->transform()->SetLocalPosition({0, h * above, 0});
        symbls[k]->SetHight(h, h);
        above += rows(k);
    }
}

void SlotReelConfig::Play() {
    if (symbls.size() < 2) throw engine::IndexOutOfRangeException("The reel needs two cells");
    engine::Transform* reel = transform();
    // The second cell's rows set the distance: height 100 with two rows gives -200. The height
    // must already be set, which Init does by copying it from reelMgr.
    const float by = -symbolHeight * static_cast<float>(symbls[1]->symbolMultpl);
    // The callbacks hold a Ref by value and test it on every call, so a reel destroyed during the
    // movement is skipped instead of being dereferenced.
    engine::Ref<engine::Transform> target = reel;
    engine::Tweens::To([target] { return target ? target->localPosition().y : 0.0f; },
                       [target](float y) {
                           if (!target) return;
                           // The position is read again at each step, so only y is driven and
                           // changes made elsewhere to x or z survive.
                           engine::Vector3 p = target->localPosition();
                           target->SetLocalPosition({p.x, y, p.z});
                       },
                       by, startSpeed)
        ->SetRelative()
        .SetEase(startCurve)
        .SetTarget(reel);
}

void SlotReelConfig::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("reelMgr", reelMgr);
    v.Field("symbls", symbls);
    v.Field("symbolHeight", symbolHeight);
    v.Field("symbolWidth", symbolWidth);
    v.Field("startSpeed", startSpeed);
    v.Field("loopSpeed", loopSpeed);
    v.Field("endSpeed", endSpeed);
    v.Field("startCurve", startCurve);
    v.Field("loopCurve", loopCurve);
    v.Field("endCurve", endCurve);
    v.Field("wild3Curve", wild3Curve);
    v.Field("index", index);
}

void Symbol::SetHight(float /*xParam*/, float yParam) {
    if (!rect) return;
    rect->SetSizeDelta({rect->sizeDelta().x, static_cast<float>(symbolMultpl) * yParam});
}

engine::Vector3 Symbol::LocalPosition() const {
    return transform()->localPosition();
}

void Symbol::SetImage(engine::Sprite* _sprite) {
    if (!icon) return;
    icon->sprite = _sprite;
    // Must follow the sprite assignment, since the native size comes from the current sprite. A
    // size set on the icon earlier is lost.
    icon->SetNativeSize();
}

void Symbol::SetBlur(engine::Material* /*blur*/) {
    if (icon) icon->material = nullptr;
}

void Symbol::AddChild(engine::GameObject* newChild, int layer) {
    // An attached child blocks a new one silently, even a null one; call RemoveChild first to
    // replace it. The rejected object is left untouched.
    if (child) return;
    if (!newChild) throw engine::NullReferenceException("The child to attach is null");
    child = newChild;
    // The local resets below come after this because parenting with the world pose kept would
    // otherwise leave a leftover offset or scale.
    newChild->transform()->SetParent(transform(), true);
    newChild->transform()->SetLocalPosition({0, 0, 0});
    newChild->transform()->SetLocalScale({1, 1, 1});
    if (icon) icon->gameObject()->SetActive(false);
    // The child's own object is tried first, then its descendants. If neither has a skeleton view,
    // the animation methods do nothing.
    skelecionGraphic = newChild->GetComponent<engine::SkeletonUIView>();
    if (!skelecionGraphic)
        skelecionGraphic = newChild->GetComponentInChildren<engine::SkeletonUIView>();
    engine::Canvas* canvas = FirstCanvas(newChild);
    // Layer 0 means no separate sorting, so the first canvas found is removed. Any other layer,
    // negative ones included, reuses that canvas or adds one to the child, then overrides its
    // sorting order.
    if (layer == 0) {
        if (canvas) engine::Object::Destroy(canvas);
        return;
    }
    if (!canvas) canvas = newChild->AddComponent<engine::Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(layer);
}

void Symbol::RemoveChild() {
    // The icon is shown again even when no child was attached, so the method can be called
    // repeatedly.
    if (icon) icon->gameObject()->SetActive(true);
    skelecionGraphic = nullptr;
    if (child) {
        // Immediate destruction means the old child is gone before a following AddChild, and
        // clearing the reference lets that call pass its guard.
        engine::Object::DestroyImmediate(child.get());
        child = nullptr;
    }
}

void Symbol::PauseSpineAniamtion() {
    if (!skelecionGraphic) return;
    const engine::SkeletonData* data = skelecionGraphic->skeletonData();
    const int animations = data ? static_cast<int>(data->animations().size()) : 0;
    // Empties one track more than there are animations, capped at the highest valid track index.
    // Three animations clear tracks 0 to 3 when the cap allows it; without skeleton data only
    // track 0 is cleared.
    const int last = std::min(animations, engine::AnimationState::kMaxTracks - 1);
    for (int track = 0; track <= last; ++track)
        skelecionGraphic->state().SetEmptyAnimation(track, 0);
}

void Symbol::PlaySpineAnimation(const std::string& name) {
    if (!skelecionGraphic) return;
    // Emptying the tracks first keeps an earlier animation from mixing with the new one, which
    // then loops on track 1.
    PauseSpineAniamtion();
    skelecionGraphic->state().SetAnimation(1, name, true);
}

void Symbol::SetBgShowState(bool isShow) {
    if (bg) bg->SetActive(isShow);
}

void Symbol::ShowChild(const std::string& childName) {
    // A name that isn't found is ignored, here and in HideChild.
    if (engine::Transform* found = transform()->Find(childName))
        found->gameObject()->SetActive(true);
}

void Symbol::HideChild(const std::string& childName) {
    if (engine::Transform* found = transform()->Find(childName))
        found->gameObject()->SetActive(false);
}

void Symbol::Reflect(engine::FieldVisitor& v) {
    Component::Reflect(v);
    v.Field("skelecionGraphic", skelecionGraphic);
    v.Field("rect", rect);
    v.Field("symbolMultpl", symbolMultpl);
    v.Field("icon", icon);
    v.Field("bg", bg);
    v.Field("symbolId", symbolId);
    v.Field("child", child);
}

}  // namespace Brivok
