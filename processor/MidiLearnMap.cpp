/*
 * Keeps two tables that mirror each other, controller by parameter and parameter by controller, so
 * that incoming MIDI finds its parameter with one lookup. Learning and reading the file both go
 * through assign, which keeps the tables one to one and raises the flags. The file is written from
 * the parameter side alone, and flushPendingSave turns a raised flag into a write.
 */
#include "processor/MidiLearnMap.h"

#include "processor/SettingsXml.h"

namespace corvel
{
namespace
{
constexpr int nameLength = 64;
const char* const fileTag = "TAVO_MidiLearn";

// A negative number turns into a huge unsigned one, so one comparison rejects both -1 and 128.
bool isController (int cc) { return static_cast<unsigned> (cc) < static_cast<unsigned> (MidiLearnMap::numControllers); }
} // namespace

MidiLearnMap::MidiLearnMap (juce::AudioProcessor& owner, juce::File bindingsFile)
    : processor (owner), file (std::move (bindingsFile))
{
    for (auto& entry : parameterOfController)
        entry.store (-1);
    resize();
    clear();
}

void MidiLearnMap::resize()
{
    const int newCount = processor.getParameters().size();
    auto resized = std::make_unique<std::atomic<int>[]> (static_cast<size_t> (newCount));
    // Bindings are kept by index: growing from 3 to 5 parameters keeps 0 to 2 and leaves 3 and 4
    // at -1.
    for (int i = 0; i < newCount; ++i)
        resized[static_cast<size_t> (i)].store (i < numParameters ? controllerOfParameter[static_cast<size_t> (i)].load() : -1);
    controllerOfParameter = std::move (resized);
    numParameters = newCount;
}

void MidiLearnMap::clear()
{
    for (int i = 0; i < numParameters; ++i)
        controllerOfParameter[static_cast<size_t> (i)].store (-1);
    for (auto& entry : parameterOfController)
        entry.store (-1);
}

void MidiLearnMap::assign (int p, int cc)
{
    if (p < 0 || p >= numParameters)
        return;

    auto& ofParameter = controllerOfParameter[static_cast<size_t> (p)];
    const int old = ofParameter.load();
    // Without this the old controller would go on driving p beside the new one. With parameter 2
    // on controller 7 and 5 on 10, assign (2, 10) frees 7, unbinds 5, then links 2 and 10.
    if (isController (old))
        parameterOfController[old].store (-1);

    if (! isController (cc))
    {
        ofParameter.store (-1);
    }
    else
    {
        const int former = parameterOfController[cc].load();
        // resize leaves the controller side alone, so a former index can lie beyond a list that
        // has shrunk.
        if (former >= 0 && former < numParameters)
            controllerOfParameter[static_cast<size_t> (former)].store (-1);
        ofParameter.store (cc);
        parameterOfController[cc].store (p);
    }

    // Only flags are raised, because a learn gets here on the audio thread, where writing a file
    // could stall the sound.
    changed.store (true);
    savePending.store (true);
}

void MidiLearnMap::removeBinding (int p)
{
    if (p < 0 || p >= numParameters)
        return;
    const int old = controllerOfParameter[static_cast<size_t> (p)].exchange (-1);
    if (isController (old))
        parameterOfController[old].exchange (-1);
    changed.store (true);
    save();
}

void MidiLearnMap::processMidi (const juce::MidiBuffer& midi)
{
    auto& parameters = processor.getParameters();
    for (const auto metadata : midi)
    {
        // The length check comes before the data bytes are read. The mask drops the channel, so
        // controllers on all 16 channels count.
        if (metadata.numBytes < 3 || (metadata.data[0] & 0xf0) != 0xb0)
            continue;
        const int cc = metadata.data[1];
        const int value = metadata.data[2];

        // The exchange takes the armed parameter, so one controller message completes the learn.
        // Binding comes before the lookup below, so that same message already sets the parameter.
        const int armed = armedParameter.exchange (-1);
        if (armed >= 0)
            assign (armed, cc);

        if (cc < numControllers)
        {
            const int p = parameterOfController[cc].load();
            if (p >= 0 && p < parameters.size())
            {
                const float normalised = juce::jlimit (0.0f, 1.0f, static_cast<float> (value) / 127.0f);
                // setValue doesn't notify listeners itself, so they are told separately.
                // Controller value 64 arrives as about 0.504.
                parameters[p]->setValue (normalised);
                parameters[p]->sendValueChangedMessageToListeners (normalised);
            }
        }
    }
}

juce::String MidiLearnMap::fileAttributeName (int parameterIndex) const
{
    auto* parameter = processor.getParameters()[parameterIndex];
    // An ID is used where there is one. Otherwise the name loses its spaces, which an XML
    // attribute name can't contain.
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        return withId->getParameterID();
    return parameter->getName (nameLength).removeCharacters (" ");
}

void MidiLearnMap::writeXml (juce::XmlElement& xml) const
{
    for (int i = 0; i < numParameters; ++i)
    {
        const int cc = controllerOfParameter[static_cast<size_t> (i)].load();
        // Unbound parameters are left out; readXml clears the map first, so a missing attribute
        // means unbound.
        if (cc >= 0)
            xml.setAttribute (fileAttributeName (i), cc);
    }
}

void MidiLearnMap::readXml (const juce::XmlElement& xml)
{
    clear();
    auto& parameters = processor.getParameters();
    for (int i = 0; i < numParameters && i < parameters.size(); ++i)
    {
        auto name = fileAttributeName (i);
        // A file keyed by names instead of IDs still loads this way; the next save writes the IDs.
        if (! xml.hasAttribute (name))
            name = parameters[i]->getName (nameLength).removeCharacters (" ");
        if (! xml.hasAttribute (name))
            continue;
        const int cc = xml.getStringAttribute (name).getIntValue();
        // When two parameters claim one controller, the later one wins, since assign takes it from
        // the earlier. A number above 127 passes here, but assign treats it as unbound.
        if (cc >= 0)
            assign (i, cc);
    }
}

bool MidiLearnMap::save()
{
    const juce::ScopedLock lock (saveLock);
    // Lowered before the bindings are read, so a learn that finishes during the write raises it
    // again for the next flush.
    savePending.store (false);
    if (file == juce::File())
        return false;
    juce::XmlElement xml (fileTag);
    writeXml (xml);
    file.getParentDirectory().createDirectory();
    return SettingsXml::writePresetText (xml, file);
}

bool MidiLearnMap::flushPendingSave()
{
    if (! savePending.load())
        return false;
    return save();
}

bool MidiLearnMap::load()
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;
    auto xml = SettingsXml::parseBoundedFile (file);
    // Leaving before readXml keeps the current bindings when the file can't be parsed.
    if (xml == nullptr)
        return false;
    readXml (*xml);
    // Rewrites the file with exactly the valid bindings just read.
    flushPendingSave();
    return true;
}

int MidiLearnMap::getControllerOfParameter (int parameterIndex) const
{
    if (parameterIndex < 0 || parameterIndex >= numParameters)
        return -1;
    return controllerOfParameter[static_cast<size_t> (parameterIndex)].load();
}

int MidiLearnMap::getParameterOfController (int controller) const
{
    return isController (controller) ? parameterOfController[controller].load() : -1;
}

} // namespace corvel
