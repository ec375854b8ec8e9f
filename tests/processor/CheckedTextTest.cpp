/*
 * Checks how text from outside is turned into strings and numbers. Bytes must be well-formed UTF-8
 * before they become a juce::String, and the validity check and the conversion are held to the
 * same table. Number reading is compared with JUCE's own getDoubleValue() where that is well
 * defined, and with fixed results where the exponent does not fit an int.
 */
#include "processor/CheckedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace corvel;

TEST (CheckedText, OnlyWellFormedUtf8IsValid)
{
    // The refused sequences sit close to accepted ones: f4 8f bf bf is U+10FFFF and f4 90 80 80
    // would be 0x110000. The overlong pair c0 af would decode to 0x2f, a slash, which has to be
    // written as one byte.
    const struct { const char* what; std::string bytes; bool valid; } cases[] = {
        { "empty", "", true },
        { "ASCII", "Lead 1.vlp", true },
        { "two, three and four bytes", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9", true },
        { "the highest code point", "\xf4\x8f\xbf\xbf", true },
        { "Latin-1", "Caf\xe9 Lead.txt", false },
        { "a continuation byte first", ".\xaf.vlp", false },
        { "a lead byte last", "<a>\xf4", false },
        { "a sequence cut short by ASCII", "\xe0 Brass", false },
        { "overlong two bytes", "\xc0\xaf", false },
        { "overlong three bytes", "\xe0\x80\xaf", false },
        { "a surrogate", "\xed\xa0\x80", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "a five-byte lead", "\xf8\x88\x80\x80\x80", false },
        { "0xff", "\xff", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (isValidUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.what;
        // The empty text is valid too, so it must give an optional that holds an empty string.
        EXPECT_EQ (stringFromCheckedUtf8 (c.bytes.data(), c.bytes.size()).has_value(), c.valid) << c.what;
    }

    const auto text = stringFromCheckedUtf8 ("Caf\xc3\xa9", 5);
    ASSERT_TRUE (text.has_value());
    EXPECT_EQ (text->length(), 4);
    // A zero byte is valid UTF-8, but a juce::String ends at the first one and would silently lose
    // the "b".
    EXPECT_FALSE (stringFromCheckedUtf8 ("a\0b", 3).has_value()) << "a NUL inside";
}

TEST (CheckedText, NumbersReadAsTheFrameworkReadsThemWithoutOverflowing)
{
    // Texts the framework reads without overflowing: the same result, to the bit.
    for (const char* text : { "0.5", "  -1.25e3", "+3", "1.", ".5", "0.6600000262260437", "1e308", "1e400", "-1e400",
                              "1e-320", "4.9e-324", "1e-400", "12abc", "abc", "", "-", "e5", "1e", "1e+", "nan", "-inf",
                              "1e+0000000000000000005", "123456789012345678901234567890", "0.000000000000000000001e21" })
    {
        const juce::String s (text);
        const double checked = readCheckedDouble (s), framework = s.getDoubleValue();
        // NaN equals nothing, itself included, so it needs its own branch. The sign is compared
        // separately because -0.0 == 0.0 is true.
        EXPECT_TRUE (std::isnan (framework) ? std::isnan (checked) : std::signbit (checked) == std::signbit (framework)
                                                                         && checked == framework)
            << text << ": " << checked << " against " << framework;
    }

    // Where the framework overflows a signed int (undefined, caught by UBSan).
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Leading zeros must not count towards the size of an exponent: 7e00000000012345678901 is
    // infinite because 12345678901 is large, while 1e+0000000000000000005 above is plain 1e5.
    const struct { const char* text; double expected; } longExponents[] = {
        { "1e99999999999", inf }, { "-1e99999999999", -inf }, { "1e-99999999999", 0.0 },
        { "-1e-99999999999", -0.0 }, { "0.5E+2147483648", inf }, { "7e00000000012345678901", inf },
    };
    for (const auto& c : longExponents)
    {
        const double value = readCheckedDouble (c.text);
        EXPECT_EQ (value, c.expected) << c.text;
        EXPECT_EQ (std::signbit (value), std::signbit (c.expected)) << c.text;
    }

    juce::XmlElement xml ("X");
    xml.setAttribute ("d", "1e-99999999999");
    // An attribute that underflows is still present, so it reads as 0 and not as the default of 3.
    EXPECT_EQ (readCheckedDoubleAttribute (xml, "d", 3.0), 0.0);
    EXPECT_EQ (readCheckedDoubleAttribute (xml, "missing", 3.0), 3.0);
}

