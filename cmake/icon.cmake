# The icon is drawn at build time by packaging/icon/draw_icon.cpp, a small
# program for the build machine itself: built with the host's compiler when
# cross-building.
set(ZEMT_ICON_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/icon/draw_icon.cpp)
if(CMAKE_CROSSCOMPILING)
    find_program(ZEMT_HOST_CXX NAMES c++ g++ REQUIRED)
    set(ZEMT_DRAW_ICON ${CMAKE_BINARY_DIR}/host/draw_icon)
    add_custom_command(OUTPUT ${ZEMT_DRAW_ICON}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
        COMMAND ${ZEMT_HOST_CXX} -std=c++20 -O2 ${ZEMT_ICON_SOURCE} -o ${ZEMT_DRAW_ICON}
        DEPENDS ${ZEMT_ICON_SOURCE} VERBATIM)
    # A target of its own: the icons are drawn in other folders of the build.
    add_custom_target(host_draw_icon DEPENDS ${ZEMT_DRAW_ICON})
else()
    add_executable(draw_icon ${ZEMT_ICON_SOURCE})
    target_link_libraries(draw_icon PRIVATE zemt_flags)
    set(ZEMT_DRAW_ICON draw_icon)
endif()

# zemt_draw_icon(FILE ARGUMENT...): FILE made by draw_icon ARGUMENT... FILE
function(zemt_draw_icon file)
    add_custom_command(OUTPUT ${file} COMMAND ${ZEMT_DRAW_ICON} ${ARGN} ${file}
        DEPENDS ${ZEMT_DRAW_ICON} $<$<BOOL:${CMAKE_CROSSCOMPILING}>:host_draw_icon> VERBATIM)
endfunction()
