# The scripts' protobuf codec against libprotobuf's generated C++ code on the same message.
if(TARGET brivok_pb)
    find_package(Protobuf REQUIRED)
    protobuf_generate_cpp(PB_BENCH_SOURCES PB_BENCH_HEADERS ${CMAKE_CURRENT_LIST_DIR}/pb/game_state.proto)
    add_executable(pb_bench ${CMAKE_CURRENT_LIST_DIR}/PbBench.cpp ${PB_BENCH_SOURCES})
    target_include_directories(pb_bench PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
    target_compile_definitions(pb_bench PRIVATE
                               BRIVOK_PB_BENCH_PROTO="${CMAKE_CURRENT_LIST_DIR}/pb/game_state.proto")
    target_link_libraries(pb_bench PRIVATE brivok_pb protobuf::libprotobuf benchmark::benchmark)
    # The generated code is not ours to keep warning-clean.
    set_source_files_properties(${PB_BENCH_SOURCES} PROPERTIES COMPILE_OPTIONS "-w")
endif()
