#pragma once

// What the import tests share: a fresh folder per test, small file writers and
// the check that a converted element names only our parameters and items.

#include "processor/CorvelParameters.h"
#include "processor/TestParameterHost.h"
#include "processor/VeskParameterLayout.h"
#include "processor/VeskProcessor.h"

#include <gtest/gtest.h>

namespace importtest
{

struct TempFolder
{
    TempFolder()
    {
        root = juce::File ("~").getChildFile ("import-tests").getNonexistentChildFile ("case", "");
        root.createDirectory();
    }
    ~TempFolder() { root.deleteRecursively(); }

    juce::File write (const juce::String& relativePath, const juce::String& text) const
    {
        const auto file = root.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    juce::File folder (const juce::String& relativePath) const
    {
        const auto f = root.getChildFile (relativePath);
        f.createDirectory();
        return f;
    }

    // Every file below root, as paths relative to it, sorted.
    juce::StringArray listFiles() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles,
                                                                   juce::File::FollowSymlinks::noCycles))
            names.add (entry.getFile().getRelativePathFrom (root));
        names.sort (false);
        return names;
    }

    juce::File root;
};

// The instrument's parameter list, without an engine behind it.
struct ParameterList
{
    ParameterList() { corvel::buildVeskParameters (host, {}, siblings, members); }

    juce::RangedAudioParameter* byId (const juce::String& id) const
    {
        for (auto* p : members)
            if (p->getName (50).removeCharacters (" ") == id)
                return p;
        return nullptr;
    }

    TestParameterHost host;
    NoSiblings siblings;
    corvel::VeskParameterArray members {};
};

// Each attribute names a parameter; a choice gets one of its items, a switch "0" or
// "1", everything else a number.
inline void expectOnlyOurParameters (const juce::XmlElement& xml, const char* what)
{
    static const ParameterList list;
    for (int i = 0; i < xml.getNumAttributes(); ++i)
    {
        const auto id = xml.getAttributeName (i);
        const auto value = xml.getAttributeValue (i);
        auto* parameter = list.byId (id);
        ASSERT_NE (parameter, nullptr) << what << ": " << id;
        if (auto* choice = dynamic_cast<corvel::CorvelParameterChoice*> (parameter))
            EXPECT_TRUE (choice->getItems().contains (value)) << what << ": " << id << " = " << value;
        else
            EXPECT_TRUE (value.containsOnly ("0123456789.-e")) << what << ": " << id << " = " << value;
    }
}

inline juce::RangedAudioParameter* parameterById (const juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (p->getName (50).removeCharacters (" ") == id)
            return dynamic_cast<juce::RangedAudioParameter*> (p);
    return nullptr;
}

// Loads the preset at path into a fresh processor whose parameters were first moved
// away from the file's values, and checks that each one named in the file took its
// value. Needs the JUCE GUI initialised.
inline void expectLoadsEveryAttribute (const juce::String& path)
{
    const auto xml = juce::parseXML (juce::File (path));
    ASSERT_NE (xml, nullptr) << path;

    VeskProcessor processor;
    struct Expected { juce::RangedAudioParameter* parameter; float normalised; };
    std::vector<Expected> expected;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
    {
        auto* parameter = parameterById (processor, xml->getAttributeName (i));
        ASSERT_NE (parameter, nullptr) << xml->getAttributeName (i);
        const auto text = xml->getAttributeValue (i);
        const float normalised = dynamic_cast<corvel::CorvelParameterChoice*> (parameter) != nullptr
                                     ? parameter->getValueForText (text)
                                     : text.getFloatValue();
        expected.push_back ({ parameter, normalised });
        parameter->setValueNotifyingHost (normalised < 0.5f ? 1.0f : 0.0f);
    }

    processor.loadPresetFile (path);
    for (const auto& e : expected)
        EXPECT_NEAR (e.parameter->getValue(), e.normalised, 1e-6f) << e.parameter->getName (50);
}

} // namespace importtest
