/*
 * Binds MIDI controllers to parameters through two tables of atomics, one for each direction,
 * which assign updates together so that a controller drives one parameter at a time. processMidi
 * learns a binding for an armed parameter and applies incoming values. A new binding only raises
 * savePending; flushPendingSave does the file work later. Saving merges with the file, using
 * savedBindings to tell this instance's changes from those of others, under saveLock.
 */
#include "processor/MidiLearnMap.h"

#include "processor/CorvelSettings.h"

#include <algorithm>

namespace corvel
{
namespace
{
constexpr int nameLength = 64;
const char* const fileTag = "TAVO_MidiLearn";

// The cast turns a negative number into a huge one, so a single comparison checks both ends of the
// range.
bool isController (int cc) { return static_cast<unsigned> (cc) < static_cast<unsigned> (MidiLearnMap::numControllers); }

// assign's rule on a plain table: cc is taken from its former parameter; outside 0..127 unbinds.
void bindInTable (std::vector<int>& bindings, size_t p, int cc)
{
    // Must run before the entry is set, or it would erase the new binding too. Binding parameter 1
    // to controller 7 turns [7, -1] into [-1, 7].
    if (isController (cc))
        std::replace (bindings.begin(), bindings.end(), cc, -1);
    bindings[p] = isController (cc) ? cc : -1;
}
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
    // Bindings are kept by index and added parameters start unbound.
    for (int i = 0; i < newCount; ++i)
        resized[static_cast<size_t> (i)].store (i < numParameters ? controllerOfParameter[static_cast<size_t> (i)].load() : -1);
    // Frees the old array, so no other thread may be reading the table during a resize.
    controllerOfParameter = std::move (resized);
    numParameters = newCount;

    const juce::ScopedLock lock (saveLock);
    // Kept the same length as the table, because save compares the two entry by entry.
    savedBindings.resize (static_cast<size_t> (newCount), -1);
}

// Raises neither changed nor savePending, so clearing alone doesn't lead to a save.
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
    // Frees the controller p had before. With p0 on 7 and p1 on 9, assign (0, 9) frees 7 here,
    // then unbinds p1 and puts p0 on 9.
    if (isController (old))
        parameterOfController[old].store (-1);

    if (! isController (cc))
    {
        ofParameter.store (-1);
    }
    else
    {
        const int former = parameterOfController[cc].load();
        if (former >= 0 && former < numParameters)
            controllerOfParameter[static_cast<size_t> (former)].store (-1);
        ofParameter.store (cc);
        parameterOfController[cc].store (p);
    }

    changed.store (true);
    // Only flags are set, as processMidi calls this while handling MIDI and must not wait for a
    // file.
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
    // Writes the file at once on the calling thread, unlike assign.
    save();
}

void MidiLearnMap::processMidi (const juce::MidiBuffer& midi)
{
    auto& parameters = processor.getParameters();
    for (const auto metadata : midi)
    {
        // Keeps control changes from any channel: the low four bits hold the channel, so 0xb5
        // passes as well as 0xb0.
        if (metadata.numBytes < 3 || (metadata.data[0] & 0xf0) != 0xb0)
            continue;
        const int cc = metadata.data[1];
        const int value = metadata.data[2];

        // The exchange disarms as it reads, so just one message is learned. That message also
        // moves the parameter, since the lookup below follows assign.
        const int armed = armedParameter.exchange (-1);
        if (armed >= 0)
            assign (armed, cc);

        if (cc < numControllers)
        {
            const int p = parameterOfController[cc].load();
            if (p >= 0 && p < parameters.size())
            {
                const float normalised = juce::jlimit (0.0f, 1.0f, static_cast<float> (value) / 127.0f);
                parameters[p]->setValue (normalised);
                // setValue alone doesn't tell the listeners, so they are notified separately.
                parameters[p]->sendValueChangedMessageToListeners (normalised);
            }
        }
    }
}

juce::String MidiLearnMap::fileAttributeName (int parameterIndex) const
{
    // The index must lie within the parameter list. The parameter's ID is preferred; a name loses
    // its spaces because an XML attribute name can't hold them.
    auto* parameter = processor.getParameters()[parameterIndex];
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        return withId->getParameterID();
    return parameter->getName (nameLength).removeCharacters (" ");
}

MidiLearnMap::Bindings MidiLearnMap::currentBindings() const
{
    Bindings bindings (static_cast<size_t> (numParameters));
    for (size_t i = 0; i < bindings.size(); ++i)
        bindings[i] = controllerOfParameter[i].load();
    return bindings;
}

MidiLearnMap::Bindings MidiLearnMap::bindingsFromXml (const juce::XmlElement& xml) const
{
    Bindings bindings (static_cast<size_t> (numParameters), -1);
    auto& parameters = processor.getParameters();
    for (int i = 0; i < numParameters && i < parameters.size(); ++i)
    {
        auto name = fileAttributeName (i);
        if (! xml.hasAttribute (name))
            name = parameters[i]->getName (nameLength).removeCharacters (" ");
        if (! xml.hasAttribute (name))
            continue;
        const int cc = xml.getStringAttribute (name).getIntValue();
        // When two parameters name the same controller the later one gets it; a number beyond the
        // range leaves the parameter unbound.
        if (cc >= 0)
            bindInTable (bindings, static_cast<size_t> (i), cc);
    }
    return bindings;
}

void MidiLearnMap::writeBindings (juce::XmlElement& xml, const Bindings& bindings) const
{
    // Unbound parameters get no attribute, so their absence is what reads back as -1.
    for (int i = 0; i < numParameters && i < static_cast<int> (bindings.size()); ++i)
        if (bindings[static_cast<size_t> (i)] >= 0)
            xml.setAttribute (fileAttributeName (i), bindings[static_cast<size_t> (i)]);
}

void MidiLearnMap::writeXml (juce::XmlElement& xml) const
{
    writeBindings (xml, currentBindings());
}

void MidiLearnMap::readXml (const juce::XmlElement& xml)
{
    clear();
    const auto bindings = bindingsFromXml (xml);
    for (size_t i = 0; i < bindings.size(); ++i)
        if (bindings[i] >= 0)
            assign (static_cast<int> (i), bindings[i]);
}

bool MidiLearnMap::save()
{
    const juce::ScopedLock lock (saveLock);
    // Cleared before the table is read, so a binding made during the write raises it again and
    // isn't missed.
    savePending.store (false);
    if (file == juce::File())
        return false;

    // Another instance may have saved since we last read or wrote the file. Only what
    // differs from savedBindings is ours to lay over it; a file that is missing or
    // damaged holds nothing to keep, so then everything we hold is written.
    const auto ours = currentBindings();
    auto merged = ours;
    if (const auto onDisk = CorvelSettings::parseXmlFileBounded (file))
    {
        merged = bindingsFromXml (*onDisk);
        // With savedBindings [7, -1], ours [7, 10] and [8, -1] on disk, the result is [8, 10]: the
        // other instance's change stays and ours is added.
        for (size_t i = 0; i < ours.size(); ++i)
            if (ours[i] != savedBindings[i])
                bindInTable (merged, i, ours[i]);
    }

    juce::XmlElement xml (fileTag);
    writeBindings (xml, merged);
    file.getParentDirectory().createDirectory();
    if (! CorvelSettings::writeXmlFileSafely (file, xml))
        return false;
    // Stores ours, not merged. Otherwise a binding taken from the disk would look like a change of
    // ours next time and be overwritten.
    savedBindings = ours;
    return true;
}

bool MidiLearnMap::flushPendingSave()
{
    // False can mean that nothing was pending as well as that the save failed.
    if (! savePending.load())
        return false;
    return save();
}

bool MidiLearnMap::load()
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;
    const auto xml = CorvelSettings::parseXmlFileBounded (file);
    if (xml == nullptr)
        return false;
    readXml (*xml);
    {
        const juce::ScopedLock lock (saveLock);
        // Set before the save below, so that nothing just read counts as a change of ours.
        savedBindings = currentBindings();
    }
    // Rewrites the file with exactly the valid bindings just read.
    save();
    // Reports that the file was read, whatever came of the rewrite.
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
