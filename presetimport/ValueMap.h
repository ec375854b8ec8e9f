#pragma once

// Foreign parameter values by name, as the archive and Softube converters collect
// them: keys compare ignoring case, a key set again keeps its place and the form it
// was first written in, and lookups are logarithmic (archives can hold thousands
// of pairs).

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace corvel
{

class ValueMap
{
public:
    struct Entry
    {
        juce::String key;
        juce::String value;
    };

    void set (const juce::String& key, const juce::String& value);

    // The value stored under key (ignoring case), or null.
    const juce::String* find (const juce::String& key) const;

    // In the order the keys were first set.
    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    size_t size() const noexcept { return entries.size(); }
    bool isEmpty() const noexcept { return entries.empty(); }

private:
    static juce::String folded (const juce::String& key) { return key.toLowerCase(); }

    std::vector<Entry> entries;
    std::map<juce::String, size_t> indexByFoldedKey;
};

// The key's value read as a number when present and not empty, else defaultValue.
// Leading white space is skipped and a text without a leading number reads as 0.
double getNumericValue (const ValueMap& values, const juce::String& key, double defaultValue);

} // namespace corvel
