# Runs the built player and checks its exit code and what it printed.
#   cmake -DBRIVOK=<program> -DMODE=stopped|bad-option|version -DWORK=<scratch folder>
#         -P PlayerProcess.cmake
# The user's data folder is pointed into WORK, so nothing lands in the real home.

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")

if(MODE STREQUAL "stopped")
    # An empty data folder has no loading screen: the launch stops, and so does the run.
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK}/xdg
                ${BRIVOK} --frames 100000 --fps 0 --data ${WORK}/data
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
    if(NOT code STREQUAL "1")
        message(FATAL_ERROR "brivok on an empty data folder ended with '${code}', not 1:\n${err}")
    endif()
    string(FIND "${err}" " I Player starting: data folder '${WORK}/data'" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "no start line naming the data folder:\n${err}")
    endif()
    if(NOT err MATCHES " E Launch stopped: the loading screen 'uiinitloading' could not be read")
        message(FATAL_ERROR "no line saying why the launch stopped:\n${err}")
    endif()
    if(NOT err MATCHES " I Player stopped after [0-9]+ frames? \\(the launch stopped\\)\n")
        message(FATAL_ERROR "no end line saying the launch stopped:\n${err}")
    endif()
    if(NOT IS_DIRECTORY "${WORK}/xdg/brivok/persistent")
        message(FATAL_ERROR "the default persistent folder was not created")
    endif()
elseif(MODE STREQUAL "bad-option")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK}/xdg ${BRIVOK} --fps -1
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
    if(NOT code STREQUAL "2")
        message(FATAL_ERROR "brivok --fps -1 ended with '${code}', not 2:\n${err}")
    endif()
    if(NOT err MATCHES "^brivok: --fps: [^\n]+\n$" OR NOT out STREQUAL "")
        message(FATAL_ERROR "expected one line 'brivok: --fps: ...' on stderr, got:\n${err}${out}")
    endif()
    if(EXISTS "${WORK}/xdg")
        message(FATAL_ERROR "a bad command line must not create folders")
    endif()
elseif(MODE STREQUAL "version")
    execute_process(COMMAND ${BRIVOK} --version
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
    if(NOT code STREQUAL "0" OR NOT out MATCHES "^brivok [0-9]+\\.[0-9]+\\.[0-9]+\n$")
        message(FATAL_ERROR "brivok --version ended with '${code}' and printed:\n${out}${err}")
    endif()
else()
    message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()

file(REMOVE_RECURSE "${WORK}")
