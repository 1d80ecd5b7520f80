# Hot update: manifest parse and comparison, and the batch download against curl.
add_executable(update_manifest_bench ${CMAKE_CURRENT_LIST_DIR}/UpdateManifestBench.cpp)
target_link_libraries(update_manifest_bench PRIVATE brivok_update benchmark::benchmark)

add_executable(update_batch_bench ${CMAKE_CURRENT_LIST_DIR}/UpdateBatchBench.cpp)
target_link_libraries(update_batch_bench PRIVATE brivok_update brivok_test_support)

add_executable(big_file_bench ${CMAKE_CURRENT_LIST_DIR}/BigFileBench.cpp)
target_link_libraries(big_file_bench PRIVATE brivok_update brivok_test_support)
