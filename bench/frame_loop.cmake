add_executable(frame_loop_bench ${CMAKE_CURRENT_LIST_DIR}/FrameLoopBench.cpp)
target_link_libraries(frame_loop_bench PRIVATE brivok_engine benchmark::benchmark)
