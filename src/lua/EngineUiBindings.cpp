// The engine's user-interface set under Shell.Engine: canvases and their scaler, graphics,
// controls with their events, scroll views, layout, the event system and pointer events, and
// the geometry values UI code passes around (rectangles, offsets, quaternions, rays, bounds).

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/ToggleGroup.h"
#include "lua/LuaEvents.h"
#include "lua/LuaRegistry.h"

namespace {

using namespace engine;

// --- geometry --------------------------------------------------------------------------------

std::string Text4(const char* format, float a, float b, float c, float d) {
    // Each %.2f can need up to 43 characters for the largest float (a sign, 39 digits, a point and
    // two decimals), so four of them plus labels can pass 160. snprintf then cuts the text short
    // and still ends it with a zero, so extreme values lose their tail and never overrun the
    // buffer.
    char text[160];
    // The format arrives as a variable, so it must hold exactly four floating-point conversions to
    // match the four doubles passed here. A caller with fewer or more values needs its own helper.
    std::snprintf(text, sizeof text, format, static_cast<double>(a), static_cast<double>(b),
                  static_cast<double>(c), static_cast<double>(d));
    // The return type is std::string, so the characters are copied out before the local array goes
    // away.
    return text;
}

// The braces fill the rectangle by position as a corner and a size, not as two corners.
// MakeRect(10, 20, 30, 40) therefore prints through RectText as "(x:10.00, y:20.00, width:30.00,
// height:40.00)". Scripts that have edges instead use MinMaxRect.
Rect MakeRect(float x, float y, float width, float height) {
    return {x, y, width, height};
}
// Empty braces take Rect's own defaults, so a change to those also changes what the factory
// without arguments returns.
Rect ZeroRect() {
    return {};
}
// The corner comes back by value, and the property is registered without a setter. Changing the
// returned vector leaves the rectangle as it was; a script moves the rectangle through x and y.
Vector2 RectPosition(const Rect& r) {
    return r.position();
}
Vector2 RectSize(const Rect& r) {
    return r.size();
}
Vector2 RectCenter(const Rect& r) {
    return r.center();
}
float RectXMin(const Rect& r) {
    return r.xMin();
}
float RectYMin(const Rect& r) {
    return r.yMin();
}
float RectXMax(const Rect& r) {
    return r.xMax();
}
float RectYMax(const Rect& r) {
    return r.yMax();
}
bool RectContains(const Rect& r, Vector2 point) {
    return r.Contains(point);
}
// Drops z and tests x and y alone, so (5, 5, 100) gives the same answer as (5, 5). It shares the
// script name Contains with RectContains, and the two are told apart by the vector type they take.
bool RectContains3(const Rect& r, Vector3 point) {
    return r.Contains({point.x, point.y});
}
bool RectOverlaps(const Rect& r, const Rect& other) {
    return r.Overlaps(other);
}
// Equality is whatever Rect's own operator decides, while quaternions below are compared through
// math::Approximately.
bool SameRect(const Rect& a, const Rect& b) {
    return a == b;
}
// Two decimals are kept, so 10.004 prints as 10.00 and two rectangles that differ slightly can
// give the same text. Use __eq to compare them, not their strings.
std::string RectText(const Rect& r) {
    return Text4("(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.width, r.height);
}

// Both horizontal sides come first, then both vertical ones. All four are ints filled by position,
// so a swapped pair would still compile and would pad the wrong sides.
RectOffset MakeOffset(int left, int right, int top, int bottom) {
    return {left, right, top, bottom};
}
RectOffset ZeroOffset() {
    return {};
}
int OffsetHorizontal(const RectOffset& o) {
    return o.horizontal();
}
int OffsetVertical(const RectOffset& o) {
    return o.vertical();
}

// Scripts give w last, but the Quaternion constructor takes it first, so the arguments are
// reordered here. MakeQuaternion(0, 0, 0, 1) becomes Quaternion(1, 0, 0, 0), the identity; passed
// straight through, the same numbers would mean a half turn about z. Nothing is normalised, so the
// caller must supply unit length if a rotation is wanted.
Quaternion MakeQuaternion(float x, float y, float z, float w) {
    return Quaternion(w, x, y, z);
}
// With w at 1 and the rest at 0, this leaves a vector unchanged when multiplied with it. It serves
// both the factory without arguments and the static identity property, so a default quaternion in
// a script is a valid rotation and not four zeros.
Quaternion Identity() {
    return Quaternion(1, 0, 0, 0);
}
// This and EulerVector end in the same math function family and share the script name Euler, one
// taking three numbers and the other a vector. Keep both in step if the angle convention changes.
Quaternion EulerXYZ(float x, float y, float z) {
    return math::Euler(x, y, z);
}
Quaternion EulerVector(Vector3 angles) {
    return math::Euler(angles);
}
Quaternion AngleAxis(float angle, Vector3 axis) {
    return math::AngleAxis(angle, axis);
}
// The angles are worked out from the quaternion at each call and returned by value. To change one
// angle, a script must read the vector, alter it and assign the whole vector back, since editing
// the returned copy does not reach the quaternion.
Vector3 EulerAnglesOf(const Quaternion& q) {
    return math::EulerAngles(q);
}
// Replaces the whole quaternion and keeps nothing of the old rotation. One rotation can be written
// as several sets of angles, so reading the property back may give different numbers from those
// assigned while meaning the same turn.
void SetEulerAngles(Quaternion& q, Vector3 angles) {
    q = math::Euler(angles);
}
// glm divides the conjugate by the squared length, so a quaternion that is not of unit length is
// still inverted correctly. Four zeros have no inverse and give no finite result.
Quaternion Inverse(const Quaternion& q) {
    return glm::inverse(q);
}
// The clamp keeps the result between the two ends: a t of 1.5 acts as 1 and returns the end at b,
// and -0.2 acts as 0. Without it glm::slerp would carry on turning past them.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::slerp(a, b, Mathf::Clamp01(t));
}
// glm::lerp asserts that its factor lies in 0 to 1, so the clamp has to come first. A straight
// blend also shortens the quaternion: halfway between the identity and a quarter turn about z, w
// is about 0.854 and z about 0.354, a length of about 0.924. Normalising restores w 0.924 and z
// 0.383, which is an eighth of a turn.
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::lerp(a, b, Mathf::Clamp01(t)));
}
float Angle(const Quaternion& a, const Quaternion& b) {
    return math::Angle(a, b);
}
// For unit quaternions, a result near 1 or near -1 both mean nearly the same rotation, because q
// and -q turn a vector alike. Look at the absolute value when testing for closeness.
float QuaternionDot(const Quaternion& a, const Quaternion& b) {
    return glm::dot(a, b);
}
// Order matters: the product applied to a vector turns it by b first and then by a. The result is
// not normalised again, so rounding can build up over a long chain of products.
Quaternion Multiply(const Quaternion& a, const Quaternion& b) {
    return a * b;
}
// Expects a unit quaternion, since glm's product with a vector does not correct for length. It is
// registered under __mul beside Multiply, so the right-hand operand decides whether a script gets
// a vector or a quaternion.
Vector3 Rotate(const Quaternion& q, Vector3 v) {
    return q * v;
}
// Products and angle conversions leave small rounding differences that an exact comparison would
// report as unequal. Being approximate, the test does not chain: a can match b and b match c while
// a and c differ.
bool SameRotation(const Quaternion& a, const Quaternion& b) {
    return math::Approximately(a, b);
}
// Prints w last, in the order MakeQuaternion takes its arguments, so the identity reads "(0.00000,
// 0.00000, 0.00000, 1.00000)".
std::string QuaternionText(const Quaternion& q) {
    return Text4("(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w);
}

// Building goes through Ray's constructor, and later changes from scripts go through SetOrigin and
// SetDirection, so the type keeps control of its own values on both paths.
Ray MakeRay(Vector3 origin, Vector3 direction) {
    return Ray(origin, direction);
}
Ray2D MakeRay2D(Vector2 origin, Vector2 direction) {
    return Ray2D(origin, direction);
}
// The second argument is the size, not the extents, although extents is what scripts see as a
// plain field on the same type.
Bounds MakeBounds(Vector3 centre, Vector3 size) {
    return Bounds(centre, size);
}
// Changes the caller's box in place through the reference. Having one named function for a point
// and another for a box gives the registration below a single address for each form of
// Encapsulate.
void EncapsulatePoint(Bounds& b, Vector3 point) {
    b.Encapsulate(point);
}
void EncapsulateBounds(Bounds& b, const Bounds& other) {
    b.Encapsulate(other);
}

// --- UI --------------------------------------------------------------------------------------

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
// Canvases here are laid over the screen; there are no cameras to draw through.
RenderMode RenderModeOf(const Canvas&) {
    // The canvas is not read; the parameter is there so the function fits as a property getter.
    // There is no setter, and the other two modes are registered only as names a script can
    // compare with.
    return RenderMode::ScreenSpaceOverlay;
}

// Membership is asked of ToggleGroup through a static call, not read from the toggle. SetGroupOf
// writes through the same class, so the two must stay paired.
ToggleGroup* GroupOf(const Toggle& toggle) {
    return ToggleGroup::GroupOf(&toggle);
}
// The group pointer is handed on unchanged, null included, so what a null group means is settled
// in ToggleGroup::SetGroup.
void SetGroupOf(Toggle& toggle, ToggleGroup* group) {
    ToggleGroup::SetGroup(&toggle, group);
}
// This is the path taken when a script assigns isOn. The quiet alternative, SetIsOnWithoutNotify,
// is bound as a method of its own.
void SetToggle(Toggle& toggle, bool value) {
    toggle.SetIsOn(value);
}

// Returns an owned string, so what the script holds does not change when the field is edited
// later.
std::string InputText(const InputField& field) {
    return field.text();
}
// The view does not own its characters and no copy is made here, so it must stay valid until
// SetText returns.
void SetInputText(InputField& field, std::string_view text) {
    field.SetText(text);
}
std::string TextOf(const Text& label) {
    return label.text();
}
// The label text is taken by value and then moved on, which spares a second copy of a long string.
void SetTextOf(Text& label, std::string text) {
    label.SetText(std::move(text));
}

// Looks the system up on each call and caches nothing, so a script reading current sees a
// replacement as soon as the engine has one.
EventSystem* CurrentEventSystem() {
    return EventSystem::current();
}
// Without an id, the choice of pointer is left to the event system; PointerOver names one. Both
// are registered as IsPointerOverGameObject and differ in their argument count.
bool PointerOverAny(const EventSystem& events) {
    return events.IsPointerOverGameObject();
}
bool PointerOver(const EventSystem& events, int pointerId) {
    return events.IsPointerOverGameObject(pointerId);
}
// This wrapper and the three after it pass a screen point to the event system and return nothing
// to the script. A script can drive a press step by step with DownAt, MoveTo and UpAt, or ask for
// a tap in one call.
void TapAt(EventSystem& events, Vector2 point) {
    events.Tap(point);
}
void DownAt(EventSystem& events, Vector2 point) {
    events.PointerDown(point);
}
void MoveTo(EventSystem& events, Vector2 point) {
    events.PointerMove(point);
}
void UpAt(EventSystem& events, Vector2 point) {
    events.PointerUp(point);
}

// The callback takes the event data by reference, so it works on the object the dispatcher passes
// in and not on a copy.
std::uint64_t AddTriggerEntry(EventTrigger& trigger, EventTriggerType type,
                              std::function<void(PointerEventData&)> call) {
    // An empty std::function would throw only when called, long after the mistake and away from
    // it. Checking before Add reports it to the caller at once and leaves the trigger's list
    // untouched.
    if (!call) throw ArgumentException("an event trigger entry needs a function");
    trigger.Add(type, std::move(call));
    // The size is read after the add, so it is a count and not a zero-based index: if the list
    // held two entries and Add appends one, the caller gets 3. It matches what entryCount reports
    // at that moment.
    return trigger.triggers.size();
}
int TriggerEntryCount(const EventTrigger& trigger) {
    return static_cast<int>(trigger.triggers.size());
}

}  // namespace

// C++ members are given as template arguments, so renaming one stops the build, while the quoted
// names are what scripts use, and changing those breaks scripts without a compile error. In this
// body, base classes come before the classes derived from them, and enums and event types before
// the classes that use them; follow that order when adding entries. A property given one function
// has a getter only.
BRIVOK_LUA_BINDINGS(EngineUi) {
    // Geometry.
    registry.ValueType<Rect>("Engine", "Rect")
        .Factory<&ZeroRect>()
        .Factory<&MakeRect>({"x", "y", "width", "height"})
        .Static<&Rect::MinMax>("MinMaxRect", {"xmin", "ymin", "xmax", "ymax"})
        .Field<&Rect::x>("x")
        .Field<&Rect::y>("y")
        .Field<&Rect::width>("width")
        .Field<&Rect::height>("height")
        .Property<&RectXMin>("xMin")
        .Property<&RectYMin>("yMin")
        .Property<&RectXMax>("xMax")
        .Property<&RectYMax>("yMax")
        .Property<&RectPosition>("position")
        .Property<&RectSize>("size")
        .Property<&RectCenter>("center")
        .Method<&RectContains>("Contains", {"point"})
        .Method<&RectContains3>("Contains", {"point"})
        .Method<&RectOverlaps>("Overlaps", {"other"})
        .Operator<&SameRect>("__eq")
        .Operator<&RectText>("__tostring");

    // The four sides can be written directly, while horizontal and vertical are computed and have
    // no setter. Unlike Rect, this type registers no equality or text operator.
    registry.ValueType<RectOffset>("Engine", "RectOffset")
        .Factory<&ZeroOffset>()
        .Factory<&MakeOffset>({"left", "right", "top", "bottom"})
        .Field<&RectOffset::left>("left")
        .Field<&RectOffset::right>("right")
        .Field<&RectOffset::top>("top")
        .Field<&RectOffset::bottom>("bottom")
        .Property<&OffsetHorizontal>("horizontal")
        .Property<&OffsetVertical>("vertical");

    // The four components are plain fields, so writing one of them does not restore unit length;
    // scripts that edit them by hand must keep the rotation valid themselves. Euler and __mul each
    // appear twice, and those pairs must keep different parameter types.
    registry.ValueType<Quaternion>("Engine", "Quaternion")
        .Factory<&Identity>()
        .Factory<&MakeQuaternion>({"x", "y", "z", "w"})
        .Field<&Quaternion::x>("x")
        .Field<&Quaternion::y>("y")
        .Field<&Quaternion::z>("z")
        .Field<&Quaternion::w>("w")
        .StaticProperty<&Identity>("identity")
        .Static<&EulerXYZ>("Euler", {"x", "y", "z"})
        .Static<&EulerVector>("Euler", {"euler"})
        .Static<&AngleAxis>("AngleAxis", {"angle", "axis"})
        .Static<&Inverse>("Inverse", {"rotation"})
        .Static<&Slerp>("Slerp", {"a", "b", "t"})
        .Static<&Lerp>("Lerp", {"a", "b", "t"})
        .Static<&Angle>("Angle", {"a", "b"})
        .Static<&QuaternionDot>("Dot", {"a", "b"})
        .Property<&EulerAnglesOf, &SetEulerAngles>("eulerAngles")
        .Operator<&Multiply>("__mul")
        .Operator<&Rotate>("__mul")
        .Operator<&SameRotation>("__eq")
        .Operator<&QuaternionText>("__tostring");

    // Origin and direction are bound as getter and setter pairs and not as fields, so an
    // assignment from a script runs the ray's own setter code.
    registry.ValueType<Ray>("Engine", "Ray")
        .Factory<&MakeRay>({"origin", "direction"})
        .Property<&Ray::origin, &Ray::SetOrigin>("origin")
        .Property<&Ray::direction, &Ray::SetDirection>("direction")
        .Method<&Ray::GetPoint>("GetPoint", {"distance"});
    registry.ValueType<Ray2D>("Engine", "Ray2D")
        .Factory<&MakeRay2D>({"origin", "direction"})
        .Property<&Ray2D::origin, &Ray2D::SetOrigin>("origin")
        .Property<&Ray2D::direction, &Ray2D::SetDirection>("direction")
        .Method<&Ray2D::GetPoint>("GetPoint", {"distance"});
    // Centre and extents are stored values, and size is a view with a setter. The min and max
    // corners can be read one at a time but written only together through SetMinMax.
    registry.ValueType<Bounds>("Engine", "Bounds")
        .Factory<&MakeBounds>({"center", "size"})
        .Field<&Bounds::center>("center")
        .Field<&Bounds::extents>("extents")
        .Property<&Bounds::size, &Bounds::SetSize>("size")
        .Property<&Bounds::min>("min")
        .Property<&Bounds::max>("max")
        .Method<&Bounds::SetMinMax>("SetMinMax", {"min", "max"})
        .Method<&Bounds::Contains>("Contains", {"point"})
        .Method<&Bounds::Intersects>("Intersects", {"bounds"})
        .Method<&EncapsulatePoint>("Encapsulate", {"point"})
        .Method<&EncapsulateBounds>("Encapsulate", {"bounds"})
        .Method<&Bounds::Expand>("Expand", {"amount"})
        .Method<&Bounds::ClosestPoint>("ClosestPoint", {"point"});

    // Canvases.
    registry.Enum<RenderMode>("Engine", "RenderMode",
                              {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                               {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                               {"WorldSpace", RenderMode::WorldSpace}});
    // This scaleFactor belongs to the canvas and goes through SetScaleFactor. The scaler below has
    // a separate field of the same name, so check which component a script is holding.
    registry.Class<Canvas, Component>("Engine", "Canvas")
        .Property<&Canvas::sortingOrder, &Canvas::SetSortingOrder>("sortingOrder")
        .Property<&Canvas::overrideSorting, &Canvas::SetOverrideSorting>("overrideSorting")
        .Property<&Canvas::scaleFactor, &Canvas::SetScaleFactor>("scaleFactor")
        .Property<&Canvas::isRootCanvas>("isRootCanvas")
        .Property<&RenderModeOf>("renderMode")
        .Method<&Canvas::Refresh>("Refresh");
    registry.Enum<CanvasScaler::ScaleMode>(
        "Engine", "ScaleMode",
        {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
         {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}});
    registry.Enum<CanvasScaler::ScreenMatchMode>(
        "Engine", "ScreenMatchMode",
        {{"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
         {"Expand", CanvasScaler::ScreenMatchMode::Expand},
         {"Shrink", CanvasScaler::ScreenMatchMode::Shrink}});
    // The settings are plain fields, so assigning one runs no code of the scaler. A script can
    // change several and then call Apply once.
    registry.Class<CanvasScaler, Component>("Engine", "CanvasScaler")
        .Field<&CanvasScaler::uiScaleMode>("uiScaleMode")
        .Field<&CanvasScaler::scaleFactor>("scaleFactor")
        .Field<&CanvasScaler::referenceResolution>("referenceResolution")
        .Field<&CanvasScaler::screenMatchMode>("screenMatchMode")
        .Field<&CanvasScaler::matchWidthOrHeight>("matchWidthOrHeight")
        .Method<&CanvasScaler::ComputeScaleFactor>("ComputeScaleFactor")
        .Method<&CanvasScaler::Apply>("Apply");
    // These are plain fields with no setter, so this binding does not check or limit the alpha a
    // script assigns.
    registry.Class<CanvasGroup, Component>("Engine", "CanvasGroup")
        .Field<&CanvasGroup::alpha>("alpha")
        .Field<&CanvasGroup::interactable>("interactable")
        .Field<&CanvasGroup::blocksRaycasts>("blocksRaycasts")
        .Field<&CanvasGroup::ignoreParentGroups>("ignoreParentGroups");
    // No factory is listed, so scripts read results they are given and cannot construct one
    // through this binding.
    registry.ValueType<RaycastResult>("Engine", "RaycastResult")
        .Field<&RaycastResult::gameObject>("gameObject")
        .Field<&RaycastResult::sortingOrder>("sortingOrder")
        .Field<&RaycastResult::depth>("depth");
    registry.Class<GraphicRaycaster, Component>("Engine", "GraphicRaycaster")
        .Field<&GraphicRaycaster::ignoreReversedGraphics>("ignoreReversedGraphics")
        .Method<&GraphicRaycaster::Raycast>("Raycast", {"screenPoint"});

    // Graphics.
    registry.Class<Graphic, Component>("Engine", "Graphic")
        .Field<&Graphic::color>("color")
        .Field<&Graphic::raycastTarget>("raycastTarget")
        .Field<&Graphic::material>("material")
        .Property<&Graphic::rectTransform>("rectTransform")
        .Property<&Graphic::canvas>("canvas");
    // Names sit side by side under Engine without their C++ owner, so a nested enum with a general
    // name carries the owner's name: Image::Type becomes ImageType, and Scrollbar::Direction
    // becomes ScrollbarDirection. Do the same for a new one, or two enums may claim one name.
    registry.Enum<Image::Type>("Engine", "ImageType",
                               {{"Simple", Image::Type::Simple},
                                {"Sliced", Image::Type::Sliced},
                                {"Tiled", Image::Type::Tiled},
                                {"Filled", Image::Type::Filled}});
    // Lists only what Image adds; colour, material and the raycast flag are registered on Graphic,
    // its base.
    registry.Class<Image, Graphic>("Engine", "Image")
        .Field<&Image::sprite>("sprite")
        .Field<&Image::type>("type")
        .Field<&Image::fillAmount>("fillAmount")
        .Field<&Image::preserveAspect>("preserveAspect")
        .Method<&Image::SetNativeSize>("SetNativeSize");
    registry.Class<RawImage, Graphic>("Engine", "RawImage")
        .Field<&RawImage::texture>("texture")
        .Field<&RawImage::uvRect>("uvRect")
        .Method<&RawImage::SetNativeSize>("SetNativeSize");
    // The text goes through wrappers and so reaches SetText, while fontSize is written straight
    // into the label.
    registry.Class<Text, Graphic>("Engine", "Text")
        .Property<&TextOf, &SetTextOf>("text")
        .Field<&Text::fontSize>("fontSize");

    // Controls and their events.
    registry.Class<Selectable, Component>("Engine", "Selectable")
        .Property<&Selectable::interactable, &Selectable::SetInteractable>("interactable")
        .Method<&Selectable::IsInteractable>("IsInteractable");
    // The event type is registered from the member pointer, and EventOf with the same pointer then
    // exposes the event on the class. The property has no setter, so a script can use the event
    // object but cannot swap it for another.
    lua::RegisterEvent<&Button::onClick>(registry, "Engine", "ButtonClickedEvent");
    registry.Class<Button, Selectable>("Engine", "Button")
        .Property<&lua::EventOf<&Button::onClick>>("onClick");
    lua::RegisterEvent<&Toggle::onValueChanged>(registry, "Engine", "ToggleEvent");
    // Both state and group are routed through the wrappers above, so assigning group changes
    // membership through ToggleGroup and not a field of the toggle.
    registry.Class<Toggle, Selectable>("Engine", "Toggle")
        .Property<&Toggle::isOn, &SetToggle>("isOn")
        .Method<&Toggle::SetIsOnWithoutNotify>("SetIsOnWithoutNotify", {"value"})
        .Property<&GroupOf, &SetGroupOf>("group")
        .Property<&lua::EventOf<&Toggle::onValueChanged>>("onValueChanged");
    // Setting allowSwitchOff only stores the flag; the assignment itself does not touch the
    // toggles in the group.
    registry.Class<ToggleGroup, Component>("Engine", "ToggleGroup")
        .Field<&ToggleGroup::allowSwitchOff>("allowSwitchOff")
        .Method<&ToggleGroup::RegisterToggle>("RegisterToggle", {"toggle"})
        .Method<&ToggleGroup::UnregisterToggle>("UnregisterToggle", {"toggle"})
        .Method<&ToggleGroup::NotifyToggleOn>("NotifyToggleOn", {"toggle"})
        .Method<&ToggleGroup::AnyTogglesOn>("AnyTogglesOn")
        .Method<&ToggleGroup::ActiveToggles>("ActiveToggles")
        .Method<&ToggleGroup::SetAllTogglesOff>("SetAllTogglesOff");
    lua::RegisterEvent<&Slider::onValueChanged>(registry, "Engine", "SliderEvent");
    // Limits and the whole-number flag are bound through setters, because the value depends on
    // them and a plain write would bypass the slider's own handling. The value and normalizedValue
    // properties are two ways to reach one position.
    registry.Class<Slider, Selectable>("Engine", "Slider")
        .Property<&Slider::minValue, &Slider::SetMinValue>("minValue")
        .Property<&Slider::maxValue, &Slider::SetMaxValue>("maxValue")
        .Property<&Slider::wholeNumbers, &Slider::SetWholeNumbers>("wholeNumbers")
        .Property<&Slider::value, &Slider::SetValue>("value")
        .Property<&Slider::normalizedValue, &Slider::SetNormalizedValue>("normalizedValue")
        .Method<&Slider::SetValueWithoutNotify>("SetValueWithoutNotify", {"value"})
        .Property<&lua::EventOf<&Slider::onValueChanged>>("onValueChanged");

    // The pairs are written by hand, so a new enumerator in C++ stays unknown to scripts until a
    // pair is added. This applies to the other enums here too.
    registry.Enum<InputField::ContentType>(
        "Engine", "InputFieldContentType",
        {{"Standard", InputField::ContentType::Standard},
         {"Autocorrected", InputField::ContentType::Autocorrected},
         {"IntegerNumber", InputField::ContentType::IntegerNumber},
         {"DecimalNumber", InputField::ContentType::DecimalNumber},
         {"Alphanumeric", InputField::ContentType::Alphanumeric},
         {"Name", InputField::ContentType::Name},
         {"EmailAddress", InputField::ContentType::EmailAddress},
         {"Password", InputField::ContentType::Password},
         {"Pin", InputField::ContentType::Pin},
         {"Custom", InputField::ContentType::Custom}});
    registry.Enum<InputField::LineType>(
        "Engine", "InputFieldLineType",
        {{"SingleLine", InputField::LineType::SingleLine},
         {"MultiLineSubmit", InputField::LineType::MultiLineSubmit},
         {"MultiLineNewline", InputField::LineType::MultiLineNewline}});
    // The three events of an input field are registered under separate names, each tied to its own
    // member pointer, so the pointer here and in the matching EventOf line must agree.
    lua::RegisterEvent<&InputField::onValueChanged>(registry, "Engine", "InputFieldChangeEvent");
    lua::RegisterEvent<&InputField::onEndEdit>(registry, "Engine", "InputFieldEndEditEvent");
    lua::RegisterEvent<&InputField::onSubmit>(registry, "Engine", "InputFieldSubmitEvent");
    // Text can arrive by three paths: assigning text calls SetText, SetTextWithoutNotify is the
    // quiet form, and ProcessText takes typed input. The content type, line type and limit are
    // plain fields, so assigning them does not by itself revisit text already in the field. Focus
    // can be read but not assigned; scripts use the activate and deactivate methods.
    registry.Class<InputField, Selectable>("Engine", "InputField")
        .Property<&InputText, &SetInputText>("text")
        .Method<&InputField::SetTextWithoutNotify>("SetTextWithoutNotify", {"text"})
        .Field<&InputField::textComponent>("textComponent")
        .Field<&InputField::placeholder>("placeholder")
        .Field<&InputField::contentType>("contentType")
        .Field<&InputField::lineType>("lineType")
        .Field<&InputField::characterLimit>("characterLimit")
        .Field<&InputField::readOnly>("readOnly")
        .Property<&InputField::isFocused>("isFocused")
        .Method<&InputField::ActivateInputField>("ActivateInputField")
        .Method<&InputField::DeactivateInputField>("DeactivateInputField")
        .Method<&InputField::ProcessText>("ProcessText", {"typed"})
        .Property<&lua::EventOf<&InputField::onValueChanged>>("onValueChanged")
        .Property<&lua::EventOf<&InputField::onEndEdit>>("onEndEdit")
        .Property<&lua::EventOf<&InputField::onSubmit>>("onSubmit");

    // Scroll views.
    registry.Enum<Scrollbar::Direction>("Engine", "ScrollbarDirection",
                                        {{"LeftToRight", Scrollbar::Direction::LeftToRight},
                                         {"RightToLeft", Scrollbar::Direction::RightToLeft},
                                         {"BottomToTop", Scrollbar::Direction::BottomToTop},
                                         {"TopToBottom", Scrollbar::Direction::TopToBottom}});
    lua::RegisterEvent<&Scrollbar::onValueChanged>(registry, "Engine", "ScrollEvent");
    // Value, size and step count go through setters, while direction and handleRect are stored
    // directly, so assigning those two runs no scrollbar code.
    registry.Class<Scrollbar, Selectable>("Engine", "Scrollbar")
        .Property<&Scrollbar::value, &Scrollbar::SetValue>("value")
        .Property<&Scrollbar::size, &Scrollbar::SetSize>("size")
        .Property<&Scrollbar::numberOfSteps, &Scrollbar::SetNumberOfSteps>("numberOfSteps")
        .Field<&Scrollbar::direction>("direction")
        .Field<&Scrollbar::handleRect>("handleRect")
        .Method<&Scrollbar::SetValueWithoutNotify>("SetValueWithoutNotify", {"value"})
        .Property<&lua::EventOf<&Scrollbar::onValueChanged>>("onValueChanged");
    registry.Enum<ScrollRect::MovementType>(
        "Engine", "MovementType",
        {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
         {"Elastic", ScrollRect::MovementType::Elastic},
         {"Clamped", ScrollRect::MovementType::Clamped}});
    lua::RegisterEvent<&ScrollRect::onValueChanged>(registry, "Engine", "ScrollRectEvent");
    // The position can be set for both axes at once or for one axis alone, and each form has its
    // own setter. Velocity also goes through a setter, while the movement settings and the two
    // scrollbar links are plain fields.
    registry.Class<ScrollRect, Component>("Engine", "ScrollRect")
        .Field<&ScrollRect::content>("content")
        .Field<&ScrollRect::viewport>("viewport")
        .Field<&ScrollRect::horizontal>("horizontal")
        .Field<&ScrollRect::vertical>("vertical")
        .Field<&ScrollRect::movementType>("movementType")
        .Field<&ScrollRect::elasticity>("elasticity")
        .Field<&ScrollRect::inertia>("inertia")
        .Field<&ScrollRect::decelerationRate>("decelerationRate")
        .Field<&ScrollRect::scrollSensitivity>("scrollSensitivity")
        .Field<&ScrollRect::horizontalScrollbar>("horizontalScrollbar")
        .Field<&ScrollRect::verticalScrollbar>("verticalScrollbar")
        .Property<&ScrollRect::velocity, &ScrollRect::SetVelocity>("velocity")
        .Property<&ScrollRect::normalizedPosition, &ScrollRect::SetNormalizedPosition>(
            "normalizedPosition")
        .Property<&ScrollRect::horizontalNormalizedPosition,
                  &ScrollRect::SetHorizontalNormalizedPosition>("horizontalNormalizedPosition")
        .Property<&ScrollRect::verticalNormalizedPosition,
                  &ScrollRect::SetVerticalNormalizedPosition>("verticalNormalizedPosition")
        .Method<&ScrollRect::StopMovement>("StopMovement")
        .Property<&lua::EventOf<&ScrollRect::onValueChanged>>("onValueChanged");

    // Layout.
    registry.Enum<TextAnchor>("Engine", "TextAnchor",
                              {{"UpperLeft", TextAnchor::UpperLeft},
                               {"UpperCenter", TextAnchor::UpperCenter},
                               {"UpperRight", TextAnchor::UpperRight},
                               {"MiddleLeft", TextAnchor::MiddleLeft},
                               {"MiddleCenter", TextAnchor::MiddleCenter},
                               {"MiddleRight", TextAnchor::MiddleRight},
                               {"LowerLeft", TextAnchor::LowerLeft},
                               {"LowerCenter", TextAnchor::LowerCenter},
                               {"LowerRight", TextAnchor::LowerRight}});
    registry.Enum<GridLayoutGroup::Corner>("Engine", "GridLayoutCorner",
                                           {{"UpperLeft", GridLayoutGroup::Corner::UpperLeft},
                                            {"UpperRight", GridLayoutGroup::Corner::UpperRight},
                                            {"LowerLeft", GridLayoutGroup::Corner::LowerLeft},
                                            {"LowerRight", GridLayoutGroup::Corner::LowerRight}});
    registry.Enum<GridLayoutGroup::Axis>("Engine", "GridLayoutAxis",
                                         {{"Horizontal", GridLayoutGroup::Axis::Horizontal},
                                          {"Vertical", GridLayoutGroup::Axis::Vertical}});
    registry.Enum<GridLayoutGroup::Constraint>(
        "Engine", "GridLayoutConstraint",
        {{"Flexible", GridLayoutGroup::Constraint::Flexible},
         {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
         {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}});
    // Two script names differ from the C++ ones: SetLayout calls LayoutNow, and GetPreferredSize
    // calls PreferredSize. The settings are plain fields that arrange nothing when written, so a
    // script can set several and then call SetLayout once.
    registry.Class<GridLayoutGroup, Component>("Engine", "GridLayoutGroup")
        .Field<&GridLayoutGroup::padding>("padding")
        .Field<&GridLayoutGroup::cellSize>("cellSize")
        .Field<&GridLayoutGroup::spacing>("spacing")
        .Field<&GridLayoutGroup::startCorner>("startCorner")
        .Field<&GridLayoutGroup::startAxis>("startAxis")
        .Field<&GridLayoutGroup::childAlignment>("childAlignment")
        .Field<&GridLayoutGroup::constraint>("constraint")
        .Field<&GridLayoutGroup::constraintCount>("constraintCount")
        .Method<&GridLayoutGroup::LayoutNow>("SetLayout")
        .Method<&GridLayoutGroup::PreferredSize>("GetPreferredSize", {"axis"});
    registry.Enum<ContentSizeFitter::FitMode>(
        "Engine", "FitMode",
        {{"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
         {"MinSize", ContentSizeFitter::FitMode::MinSize},
         {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize}});
    // Each axis has its own fit mode and its own call, so a script that changes both modes and
    // wants the result at once must call both methods.
    registry.Class<ContentSizeFitter, Component>("Engine", "ContentSizeFitter")
        .Field<&ContentSizeFitter::horizontalFit>("horizontalFit")
        .Field<&ContentSizeFitter::verticalFit>("verticalFit")
        .Method<&ContentSizeFitter::SetLayoutHorizontal>("SetLayoutHorizontal")
        .Method<&ContentSizeFitter::SetLayoutVertical>("SetLayoutVertical");
    registry.Class<LayoutElement, Component>("Engine", "LayoutElement")
        .Field<&LayoutElement::ignoreLayout>("ignoreLayout")
        .Field<&LayoutElement::minWidth>("minWidth")
        .Field<&LayoutElement::minHeight>("minHeight")
        .Field<&LayoutElement::preferredWidth>("preferredWidth")
        .Field<&LayoutElement::preferredHeight>("preferredHeight")
        .Field<&LayoutElement::flexibleWidth>("flexibleWidth")
        .Field<&LayoutElement::flexibleHeight>("flexibleHeight")
        .Field<&LayoutElement::layoutPriority>("layoutPriority");

    // Pointer input.
    registry.ValueType<PointerEventData>("Engine", "PointerEventData")
        .Field<&PointerEventData::pointerId>("pointerId")
        .Field<&PointerEventData::position>("position")
        .Field<&PointerEventData::delta>("delta")
        .Field<&PointerEventData::pressPosition>("pressPosition")
        .Field<&PointerEventData::pressWorldPosition>("pressWorldPosition")
        .Field<&PointerEventData::pointerEnter>("pointerEnter")
        .Field<&PointerEventData::pointerPress>("pointerPress")
        .Field<&PointerEventData::rawPointerPress>("rawPointerPress")
        .Field<&PointerEventData::pointerDrag>("pointerDrag")
        .Field<&PointerEventData::eligibleForClick>("eligibleForClick")
        .Field<&PointerEventData::dragging>("dragging");
    // The script name pixelDragThreshold maps to dragThreshold in C++. The pointer methods point
    // at the free wrappers above, so a changed EventSystem signature is absorbed there and scripts
    // keep their calls.
    registry.Class<EventSystem, Component>("Engine", "EventSystem")
        .StaticProperty<&CurrentEventSystem>("current")
        .Field<&EventSystem::dragThreshold>("pixelDragThreshold")
        .Method<&EventSystem::RaycastAll>("RaycastAll", {"screenPoint"})
        .Method<&PointerOverAny>("IsPointerOverGameObject")
        .Method<&PointerOver>("IsPointerOverGameObject", {"pointerId"})
        .Method<&TapAt>("Tap", {"screenPoint"})
        .Method<&DownAt>("PointerDown", {"screenPoint"})
        .Method<&MoveTo>("PointerMove", {"screenPoint"})
        .Method<&UpAt>("PointerUp", {"screenPoint"});
    registry.Enum<EventTriggerType>("Engine", "EventTriggerType",
                                    {{"PointerEnter", EventTriggerType::PointerEnter},
                                     {"PointerExit", EventTriggerType::PointerExit},
                                     {"PointerDown", EventTriggerType::PointerDown},
                                     {"PointerUp", EventTriggerType::PointerUp},
                                     {"PointerClick", EventTriggerType::PointerClick},
                                     {"Drag", EventTriggerType::Drag},
                                     {"BeginDrag", EventTriggerType::BeginDrag},
                                     {"EndDrag", EventTriggerType::EndDrag}});
    // The list of entries is not bound, so scripts add through AddListener and its check for an
    // empty function. They can read how many entries there are, but this binding offers no call to
    // remove one.
    registry.Class<EventTrigger, Component>("Engine", "EventTrigger")
        .Method<&AddTriggerEntry>("AddListener", {"eventID", "call"})
        .Property<&TriggerEntryCount>("entryCount");
}
