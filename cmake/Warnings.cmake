# Warnings for our own code; JUCE's headers come in as system headers and stay quiet.
add_library(tavo_warnings INTERFACE)
target_compile_options(tavo_warnings INTERFACE
    -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow -Wnon-virtual-dtor
    -Woverloaded-virtual -Wno-missing-field-initializers)
