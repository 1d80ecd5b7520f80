# The game boards: a 6 × 5 slot machine spinning (curves evaluated every frame, tweens running)
# against the same objects standing still.
add_executable(boards_bench ${CMAKE_CURRENT_LIST_DIR}/BoardsBench.cpp)
target_link_libraries(boards_bench PRIVATE brivok_games benchmark::benchmark)
