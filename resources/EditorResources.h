#pragma once

// The files compiled into the user interface, looked up by resource name: the
// panel art drawn at build time ("main_knob_png", "_4way_switch_png", ...), the
// icons ("velmoralogo_svg", ...) and the two Open Sans faces ("OpenSansRegular_ttf",
// "OpenSansBold_ttf"). See resources/CMakeLists.txt for how each is made.

#include <cstddef>

namespace tavo::resources
{
struct NamedResource
{
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

// The resource of that name, or nullptr when there is none.
const NamedResource* findEditorResource (const char* name) noexcept;

// Every editor resource, for tests and tools that walk them all.
const NamedResource* getEditorResource (std::size_t index) noexcept;
std::size_t getNumEditorResources() noexcept;
} // namespace tavo::resources
