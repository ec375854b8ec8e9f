/*
 * Loads and saves the settings through real files on disk and checks what arrives in the
 * processor, the product fields and two recording callbacks. A test writes a settings file or
 * leaves it out, calls load(), then compares the fields; the save tests go on to change fields,
 * save, and parse the file again. The maker's folder under the user's home is shared state: the
 * fixture deletes it whole before and after each test, so no test sees another's files.
 */
#include "processor/GlobalSettings.h"

#include "CorvelTestProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

using namespace corvel;

namespace
{
const juce::File makerFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Documents/Velmora");
}
const juce::File productFile() { return makerFolder().getChildFile ("Settings/TAVO.vls"); }
const juce::File globalFile() { return makerFolder().getChildFile ("Settings/Velmora.vls"); }

// A processor with the product's fields and fakes of the image store and the engine.
struct GlobalSettingsFixture : ::testing::Test
{
    GlobalSettingsFixture() { (void) makerFolder().deleteRecursively(); }
    ~GlobalSettingsFixture() override { (void) makerFolder().deleteRecursively(); }

    // Replaces the whole file, so keys from an earlier call do not survive. The text goes into the
    // element unescaped and must already be well-formed attributes, such as WindowSize="3.5". A
    // failed assertion here leaves only this helper, and the calling test carries on.
    static void writeProduct (const juce::String& attributes)
    {
        ASSERT_TRUE (productFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (productFile().replaceWithText ("<TAVO_GLOBAL_SETTINGS " + attributes + "/>"));
    }

    // The two recorders are emptied first, so what they hold afterwards comes from this load
    // alone. The processor and product fields are deliberately not reset: a default seen after a
    // second load was written by that load.
    void load()
    {
        imageStoreCalls.clear();
        engineVelocityToFilter.reset();
        loadGlobalSettings (processor, product, {
            [this] (float b, float c) { imageStoreCalls.emplace_back (b, c); },
            [this] (bool on) { engineVelocityToFilter = on; } });
    }

    // Parses the file from disk on each call, so it shows what was really written; the result is
    // null when the file cannot be parsed.
    static std::unique_ptr<juce::XmlElement> saved() { return juce::XmlDocument::parse (productFile()); }

    CorvelTestProcessor processor;
    ProductSettingsFields product;
    std::vector<std::pair<float, float>> imageStoreCalls;
    // Empty means the engine was not told anything, which differs from being told false.
    std::optional<bool> engineVelocityToFilter;
};
} // namespace

TEST_F (GlobalSettingsFixture, NoFilesGiveTheDefaultsAndLeaveTheImagesAlone)
{
    // Moved away from their defaults before the load, so the 1.0 and 1 expected below can only
    // come from the load overwriting them.
    processor.editorState.windowScale = 1.7;
    product.setBackgroundNoise (6);
    load();

    EXPECT_DOUBLE_EQ (processor.editorState.windowScale, 1.0);
    EXPECT_EQ (processor.getMidiChannel(), -1);
    EXPECT_EQ (product.gainBoost, 0);
    EXPECT_FALSE (processor.getSoftClip()) << "the file's default replaces the base's initial on";
    EXPECT_EQ (product.getBackgroundNoise(), 1);
    EXPECT_FALSE (product.lfoTriggerMomentary);
    EXPECT_FALSE (product.velocityToVcfEnvelope);
    // An empty optional would not equal this one, so the engine must be told the value even when
    // the switch is off.
    EXPECT_EQ (engineVelocityToFilter, std::optional<bool> (false));
    EXPECT_EQ (processor.editorState.brightness, 0.0f);
    EXPECT_EQ (processor.editorState.contrast, 0.0f);
    EXPECT_FALSE (processor.editorState.leftHandedMouse);
    EXPECT_FALSE (processor.editorState.accelerateGui);
    EXPECT_TRUE (imageStoreCalls.empty());
    EXPECT_TRUE (productFile().existsAsFile() && globalFile().existsAsFile()) << "both files are created by the load";
}

TEST_F (GlobalSettingsFixture, LoadLimitsAndDefaults)
{
    using Check = std::function<bool (const GlobalSettingsFixture&)>;
    // Each row is a file of its own, loaded into the same fixture. Finite numbers outside the
    // range go to the nearest limit (window size 3.5 gives 2.0, 0.1 gives 0.5), while nan and inf
    // give the default. The MIDI channel is cut to an integer (3.7 gives 3) but not limited, so 40
    // stays 40. The images are reprocessed only if brightness or contrast ends up non-zero. The
    // Contrast -0.2 row also shows that a missing key resets its field, since the row before left
    // brightness at -0.5.
    const struct { const char* stored; Check holds; bool imagesReprocessed; } cases[] = {
        { "WindowSize=\"3.5\"", [] (auto& f) { return f.processor.editorState.windowScale == 2.0; }, false },
        { "WindowSize=\"0.1\"", [] (auto& f) { return f.processor.editorState.windowScale == 0.5; }, false },
        { "WindowSize=\"1.25\"", [] (auto& f) { return f.processor.editorState.windowScale == 1.25; }, false },
        { "WindowSize=\"nan\"", [] (auto& f) { return f.processor.editorState.windowScale == 1.0; }, false },
        { "WindowSize=\"inf\"", [] (auto& f) { return f.processor.editorState.windowScale == 1.0; }, false },
        { "Brightness=\"0.8\"", [] (auto& f) { return f.processor.editorState.brightness == 0.5f && f.processor.editorState.contrast == 0.0f; }, true },
        { "Brightness=\"-3\"", [] (auto& f) { return f.processor.editorState.brightness == -0.5f; }, true },
        { "Contrast=\"-0.2\"", [] (auto& f) { return f.processor.editorState.contrast == -0.2f && f.processor.editorState.brightness == 0.0f; }, true },
        { "Brightness=\"nan\"", [] (auto& f) { return f.processor.editorState.brightness == 0.0f; }, false },
        { "Contrast=\"-inf\"", [] (auto& f) { return f.processor.editorState.contrast == 0.0f; }, false },
        { "Brightness=\"0\" Contrast=\"0.0\"", [] (auto& f) { return f.processor.editorState.brightness == 0.0f; }, false },
        { "MIDIchannel=\"3.7\"", [] (auto& f) { return f.processor.getMidiChannel() == 3; }, false },
        { "MIDIchannel=\"40\"", [] (auto& f) { return f.processor.getMidiChannel() == 40; }, false },
        { "SoftClip=\"yes\"", [] (auto& f) { return f.processor.getSoftClip(); }, false },
        { "SoftClip=\"2\"", [] (auto& f) { return ! f.processor.getSoftClip(); }, false },
        { "BackgroundNoise=\"6\"", [] (auto& f) { return f.product.getBackgroundNoise() == 6; }, false },
        { "BackgroundNoise=\"-4\"", [] (auto& f) { return f.product.getBackgroundNoise() == -4; }, false },
        { "GainBoost=\"2\"", [] (auto& f) { return f.product.gainBoost == 2; }, false },
        { "LfoTriggerMomentary=\"1\"", [] (auto& f) { return f.product.lfoTriggerMomentary; }, false },
        { "VelocityToVCFEnvelope=\"1\"",
          [] (auto& f) { return f.product.velocityToVcfEnvelope && f.engineVelocityToFilter == std::optional<bool> (true); }, false },
    };

    for (const auto& c : cases)
    {
        writeProduct (c.stored);
        load();
        EXPECT_TRUE (c.holds (*this)) << c.stored;
        EXPECT_EQ (imageStoreCalls.size(), c.imagesReprocessed ? 1u : 0u) << c.stored;
        // The size check above does not stop the test when it fails, so emptiness is tested again
        // before the first element is read.
        if (c.imagesReprocessed && ! imageStoreCalls.empty())
        {
            // The callback must get the limited value, not the stored one: for a stored 0.8 both
            // sides are 0.5.
            EXPECT_EQ (imageStoreCalls[0].first, processor.editorState.brightness) << c.stored;
            EXPECT_EQ (imageStoreCalls[0].second, processor.editorState.contrast) << c.stored;
        }
    }
}

TEST_F (GlobalSettingsFixture, MakerWideSwitchesComeFromTheMakerFile)
{
    // Only the maker's file is written here, so the switches cannot have come from the product's
    // file. Both spellings of on, 1 and true, are covered.
    ASSERT_TRUE (globalFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (globalFile().replaceWithText ("<VELMORA_GLOBAL_SETTINGS VL-LHMouse=\"1\" VL-AccelerateGUI=\"true\"/>"));
    load();
    EXPECT_TRUE (processor.editorState.leftHandedMouse);
    EXPECT_TRUE (processor.editorState.accelerateGui);
}

TEST_F (GlobalSettingsFixture, SaveWritesTheFieldsAndKeepsEveryOtherKey)
{
    // SomeoneElses belongs to no field, so it survives only if the save carries over keys it does
    // not know.
    writeProduct ("GainBoost=\"2\" SomeoneElses=\"x\" WindowSize=\"1.5\"");
    load();

    // Another instance saves a key after this one loaded.
    {
        // LaterKey enters the file between this instance's load and its save. A save that wrote
        // back only what was read at load time would lose it.
        CorvelSettings other;
        other.loadProduct();
        other.setInt ("LaterKey", 9);
        ASSERT_TRUE (other.saveProduct());
    }

    product.setBackgroundNoise (6);
    // Above the upper limit on purpose: the file must hold 2.0, so the limit applies on saving as
    // well as on loading.
    processor.editorState.windowScale = 3.0;
    processor.setMidiChannel (5);
    processor.setSoftClip (true);
    processor.editorState.brightness = 0.25f;
    ASSERT_TRUE (saveGlobalSettings (processor, product));

    const auto xml = saved();
    ASSERT_NE (xml, nullptr);
    const struct { const char* key; const char* value; } expected[] = {
        { "BackgroundNoise", "6" }, { "WindowSize", "2.0" }, { "MIDIchannel", "5" }, { "GainBoost", "2" },
        { "SoftClip", "1" }, { "LfoTriggerMomentary", "0" }, { "VelocityToVCFEnvelope", "0" },
        { "Brightness", "0.25" }, { "Contrast", "0.0" }, { "SomeoneElses", "x" }, { "LaterKey", "9" },
    };
    for (const auto& e : expected)
        EXPECT_EQ (xml->getStringAttribute (e.key, "<missing>"), e.value) << e.key;
    // Nine fields plus the two foreign keys make 11; the count catches any extra key, which the
    // loop above would not notice.
    EXPECT_EQ (xml->getNumAttributes(), (int) std::size (expected));
}

TEST_F (GlobalSettingsFixture, SaveReportsAFailedWrite)
{
    // A directory standing at the file's own path makes the write fail, and the save must report
    // that by returning false.
    ASSERT_TRUE (productFile().createDirectory());
    load();
    EXPECT_FALSE (saveGlobalSettings (processor, product));
}
