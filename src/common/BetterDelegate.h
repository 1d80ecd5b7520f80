#pragma once

// Pooled callback wrappers: an action holds a callback (and up to three stored arguments),
// runs it once and goes back to its pool, so that frequent one-shot callbacks do not allocate.
//
//     auto action = BetterDelegate::GetAction(DelegateCallback<>([] { ... }));
//     action->Invoke();  // runs the callback, then the action is idle again
//
// A callback of another shape than the one invoked is not run: the signature error is logged.

#include <any>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "common/ObjPool.h"

namespace CustomDataStruct {

template <class... T>
using DelegateCallback = std::function<void(T...)>;

class IRelease {
public:
    virtual ~IRelease() = default;
    virtual void Release() = 0;
};

class IDelegateAction {
public:
    virtual ~IDelegateAction() = default;
    // Runs the callback with the stored arguments, then returns the action to its pool.
    virtual void Invoke() = 0;
    // Returns the action to its pool without running it.
    virtual void Dispose() = 0;
};

class IDelegateBase : public IDelegateAction, public IRelease {
public:
    // Empties the pool of this action's kind.
    virtual void Cleanup() = 0;
};

// A readable type name: "int", "std::function<void (int)>".
std::string ReadableTypeName(const std::type_info& type);

class BetterDelegate {
public:
    template <class... A>
    class DelegateAction;

    // An idle action of the callback's kind, or a new one (registered for cleanup), holding
    // `callback` and the arguments to call it with.
    template <class... A>
    static std::shared_ptr<DelegateAction<A...>> GetAction(DelegateCallback<A...> callback,
                                                           A... args);
    // The same for a callback of any type; the action's Invoke checks its shape.
    static std::shared_ptr<DelegateAction<>> GetAction(std::any callback);

    static void Add(std::shared_ptr<IDelegateBase> action);
    static void Remove(const IDelegateBase* action);
    static std::size_t RegisteredCount();
    // Empties every action's pool and the registry.
    static void Cleanup();

    // "<type> signature not match!", then, when parameter types are given,
    // "<count> params are : <names joined by ", ">".
    static void LogError(const std::type_info& type,
                         std::initializer_list<const std::type_info*> parameterTypes = {});
    static void LogError(std::string_view name, const std::vector<std::string>& parameterNames);

private:
    static inline std::mutex registryLock;
    static inline std::vector<std::shared_ptr<IDelegateBase>> instanceList;
};

template <class... A>
class BetterDelegate::DelegateAction final
    : public IDelegateBase,
      public std::enable_shared_from_this<DelegateAction<A...>> {
    static_assert(sizeof...(A) <= 3, "actions store up to three arguments");

public:
    static constexpr std::size_t POOL_SIZE_LIMIT = 100;

    // A DelegateCallback<A...> when well formed; anything else is logged when invoked.
    std::any mCallback;
    // The stored arguments; mArg1() .. mArg3() name them one by one.
    std::tuple<A...> mArgs;
    auto& mArg1() requires(sizeof...(A) >= 1) { return std::get<0>(mArgs); }
    auto& mArg2() requires(sizeof...(A) >= 2) { return std::get<1>(mArgs); }
    auto& mArg3() requires(sizeof...(A) >= 3) { return std::get<2>(mArgs); }

    void Invoke() override {
        if (const auto* callback = std::any_cast<DelegateCallback<A...>>(&mCallback)) {
            // Back in the pool first: the callback may take an action of this kind again.
            const DelegateCallback<A...> run = *callback;
            auto args = mArgs;
            Recycle();
            std::apply(run, args);
            return;
        }
        LogError(mCallback.has_value() ? mCallback.type() : typeid(void), {&typeid(A)...});
        Recycle();
    }
    // For an action without stored arguments: runs a callback of the arguments' shape.
    template <class... B>
    void Invoke(B... args) requires(sizeof...(A) == 0 && sizeof...(B) > 0 && sizeof...(B) <= 3) {
        if (const auto* callback = std::any_cast<DelegateCallback<B...>>(&mCallback)) {
            const DelegateCallback<B...> run = *callback;
            Recycle();
            run(args...);
            return;
        }
        LogError(mCallback.has_value() ? mCallback.type() : typeid(void), {&typeid(B)...});
        Recycle();
    }
    void Release() override { Recycle(); }
    void Dispose() override { Recycle(); }
    void Cleanup() override {
        std::lock_guard lock(poolLock);
        pool.Clear();
    }

    static std::size_t IdleCount() {
        std::lock_guard lock(poolLock);
        return pool.size();
    }

private:
    friend class BetterDelegate;

    static std::shared_ptr<DelegateAction> Take() {
        {
            std::lock_guard lock(poolLock);
            if (!pool.empty()) {
                auto idle = pool.Dequeue();
                idle->idle_ = false;
                return idle;
            }
        }
        auto action = std::make_shared<DelegateAction>();
        BetterDelegate::Add(action);
        return action;
    }
    void Recycle() {
        mCallback.reset();
        mArgs = {};
        std::lock_guard lock(poolLock);
        // Once per use: a second Invoke or Release of an idle action changes nothing.
        if (idle_) return;
        idle_ = true;
        if (pool.size() < POOL_SIZE_LIMIT) pool.Enqueue(this->shared_from_this());
    }

    bool idle_ = false;

    static inline std::mutex poolLock;
    static inline Fifo<std::shared_ptr<DelegateAction>> pool{32};
};

template <class... A>
std::shared_ptr<BetterDelegate::DelegateAction<A...>> BetterDelegate::GetAction(
    DelegateCallback<A...> callback, A... args) {
    auto action = DelegateAction<A...>::Take();
    action->mCallback = std::move(callback);
    action->mArgs = std::tuple<A...>(std::move(args)...);
    return action;
}

inline std::shared_ptr<BetterDelegate::DelegateAction<>> BetterDelegate::GetAction(
    std::any callback) {
    auto action = DelegateAction<>::Take();
    action->mCallback = std::move(callback);
    return action;
}

}  // namespace CustomDataStruct
