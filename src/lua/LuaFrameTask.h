#pragma once

// Frame tasks written in Lua, run by the engine's frame-task scheduler like C++ ones.
//
// A task is a Lua function, run as a coroutine: each coroutine.yield(x) is a wait, and x says
// for what (see ToYieldInstruction). Or it is a table with a MoveNext method (returns true
// while the task goes on) and a Current field read after each MoveNext that returned true.
// Hand either to Component:StartFrameTask from Lua (lua::MakeEnumerator in C++).
//
// A Lua error inside the task ends it; the scheduler logs it as a LuaException with the
// coroutine's stack trace. A task whose runtime has been closed ends at its next step.

#include "engine/core/FrameTask.h"

struct lua_State;

namespace lua {

// What the value at `index` of `L` means as a wait:
//   nothing or nil                           the next frame
//   Shell.Engine.WaitForSeconds(s)           s seconds of scaled time
//   an object whose class has IsDone()       until IsDone() is true (or the object is gone)
//   a table with MoveNext / a function       runs it as a nested task to its end first
//   anything else                            the next frame
engine::YieldInstruction ToYieldInstruction(lua_State* L, int index);

}  // namespace lua
