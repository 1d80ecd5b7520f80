// The engine types scripts use, under Shell.Engine.

#include <cstdio>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/FrameTask.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/web/DownloadHandlerScript.h"
#include "engine/web/WebRequest.h"
#include "lua/LuaFields.h"
#include "lua/LuaRegistry.h"

namespace {

using engine::Color;
using engine::Component;
using engine::GameObject;
using engine::Object;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// --- objects ---------------------------------------------------------------------------------

void DestroyNow(Object* object) {
    // Despite the name this is the ordinary Destroy with its default delay, not DestroyImmediate,
    // which scripts reach separately. A function pointer carries no default arguments, so the
    // one-argument form needs this wrapper.
    Object::Destroy(object);
}

GameObject* CreateUnnamed() {
    // Leaves the name to Create's default argument, for the constructor that scripts call without
    // arguments.
    return GameObject::Create();
}

// The script passes a class, not a C++ type, so the lookup goes through the function stored in
// that class's descriptor. Its result is handed back as it is.
Component* GetComponentOf(GameObject& object, lua::ClassRef type) {
    // Classes that are not components have no lookup function. Calling the missing function would
    // fail without telling the script why, so the test comes first and the error names the class.
    if (!type.desc->getComponent) {
        throw engine::ArgumentException(type.desc->fullName + " is not a component type");
    }
    return type.desc->getComponent(&object);
}

// Works like GetComponentOf, but with a function of its own in the descriptor: a class may be one
// that scripts can look up and still not one they can add.
Component* AddComponentTo(GameObject& object, lua::ClassRef type) {
    // Without this test a class that has no add function would be called through an empty one; the
    // script gets an error with the class's full name instead.
    if (!type.desc->addComponent) {
        throw engine::ArgumentException(type.desc->fullName +
                                        " cannot be added to a scene object from a script");
    }
    return type.desc->addComponent(&object);
}

Component* GetSiblingComponent(Component& component, lua::ClassRef type) {
    // The search runs on the game object that carries this component, so the component must be
    // attached to one. The class check and its error come from GetComponentOf.
    return GetComponentOf(*component.gameObject(), type);
}

engine::FrameTaskHandle StartScriptTask(Component& component,
                                        std::unique_ptr<engine::IEnumerator> task) {
    // Ownership of the task passes to the component; the caller keeps just the handle, which is
    // what StopFrameTask and IsFrameTaskRunning take.
    return component.StartFrameTask(std::move(task));
}

engine::FrameTaskHandle StartNamedTask(Component& component, std::string_view name) {
    return component.StartFrameTask(name);
}

void StopTask(Component& component, engine::FrameTaskHandle handle) {
    component.StopFrameTask(handle);
}

void StopNamedTask(Component& component, std::string_view name) {
    component.StopFrameTask(name);
}

// Delayed calls that scripts filed by name. They go when the runtime that made them closes, so
// that a restarted game does not meet the calls of the one before.
struct ScriptInvokes {
    struct Entry {
        // The component may be destroyed while its entry is still filed, so the reference is
        // tested before every use.
        engine::Ref<Component> owner;
        std::string name;
        // A second copy of the script's function. It is not called from here; it is kept so that
        // ReleasedBy can tell which runtime the function belongs to.
        std::function<void()> call;
    };
    // Add files and prunes entries, and the close handler below takes out those of the closing
    // runtime. An entry may therefore outlast its call until the next Add.
    std::vector<Entry> entries;
    // The handler captures this, so the object must stay at one address. It is declared after
    // entries on purpose: members are destroyed in reverse order, so the subscription goes first
    // and the handler cannot meet a destroyed list.
    lua::CloseSubscription closing = lua::Runtime::OnClose([this](const lua::Runtime& runtime) {
        // Entries are first moved out and their calls cancelled afterwards, so that no component
        // is called while the list is being rearranged.
        std::vector<Entry> gone;
        std::erase_if(entries, [&](Entry& entry) {
            // Several runtimes may have calls on file; those that do not belong to the closing one
            // stay untouched.
            if (!lua::ReleasedBy(entry.call, runtime)) return false;
            // The moved-from entry left behind is dropped from the list because the predicate then
            // answers true.
            gone.push_back(std::move(entry));
            return true;
        });
        for (Entry& entry : gone) {
            // A destroyed component has nothing left to cancel. For a living one the cancelling
            // goes by name, which is why the name is filed along with the function.
            if (Component* owner = entry.owner.get()) owner->CancelInvoke(entry.name);
        }
    });

    void Add(Component& owner, const std::string& name, const std::function<void()>& call) {
        // Clears out entries whose component is gone or whose call is no longer pending. Without
        // this a script that keeps making one-shot calls would make the list grow for as long as
        // the runtime lives. The owner is tested first because the second test follows the
        // reference.
        std::erase_if(entries, [](const Entry& entry) {
            return !entry.owner || !entry.owner->IsInvoking(entry.name);
        });
        // An empty function holds nothing of a runtime, so there is nothing to cancel when one
        // closes and it is not filed.
        if (call) entries.push_back({engine::Ref<Component>(&owner), name, call});
    }
};

// The list is created at the first delayed call from a script, and that is also when it subscribes
// to the closing of runtimes. Being one static object, it serves every component and runtime and
// keeps the address that its handler captured.
ScriptInvokes& Invokes() {
    static ScriptInvokes invokes;
    return invokes;
}

void ScriptInvoke(Component& component, std::string name, float delaySeconds,
                  std::function<void()> call) {
    // The component does the waiting and calling; the list only remembers that the call exists.
    // Both get a copy of the function.
    component.Invoke(name, delaySeconds, call);
    Invokes().Add(component, name, call);
}

void ScriptInvokeRepeating(Component& component, std::string name, float delaySeconds,
                           float periodSeconds, std::function<void()> call) {
    // One entry stands for the whole repetition, since IsInvoking keeps answering for the name as
    // long as it goes on.
    component.InvokeRepeating(name, delaySeconds, periodSeconds, call);
    Invokes().Add(component, name, call);
}

// Does not touch the list of filed calls. The entries left over are harmless to later calls and go
// at the next Add, which finds them no longer pending.
void CancelAllInvokes(Component& component) {
    component.CancelInvoke();
}

void CancelNamedInvoke(Component& component, std::string_view name) {
    component.CancelInvoke(name);
}

bool IsInvokingAny(const Component& component) {
    return component.IsInvoking();
}

bool IsInvokingNamed(const Component& component, std::string_view name) {
    return component.IsInvoking(name);
}

void SetParent(Transform& transform, Transform* parent) {
    // Also the setter of the property "parent", so an assignment and the one-argument SetParent
    // behave alike. Whether the world position is kept is left to the engine's default here;
    // SetParentKeeping lets the script choose.
    transform.SetParent(parent);
}

void SetParentKeeping(Transform& transform, Transform* parent, bool worldPositionStays) {
    transform.SetParent(parent, worldPositionStays);
}

// --- vectors and colours ---------------------------------------------------------------------

std::string Format(const char* format, auto... values) {
    // snprintf cuts longer text off and still ends it with a zero. Three of the largest floats
    // fit: 43 characters each with sign and two decimals, plus 6 for brackets and separators, make
    // 135. Four of them would need 180 and are cut after 159.
    char text[160];
    // The %f formats expect doubles, so the cast lets any arithmetic type be passed without a
    // mismatch.
    std::snprintf(text, sizeof text, format, static_cast<double>(values)...);
    return text;
}

template <class V>
V Zero() {
    // The one-value constructor sets every component, which lets one template serve vectors of
    // two, three and four components.
    return V(0.0f);
}
template <class V>
V One() {
    // Every component is 1, so this is not a unit vector: with three components its length is
    // about 1.73.
    return V(1.0f);
}
template <class V>
V Add(V a, V b) {
    return a + b;
}
template <class V>
V Subtract(V a, V b) {
    return a - b;
}
template <class V>
V Scale(V a, float s) {
    return a * s;
}
// The counterpart of Scale for a number on the left, so that both v * 2 and 2 * v work in scripts.
template <class V>
V ScaleLeft(float s, V a) {
    return a * s;
}
template <class V>
V Multiply(V a, V b) {
    // Multiplies component by component: (1, 2, 3) times (4, 5, 6) is (4, 10, 18). The scalar
    // product is Dot, which gives 32 for the same vectors.
    return a * b;
}
template <class V>
V Divide(V a, float s) {
    // A divisor of 0 raises no error; by the usual float rules the components become infinite or
    // NaN.
    return a / s;
}
template <class V>
V Negate(V a) {
    return -a;
}
template <class V>
float Magnitude(const V& v) {
    return glm::length(v);
}
template <class V>
float SqrMagnitude(const V& v) {
    // The squared length without the square root: (3, 4) gives 25 where Magnitude gives 5. It is
    // enough for comparing lengths, provided the limit is squared as well.
    return glm::dot(v, v);
}
template <class V>
V Normalized(const V& v) {
    const float length = glm::length(v);
    // (3, 4) has length 5 and becomes (0.6, 0.8). A vector of length 0.00001 or less becomes zero,
    // which avoids dividing by zero and blowing tiny rounding errors up into a direction.
    return length > 1e-5f ? v / length : V(0.0f);
}
template <class V>
float Dot(V a, V b) {
    return glm::dot(a, b);
}
template <class V>
float Distance(V a, V b) {
    return glm::distance(a, b);
}
template <class V>
V LerpVector(V a, V b, float t) {
    // The factor is limited to 0 to 1, so the result never runs past either end: from 2 to 10, a
    // factor of 0.25 gives 4 and a factor of 1.5 gives 10.
    return a + (b - a) * engine::Mathf::Clamp01(t);
}
template <class V>
bool ApproximatelyEqual(V a, V b) {
    // Because the choice is made at compile time, the other branch is not instantiated for Vector4
    // and math::Approximately needs no form for it. Vectors less than 0.00001 apart count as
    // equal. Such equality does not carry over: a may equal b and b equal c while a and c differ.
    if constexpr (std::is_same_v<V, Vector4>) {
        return glm::distance(a, b) < 1e-5f;
    } else {
        return engine::math::Approximately(a, b);
    }
}

Vector2 MakeVector2(float x, float y) {
    return {x, y};
}
Vector3 MakeVector3(float x, float y, float z) {
    return {x, y, z};
}
Vector3 MakeVector3Flat(float x, float y) {
    return {x, y, 0.0f};
}
Vector4 MakeVector4(float x, float y, float z, float w) {
    return {x, y, z, w};
}
std::string Vector2Text(const Vector2& v) {
    // Always two decimals, so (1, 2.5) reads "(1.00, 2.50)" and smaller differences do not show.
    // Two vectors with the same text need not be equal.
    return Format("(%.2f, %.2f)", v.x, v.y);
}
std::string Vector3Text(const Vector3& v) {
    return Format("(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
}
std::string Vector4Text(const Vector4& v) {
    return Format("(%.2f, %.2f, %.2f, %.2f)", v.x, v.y, v.z, v.w);
}
Vector3 Up() {
    return {0, 1, 0};
}
Vector3 Down() {
    return {0, -1, 0};
}
Vector3 Left() {
    return {-1, 0, 0};
}
Vector3 Right() {
    return {1, 0, 0};
}
// Forward is the positive third axis. Together with Right and Up it fits Cross below: the cross
// product of Right and Up is Forward.
Vector3 Forward() {
    return {0, 0, 1};
}
Vector3 Back() {
    return {0, 0, -1};
}
Vector3 Cross(Vector3 a, Vector3 b) {
    // The order of the arguments matters: swapping them turns the result round.
    return glm::cross(a, b);
}
// The engine's MoveTowards accepts more than one vector type, so its bare name would not say which
// function to register. A wrapper with a fixed signature for each type settles that.
Vector3 MoveTowards3(Vector3 current, Vector3 target, float maxDistanceDelta) {
    return engine::math::MoveTowards(current, target, maxDistanceDelta);
}
Vector2 MoveTowards2(Vector2 current, Vector2 target, float maxDistanceDelta) {
    return engine::math::MoveTowards(current, target, maxDistanceDelta);
}

// Adds what the three vector types share. Constructors, fields, text form and anything that exists
// for a single size are registered by the caller on the same builder.
template <class V>
void VectorCommon(lua::ClassBuilder<V>& b) {
    // The word template is required before each member because the builder's type depends on V.
    // "__mul" is registered three times, for vector by number, number by vector and vector by
    // vector; leaving one out would make that combination fail in scripts. "__eq" is the tolerant
    // comparison.
    b.template StaticProperty<&Zero<V>>("zero")
        .template StaticProperty<&One<V>>("one")
        .template Property<&Magnitude<V>>("magnitude")
        .template Property<&SqrMagnitude<V>>("sqrMagnitude")
        .template Property<&Normalized<V>>("normalized")
        .template Static<&Dot<V>>("Dot", {"a", "b"})
        .template Static<&Distance<V>>("Distance", {"a", "b"})
        .template Static<&LerpVector<V>>("Lerp", {"a", "b", "t"})
        .template Operator<&Add<V>>("__add")
        .template Operator<&Subtract<V>>("__sub")
        .template Operator<&Scale<V>>("__mul")
        .template Operator<&ScaleLeft<V>>("__mul")
        .template Operator<&Multiply<V>>("__mul")
        .template Operator<&Divide<V>>("__div")
        .template Operator<&Negate<V>>("__unm")
        .template Operator<&ApproximatelyEqual<V>>("__eq");
}

// A colour given without alpha is fully opaque.
Color MakeColor(float r, float g, float b) {
    return {r, g, b, 1.0f};
}
Color MakeColorAlpha(float r, float g, float b, float a) {
    return {r, g, b, a};
}
// Handed out by value, so a script that changes the colour it read does not alter white for anyone
// else.
Color White() {
    return Color::White();
}
Color Black() {
    return Color::Black();
}
Color Clear() {
    return Color::Clear();
}
// Uses the colour type's own comparison and not the distance test that the vectors use for "__eq".
bool SameColor(Color a, Color b) {
    return a == b;
}
std::string ColorText(const Color& c) {
    // Three decimals for each channel: the colour made from 1, 0.5 and 0 reads "RGBA(1.000, 0.500,
    // 0.000, 1.000)".
    return Format("RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
}

engine::WaitForSeconds MakeWait(float seconds) {
    return engine::WaitForSeconds{seconds};
}

// The two-argument form registers PlayerPrefs::GetInt itself, and a function pointer loses the
// default argument. This wrapper brings the one-argument form back; the float and string versions
// below do the same.
int GetIntOrZero(std::string_view key) {
    return engine::PlayerPrefs::GetInt(key);
}
float GetFloatOrZero(std::string_view key) {
    return engine::PlayerPrefs::GetFloat(key);
}
std::string GetStringOrEmpty(std::string_view key) {
    return engine::PlayerPrefs::GetString(key);
}

// Web requests as scripts use them: build, send, wait on the operation in a frame task, read.
std::shared_ptr<engine::WebRequest> PostText(std::string url, std::string body,
                                             std::string contentType) {
    // The three strings arrived by value and are moved on, so a large body is not copied again.
    return engine::WebRequest::Post(std::move(url), std::move(body), std::move(contentType));
}
std::string ResponseText(const engine::WebRequest& request) {
    const engine::DownloadHandler* handler = request.downloadHandler();
    // A request may have no download handler; scripts then read an empty text, the same as for an
    // empty body. They have to look at result to tell success from failure.
    return handler ? handler->text() : std::string();
}
std::vector<std::uint8_t> ResponseBytes(const engine::WebRequest& request) {
    const engine::DownloadHandler* handler = request.downloadHandler();
    // Without a handler the list is empty, as with ResponseText.
    if (!handler) return {};
    // The bytes are copied into a list of their own, so what the script holds does not depend on
    // the handler or the request staying alive.
    return {handler->data().begin(), handler->data().end()};
}
// The body goes to the script's function when the transfer succeeds, instead of being kept.
void UseScriptHandler(engine::WebRequest& request,
                      engine::DownloadHandlerScript::BodyCallback onBody) {
    // The request takes ownership of the new handler, and the handler takes the script's function.
    // Because this body is not kept, the script has to do its work with it inside that function.
    request.SetDownloadHandler(std::make_unique<engine::DownloadHandlerScript>(std::move(onBody)));
}
// Why the download handler refused the body (a script handler's error, say); empty otherwise.
std::string HandlerError(const engine::WebRequest& request) {
    const engine::DownloadHandler* handler = request.downloadHandler();
    // This is separate from the request's own error property, so a script that uses a handler
    // function should read both.
    return handler ? handler->error() : std::string();
}
std::shared_ptr<engine::WebRequest> OperationRequest(const engine::WebRequestAsyncOperation& op) {
    // Gives the script shared ownership, so the request lives on after the operation is gone. It
    // works only for a request already held by a shared_ptr, as PostText returns it; otherwise
    // shared_from_this throws.
    return op.webRequest().shared_from_this();
}
bool OperationDone(const engine::WebRequestAsyncOperation& op) {
    return op.IsDone();
}
float OperationProgress(const engine::WebRequestAsyncOperation& op) {
    return op.progress();
}
// Scripts give texture, rectangle and pivot. Border and pixels per unit can be read from the
// finished sprite but not passed in here.
engine::Sprite* CreateSprite(engine::Texture2D* texture, engine::Rect rect, Vector2 pivot) {
    return engine::Sprite::Create(texture, rect, pivot);
}
std::string TextOf(const engine::TextAsset& asset) {
    return asset.text();
}
std::vector<std::uint8_t> BytesOf(const engine::TextAsset& asset) {
    // A copy of the asset's bytes, so the script's list stays valid without the asset.
    return {asset.bytes().begin(), asset.bytes().end()};
}

}  // namespace

// The second template argument of Class names the base, whose members the derived type shares in
// scripts. Within this block a base is registered ahead of the types that name it: Object, then
// Component, then Transform, then RectTransform. A new type belongs after its base.
BRIVOK_LUA_BINDINGS(Engine) {
    using lua::LuaType;

    // IsNull is registered as a raw function, so there is no C++ signature to derive its script
    // type from and the type is written out by hand. Destroy has two forms, the longer one with a
    // delay in seconds.
    registry.Class<Object>("Engine", "Object")
        .RawMethod("IsNull", &lua::detail::IsNullMethod,
                   LuaType{LuaType::Kind::Function, {LuaType::Kind::Boolean}})
        .Property<&Object::name, &Object::SetName>("name")
        .Method<&Object::GetInstanceID>("GetInstanceID")
        .Static<&DestroyNow>("Destroy", {"object"})
        .Static<&Object::Destroy>("Destroy", {"object", "delaySeconds"})
        .Static<&Object::DestroyImmediate>("DestroyImmediate", {"object"});

    // Calling the class with a name and calling Create with a name reach the same function. The
    // two active flags have no setter, so scripts change them through SetActive.
    registry.Class<GameObject, Object>("Engine", "GameObject")
        .Factory<&CreateUnnamed>()
        .Factory<&GameObject::Create>({"name"})
        .Static<&GameObject::Create>("Create", {"name"})
        .Static<&GameObject::CreateUI>("CreateUI", {"name"})
        .Static<&GameObject::Find>("Find", {"name"})
        .Static<&GameObject::DontDestroyOnLoad>("DontDestroyOnLoad", {"object"})
        .Property<&GameObject::transform>("transform")
        .Property<&GameObject::parent>("parent")
        .Property<&GameObject::activeSelf>("activeSelf")
        .Property<&GameObject::activeInHierarchy>("activeInHierarchy")
        .Method<&GameObject::SetActive>("SetActive", {"active"})
        .Method<&GetComponentOf>("GetComponent", {"type"})
        .Method<&AddComponentTo>("AddComponent", {"type"});

    // The forms of StartFrameTask take one argument each and differ in its type, a task or a name;
    // StopFrameTask does the same with a handle or a name. MemberFallback passes access to
    // authored fields to the two functions from LuaFields, so those fields need no registration
    // here. Invoke and InvokeRepeating go through the wrappers above and not straight to the
    // component, or their calls would not be cancelled when the runtime closes.
    registry.Class<Component, Object>("Engine", "Component")
        .Property<&Component::gameObject>("gameObject")
        .Property<&Component::transform>("transform")
        .Property<&Component::enabled, &Component::SetEnabled>("enabled")
        .Property<&Component::isActiveAndEnabled>("isActiveAndEnabled")
        .MemberFallback(&lua::ReadAuthoredField, &lua::WriteAuthoredField)
        .Method<&GetSiblingComponent>("GetComponent", {"type"})
        .Method<&StartScriptTask>("StartFrameTask", {"task"})
        .Method<&StartNamedTask>("StartFrameTask", {"name"})
        .Method<&StopTask>("StopFrameTask", {"handle"})
        .Method<&StopNamedTask>("StopFrameTask", {"name"})
        .Method<&Component::StopAllFrameTasks>("StopAllFrameTasks")
        .Method<&Component::IsFrameTaskRunning>("IsFrameTaskRunning", {"handle"})
        .Method<&ScriptInvoke>("Invoke", {"name", "delaySeconds", "call"})
        .Method<&ScriptInvokeRepeating>("InvokeRepeating",
                                        {"name", "delaySeconds", "periodSeconds", "call"})
        .Method<&CancelAllInvokes>("CancelInvoke")
        .Method<&CancelNamedInvoke>("CancelInvoke", {"name"})
        .Method<&IsInvokingAny>("IsInvoking")
        .Method<&IsInvokingNamed>("IsInvoking", {"name"});

    // Properties with a second function can be assigned; root, childCount, lossyScale and the
    // three direction vectors can only be read. To turn an object a script sets its Euler angles,
    // as no other form of rotation is registered here.
    registry.Class<Transform, Component>("Engine", "Transform")
        .Property<&Transform::parent, &SetParent>("parent")
        .Method<&SetParent>("SetParent", {"parent"})
        .Method<&SetParentKeeping>("SetParent", {"parent", "worldPositionStays"})
        .Property<&Transform::root>("root")
        .Property<&Transform::childCount>("childCount")
        .Method<&Transform::GetChild>("GetChild", {"index"})
        .Method<&Transform::GetSiblingIndex>("GetSiblingIndex")
        .Method<&Transform::SetSiblingIndex>("SetSiblingIndex", {"index"})
        .Method<&Transform::SetAsFirstSibling>("SetAsFirstSibling")
        .Method<&Transform::SetAsLastSibling>("SetAsLastSibling")
        .Method<&Transform::Find>("Find", {"path"})
        .Method<&Transform::IsChildOf>("IsChildOf", {"ancestor"})
        .Property<&Transform::localPosition, &Transform::SetLocalPosition>("localPosition")
        .Property<&Transform::localScale, &Transform::SetLocalScale>("localScale")
        .Property<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>("localEulerAngles")
        .Property<&Transform::position, &Transform::SetPosition>("position")
        .Property<&Transform::eulerAngles, &Transform::SetEulerAngles>("eulerAngles")
        .Property<&Transform::lossyScale>("lossyScale")
        .Property<&Transform::right>("right")
        .Property<&Transform::up>("up")
        .Property<&Transform::forward>("forward")
        .Method<&Transform::TransformPoint>("TransformPoint", {"point"})
        .Method<&Transform::InverseTransformPoint>("InverseTransformPoint", {"point"})
        .Method<&Transform::TransformDirection>("TransformDirection", {"direction"})
        .Method<&Transform::InverseTransformDirection>("InverseTransformDirection", {"direction"})
        .Method<&Transform::Translate>("Translate", {"worldOffset"});

    using engine::RectTransform;
    // With Transform as its base, a script can use the parent, child and position members on it as
    // well.
    registry.Class<RectTransform, Transform>("Engine", "RectTransform")
        .Property<&RectTransform::anchorMin, &RectTransform::SetAnchorMin>("anchorMin")
        .Property<&RectTransform::anchorMax, &RectTransform::SetAnchorMax>("anchorMax")
        .Property<&RectTransform::pivot, &RectTransform::SetPivot>("pivot")
        .Property<&RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition>(
            "anchoredPosition")
        .Property<&RectTransform::sizeDelta, &RectTransform::SetSizeDelta>("sizeDelta")
        .Property<&RectTransform::offsetMin, &RectTransform::SetOffsetMin>("offsetMin")
        .Property<&RectTransform::offsetMax, &RectTransform::SetOffsetMax>("offsetMax")
        .Method<&RectTransform::GetWorldCorners>("GetWorldCorners")
        .Method<&RectTransform::SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors",
                                                           {"axis", "size"});

    // The builder is kept in a variable because VectorCommon takes it by reference and goes on
    // adding to the same type.
    auto vector2 = registry.ValueType<Vector2>("Engine", "Vector2");
    // The constructor without arguments reuses Zero, so it gives defined components and equals the
    // property "zero".
    vector2.Factory<&Zero<Vector2>>()
        .Factory<&MakeVector2>({"x", "y"})
        .Field<&Vector2::x>("x")
        .Field<&Vector2::y>("y")
        .Static<&MoveTowards2>("MoveTowards", {"current", "target", "maxDistanceDelta"})
        .Operator<&Vector2Text>("__tostring");
    VectorCommon(vector2);

    auto vector3 = registry.ValueType<Vector3>("Engine", "Vector3");
    // A third way to make this vector takes two numbers and sets the last component to 0.
    vector3.Factory<&Zero<Vector3>>()
        .Factory<&MakeVector3>({"x", "y", "z"})
        .Factory<&MakeVector3Flat>({"x", "y"})
        .Field<&Vector3::x>("x")
        .Field<&Vector3::y>("y")
        .Field<&Vector3::z>("z")
        .StaticProperty<&Up>("up")
        .StaticProperty<&Down>("down")
        .StaticProperty<&Left>("left")
        .StaticProperty<&Right>("right")
        .StaticProperty<&Forward>("forward")
        .StaticProperty<&Back>("back")
        .Static<&Cross>("Cross", {"a", "b"})
        .Static<&MoveTowards3>("MoveTowards", {"current", "target", "maxDistanceDelta"})
        .Operator<&Vector3Text>("__tostring");
    VectorCommon(vector3);

    auto vector4 = registry.ValueType<Vector4>("Engine", "Vector4");
    // There is no shorter constructor, direction or MoveTowards for this type; beyond its own
    // fields and text it has what VectorCommon adds.
    vector4.Factory<&Zero<Vector4>>()
        .Factory<&MakeVector4>({"x", "y", "z", "w"})
        .Field<&Vector4::x>("x")
        .Field<&Vector4::y>("y")
        .Field<&Vector4::z>("z")
        .Field<&Vector4::w>("w")
        .Operator<&Vector4Text>("__tostring");
    VectorCommon(vector4);

    // Colours do not go through VectorCommon, so scripts have no arithmetic, length or Lerp for
    // them and work on the four channels.
    registry.ValueType<Color>("Engine", "Color")
        .Factory<&MakeColor>({"r", "g", "b"})
        .Factory<&MakeColorAlpha>({"r", "g", "b", "a"})
        .Field<&Color::r>("r")
        .Field<&Color::g>("g")
        .Field<&Color::b>("b")
        .Field<&Color::a>("a")
        .StaticProperty<&White>("white")
        .StaticProperty<&Black>("black")
        .StaticProperty<&Clear>("clear")
        .Operator<&SameColor>("__eq")
        .Operator<&ColorText>("__tostring");

    registry.ValueType<engine::WaitForSeconds>("Engine", "WaitForSeconds")
        .Factory<&MakeWait>({"seconds"})
        .Field<&engine::WaitForSeconds::seconds>("seconds");

    using engine::Time;
    // Only fixedDeltaTime and timeScale have a setter; the other values are for reading. The class
    // has no factory, so everything is reached through the class itself.
    registry.Class<Time>("Engine", "Time")
        .StaticProperty<&Time::deltaTime>("deltaTime")
        .StaticProperty<&Time::unscaledDeltaTime>("unscaledDeltaTime")
        .StaticProperty<&Time::fixedDeltaTime, &Time::SetFixedDeltaTime>("fixedDeltaTime")
        .StaticProperty<&Time::time>("time")
        .StaticProperty<&Time::unscaledTime>("unscaledTime")
        .StaticProperty<&Time::realtimeSinceStartup>("realtimeSinceStartup")
        .StaticProperty<&Time::frameCount>("frameCount")
        .StaticProperty<&Time::timeScale, &Time::SetTimeScale>("timeScale");

    using engine::PlayerPrefs;
    // Each getter exists with and without a default. The short forms cannot tell a missing key
    // from a stored zero or empty text, so a script that cares asks HasKey or passes its own
    // default.
    registry.Class<PlayerPrefs>("Engine", "PlayerPrefs")
        .Static<&PlayerPrefs::SetInt>("SetInt", {"key", "value"})
        .Static<&GetIntOrZero>("GetInt", {"key"})
        .Static<&PlayerPrefs::GetInt>("GetInt", {"key", "defaultValue"})
        .Static<&PlayerPrefs::SetFloat>("SetFloat", {"key", "value"})
        .Static<&GetFloatOrZero>("GetFloat", {"key"})
        .Static<&PlayerPrefs::GetFloat>("GetFloat", {"key", "defaultValue"})
        .Static<&PlayerPrefs::SetString>("SetString", {"key", "value"})
        .Static<&GetStringOrEmpty>("GetString", {"key"})
        .Static<&PlayerPrefs::GetString>("GetString", {"key", "defaultValue"})
        .Static<&PlayerPrefs::HasKey>("HasKey", {"key"})
        .Static<&PlayerPrefs::DeleteKey>("DeleteKey", {"key"})
        .Static<&PlayerPrefs::DeleteAll>("DeleteAll")
        .Static<&PlayerPrefs::Save>("Save");

    using engine::Debug;
    // Debug::Log has several overloads, so its plain address would be ambiguous; the cast picks
    // the one that takes a text. The other two need no cast.
    registry.Class<Debug>("Engine", "Debug")
        .Static<static_cast<void (*)(std::string_view)>(&Debug::Log)>("Log", {"message"})
        .Static<&Debug::LogWarning>("LogWarning", {"message"})
        .Static<&Debug::LogError>("LogError", {"message"});

    using engine::Application;
    using engine::NetworkReachability;
    using engine::RuntimePlatform;
    // Pairs the name a script writes with the C++ value. These names are part of the interface to
    // the scripts, so renaming one breaks the scripts that use it even though the C++ code still
    // compiles.
    registry.Enum<RuntimePlatform>("Engine", "RuntimePlatform",
                                   {{"Android", RuntimePlatform::Android},
                                    {"IPhonePlayer", RuntimePlatform::IPhonePlayer},
                                    {"WindowsPlayer", RuntimePlatform::WindowsPlayer},
                                    {"OSXPlayer", RuntimePlatform::OSXPlayer},
                                    {"LinuxPlayer", RuntimePlatform::LinuxPlayer},
                                    {"WebGLPlayer", RuntimePlatform::WebGLPlayer},
                                    {"WindowsEditor", RuntimePlatform::WindowsEditor},
                                    {"OSXEditor", RuntimePlatform::OSXEditor},
                                    {"LinuxEditor", RuntimePlatform::LinuxEditor}});
    registry.Enum<NetworkReachability>(
        "Engine", "NetworkReachability",
        {{"NotReachable", NetworkReachability::NotReachable},
         {"ReachableViaCarrierDataNetwork", NetworkReachability::ReachableViaCarrierDataNetwork},
         {"ReachableViaLocalAreaNetwork", NetworkReachability::ReachableViaLocalAreaNetwork}});
    // The properties platform and internetReachability return values of the two enums registered
    // just before. Of this group only targetFrameRate and internetReachability can be assigned.
    registry.Class<Application>("Engine", "Application")
        .StaticProperty<&Application::persistentDataPath>("persistentDataPath")
        .StaticProperty<&Application::streamingAssetsPath>("streamingAssetsPath")
        .StaticProperty<&Application::dataPath>("dataPath")
        .StaticProperty<&Application::platform>("platform")
        .StaticProperty<&Application::isMobilePlatform>("isMobilePlatform")
        .StaticProperty<&Application::identifier>("identifier")
        .StaticProperty<&Application::version>("version")
        .StaticProperty<&Application::productName>("productName")
        .StaticProperty<&Application::targetFrameRate, &Application::SetTargetFrameRate>(
            "targetFrameRate")
        .StaticProperty<&Application::internetReachability, &Application::SetInternetReachability>(
            "internetReachability")
        .StaticProperty<&Application::isFocused>("isFocused")
        .StaticProperty<&Application::isQuitting>("isQuitting")
        .Static<&Application::Quit>("Quit")
        .Static<&Application::OpenURL>("OpenURL", {"url"});

    // Assets that the shell hands to scripts (the typed getters of the resources manager).
    registry.Class<engine::Asset, Object>("Engine", "Asset");
    // Both properties return a new copy on every read, so a script that uses a large text or byte
    // list repeatedly should keep it in a local variable.
    registry.Class<engine::TextAsset, engine::Asset>("Engine", "TextAsset")
        .Property<&TextOf>("text")
        .Property<&BytesOf>("bytes");
    // Scripts can create a texture of a given size and read the size back, but this registration
    // offers no access to its pixels.
    registry.Class<engine::Texture2D, engine::Asset>("Engine", "Texture2D")
        .Static<&engine::Texture2D::Create>("Create", {"width", "height"})
        .Property<&engine::Texture2D::width>("width")
        .Property<&engine::Texture2D::height>("height");
    registry.Class<engine::Sprite, engine::Asset>("Engine", "Sprite")
        .Static<&CreateSprite>("Create", {"texture", "rect", "pivot"})
        .Property<&engine::Sprite::texture>("texture")
        .Property<&engine::Sprite::rect>("rect")
        .Property<&engine::Sprite::pivot>("pivot")
        .Property<&engine::Sprite::border>("border")
        .Property<&engine::Sprite::pixelsPerUnit>("pixelsPerUnit");
    // Describes a clip only; playing it is not part of this registration.
    registry.Class<engine::AudioClip, engine::Asset>("Engine", "AudioClip")
        .Property<&engine::AudioClip::length>("length")
        .Property<&engine::AudioClip::channels>("channels")
        .Property<&engine::AudioClip::frequency>("frequency");

    using engine::WebRequest;
    // A request starts at InProgress, so a script should wait for isDone before it treats anything
    // but Success as a failure.
    registry.Enum<WebRequest::Result>(
        "Engine", "WebRequestResult",
        {{"InProgress", WebRequest::Result::InProgress},
         {"Success", WebRequest::Result::Success},
         {"ConnectionError", WebRequest::Result::ConnectionError},
         {"ProtocolError", WebRequest::Result::ProtocolError},
         {"DataProcessingError", WebRequest::Result::DataProcessingError}});
    // The usual course is to create the request, set headers, body, timeout and handler, call
    // SendWebRequest, yield what it returns, then check result before reading the response. The
    // properties text and bytes convert the body anew on every read, so one read into a local is
    // enough. With a handler function from SetDownloadHandlerScript the body goes to that function
    // instead.
    registry.Class<WebRequest>("Engine", "WebRequest")
        .Static<&WebRequest::Get>("Get", {"url"})
        .Static<&PostText>("Post", {"url", "body", "contentType"})
        .Static<&WebRequest::Create>("Create", {"url", "method"})
        .Method<&WebRequest::SetRequestHeader>("SetRequestHeader", {"name", "value"})
        .Method<&WebRequest::GetRequestHeader>("GetRequestHeader", {"name"})
        .Method<&WebRequest::SetUploadData>("SetUploadData", {"body", "contentType"})
        .Method<&WebRequest::SetTimeout>("SetTimeout", {"seconds"})
        .Method<&UseScriptHandler>("SetDownloadHandlerScript", {"onBody(body)"})
        .Method<&WebRequest::SendWebRequest>("SendWebRequest")
        .Method<&WebRequest::Abort>("Abort")
        .Method<&WebRequest::Dispose>("Dispose")
        .Method<&WebRequest::GetResponseHeader>("GetResponseHeader", {"name"})
        .Property<&WebRequest::url>("url")
        .Property<&WebRequest::method>("method")
        .Property<&WebRequest::timeout>("timeout")
        .Property<&WebRequest::isDone>("isDone")
        .Property<&WebRequest::result>("result")
        .Property<&WebRequest::error>("error")
        .Property<&WebRequest::responseCode>("responseCode")
        .Property<&WebRequest::downloadProgress>("downloadProgress")
        .Property<&ResponseText>("text")
        .Property<&ResponseBytes>("bytes")
        .Property<&HandlerError>("downloadHandlerError");
    // What SendWebRequest returns: a frame task yields it to wait for the request's end.
    registry.Class<engine::WebRequestAsyncOperation>("Engine", "WebRequestAsyncOperation")
        .Property<&OperationDone>("isDone")
        .Property<&OperationProgress>("progress")
        .Property<&OperationRequest>("webRequest");
}
