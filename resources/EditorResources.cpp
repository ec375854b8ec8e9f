/*
 * Joins two embedded tables into one index range, art first and files after; the name lookup walks
 * that range through the same accessor.
 */
#include "resources/EditorResources.h"

#include <cstring>

namespace tavo::resources
{
namespace embedded
{
// Filled by the generated sources of resources/CMakeLists.txt.
extern const NamedResource fileTable[];
extern const std::size_t fileTableCount;
extern const NamedResource artTable[];
extern const std::size_t artTableCount;
} // namespace embedded

std::size_t getNumEditorResources() noexcept
{
    return embedded::artTableCount + embedded::fileTableCount;
}

const NamedResource* getEditorResource (std::size_t index) noexcept
{
    if (index < embedded::artTableCount)
        return &embedded::artTable[index];
    // Cannot wrap below zero, as smaller indices have already returned; with 3 art entries, index
    // 4 becomes file entry 1.
    index -= embedded::artTableCount;
    return index < embedded::fileTableCount ? &embedded::fileTable[index] : nullptr;
}

const NamedResource* findEditorResource (const char* name) noexcept
{
    if (name == nullptr)
        return nullptr;
    // The scan stops at the first match, so a name in both tables yields the art entry.
    for (std::size_t i = 0; i < getNumEditorResources(); ++i)
        if (std::strcmp (getEditorResource (i)->name, name) == 0)
            return getEditorResource (i);
    return nullptr;
}
} // namespace tavo::resources
