/*
 * Exercises the two-way binding between MIDI controllers and parameters, and the XML file that
 * keeps it. The fixture builds the parameter list on a test host and places the file in a folder
 * of its own, deleted afterwards. Bindings arrive through an armed learn followed by a controller
 * message, through assign() or through load(), and are checked by looking them up from both sides
 * and by parsing the file. A binding learnt in processMidi() reaches the disk when
 * flushPendingSave() is called.
 */
#include "processor/MidiLearnMap.h"
#include "processor/VeskParameterLayout.h"

#include "TestParameterHost.h"

#include <gtest/gtest.h>

using namespace corvel;

namespace
{
struct LearnFixture : ::testing::Test
{
    LearnFixture()
    {
        // The map member was constructed before this body ran, when the parameters had not been
        // built yet, so resize() has to come after the build.
        buildVeskParameters (host, {}, siblings, members);
        map.resize();
    }
    ~LearnFixture() override { folder.deleteRecursively(); }

    static juce::MidiBuffer controller (int channel, int cc, int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, value), 0);
        return midi;
    }
    float value (int index) const { return members[static_cast<size_t> (index)]->getValue(); }

    TestParameterHost host;
    NoSiblings siblings;
    VeskParameterArray members {};
    // Picks an unused name but creates nothing, so a test begins with neither folder nor file. It
    // must stay declared before file and map, which are initialised from it in that order.
    juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("learn", "");
    juce::File file = folder.getChildFile ("TAVO.vml");
    MidiLearnMap map { host, file };
};
} // namespace

TEST_F (LearnFixture, ArmedLearnBindsSetsAndDefersTheSave)
{
    // Arming stores the parameter's index; the next controller message completes the binding and
    // puts the index back to -1, so a later message cannot rebind it.
    map.armedParameter.store (VeskParam::vcfFrequency);
    map.processMidi (controller (1, 74, 127));

    EXPECT_FLOAT_EQ (value (VeskParam::vcfFrequency), 1.0f) << "the binding message sets the value at once";
    EXPECT_EQ (map.armedParameter.load(), -1);
    EXPECT_TRUE (map.changed.load());
    EXPECT_FALSE (file.exists()) << "the audio thread writes no file";
    EXPECT_TRUE (map.isSavePending());

    EXPECT_TRUE (map.flushPendingSave());
    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "TAVO_MidiLearn");
    EXPECT_EQ (xml->getIntAttribute ("VCFFrequency", -1), 74);
    // Parameters without a controller are left out of the file, so one binding gives one
    // attribute.
    EXPECT_EQ (xml->getNumAttributes(), 1);
    EXPECT_FALSE (map.isSavePending());

    // Learnt on channel 1 and moved on channel 16; 64 / 127 is about 0.504.
    map.processMidi (controller (16, 74, 64));
    EXPECT_NEAR (value (VeskParam::vcfFrequency), 64.0f / 127.0f, 1e-6f) << "any channel";
}

TEST_F (LearnFixture, RebindingStealsAndMovesInBothDirections)
{
    // A controller sets one parameter and a parameter has one controller, so a new binding must
    // clear the old one in both lookups: 74 goes from volume to age, then age goes from 74 to 2.
    map.assign (VeskParam::volume, 74);
    map.assign (VeskParam::age, 74);
    EXPECT_EQ (map.getControllerOfParameter (VeskParam::volume), -1) << "the controller was taken";
    EXPECT_EQ (map.getParameterOfController (74), VeskParam::age);

    map.assign (VeskParam::age, 2);
    EXPECT_EQ (map.getParameterOfController (74), -1) << "the old controller no longer sets it";
    EXPECT_EQ (map.getControllerOfParameter (VeskParam::age), 2);

    // A negative controller number is not stored but clears the binding from both sides.
    map.assign (VeskParam::age, -3);
    EXPECT_EQ (map.getControllerOfParameter (VeskParam::age), -1);
    EXPECT_EQ (map.getParameterOfController (2), -1);

    map.assign (VeskParam::volume, 7);
    // Cleared here so that the check after the removal cannot be met by a flag left over from the
    // assign.
    map.changed.store (false);
    map.removeBinding (VeskParam::volume);
    EXPECT_EQ (map.getParameterOfController (7), -1) << "removal frees the controller";
    EXPECT_EQ (map.getControllerOfParameter (VeskParam::volume), -1);
    EXPECT_TRUE (map.changed.load()) << "the editor's controls learn of the removal";
    const auto saved = juce::XmlDocument::parse (file);
    ASSERT_NE (saved, nullptr);
    EXPECT_FALSE (saved->hasAttribute ("Volume")) << "and rewrites the file without it";

    map.assign (VeskParam::count + 5, 1);
    EXPECT_EQ (map.getParameterOfController (1), -1) << "an index outside the list binds nothing";
}

TEST_F (LearnFixture, FileAttributesAreReadLeniently)
{
    struct Case { const char* what; const char* text; int expectedVolumeController; };
    const Case cases[] = {
        { "a binding", "7", 7 },
        { "beyond 127 leaves it unbound", "300", -1 },
        { "negative is skipped", "-5", -1 },
        { "no number binds controller 0", "abc", 0 },
    };
    // The text abc reads as 0, which is a valid controller number, so it binds, whereas 300 and -5
    // lie outside 0 to 127. The second attribute shows that a bad entry does not stop the others
    // from being read.
    for (const auto& c : cases)
    {
        folder.createDirectory();
        ASSERT_TRUE (file.replaceWithText (juce::String ("<AnyRoot Volume=\"") + c.text + "\" VCFFrequency=\"9\"/>"));
        MidiLearnMap loaded (host, file);
        ASSERT_TRUE (loaded.load()) << c.what;
        EXPECT_EQ (loaded.getControllerOfParameter (VeskParam::volume), c.expectedVolumeController) << c.what;
        EXPECT_EQ (loaded.getControllerOfParameter (VeskParam::vcfFrequency), 9) << c.what;

        // The load itself cleans the file: an attribute that bound nothing is gone afterwards,
        // while abc remains as a binding to controller 0.
        const auto rewritten = juce::XmlDocument::parse (file);
        ASSERT_NE (rewritten, nullptr);
        EXPECT_EQ (rewritten->hasAttribute ("Volume"), c.expectedVolumeController >= 0) << c.what;
    }
}

TEST_F (LearnFixture, DamagedOrMissingFilesLeaveTheMapEmpty)
{
    EXPECT_FALSE (map.load()) << "missing";
    folder.createDirectory();
    for (const char* text : { "", "not xml at all", "<<<>" })
    {
        ASSERT_TRUE (file.replaceWithText (text));
        // A new map for each text, so that nothing left from one case can affect the next.
        MidiLearnMap loaded (host, file);
        EXPECT_FALSE (loaded.load()) << text;
        for (int cc = 0; cc < MidiLearnMap::numControllers; ++cc)
            ASSERT_EQ (loaded.getParameterOfController (cc), -1) << text;
    }
}
