# The tween step: running tweens per tween per frame, and what finished tweens leave behind.
add_executable(tween_bench ${CMAKE_CURRENT_LIST_DIR}/TweenBench.cpp)
target_link_libraries(tween_bench PRIVATE brivok_engine benchmark::benchmark)
