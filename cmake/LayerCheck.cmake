# cmake -DROOT=<source tree> -P LayerCheck.cmake
# Fails, naming every offending line, when a source of one folder includes a header of
# a folder above it in TAVO_LAYERS.
include("${CMAKE_CURRENT_LIST_DIR}/Layers.cmake")

if(NOT IS_DIRECTORY "${ROOT}")
    message(FATAL_ERROR "no source tree at '${ROOT}'")
endif()

set(upward "")
set(scanned 0)
foreach(folder IN LISTS TAVO_LAYERS)
    list(FIND TAVO_LAYERS "${folder}" level)
    file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.hpp"
         "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.c")
    foreach(source IN LISTS sources)
        math(EXPR scanned "${scanned} + 1")
        file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][A-Za-z_]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" header "${line}")
            string(REGEX REPLACE "/.*$" "" target "${header}")
            list(FIND TAVO_LAYERS "${target}" target_level)
            if(target_level GREATER level)
                string(APPEND upward "\n  ${source} includes \"${header}\", a folder above ${folder}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(scanned EQUAL 0)
    message(FATAL_ERROR "no sources under '${ROOT}' in any of: ${TAVO_LAYERS}")
endif()
if(upward)
    message(FATAL_ERROR "includes that reach a layer above their own (order: ${TAVO_LAYERS}):${upward}")
endif()
message(STATUS "${scanned} sources, every include within its layer or below")
