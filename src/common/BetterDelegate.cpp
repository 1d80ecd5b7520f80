/*
 * Keeps the shared registry of pooled actions and words the error for a callback of the wrong
 * shape. DelegateAction::Take adds an action only when it creates one, so reuse from a pool does
 * not register it twice. The registry shares ownership, which keeps an action alive at least until
 * Remove or Cleanup lets go of it.
 */
#include "common/BetterDelegate.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/Debug.h"

namespace CustomDataStruct {

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter; on failure the raw
    // type name is returned.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    // Our type names are C++ ones: commas inside template arguments belong to them, so the
    // assembly-name cleanup (Helper::HandleTypeFullName) does not apply.
    return status == 0 && demangled ? demangled.get() : type.name();
}

void BetterDelegate::Add(std::shared_ptr<IDelegateBase> action) {
    std::lock_guard lock(registryLock);
    instanceList.push_back(std::move(action));
}

void BetterDelegate::Remove(const IDelegateBase* action) {
    std::lock_guard lock(registryLock);
    std::erase_if(instanceList, [&](const auto& entry) { return entry.get() == action; });
}

std::size_t BetterDelegate::RegisteredCount() {
    std::lock_guard lock(registryLock);
    return instanceList.size();
}

void BetterDelegate::Cleanup() {
    // Holds the actions alive while their Cleanup runs. Actions of one kind share a static pool,
    // so later ones find it already empty.
    std::vector<std::shared_ptr<IDelegateBase>> actions;
    {
        std::lock_guard lock(registryLock);
        actions.swap(instanceList);
    }
    // Outside the registry's lock: each cleanup takes its pool's own.
    for (const auto& action : actions)
        action->Cleanup();
}

void BetterDelegate::LogError(const std::type_info& type,
                              std::initializer_list<const std::type_info*> parameterTypes) {
    std::vector<std::string> names;
    for (const std::type_info* parameter : parameterTypes)
        names.push_back(ReadableTypeName(*parameter));
    LogError(ReadableTypeName(type), names);
}

void BetterDelegate::LogError(std::string_view name,
                              const std::vector<std::string>& parameterNames) {
    // For int and float the text ends in "signature not match!2 params are : int, float".
    std::string message = std::string(name) + " signature not match!";
    if (!parameterNames.empty()) {
        message += std::to_string(parameterNames.size()) + " params are : ";
        for (std::size_t i = 0; i < parameterNames.size(); ++i) {
            if (i > 0) message += ", ";
            message += parameterNames[i];
        }
    }
    engine::Debug::LogError(message);
}

}  // namespace CustomDataStruct
