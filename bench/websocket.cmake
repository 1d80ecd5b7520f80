# The WebSocket client's receive throughput beside a bare Beast client.
add_executable(websocket_bench ${CMAKE_CURRENT_LIST_DIR}/WebSocketBench.cpp)
target_link_libraries(websocket_bench PRIVATE brivok_net benchmark::benchmark)
