# Runs the built player and checks its exit code and what it printed.
#   cmake -DBRIVOK=<program> -DMODE=frames|bad-option -DWORK=<scratch folder> -P PlayerProcess.cmake
# The user's data folder is pointed into WORK, so nothing lands in the real home.

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")

if(MODE STREQUAL "frames")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK}/xdg
                ${BRIVOK} --frames 10 --fps 0 --data ${WORK}/data
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
    if(NOT code STREQUAL "0")
        message(FATAL_ERROR "brivok --frames 10 ended with '${code}':\n${err}")
    endif()
    string(FIND "${err}" " I Player starting: data folder '${WORK}/data'" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "no start line naming the data folder:\n${err}")
    endif()
    if(NOT err MATCHES " I Player stopped after 10 frames\n")
        message(FATAL_ERROR "no end line with the frame count:\n${err}")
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
else()
    message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()

file(REMOVE_RECURSE "${WORK}")
