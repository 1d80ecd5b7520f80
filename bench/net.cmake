add_executable(net_bench ${CMAKE_CURRENT_LIST_DIR}/NetBench.cpp)
target_link_libraries(net_bench PRIVATE brivok_net benchmark::benchmark)
