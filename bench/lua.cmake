# The Lua binding layer against hand-written Lua C API code, and the timer wheel against a
# binary-heap timer.
if(TARGET brivok_lua)
    add_executable(lua_binding_bench ${CMAKE_CURRENT_LIST_DIR}/LuaBindingBench.cpp)
    target_link_libraries(lua_binding_bench PRIVATE brivok_lua benchmark::benchmark)
endif()
if(TARGET brivok_scripting)
    add_executable(lua_timer_bench ${CMAKE_CURRENT_LIST_DIR}/LuaTimerBench.cpp)
    target_link_libraries(lua_timer_bench PRIVATE brivok_scripting benchmark::benchmark)
endif()
