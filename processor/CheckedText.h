#pragma once

// Checks for text from outside (host states, pasted text, foreign presets, file
// names) before JUCE's string code sees it. JUCE 7.0.5 trusts UTF-8: a lead byte's
// announced length is stepped over unchecked, and building a String from a
// malformed name sizes the buffer by decoded characters but copies raw bytes.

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

} // namespace corvel
