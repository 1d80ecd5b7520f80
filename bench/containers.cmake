# The allocation-saving containers against the plain way: a reused status text against a fresh
# std::string each frame, pooled objects against make_unique, pooled one-shot actions against a
# fresh std::function.
if(TARGET brivok_common)
    add_executable(containers_bench ${CMAKE_CURRENT_LIST_DIR}/ContainersBench.cpp)
    target_link_libraries(containers_bench PRIVATE brivok_common benchmark::benchmark)
endif()
