# JUCE's modules compiled once per configuration into two static libraries:
#   tavo_juce_base - the headless modules the synth engine and effects need;
#   tavo_juce_gui  - graphics, GUI, devices and plug-in hosting, on top of the base.
# Every translation unit, ours and JUCE's, sees the same configuration through
# tavo_juce_config, so the plug-in wrappers and the libraries agree on it.

find_package(PkgConfig REQUIRED)
pkg_check_modules(TAVO_SYS_BASE REQUIRED IMPORTED_TARGET libcurl flac vorbis vorbisfile vorbisenc ogg zlib)
pkg_check_modules(TAVO_SYS_GUI REQUIRED IMPORTED_TARGET libpng libjpeg freetype2 fontconfig alsa gl)
find_package(Threads REQUIRED)

# Debian's modules with our patches applied (JucePatches.cmake sets TAVO_JUCE_MODULES_DIR).
include("${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake")
set(TAVO_JUCE_BASE_MODULES juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats juce_dsp)
set(TAVO_JUCE_GUI_MODULES juce_graphics juce_gui_basics juce_gui_extra juce_opengl juce_audio_devices
                          juce_audio_processors juce_audio_utils)

add_library(tavo_juce_config INTERFACE)
target_include_directories(tavo_juce_config SYSTEM INTERFACE "${TAVO_JUCE_MODULES_DIR}")
set(_tavo_module_defs)
foreach(m IN LISTS TAVO_JUCE_BASE_MODULES TAVO_JUCE_GUI_MODULES)
    list(APPEND _tavo_module_defs JUCE_MODULE_AVAILABLE_${m}=1)
endforeach()
target_compile_definitions(tavo_juce_config INTERFACE
    ${_tavo_module_defs}
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_WEB_BROWSER=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_JACK=1
    JUCE_ALSA=1
    $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1 _NDEBUG=1>)
target_compile_features(tavo_juce_config INTERFACE cxx_std_17)

function(_tavo_module_sources out)
    set(srcs)
    foreach(m IN LISTS ARGN)
        file(GLOB msrcs "${TAVO_JUCE_MODULES_DIR}/${m}/${m}*.cpp")
        list(APPEND srcs ${msrcs})
    endforeach()
    set(${out} ${srcs} PARENT_SCOPE)
endfunction()

_tavo_module_sources(_tavo_base_srcs ${TAVO_JUCE_BASE_MODULES})
add_library(tavo_juce_base STATIC ${_tavo_base_srcs})
target_link_libraries(tavo_juce_base PUBLIC tavo_juce_config PkgConfig::TAVO_SYS_BASE Threads::Threads rt dl)
target_compile_options(tavo_juce_base PRIVATE -w)
tavo_juce_sources_follow_patches(tavo_juce_base)

_tavo_module_sources(_tavo_gui_srcs ${TAVO_JUCE_GUI_MODULES})
add_library(tavo_juce_gui STATIC ${_tavo_gui_srcs})
target_link_libraries(tavo_juce_gui PUBLIC tavo_juce_base PkgConfig::TAVO_SYS_GUI)
target_compile_options(tavo_juce_gui PRIVATE -w)
tavo_juce_sources_follow_patches(tavo_juce_gui)
