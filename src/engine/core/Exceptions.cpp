#include "engine/core/Exceptions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace engine {

std::string detail::Demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}

namespace {

std::string DemangledTypeName(const std::type_info& type) {
    std::string name = detail::Demangle(type.name());
    // libstdc++ keeps its new-ABI types in the inline namespace __cxx11; a reader of the log
    // wants "std::filesystem::filesystem_error", not the ABI detail.
    constexpr std::string_view kAbiNamespace = "__cxx11::";
    for (auto at = name.find(kAbiNamespace); at != std::string::npos;
         at = name.find(kAbiNamespace, at)) {
        name.erase(at, kAbiNamespace.size());
    }
    return name;
}

}  // namespace

std::string DescribeException(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) {
        return std::string(own->TypeName()) + ": " + own->what();
    }
    return DemangledTypeName(typeid(e)) + ": " + e.what();
}

std::string DescribeException(std::exception_ptr e) {
    // A null pointer carries no exception at all; rethrowing it would be undefined.
    if (!e) return "unknown exception";
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& thrown) {
        return DescribeException(thrown);
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace engine
