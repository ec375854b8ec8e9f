# JUCE's modules as this build compiles them: one folder, ${CMAKE_BINARY_DIR}/juce-modules,
# in which every module that a patch of ours touches is a patched copy of Debian's and
# every other module is a link to Debian's. Patches are cmake/juce-patches/*.patch,
# applied in name order with `patch -p1` inside that folder (paths like
# a/juce_core/native/...); each one's header names the upstream file and why. Upstream
# files have CR LF line ends, so the patches keep them (.gitattributes).
#
# JUCE's own CMake targets (the plug-in wrappers juce_add_plugin compiles) are pointed
# at the same folder, so no translation unit sees an unpatched copy of a patched module.
# A patch that doesn't apply fails the configure step.
#
# Sets TAVO_JUCE_MODULES_DIR. Include after find_package(JUCE).

set(TAVO_JUCE_UPSTREAM_MODULES_DIR "${JUCE_MODULES_DIR}")
set(TAVO_JUCE_MODULES_DIR "${CMAKE_BINARY_DIR}/juce-modules")

find_program(TAVO_PATCH_PROGRAM patch)
if(NOT TAVO_PATCH_PROGRAM)
    message(FATAL_ERROR "JUCE patches: the 'patch' program is missing (Debian package 'patch')")
endif()

file(GLOB _tavo_juce_patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/juce-patches/*.patch")
list(SORT _tavo_juce_patches)

# The modules the patches touch, and a fingerprint of what the folder is made from: the
# patches and the upstream files they change (a Debian update of one makes a new copy).
set(_tavo_patched_modules)
set(_tavo_patch_fingerprint "${TAVO_JUCE_UPSTREAM_MODULES_DIR}")
foreach(p IN LISTS _tavo_juce_patches)
    file(STRINGS "${p}" targets REGEX "^\\+\\+\\+ ")
    foreach(line IN LISTS targets)
        if(NOT line MATCHES "^\\+\\+\\+ [^/]+/(([^/\t ]+)/[^\t]+)")
            message(FATAL_ERROR "JUCE patches: ${p}: '${line}' names no module (want b/<module>/...)")
        endif()
        list(APPEND _tavo_patched_modules "${CMAKE_MATCH_2}")
        if(EXISTS "${TAVO_JUCE_UPSTREAM_MODULES_DIR}/${CMAKE_MATCH_1}")
            file(SHA256 "${TAVO_JUCE_UPSTREAM_MODULES_DIR}/${CMAKE_MATCH_1}" upstream)
            string(APPEND _tavo_patch_fingerprint "\n${CMAKE_MATCH_1} ${upstream}")
        endif()
    endforeach()
    file(SHA256 "${p}" sum)
    get_filename_component(name "${p}" NAME)
    string(APPEND _tavo_patch_fingerprint "\n${name} ${sum}")
endforeach()
list(REMOVE_DUPLICATES _tavo_patched_modules)

# Clears the folder without following its links into Debian's modules.
function(_tavo_clear_juce_modules_dir dir)
    file(GLOB entries LIST_DIRECTORIES TRUE "${dir}/*")
    foreach(entry IN LISTS entries)
        if(IS_SYMLINK "${entry}")
            file(REMOVE "${entry}")
        endif()
    endforeach()
    file(REMOVE_RECURSE "${dir}")
endfunction()

set(_tavo_stamp "${TAVO_JUCE_MODULES_DIR}/.patches")
set(_tavo_old_fingerprint "")
if(EXISTS "${_tavo_stamp}")
    file(READ "${_tavo_stamp}" _tavo_old_fingerprint)
endif()

# Rebuilt only when a patch changes, so the copies keep their times and nothing recompiles.
if(NOT _tavo_old_fingerprint STREQUAL _tavo_patch_fingerprint)
    _tavo_clear_juce_modules_dir("${TAVO_JUCE_MODULES_DIR}")
    file(MAKE_DIRECTORY "${TAVO_JUCE_MODULES_DIR}")
    foreach(m IN LISTS _tavo_patched_modules)
        if(NOT IS_DIRECTORY "${TAVO_JUCE_UPSTREAM_MODULES_DIR}/${m}")
            message(FATAL_ERROR "JUCE patches: no module '${m}' in ${TAVO_JUCE_UPSTREAM_MODULES_DIR}")
        endif()
        file(COPY "${TAVO_JUCE_UPSTREAM_MODULES_DIR}/${m}" DESTINATION "${TAVO_JUCE_MODULES_DIR}")
    endforeach()
    foreach(p IN LISTS _tavo_juce_patches)
        execute_process(
            COMMAND "${TAVO_PATCH_PROGRAM}" -p1 --batch --forward --no-backup-if-mismatch -i "${p}"
            WORKING_DIRECTORY "${TAVO_JUCE_MODULES_DIR}"
            RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
        if(NOT rc EQUAL 0)
            _tavo_clear_juce_modules_dir("${TAVO_JUCE_MODULES_DIR}")
            message(FATAL_ERROR "JUCE patches: ${p} does not apply to ${TAVO_JUCE_UPSTREAM_MODULES_DIR}:\n${out}")
        endif()
    endforeach()
    file(WRITE "${_tavo_stamp}" "${_tavo_patch_fingerprint}")
endif()

file(GLOB _tavo_upstream_modules LIST_DIRECTORIES TRUE RELATIVE "${TAVO_JUCE_UPSTREAM_MODULES_DIR}"
     "${TAVO_JUCE_UPSTREAM_MODULES_DIR}/*")
foreach(m IN LISTS _tavo_upstream_modules)
    if(NOT m IN_LIST _tavo_patched_modules AND NOT EXISTS "${TAVO_JUCE_MODULES_DIR}/${m}")
        file(CREATE_LINK "${TAVO_JUCE_UPSTREAM_MODULES_DIR}/${m}" "${TAVO_JUCE_MODULES_DIR}/${m}" SYMBOLIC)
    endif()
endforeach()

# A removed patch leaves files older than the objects built from them, which the build
# tool would keep: JUCE's sources carry the patches' fingerprint on their command line,
# so a change of patches compiles them again.
string(SHA256 _tavo_patches_id "${_tavo_patch_fingerprint}")
string(SUBSTRING "${_tavo_patches_id}" 0 16 TAVO_JUCE_PATCHES_ID)
function(tavo_juce_sources_follow_patches target)
    target_compile_definitions(${target} PRIVATE TAVO_JUCE_PATCHES=${TAVO_JUCE_PATCHES_ID})
endfunction()

# JUCE's package made its module targets with Debian's paths: point them at this folder.
get_property(_tavo_dir_targets DIRECTORY "${PROJECT_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
foreach(t IN LISTS _tavo_dir_targets)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        continue()
    endif()
    foreach(prop INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
                 INTERFACE_JUCE_MODULE_PATH INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS)
        get_target_property(value ${t} ${prop})
        if(value)
            string(REPLACE "${TAVO_JUCE_UPSTREAM_MODULES_DIR}" "${TAVO_JUCE_MODULES_DIR}" value "${value}")
            set_target_properties(${t} PROPERTIES ${prop} "${value}")
        endif()
    endforeach()
    get_target_property(sources ${t} INTERFACE_SOURCES)
    if(sources)
        set_property(TARGET ${t} APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS TAVO_JUCE_PATCHES=${TAVO_JUCE_PATCHES_ID})
    endif()
endforeach()
