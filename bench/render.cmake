# The renderer: the loading screen at the phone's size, drawn headless, changed and unchanged.
add_executable(render_bench ${CMAKE_CURRENT_LIST_DIR}/RenderBench.cpp)
target_link_libraries(render_bench PRIVATE brivok_launch brivok_content_lib brivok_test_support
                      benchmark::benchmark)
target_compile_definitions(render_bench PRIVATE BRIVOK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
