#include "processor/CheckedText.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvel;

TEST (CheckedText, OnlyWellFormedUtf8IsValid)
{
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
        EXPECT_EQ (stringFromCheckedUtf8 (c.bytes.data(), c.bytes.size()).has_value(), c.valid) << c.what;
    }

    const auto text = stringFromCheckedUtf8 ("Caf\xc3\xa9", 5);
    ASSERT_TRUE (text.has_value());
    EXPECT_EQ (text->length(), 4);
    EXPECT_FALSE (stringFromCheckedUtf8 ("a\0b", 3).has_value()) << "a NUL inside";
}
