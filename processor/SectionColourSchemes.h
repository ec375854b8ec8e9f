#pragma once

// Five colour schemes of eleven ARGB colours, one colour per panel section, and the
// index of the current scheme. Kept by the processor so they outlive the editor, and
// stored in the colour-scheme file shared by every instance. Message thread only.

#include "processor/CorvelSettings.h"

#include <array>
#include <memory>
#include <vector>

namespace corvel
{

class SectionColourSchemes
{
public:
    static constexpr int numSchemes = 5;
    static constexpr int numColours = 11;

    using Scheme = std::vector<juce::uint32>;  // ARGB, alpha in the top byte
    using FixedScheme = std::array<juce::uint32, numColours>;

    // The file is asked of the settings object at every load and save.
    explicit SectionColourSchemes (CorvelSettings& settings);

    // The factory schemes; saved when save is true. The index is kept.
    void resetColourSchemes (bool save);

    // Brings the schemes into shape (5 x 11), limits the index, writes the file; true when it was replaced.
    bool saveColourSchemes();

    // True when a file was read and parsed. A missing file is created with the factory
    // schemes first; slots the file doesn't name keep the base scheme.
    bool loadColourSchemes (bool readCurrent);

    // The document the file holds, for the current data as it stands.
    std::unique_ptr<juce::XmlElement> createXml() const;

    // True for a document of this product's scheme file holding at least one scheme.
    bool isSchemeDocument (const juce::XmlElement& root) const;

    static const std::array<FixedScheme, numSchemes>& factorySchemes();
    static const FixedScheme& baseScheme();

    std::vector<Scheme> colourSchemes;
    int colourSchemeIndex = 0;

private:
    juce::String rootTag() const;
    void fillWithBaseScheme();
    void applyXml (const juce::XmlElement& root, bool readCurrent);

    CorvelSettings& settings;
};

} // namespace corvel
