/*
 * Keeps the living overrides as a stack linked through their previous pointers, so a nested
 * override hides the outer one until it is destroyed.
 */
#include "widgets/CurrentModifiers.h"

namespace corvel
{
namespace
{
ScopedModifiersOverride* innermostOverride = nullptr;
} // namespace

ScopedModifiersOverride::ScopedModifiersOverride (juce::ModifierKeys modifiers)
    : value (modifiers), previous (innermostOverride)
{
    innermostOverride = this;
}

ScopedModifiersOverride::~ScopedModifiersOverride()
{
    // Overrides must end in reverse order of creation.
    jassert (innermostOverride == this);
    innermostOverride = previous;
}

juce::ModifierKeys getCurrentModifiers()
{
    if (innermostOverride != nullptr)
        return innermostOverride->get();
    return juce::ModifierKeys::getCurrentModifiersRealtime();
}

} // namespace corvel
