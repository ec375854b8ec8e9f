/*
 * Keeps the pairs in a vector in first-set order, beside a map from lower-cased key to vector
 * position, so both set and find must fold the key alike.
 */
#include "presetimport/ValueMap.h"

#include "processor/CheckedText.h"

namespace corvel
{

void ValueMap::set (const juce::String& key, const juce::String& value)
{
    // emplace leaves a known key's position alone: "Cutoff" then "CUTOFF" gives one entry holding
    // the second value.
    const auto [position, inserted] = indexByFoldedKey.emplace (folded (key), entries.size());
    if (inserted)
        entries.push_back ({ key, value });
    else
        entries[position->second].value = value;
}

const juce::String* ValueMap::find (const juce::String& key) const
{
    const auto position = indexByFoldedKey.find (folded (key));
    return position == indexByFoldedKey.end() ? nullptr : &entries[position->second].value;
}

double getNumericValue (const ValueMap& values, const juce::String& key, double defaultValue)
{
    const auto* value = values.find (key);
    return value != nullptr && value->isNotEmpty() ? readCheckedDouble (*value) : defaultValue;
}

} // namespace corvel
