#include "engine/Exceptions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace engine {

namespace {

std::string DemangledTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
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
