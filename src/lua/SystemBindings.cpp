// What scripts reach of the engine besides scenes and UI: the screen, system information, the math
// functions, lists of int32, built-in resources, sprite atlases, and the presentation
// stand-ins (renderers, skinned mesh renderers, lights, line renderers).

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SceneRenderers.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Math.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SystemInfo.h"
#include "lua/IntList.h"
#include "lua/LuaRegistry.h"

namespace {

using engine::Mathf;
using lua::IntList;

// ---- math ----
float Abs(float f) {
    // The floating-point overload from <cmath> keeps the fraction: Abs(-1.5) is 1.5.
    return std::abs(f);
}
float Min(float a, float b) {
    // std::min returns its first argument when the comparison is false, so NaN makes the order
    // matter: Min(NaN, 1) is NaN, but Min(1, NaN) is 1. Max behaves the same way.
    return std::min(a, b);
}
float Max(float a, float b) {
    return std::max(a, b);
}
float Sqrt(float f) {
    // A negative argument gives NaN rather than a script error. The wrappers around <cmath> here
    // pass such results on unchecked, so callers meet them as ordinary floats.
    return std::sqrt(f);
}
float Pow(float f, float p) {
    // A negative base with a fractional exponent gives NaN, while Pow(-2, 3) is -8.
    return std::pow(f, p);
}
float Exp(float f) {
    return std::exp(f);
}
float Log(float f) {
    // Natural logarithm: zero gives negative infinity, and a negative argument gives NaN.
    return std::log(f);
}
float LogBase(float f, float base) {
    // Change of base by dividing natural logarithms: for 8 and base 2, about 2.079 / 0.693, which
    // is 3 up to float rounding. Base 1 makes the divisor zero, so it has no finite result.
    return std::log(f) / std::log(base);
}
float Log10(float f) {
    return std::log10(f);
}
float Sin(float f) {
    // Angles are in radians for this and the other trigonometric wrappers, so scripts holding
    // degrees multiply by Deg2Rad first.
    return std::sin(f);
}
float Cos(float f) {
    return std::cos(f);
}
float Tan(float f) {
    return std::tan(f);
}
float Asin(float f) {
    // Defined for -1 to 1, as is Acos. An input that rounding has pushed slightly past 1 gives
    // NaN, so clamp it beforehand.
    return std::asin(f);
}
float Acos(float f) {
    return std::acos(f);
}
float Atan(float f) {
    return std::atan(f);
}
float Atan2(float y, float x) {
    // y comes first. Both signs are used to choose the quadrant, so Atan2(1, -1) is about 2.356,
    // whereas Atan(-1) is about -0.785.
    return std::atan2(y, x);
}
float Floor(float f) {
    return std::floor(f);
}
float Ceil(float f) {
    return std::ceil(f);
}
// Halves go to the even neighbour, as engines round.
float Round(float f) {
    // nearbyint follows the current floating-point rounding mode; the default mode gives 2 for 2.5
    // and 4 for 3.5. RoundToInt relies on the same rule, so the two agree.
    return std::nearbyint(f);
}
// The common last step of FloorToInt, CeilToInt and RoundToInt, which pass a value that is already
// whole. The range is tested before the cast because converting an out-of-range float to int is
// undefined in C++. The upper bound is exclusive: 2147483647 has no exact float and would become
// 2147483648, which does not fit. The lower bound, -2147483648, is exact and allowed. NaN and the
// infinities are turned away by isfinite.
int ToInt(float f) {
    if (!std::isfinite(f) || f >= 2147483648.0f || f < -2147483648.0f) {
        throw engine::ArgumentException("the value does not fit an int32");
    }
    return static_cast<int>(f);
}
int FloorToInt(float f) {
    // The cast in ToInt truncates toward zero, so flooring must come first: -1.5 becomes -2 here,
    // where the cast alone would give -1.
    return ToInt(std::floor(f));
}
int CeilToInt(float f) {
    return ToInt(std::ceil(f));
}
int RoundToInt(float f) {
    return ToInt(std::nearbyint(f));
}
bool IsPowerOfTwo(int value) {
    // A power of two has a single bit set, and subtracting 1 clears it while setting those below:
    // 8 & 7 is 0, but 12 & 11 is 8. Testing value > 0 first excludes zero, which would pass the
    // bit test, and keeps value - 1 from overflowing on the smallest int.
    return value > 0 && (value & (value - 1)) == 0;
}
// Gives the smallest power of two that is not below the value, so a power of two is returned
// unchanged. Zero and negative values give 1.
int NextPowerOfTwo(int value) {
    if (value <= 1) return 1;
    // 1 << 30 is the largest power of two an int32 holds. Without this limit the loop would shift
    // past it and never reach the value.
    if (value > (1 << 30)) throw engine::ArgumentException("no int32 power of two above it");
    int power = 1;
    // For 5 the power goes 1, 2, 4, 8 and stops at 8.
    while (power < value)
        power <<= 1;
    return power;
}
int ClosestPowerOfTwo(int value) {
    if (value <= 1) return 1;
    // The cap keeps NextPowerOfTwo from throwing, so values above 1 << 30 yield 1 << 30 here
    // instead of an error.
    const int upper = NextPowerOfTwo(std::min(value, 1 << 30));
    const int lower = upper == value ? value : upper >> 1;
    // A tie goes up: 6 lies 2 from both 4 and 8 and gives 8, while 5 gives 4. For a value above
    // the cap, upper - value is negative, so upper is chosen.
    return value - lower < upper - value ? lower : upper;
}
float ClampFloat(float value, float min, float max) {
    // Fixes the arguments and the result to float, so the Clamp that scripts see works on floats.
    return Mathf::Clamp(value, min, max);
}
float Infinity() {
    // This and the constants below are functions without arguments because the Mathf registration
    // hands them over as property getters. They have no setter.
    return std::numeric_limits<float>::infinity();
}
float NegativeInfinity() {
    return -std::numeric_limits<float>::infinity();
}
float Pi() {
    return Mathf::PI;
}
float Deg2Rad() {
    return Mathf::Deg2Rad;
}
float Rad2Deg() {
    return Mathf::Rad2Deg;
}
float Epsilon() {
    return Mathf::Epsilon;
}

// ---- built-in resources ----
engine::Resources::Kind KindOf(lua::ClassRef type) {
    const std::type_info& cpp = *type.desc->cpp;
    // These comparisons match the exact type, not derived ones. A class such as SpriteAtlas,
    // although registered with Asset as its base, therefore reaches the throw; a new loadable type
    // needs its own line.
    if (cpp == typeid(engine::TextAsset)) return engine::Resources::Kind::Text;
    if (cpp == typeid(engine::Texture2D)) return engine::Resources::Kind::Texture;
    if (cpp == typeid(engine::Sprite)) return engine::Resources::Kind::Sprite;
    // Either general base type means that the caller does not narrow the search.
    if (cpp == typeid(engine::Asset) || cpp == typeid(engine::Object))
        return engine::Resources::Kind::Any;
    throw engine::ArgumentException("built-in resources hold no " + type.desc->fullName);
}
engine::Asset* LoadAny(std::string_view path) {
    // Gives the form without a type its own function, since the address of an overloaded name
    // alone would not say which Load is meant.
    return engine::Resources::Load(path);
}
engine::Asset* LoadOfType(std::string_view path, lua::ClassRef type) {
    // KindOf runs before the lookup, so an unsupported type raises an argument error whether or
    // not the path exists.
    return engine::Resources::Load(path, KindOf(type));
}

// ---- presentation stand-ins ----
using engine::LineRenderer;
using engine::SceneRenderer;
bool RendererEnabled(const SceneRenderer& r) {
    // The flag lives in the nested `renderer` object, not in SceneRenderer itself, so a getter and
    // setter pair stands in for a direct field binding.
    return r.renderer.enabled;
}
void SetRendererEnabled(SceneRenderer& r, bool enabled) {
    r.renderer.enabled = enabled;
}
void SetLineCount(LineRenderer& line, int count) {
    // Adds no range check of its own: a negative or very large count is passed to SetPositionCount
    // as it is.
    line.SetPositionCount(count);
}

}  // namespace

// Registers each type under a script namespace and name. The template arguments name the C++ side,
// the strings name the script side, and the braced lists name the parameters. A property with two
// functions has a getter and a setter; with one it has only a getter. Renderer is registered ahead
// of the two classes that name it as their base.
BRIVOK_LUA_BINDINGS(System) {
    using engine::Screen;
    using engine::ScreenOrientation;
    // Names are paired with the enumerators themselves, so changed numbers in the C++ enum carry
    // over, but a new enumerator must be added here by hand.
    registry.Enum<ScreenOrientation>("Engine", "ScreenOrientation",
                                     {{"Portrait", ScreenOrientation::Portrait},
                                      {"PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown},
                                      {"LandscapeLeft", ScreenOrientation::LandscapeLeft},
                                      {"LandscapeRight", ScreenOrientation::LandscapeRight},
                                      {"AutoRotation", ScreenOrientation::AutoRotation}});
    // width and height have no setter; scripts set both together through SetResolution.
    // Orientation, the four autorotate flags and the sleep timeout can be assigned directly.
    registry.Class<Screen>("Engine", "Screen")
        .StaticProperty<&Screen::width>("width")
        .StaticProperty<&Screen::height>("height")
        .StaticProperty<&Screen::dpi>("dpi")
        .StaticProperty<&Screen::safeArea>("safeArea")
        .Static<&Screen::SetResolution>("SetResolution", {"width", "height"})
        .StaticProperty<&Screen::orientation, &Screen::SetOrientation>("orientation")
        .StaticProperty<&Screen::autorotateToPortrait, &Screen::SetAutorotateToPortrait>(
            "autorotateToPortrait")
        .StaticProperty<&Screen::autorotateToPortraitUpsideDown,
                        &Screen::SetAutorotateToPortraitUpsideDown>(
            "autorotateToPortraitUpsideDown")
        .StaticProperty<&Screen::autorotateToLandscapeLeft, &Screen::SetAutorotateToLandscapeLeft>(
            "autorotateToLandscapeLeft")
        .StaticProperty<&Screen::autorotateToLandscapeRight,
                        &Screen::SetAutorotateToLandscapeRight>("autorotateToLandscapeRight")
        .StaticProperty<&Screen::sleepTimeout, &Screen::SetSleepTimeout>("sleepTimeout");
    registry.Class<engine::SleepTimeout>("Engine", "SleepTimeout")
        .StaticProperty<&engine::SleepTimeout::NeverSleep>("NeverSleep")
        .StaticProperty<&engine::SleepTimeout::SystemSetting>("SystemSetting");

    using engine::SystemInfo;
    registry.Enum<engine::DeviceType>("Engine", "DeviceType",
                                      {{"Unknown", engine::DeviceType::Unknown},
                                       {"Handheld", engine::DeviceType::Handheld},
                                       {"Console", engine::DeviceType::Console},
                                       {"Desktop", engine::DeviceType::Desktop}});
    // Every entry has only a getter, so scripts can read this information but not assign it.
    registry.Class<SystemInfo>("Engine", "SystemInfo")
        .StaticProperty<&SystemInfo::deviceModel>("deviceModel")
        .StaticProperty<&SystemInfo::deviceName>("deviceName")
        .StaticProperty<&SystemInfo::deviceType>("deviceType")
        .StaticProperty<&SystemInfo::deviceUniqueIdentifier>("deviceUniqueIdentifier")
        .StaticProperty<&SystemInfo::operatingSystem>("operatingSystem")
        .StaticProperty<&SystemInfo::processorCount>("processorCount")
        .StaticProperty<&SystemInfo::processorType>("processorType")
        .StaticProperty<&SystemInfo::systemMemorySize>("systemMemorySize")
        .StaticProperty<&SystemInfo::graphicsDeviceName>("graphicsDeviceName")
        .StaticProperty<&SystemInfo::batteryLevel>("batteryLevel")
        .StaticProperty<&SystemInfo::unsupportedIdentifier>("unsupportedIdentifier");

    // Mixes the local wrappers with functions taken straight from Mathf. Log is registered twice:
    // Log(f) is the natural logarithm and Log(f, base) goes to LogBase, so the argument count
    // tells them apart. Round returns a float, while the ToInt variants return an int and can
    // raise an error.
    registry.Class<Mathf>("Engine", "Mathf")
        .StaticProperty<&Pi>("PI")
        .StaticProperty<&Deg2Rad>("Deg2Rad")
        .StaticProperty<&Rad2Deg>("Rad2Deg")
        .StaticProperty<&Epsilon>("Epsilon")
        .StaticProperty<&Infinity>("Infinity")
        .StaticProperty<&NegativeInfinity>("NegativeInfinity")
        .Static<&Abs>("Abs", {"f"})
        .Static<&Min>("Min", {"a", "b"})
        .Static<&Max>("Max", {"a", "b"})
        .Static<&Sqrt>("Sqrt", {"f"})
        .Static<&Pow>("Pow", {"f", "p"})
        .Static<&Exp>("Exp", {"power"})
        .Static<&Log>("Log", {"f"})
        .Static<&LogBase>("Log", {"f", "base"})
        .Static<&Log10>("Log10", {"f"})
        .Static<&Sin>("Sin", {"f"})
        .Static<&Cos>("Cos", {"f"})
        .Static<&Tan>("Tan", {"f"})
        .Static<&Asin>("Asin", {"f"})
        .Static<&Acos>("Acos", {"f"})
        .Static<&Atan>("Atan", {"f"})
        .Static<&Atan2>("Atan2", {"y", "x"})
        .Static<&Floor>("Floor", {"f"})
        .Static<&Ceil>("Ceil", {"f"})
        .Static<&Round>("Round", {"f"})
        .Static<&FloorToInt>("FloorToInt", {"f"})
        .Static<&CeilToInt>("CeilToInt", {"f"})
        .Static<&RoundToInt>("RoundToInt", {"f"})
        .Static<&IsPowerOfTwo>("IsPowerOfTwo", {"value"})
        .Static<&NextPowerOfTwo>("NextPowerOfTwo", {"value"})
        .Static<&ClosestPowerOfTwo>("ClosestPowerOfTwo", {"value"})
        .Static<&ClampFloat>("Clamp", {"value", "min", "max"})
        .Static<&Mathf::Clamp01>("Clamp01", {"value"})
        .Static<&Mathf::Lerp>("Lerp", {"a", "b", "t"})
        .Static<&Mathf::LerpUnclamped>("LerpUnclamped", {"a", "b", "t"})
        .Static<&Mathf::InverseLerp>("InverseLerp", {"a", "b", "value"})
        .Static<&Mathf::Approximately>("Approximately", {"a", "b"})
        .Static<&Mathf::MoveTowards>("MoveTowards", {"current", "target", "maxDelta"})
        .Static<&Mathf::Repeat>("Repeat", {"t", "length"})
        .Static<&Mathf::PingPong>("PingPong", {"t", "length"})
        .Static<&Mathf::Sign>("Sign", {"f"})
        .Static<&Mathf::DeltaAngle>("DeltaAngle", {"current", "target"})
        .Static<&Mathf::LerpAngle>("LerpAngle", {"a", "b", "t"})
        .Static<&Mathf::SmoothStep>("SmoothStep", {"from", "to", "t"});

    // Sort is registered with and without a comparison, and the list can be built empty or from
    // values. Remove takes a value but RemoveAt takes an index, which are easily confused as both
    // are ints. The __len operator uses Count, so #list and list.Count agree. Parameter names such
    // as "match(value)" show the arguments the callback receives.
    registry.Class<IntList>("System", "IntList")
        .Constructor<>()
        .Constructor<std::vector<std::int32_t>>({"values"})
        .Property<&IntList::Count>("Count")
        .Method<&IntList::Add>("Add", {"value"})
        .Method<&IntList::AddRange>("AddRange", {"values"})
        .Method<&IntList::Insert>("Insert", {"index", "value"})
        .Method<&IntList::Remove>("Remove", {"value"})
        .Method<&IntList::RemoveAt>("RemoveAt", {"index"})
        .Method<&IntList::Clear>("Clear")
        .Method<&IntList::Contains>("Contains", {"value"})
        .Method<&IntList::IndexOf>("IndexOf", {"value"})
        .Method<&IntList::Get>("get_Item", {"index"})
        .Method<&IntList::Set>("set_Item", {"index", "value"})
        .Method<&IntList::Sort>("Sort")
        .Method<&IntList::SortBy>("Sort", {"comparison(a, b)"})
        .Method<&IntList::Reverse>("Reverse")
        .Method<&IntList::ForEach>("ForEach", {"action(value)"})
        .Method<&IntList::Exists>("Exists", {"match(value)"})
        .Method<&IntList::FindIndex>("FindIndex", {"match(value)"})
        .Method<&IntList::RemoveAll>("RemoveAll", {"match(value)"})
        .Method<&IntList::ToArray>("ToArray")
        .Operator<&IntList::Count>("__len");

    using engine::Resources;
    // Both loaders share the name Load, and the optional second argument selects the one that
    // narrows by type.
    registry.Class<Resources>("Engine", "Resources")
        .Static<&LoadAny>("Load", {"path"})
        .Static<&LoadOfType>("Load", {"path", "type"})
        .Static<&Resources::UnloadAsset>("UnloadAsset", {"asset"})
        .Static<&Resources::UnloadUnusedAssets>("UnloadUnusedAssets");

    using engine::SpriteAtlas;
    // No constructor is registered, so scripts make an atlas through the static Create.
    registry.Class<SpriteAtlas, engine::Asset>("Engine", "SpriteAtlas")
        .Static<&SpriteAtlas::Create>("Create", {"name", "sprites"})
        .Method<&SpriteAtlas::Add>("Add", {"sprite"})
        .Method<&SpriteAtlas::GetSprite>("GetSprite", {"name"})
        .Method<&SpriteAtlas::GetSprites>("GetSprites")
        .Method<&SpriteAtlas::CanBindTo>("CanBindTo", {"sprite"})
        .Property<&SpriteAtlas::spriteCount>("spriteCount");

    // Scripts see SceneRenderer as Renderer. Its bounds and isVisible have only getters, whereas
    // localBounds is bound to the data member itself.
    registry.Class<SceneRenderer, engine::Component>("Engine", "Renderer")
        .Property<&RendererEnabled, &SetRendererEnabled>("enabled")
        .Property<&SceneRenderer::sortingOrder, &SceneRenderer::SetSortingOrder>("sortingOrder")
        .Property<&SceneRenderer::sortingLayerName, &SceneRenderer::SetSortingLayerName>(
            "sortingLayerName")
        .Property<&SceneRenderer::material, &SceneRenderer::SetMaterial>("material")
        .Property<&SceneRenderer::isVisible>("isVisible")
        .Property<&SceneRenderer::bounds>("bounds")
        .Field<&SceneRenderer::localBounds>("localBounds");

    using engine::SkinnedMeshRenderer;
    // Naming SceneRenderer as the base lets members such as enabled and material be looked up
    // there, so they are not repeated here. The same holds for LineRenderer.
    registry.Class<SkinnedMeshRenderer, SceneRenderer>("Engine", "SkinnedMeshRenderer")
        .Field<&SkinnedMeshRenderer::rootBone>("rootBone")
        .Field<&SkinnedMeshRenderer::bones>("bones")
        .Field<&SkinnedMeshRenderer::updateWhenOffscreen>("updateWhenOffscreen")
        .Field<&SkinnedMeshRenderer::quality>("quality")
        .Property<&SkinnedMeshRenderer::boneCount>("boneCount");

    using engine::Light;
    registry.Enum<engine::LightType>("Engine", "LightType",
                                     {{"Spot", engine::LightType::Spot},
                                      {"Directional", engine::LightType::Directional},
                                      {"Point", engine::LightType::Point},
                                      {"Area", engine::LightType::Area}});
    registry.Enum<engine::LightShadows>("Engine", "LightShadows",
                                        {{"None", engine::LightShadows::None},
                                         {"Hard", engine::LightShadows::Hard},
                                         {"Soft", engine::LightShadows::Soft}});
    // The base is Component rather than Renderer, so the sorting and material properties do not
    // apply to lights.
    registry.Class<Light, engine::Component>("Engine", "Light")
        .Field<&Light::type>("type")
        .Field<&Light::color>("color")
        .Field<&Light::intensity>("intensity")
        .Field<&Light::range>("range")
        .Field<&Light::spotAngle>("spotAngle")
        .Field<&Light::shadows>("shadows")
        .Field<&Light::shadowStrength>("shadowStrength")
        .Field<&Light::cullingMask>("cullingMask")
        .Method<&Light::IntensityAt>("IntensityAt", {"point"});

    // Assigning positionCount goes through SetLineCount, while the width and color settings are
    // data members bound directly. The length has only a getter.
    registry.Class<LineRenderer, SceneRenderer>("Engine", "LineRenderer")
        .Property<&LineRenderer::positionCount, &SetLineCount>("positionCount")
        .Method<&LineRenderer::GetPosition>("GetPosition", {"index"})
        .Method<&LineRenderer::SetPosition>("SetPosition", {"index", "position"})
        .Method<&LineRenderer::GetPositions>("GetPositions")
        .Method<&LineRenderer::SetPositions>("SetPositions", {"positions"})
        .Method<&LineRenderer::WidthAt>("WidthAt", {"t"})
        .Property<&LineRenderer::length>("length")
        .Field<&LineRenderer::startWidth>("startWidth")
        .Field<&LineRenderer::endWidth>("endWidth")
        .Field<&LineRenderer::widthMultiplier>("widthMultiplier")
        .Field<&LineRenderer::startColor>("startColor")
        .Field<&LineRenderer::endColor>("endColor")
        .Field<&LineRenderer::loop>("loop")
        .Field<&LineRenderer::useWorldSpace>("useWorldSpace");
}
