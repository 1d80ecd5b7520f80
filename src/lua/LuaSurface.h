#pragma once

// Whether scripts reach a member of a class in the form they call it: the check behind the
// table of every script-facing member that the tests keep.
//
// A row names the class by its dotted path from the root table ("Shell.Brivok.UpdateManager"),
// the member, and the form:
//   static        Class.Name is a function of the class table
//   method        obj:Name on an instance
//   field         obj.Name: a property, an authored field or a callback property
//   static-field  Class.Name, a value rather than a static function (also an enumeration's
//                 value)
//   new           Class(...) constructs (member "-")
// Each is resolved from Lua on the installed classes: instances are the class's single
// instance, a new component on an inactive scene object, a construction without arguments,
// or else a stand-in that holds no object (enough for methods and registered properties).

#include <string>
#include <string_view>

namespace lua {

class Runtime;

// Empty when a script of `runtime` reaches `member` of the class at `classPath` in `form`;
// otherwise why not, naming the class and the member.
std::string CheckReach(Runtime& runtime, std::string_view classPath, std::string_view member,
                       std::string_view form);

}  // namespace lua
