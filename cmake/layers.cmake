# The core's layers, the platform layers and the front ends: each one
# folder and one library, made by zemt_layer, that names the libraries it
# may use. Two guards hold that:
#  - the compiler: each layer's headers are reached through an include root
#    of the build's own that holds that layer's folder alone, and a library
#    sees only the roots of its own layer and the layers it uses, so an
#    include of any other layer does not compile;
#  - the layers test, for what no compiler sees (a header nothing includes
#    yet, a loop): it reads every include of every file of every folder and
#    fails on one that reaches a layer its library does not use, on one it
#    cannot read (a macro, a path with ".."), and on a loop of layers.

# zemt_layer(FOLDER TARGET SOURCES ... HEADERS ... USES ...): paths are
# relative to the project's root; includes name them so ("run/raw_log.h").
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
    target_sources(${target} PRIVATE ${layer_HEADERS})
    # The layer's include root: its folder alone, linked in from the sources.
    set(root ${CMAKE_BINARY_DIR}/layer-roots/${target})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} ${scope} ${root})
    target_link_libraries(${target} ${scope} zemt_flags ${layer_USES})
    set_property(GLOBAL APPEND PROPERTY ZEMT_LAYERS ${folder})
    set_property(GLOBAL PROPERTY ZEMT_LAYER_TARGET_${target} ${folder})
    set_property(GLOBAL PROPERTY ZEMT_LAYER_USES_${folder} ${target})
    set_property(GLOBAL PROPERTY ZEMT_LAYER_DIRECT_USES_${folder} ${layer_USES})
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
        # The layers it names itself, for the loop check.
        get_property(direct GLOBAL PROPERTY ZEMT_LAYER_DIRECT_USES_${folder})
        set(used)
        foreach(library ${direct})
            get_property(usedFolder GLOBAL PROPERTY ZEMT_LAYER_TARGET_${library})
            if(usedFolder)
                list(APPEND used ${usedFolder})
            endif()
        endforeach()
        string(APPEND table "set(ZEMT_USES_${key} \"${used}\")\n")
    endforeach()
    file(WRITE ${CMAKE_BINARY_DIR}/layers/layers_table.cmake "${table}")
    set(check ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
    add_test(NAME layers.includes COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}
        -DTABLE=${CMAKE_BINARY_DIR}/layers/layers_table.cmake -P ${check})
    # The check itself, on a small tree with a fault of each kind planted in it.
    add_test(NAME layers.plantedFaultsFail COMMAND ${CMAKE_COMMAND} -DCHECK=${check}
        -DPLANTED=${PROJECT_SOURCE_DIR}/tests/layers/planted -P ${PROJECT_SOURCE_DIR}/tests/layers/planted_test.cmake)
    # The compiler's guard: a layer's own include roots do not reach a layer
    # above it, and do reach the ones it uses.
    add_test(NAME layers.upwardIncludeDoesNotCompile COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
        -I${CMAKE_BINARY_DIR}/layer-roots/zemt_common ${PROJECT_SOURCE_DIR}/tests/layers/upward_include.cpp)
    set_tests_properties(layers.upwardIncludeDoesNotCompile PROPERTIES
        PASS_REGULAR_EXPRESSION "app/zemt3.h: No such file"
        FAIL_REGULAR_EXPRESSION "common/text.h: No such file")
    # A kit that lacks a part does not compile, and the compiler names the part.
    add_test(NAME layers.kitLackingAPartFails COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
        -I${PROJECT_SOURCE_DIR} -I${CMAKE_BINARY_DIR}/generated -I${PROJECT_SOURCE_DIR}/tests/doubles
        ${PROJECT_SOURCE_DIR}/tests/layers/kit_lacking_a_part.cpp)
    set_tests_properties(layers.kitLackingAPartFails PROPERTIES
        PASS_REGULAR_EXPRESSION "Kit::SupportLogPlace"
        FAIL_REGULAR_EXPRESSION "static assertion failed")
    set_tests_properties(layers.includes layers.plantedFaultsFail layers.upwardIncludeDoesNotCompile
        layers.kitLackingAPartFails PROPERTIES LABELS layers)
endfunction()
