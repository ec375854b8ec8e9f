#pragma once

// Checks for text from outside (host states, pasted text, settings files, foreign
// presets, file names) before JUCE's string code sees it. JUCE 7.0.5 trusts UTF-8: a
// lead byte's announced length is stepped over unchecked, and building a String from
// a malformed name sizes the buffer by decoded characters but copies raw bytes. Its
// number reader overflows a signed int on an exponent of ten or more digits.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace corvel
{

// True when bytes [0, length) are well-formed UTF-8: no stray continuation byte, no
// truncated or overlong sequence, no surrogate, nothing above U+10FFFF.
bool isValidUtf8 (const char* bytes, size_t length) noexcept;

// The bytes as a String when they are valid UTF-8 and hold no NUL; nothing otherwise.
std::optional<juce::String> stringFromCheckedUtf8 (const char* bytes, size_t length);

// A number read as JUCE reads one (leading white space skipped, the leading number
// taken, text without one reading as 0, "nan" and "inf" too), its form checked first.
// An exponent too long for JUCE gives what JUCE gives for any exponent out of range:
// infinity, or zero when negative, with the number's sign.
double readCheckedDouble (const juce::String& text) noexcept;

// As JUCE's getFloatValue: the double above, narrowed.
inline float readCheckedFloat (const juce::String& text) noexcept
{
    return static_cast<float> (readCheckedDouble (text));
}

// An attribute read as above; the default when the element has no such attribute.
double readCheckedDoubleAttribute (const juce::XmlElement& xml, juce::StringRef name, double defaultValue = 0.0);

} // namespace corvel
