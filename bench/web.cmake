# Web requests against curl --parallel, and FileTool's MD5 against openssl speed. Serves its
# files with nginx when installed (bench/nginx.conf.in), else with the test server.
add_executable(web_request_bench ${CMAKE_CURRENT_LIST_DIR}/WebRequestBench.cpp)
target_link_libraries(web_request_bench PRIVATE brivok_common brivok_test_support
                      benchmark::benchmark)
