/*
 * Screens bytes and number texts before JUCE parses them. stringFromCheckedUtf8 builds a String
 * only from bytes that isValidUtf8 has passed. readCheckedDouble walks the text as JUCE's reader
 * would, converting nothing, and hands it on to getDoubleValue unless the exponent is too long.
 * The functions share no state.
 */
#include "processor/CheckedText.h"

#include <cstring>
#include <limits>

namespace corvel
{

bool isValidUtf8 (const char* bytes, size_t length) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    const auto* const end = p + length;

    while (p < end)
    {
        const unsigned lead = *p++;
        if (lead < 0x80)
            continue;

        // The continuation count and the smallest code point each length may carry.
        int more = 0;
        // minimum exposes overlong forms: the bytes c0 af decode to 0x2f, which is below 0x80, so
        // the final test refuses them.
        juce::uint32 minimum = 0, code = 0;
        if ((lead & 0xe0) == 0xc0) { more = 1; minimum = 0x80; code = lead & 0x1f; }
        else if ((lead & 0xf0) == 0xe0) { more = 2; minimum = 0x800; code = lead & 0x0f; }
        else if ((lead & 0xf8) == 0xf0) { more = 3; minimum = 0x10000; code = lead & 0x07; }
        else
            return false;

        // Tested before any continuation byte is read, so a sequence cut off by the end of the
        // buffer is never read past it.
        if (end - p < more)
            return false;

        for (int i = 0; i < more; ++i)
        {
            const unsigned next = *p++;
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3f);
        }

        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
    }
    return true;
}

std::optional<juce::String> stringFromCheckedUtf8 (const char* bytes, size_t length)
{
    if (length == 0)
        return juce::String();
    // NUL needs its own search because it is valid UTF-8 but would end the String early. The null
    // test comes first since memchr and the validator both read the bytes.
    if (bytes == nullptr || length > static_cast<size_t> (std::numeric_limits<int>::max())
        || std::memchr (bytes, 0, length) != nullptr || ! isValidUtf8 (bytes, length))
        return std::nullopt;
    return juce::String::fromUTF8 (bytes, static_cast<int> (length));
}

double readCheckedDouble (const juce::String& text) noexcept
{
    // Nine significant digits stay far from int's end even with the extra exponent
    // JUCE adds for each integer digit beyond its eighteenth.
    constexpr int maximumExponentDigits = 9;

    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    bool hasDigits = false;
    for (; p.isDigit(); ++p)
        hasDigits = true;
    if (*p == '.')
        for (++p; p.isDigit(); ++p)
            hasDigits = true;

    // JUCE reads an exponent only after a digit.
    if (hasDigits && (*p == 'e' || *p == 'E'))
    {
        ++p;
        const bool negativeExponent = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        // Leading zeros add nothing to the exponent's size, so "1e00000000005" counts one digit
        // and goes to JUCE.
        while (*p == '0')
            ++p;
        int digits = 0;
        for (; p.isDigit() && digits <= maximumExponentDigits; ++p)
            ++digits;

        // The count stops at ten, which is enough to decide: "1e9999999999" gives infinity and
        // "-1e-9999999999" gives negative zero.
        if (digits > maximumExponentDigits)
        {
            const double magnitude = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
            return negative ? -magnitude : magnitude;
        }
    }
    return text.getDoubleValue();
}

double readCheckedDoubleAttribute (const juce::XmlElement& xml, juce::StringRef name, double defaultValue)
{
    return xml.hasAttribute (name) ? readCheckedDouble (xml.getStringAttribute (name)) : defaultValue;
}

} // namespace corvel
