#pragma once

// The engine's exception family. Shell code raises these to its callers; the frame loop and
// the script bridge catch them and report "TypeName: message".

#include <stdexcept>
#include <string>

namespace engine {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    virtual const char* TypeName() const noexcept { return "Exception"; }
};

#define BRIVOK_ENGINE_EXCEPTION(Name)                                    \
    class Name : public Exception {                                      \
    public:                                                              \
        using Exception::Exception;                                      \
        const char* TypeName() const noexcept override { return #Name; } \
    }

BRIVOK_ENGINE_EXCEPTION(NullReferenceException);
BRIVOK_ENGINE_EXCEPTION(IndexOutOfRangeException);
BRIVOK_ENGINE_EXCEPTION(ArgumentException);
BRIVOK_ENGINE_EXCEPTION(InvalidOperationException);
BRIVOK_ENGINE_EXCEPTION(KeyNotFoundException);
BRIVOK_ENGINE_EXCEPTION(DuplicateKeyException);
BRIVOK_ENGINE_EXCEPTION(IOException);
BRIVOK_ENGINE_EXCEPTION(FormatException);

#undef BRIVOK_ENGINE_EXCEPTION

// "TypeName: message" for any exception, the way logs and script errors show it.
std::string DescribeException(const std::exception& e);
std::string DescribeException(std::exception_ptr e);

namespace detail {
// The C++ spelling of a type name as std::type_info::name gives it ("N6engine4RectE" becomes
// "engine::Rect"); the name as given when it cannot be demangled.
std::string Demangle(const char* mangled);
}  // namespace detail

}  // namespace engine
