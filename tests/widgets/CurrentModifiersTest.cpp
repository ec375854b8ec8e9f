/*
 * Checks that modifier overrides behave as a stack: the innermost living scope decides what
 * getCurrentModifiers reports, and leaving it brings back the one beneath, down to the real input
 * state.
 */
#include "widgets/CurrentModifiers.h"

#include <gtest/gtest.h>

using namespace corvel;
using juce::ModifierKeys;

TEST (CurrentModifiers, OverridesNestAndRestoreTheOuterValue)
{
    const ModifierKeys right (ModifierKeys::rightButtonModifier);
    const ModifierKeys ctrlLeft (ModifierKeys::ctrlModifier | ModifierKeys::leftButtonModifier);
    {
        ScopedModifiersOverride outer (right);
        EXPECT_EQ (getCurrentModifiers(), right);
        {
            ScopedModifiersOverride inner (ctrlLeft);
            EXPECT_EQ (getCurrentModifiers(), ctrlLeft);
            // Replaces the inner value in place; the outer one must not change with it.
            inner.set (ModifierKeys (ModifierKeys::altModifier));
            EXPECT_TRUE (getCurrentModifiers().isAltDown());
        }
        EXPECT_EQ (getCurrentModifiers(), right) << "the outer override is back";
    }
    EXPECT_FALSE (getCurrentModifiers().isRightButtonDown()) << "no override: the real state, no button held";
}
