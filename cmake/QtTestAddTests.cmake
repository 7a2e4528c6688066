# Run by CTest as it starts (see QtTestDiscovery.cmake): lists the suite's
# test functions and rows and adds an entry for each.
if(NOT EXISTS "${suite}")
    add_test("${suite_target}.NOT_BUILT" "${suite}")
    return()
endif()
execute_process(COMMAND "${cmake_command}" -E env ${suite_environment} "${suite}" -datatags
                OUTPUT_VARIABLE listing ERROR_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    # An entry that fails and says why, rather than no entry at all.
    add_test("${suite_target}.NOT_DISCOVERED" "${suite}" -datatags)
    set_tests_properties("${suite_target}.NOT_DISCOVERED" PROPERTIES ENVIRONMENT "${suite_environment}")
    return()
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    # "Class function" or "Class function row text"
    if(NOT line MATCHES "^([A-Za-z0-9_]+) ([A-Za-z0-9_]+)( (.+))?$")
        continue()
    endif()
    set(function "${CMAKE_MATCH_2}")
    set(name "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
    if(CMAKE_MATCH_4)
        string(APPEND function ":${CMAKE_MATCH_4}")
        string(APPEND name ":${CMAKE_MATCH_4}")
    endif()
    add_test("${name}" ${suite_launcher} "${suite}" "${function}")
    set_tests_properties("${name}" PROPERTIES LABELS "${suite_labels}" TIMEOUT "${suite_timeout}"
                         ENVIRONMENT "${suite_environment}")
    if(suite_serial AND name MATCHES "${suite_serial}")
        set_tests_properties("${name}" PROPERTIES RUN_SERIAL TRUE)
    endif()
endforeach()
