#pragma once

// A component's event list as scripts reach it: `button.onClick` is a small value that names
// the component and the event, with AddListener (returning the listener's id),
// RemoveListener(id), RemoveAllListeners, Invoke and listenerCount.
//
//     lua::RegisterEvent<&engine::Button::onClick>(registry, "Engine", "ButtonClickedEvent");
//     registry.Class<engine::Button, engine::Selectable>("Engine", "Button")
//         .Property<&lua::EventOf<&engine::Button::onClick>>("onClick");

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Object.h"
#include "lua/HeldCallbacks.h"
#include "lua/LuaRegistry.h"

namespace lua {

namespace detail {
template <class M>
struct EventMember;
template <class Owner, class E>
struct EventMember<E Owner::*> {
    using OwnerType = Owner;
    using EventType = E;
};
}  // namespace detail

template <auto Member>
struct EventProxy {
    using Owner = typename detail::EventMember<decltype(Member)>::OwnerType;
    engine::Ref<Owner> owner;

    auto& Target() const {
        Owner* alive = owner.get();
        if (!alive) throw engine::NullReferenceException("the event's component is gone");
        return alive->*Member;
    }
};

template <auto Member>
EventProxy<Member> EventOf(typename EventProxy<Member>::Owner& owner) {
    return {engine::Ref<typename EventProxy<Member>::Owner>(&owner)};
}

namespace detail {
template <class Proxy, class E>
struct EventOps;
template <class Proxy, class... A>
struct EventOps<Proxy, engine::Event<A...>> {
    static std::uint64_t Add(const Proxy& self, std::function<void(A...)> call) {
        if (!call) throw engine::ArgumentException("AddListener needs a function");
        // A script listener is let go when its runtime closes; the event may outlive it.
        return self.Target().AddListener(lua::Hold(std::move(call)));
    }
    static bool Remove(const Proxy& self, std::uint64_t id) {
        return self.Target().RemoveListener(id);
    }
    static void RemoveAll(const Proxy& self) { self.Target().RemoveAllListeners(); }
    static void Invoke(const Proxy& self, A... args) { self.Target().Invoke(args...); }
    static int Count(const Proxy& self) { return static_cast<int>(self.Target().listenerCount()); }
};
}  // namespace detail

template <auto Member>
void RegisterEvent(Registry& registry, std::string_view ns, std::string_view name) {
    using Proxy = EventProxy<Member>;
    using Ops = detail::EventOps<Proxy, typename detail::EventMember<decltype(Member)>::EventType>;
    registry.ValueType<Proxy>(ns, name)
        .template Method<&Ops::Add>("AddListener", {"call"})
        .template Method<&Ops::Remove>("RemoveListener", {"id"})
        .template Method<&Ops::RemoveAll>("RemoveAllListeners")
        .template Method<&Ops::Invoke>("Invoke")
        .template Property<&Ops::Count>("listenerCount");
}

}  // namespace lua
