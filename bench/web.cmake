# Web requests against curl --parallel, and FileTool's MD5 against openssl speed. Serves its
# files with nginx when installed (bench/nginx.conf.in), else with the test server, which is
# compiled in for that.
add_executable(web_request_bench
    ${CMAKE_CURRENT_LIST_DIR}/WebRequestBench.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TestHttpServer.cpp)
target_include_directories(web_request_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(web_request_bench PRIVATE brivok_common benchmark::benchmark cpp-httplib)
