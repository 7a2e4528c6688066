# Every QtTest function, and every row of a data-driven one, as its own CTest
# entry named Class.function or Class.function:row, as GoogleTest's discovery
# does for its suites: ctest -N lists them and -R runs one. The suite is asked
# for its functions (-datatags) when CTest starts, so a new function needs no
# change here.
set(ZEMT_QTTEST_ADD_TESTS ${CMAKE_CURRENT_LIST_DIR}/QtTestAddTests.cmake)

# zemt_discover_qttests(target LABELS ... TIMEOUT seconds ENVIRONMENT ...
#                       [LAUNCHER program args...] [SERIAL regex])
# LAUNCHER runs each entry; an entry whose name matches SERIAL runs alone,
# with no other test beside it.
function(zemt_discover_qttests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT;SERIAL" "LABELS;ENVIRONMENT;LAUNCHER")
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_qttests.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
"set(suite [==[$<TARGET_FILE:${target}>]==])
set(suite_target [==[${target}]==])
set(suite_labels [==[${arg_LABELS}]==])
set(suite_timeout [==[${arg_TIMEOUT}]==])
set(suite_environment [==[${arg_ENVIRONMENT}]==])
set(suite_launcher [==[${arg_LAUNCHER}]==])
set(suite_serial [==[${arg_SERIAL}]==])
set(cmake_command [==[${CMAKE_COMMAND}]==])
include([==[${ZEMT_QTTEST_ADD_TESTS}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
