# Applied to everything, JUCE included, so instrumented and plain code never mix.
if(TAVO_BUILD_FUZZERS)
    # libFuzzer comes with clang only; every library the targets link carries its
    # coverage hooks and ASan + UBSan, so such a build needs a folder of its own.
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TAVO_BUILD_FUZZERS needs clang (CXX=clang++)")
    endif()
    if(NOT TAVO_SANITIZE STREQUAL "")
        message(FATAL_ERROR "TAVO_BUILD_FUZZERS brings its own sanitizers: leave TAVO_SANITIZE empty")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined -g1)
    add_link_options(-fsanitize=address,undefined)
elseif(TAVO_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # Line tables are all a sanitizer report needs; full debug info of every JUCE
    # module makes this lane's build several times larger on disk.
    add_compile_options(-g1)
elseif(TAVO_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT TAVO_SANITIZE STREQUAL "")
    message(FATAL_ERROR "TAVO_SANITIZE must be address, thread or empty")
endif()
