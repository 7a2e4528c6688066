# cmake -DCHECK=<check_layers.cmake> -DPLANTED=<tests/layers/planted> -P planted_test.cmake
# The layer check on a small tree with faults planted in it: it fails, and
# names each fault and nothing that is allowed; with a loop in its table,
# it names the loop.
cmake_minimum_required(VERSION 3.25)
function(check table out)
    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${PLANTED} -DTABLE=${PLANTED}/${table} -P ${CHECK}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(result EQUAL 0)
        message(FATAL_ERROR "the check passed on the planted faults of ${table}:\n${output}")
    endif()
    set(${out} "${output}" PARENT_SCOPE)
endfunction()
set(failed FALSE)
function(expect output text)
    string(FIND "${output}" "${text}" at)
    if(at EQUAL -1)
        message("not named: ${text}")
        set(failed TRUE PARENT_SCOPE)
    endif()
endfunction()

check(layers_table.cmake output)
message("${output}")
foreach(expected
        "common/text.h: includes app/form.h, but common does not use app"
        "common/angle.h: includes app/form.h, but common does not use app"
        "common/detail/up.h: includes app/form.h, but common does not use app"
        "common/table.inc: includes app/form.h, but common does not use app"
        "common/macro.h: includes by a macro or in a form this check cannot read"
        "common/climb.h: includes ../app/form.h, a path with \"..\"")
    expect("${output}" "${expected}")
endforeach()
string(FIND "${output}" "app/form.h: includes" allowed)
if(NOT allowed EQUAL -1)
    message("an allowed include was named")
    set(failed TRUE)
endif()

check(loop_table.cmake output)
message("${output}")
expect("${output}" "a loop of layers: common uses app uses common")

if(failed)
    message(FATAL_ERROR "the layer check missed a planted fault")
endif()
