/*
 * Translates between JUCE's normalised parameter values and the ids, ranges and texts a CLAP host
 * works with. The constructor builds one entry per processor parameter, in the processor's order,
 * and the other methods take an index into that list, which indexOf finds from an id. Each value
 * passes through toClap on its way out and toNormalised on its way in, so both must agree on the
 * step count.
 */
#include "targets/clap/ClapParameters.h"

#include <cmath>
#include <cstring>

namespace tavo::clap
{

namespace
{
// Lists longer than this are shown to the host as continuous.
constexpr int maximumSteps = 4096;
} // namespace

// With capacity 4, "abé" is four bytes and does not fit with its NUL. The cut at 3 lands on the
// second byte of é, so the loop backs up to 2 and the result is "ab".
void copyText (const juce::String& text, char* out, size_t capacity) noexcept
{
    if (out == nullptr || capacity == 0)
        return;
    const char* utf8 = text.toRawUTF8();
    size_t length = std::strlen (utf8);
    if (length >= capacity)
    {
        length = capacity - 1;
        while (length > 0 && (static_cast<unsigned char> (utf8[length]) & 0xC0) == 0x80)
            --length; // back to the start of the character that did not fit
    }
    std::memcpy (out, utf8, length);
    out[length] = '\0';
}

clapabi::Id ClapParameters::idFor (const juce::String& parameterId) noexcept
{
    // The hash must never change, since hosts store these ids in projects and automation. The one
    // result equal to the reserved invalid id is moved down by one.
    uint32_t hash = 2166136261u;
    for (const char* c = parameterId.toRawUTF8(); *c != '\0'; ++c)
    {
        hash ^= static_cast<unsigned char> (*c);
        hash *= 16777619u;
    }
    return hash == clapabi::invalidId ? hash - 1 : hash;
}

ClapParameters::ClapParameters (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        Entry entry { parameter, 0, 0 };
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            entry.id = idFor (withId->getParameterID());
        else
            entry.id = idFor (juce::String (parameter->getParameterIndex()));
        const int steps = parameter->getNumSteps();
        // A discrete parameter with fewer than two steps keeps 0 and counts as continuous, so
        // steps - 1 is never zero where toNormalised divides by it.
        if (parameter->isDiscrete() && steps >= 2 && steps <= maximumSteps)
            entry.steps = steps;
        entries.push_back (entry);
    }
}

int ClapParameters::indexOf (clapabi::Id id, const void* cookie) const noexcept
{
    if (cookie != nullptr && ! entries.empty())
    {
        const auto* entry = static_cast<const Entry*> (cookie);
        // The cookie is read only once its address is known to lie inside the list. If it fails
        // the test, the id search below still decides.
        if (entry >= entries.data() && entry < entries.data() + entries.size() && entry->id == id)
            return static_cast<int> (entry - entries.data());
    }
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].id == id)
            return static_cast<int> (i);
    return -1;
}

bool ClapParameters::getInfo (int index, clapabi::ParamInfo& info) const
{
    if (index < 0 || index >= size())
        return false;
    const auto& entry = entries[static_cast<size_t> (index)];
    auto& parameter = *entry.parameter;

    info = {};
    info.id = entry.id;
    // The address stays valid because the list does not change after construction.
    info.cookie = const_cast<Entry*> (&entry);
    // Never the host's bypass: our "Bypass" switch is on when the instrument plays.
    if (parameter.isAutomatable())
        info.flags |= clapabi::paramIsAutomatable;
    if (entry.steps > 0)
        info.flags |= clapabi::paramIsStepped | clapabi::paramIsEnum;
    copyText (parameter.getName (clapabi::nameSize - 1), info.name, sizeof (info.name));
    info.module[0] = '\0';
    info.min_value = 0.0;
    info.max_value = entry.steps > 0 ? static_cast<double> (entry.steps - 1) : 1.0;
    info.default_value = toClap (index, parameter.getDefaultValue());
    return true;
}

double ClapParameters::toClap (int index, float normalised) const noexcept
{
    const int steps = entries[static_cast<size_t> (index)].steps;
    const double n = juce::jlimit (0.0, 1.0, static_cast<double> (normalised));
    // With 5 steps, 0.5 becomes 2 and 0.3 becomes 1.2, rounded to 1.
    return steps > 0 ? std::round (n * (steps - 1)) : n;
}

float ClapParameters::toNormalised (int index, double clapValue) const noexcept
{
    const int steps = entries[static_cast<size_t> (index)].steps;
    // NaN would pass through rounding and clamping, so NaN and infinities become 0 first.
    if (! std::isfinite (clapValue))
        clapValue = 0.0;
    // The inverse of toClap: with 5 steps, 3 becomes 3 / 4 = 0.75, and 9 is clamped to 4, giving
    // 1.0.
    if (steps > 0)
        return static_cast<float> (juce::jlimit (0.0, static_cast<double> (steps - 1), std::round (clapValue))
                                   / (steps - 1));
    return static_cast<float> (juce::jlimit (0.0, 1.0, clapValue));
}

bool ClapParameters::valueToText (int index, double clapValue, char* text, uint32_t capacity) const
{
    if (index < 0 || index >= size() || text == nullptr || capacity == 0)
        return false;
    auto& parameter = parameterAt (index);
    copyText (parameter.getText (toNormalised (index, clapValue), static_cast<int> (capacity) - 1), text, capacity);
    return true;
}

bool ClapParameters::textToValue (int index, const char* text, double& clapValue) const
{
    if (index < 0 || index >= size() || text == nullptr)
        return false;
    clapValue = toClap (index, parameterAt (index).getValueForText (juce::String::fromUTF8 (text)));
    return true;
}

} // namespace tavo::clap
