# The resources layer: cache hits of the resources manager, asset lookups in a loaded bundle,
# and opening and releasing a bundle with its dependencies.
add_executable(resources_bench ${CMAKE_CURRENT_LIST_DIR}/ResourcesBench.cpp)
target_link_libraries(resources_bench PRIVATE brivok_resources brivok_content_lib
                      benchmark::benchmark)
target_link_libraries(resources_bench PRIVATE brivok_test_support)
