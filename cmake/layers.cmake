# The core's layers, the platform layers and the front ends: each one
# folder and one library, made by zemt_layer, that names the libraries it
# may use. The layers test reads every include of every folder and fails on
# one that reaches a layer its library does not use, directly or through
# another.

# zemt_layer(FOLDER TARGET SOURCES ... HEADERS ... USES ...): paths are
# relative to the project's root, which is also where includes start.
function(zemt_layer folder target)
    cmake_parse_arguments(PARSE_ARGV 2 layer "" "" "SOURCES;HEADERS;USES")
    list(TRANSFORM layer_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
    list(TRANSFORM layer_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/)
    if(layer_SOURCES)
        add_library(${target} STATIC ${layer_SOURCES})
        set(scope PUBLIC)
    else()
        add_library(${target} INTERFACE)
        set(scope INTERFACE)
    endif()
    target_sources(${target} ${scope} FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR} FILES ${layer_HEADERS})
    target_link_libraries(${target} ${scope} zemt_flags ${layer_USES})
    set_property(GLOBAL APPEND PROPERTY ZEMT_LAYERS ${folder})
    set_property(GLOBAL PROPERTY ZEMT_LAYER_TARGET_${target} ${folder})
    set_property(GLOBAL PROPERTY ZEMT_LAYER_USES_${folder} ${target})
endfunction()

# The layers a target reaches: its own, and those of every library it links, through and through.
function(zemt_layers_reached target out)
    set(reached)
    set(pending ${target})
    set(seen)
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_property(folder GLOBAL PROPERTY ZEMT_LAYER_TARGET_${current})
        if(folder)
            list(APPEND reached ${folder})
        endif()
        get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
        if(links)
            list(APPEND pending ${links})
        endif()
    endwhile()
    set(${out} ${reached} PARENT_SCOPE)
endfunction()

# The test, with the table it checks against written at configure time.
function(zemt_add_layers_test)
    get_property(layers GLOBAL PROPERTY ZEMT_LAYERS)
    set(table "set(ZEMT_LAYERS \"${layers}\")\n")
    foreach(folder ${layers})
        get_property(target GLOBAL PROPERTY ZEMT_LAYER_USES_${folder})
        zemt_layers_reached(${target} reached)
        string(MAKE_C_IDENTIFIER "${folder}" key)
        string(APPEND table "set(ZEMT_REACHES_${key} \"${reached}\")\n")
    endforeach()
    file(WRITE ${CMAKE_BINARY_DIR}/layers/layers_table.cmake "${table}")
    set(check ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
    add_test(NAME layers.includes COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}
        -DTABLE=${CMAKE_BINARY_DIR}/layers/layers_table.cmake -P ${check})
    # The check itself, on a small tree with one include planted where its layer may not reach.
    set(planted ${PROJECT_SOURCE_DIR}/tests/layers/planted)
    add_test(NAME layers.plantedIncludeFails COMMAND ${CMAKE_COMMAND} -DROOT=${planted}
        -DTABLE=${planted}/layers_table.cmake -P ${check})
    # A kit that lacks a part does not compile, and the compiler names the part.
    add_test(NAME layers.kitLackingAPartFails COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
        -I${PROJECT_SOURCE_DIR} -I${CMAKE_BINARY_DIR}/generated ${PROJECT_SOURCE_DIR}/tests/layers/kit_lacking_a_part.cpp)
    set_tests_properties(layers.kitLackingAPartFails PROPERTIES
        PASS_REGULAR_EXPRESSION "Kit::SupportLogFolder"
        FAIL_REGULAR_EXPRESSION "CompleteKit")
    set_tests_properties(layers.includes layers.plantedIncludeFails layers.kitLackingAPartFails PROPERTIES LABELS layers)
    # Passes on the planted include's own message, and only if the allowed one is not named.
    set_tests_properties(layers.plantedIncludeFails PROPERTIES
        PASS_REGULAR_EXPRESSION "common/text.h: includes app/form.h, but common does not use app"
        FAIL_REGULAR_EXPRESSION "app/form.h: includes")
endfunction()
