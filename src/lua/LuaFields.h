#pragma once

// A component's authored fields, as scripts reach them: read and written by name, from the
// list the component's Reflect() gives. Numbers, booleans and strings cross as themselves;
// 2/3/4-vectors and colours as Shell.Engine values; quaternions and rectangles as tables of
// their named numbers; references as the objects (nil for none); lists as sequence tables;
// nested records as tables of their fields. Curves read as nil and cannot be set.
// Component bindings use these as their member fallback (ClassBuilder::MemberFallback).

struct lua_State;

namespace lua {

// __index fallback: the object at 1, the name at 2; pushes the field, or nil.
int ReadAuthoredField(lua_State* L);
// __newindex fallback: the object at 1, the name at 2, the value at 3. Raises an error for a
// name the component does not list, or a value the field cannot take.
int WriteAuthoredField(lua_State* L);

}  // namespace lua
