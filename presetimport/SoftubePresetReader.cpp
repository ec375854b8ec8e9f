/*
 * Reads a Softube JSON text in one forward pass and keeps the Model 84 entries with their names
 * and parameters. readSoftubeDocument checks the encoding, then SoftubeJsonReader walks the text
 * with a single cursor that its methods share. readObject and readArray handle the punctuation and
 * hand each value to a callback, which must consume exactly that value; the nested callbacks in
 * readDocument and readEntry pick out the wanted members. A false from any step is passed up to
 * the top and the whole document is dropped.
 */
#include "presetimport/SoftubePresetReader.h"

#include "presetimport/SoftubePresetConverter.h"
#include "processor/CheckedText.h"

#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace corvel
{
namespace
{
// A recursive-descent parser over NUL-terminated text. A method that succeeds leaves p just past
// what it read. After a failure p may stand anywhere, even beyond the terminator, so nothing may
// be read from it again.
class SoftubeJsonReader
{
public:
    // The text is neither copied nor owned, so it must outlive the reader.
    explicit SoftubeJsonReader (const char* text) : p (text) {}

    bool readDocument (SoftubeDocument& document)
    {
        skipWhitespace();
        // Blank text succeeds and leaves the document empty, so success alone doesn't mean that
        // presets were found.
        if (*p == 0)
            return true;
        // An array root is checked for syntax, but nothing in it is kept.
        if (*p == '[')
            return skipValue (0);
        if (*p != '{')
            return false;

        // The root: only "PresetList" is kept.
        return readObject (0, [this, &document] (const std::string& key, int depth)
        {
            if (key != "PresetList")
                return skipValue (depth);
            // A repeated "PresetList" starts afresh. Clearing before the type check lets a later
            // one that isn't an array wipe the earlier entries too.
            document = {};
            if (*p != '[')
                return skipValue (depth);
            return readArray (depth, [this, &document] (int itemDepth, int)
            {
                // Set for any element, even one that is no object or belongs to another product,
                // but not for an empty array.
                document.hasPresetList = true;
                if (*p != '{')
                    return skipValue (itemDepth);
                // Only Model 84 entries are kept: a file of a million other ones stays small.
                document.presets.emplace_back();
                // Filled in place in the vector. The reference stays valid because readEntry adds
                // nothing to the list.
                if (! readEntry (itemDepth, document.presets.back()))
                    return false;
                // This can be judged only after the whole entry is read, as "PluginName" may come
                // after the parameters.
                if (! document.presets.back().isModel84())
                    document.presets.pop_back();
                return true;
            });
        });
    }

private:
    using MemberReader = std::function<bool (const std::string& key, int depth)>;
    using ItemReader = std::function<bool (int depth, int index)>;

    // Members may come in any order, and a repeated one replaces what the earlier one gave.
    bool readEntry (int depth, SoftubeEntry& entry)
    {
        return readObject (depth, [this, &entry] (const std::string& key, int memberDepth)
        {
            if (key == "PluginName")
                return readScalar (memberDepth, entry.pluginName);
            if (key == "PresetName")
                return readScalar (memberDepth, entry.presetName);
            if (key != "ParameterData")
                return skipValue (memberDepth);

            // Cleared before the type check, so a second "ParameterData" discards the first one's
            // parameters even when it is no object.
            entry.parameters = {};
            if (*p != '{')
                return skipValue (memberDepth);
            return readObject (memberDepth, [this, &entry] (const std::string& dataKey, int dataDepth)
            {
                if (dataKey != "Parameters")
                    return skipValue (dataDepth);
                entry.parameters = {};
                if (*p != '[')
                    return skipValue (dataDepth);
                return readArray (dataDepth, [this, &entry] (int parameterDepth, int)
                {
                    return readParameter (parameterDepth, entry.parameters);
                });
            });
        });
    }

    // One element of "Parameters": items 1 and 2 of an array of more than two.
    bool readParameter (int depth, ValueMap& parameters)
    {
        if (*p != '[')
            return skipValue (depth);

        juce::var value, name;
        int count = 0;
        // The item [7, 0.25, "LPF Freq"] stores "0.25" under "LPF Freq". A shorter one such as [7,
        // 0.25] is passed over without failing the document.
        const bool ok = readArray (depth, [this, &value, &name, &count] (int itemDepth, int index)
        {
            count = index + 1;
            if (index == 1)
                return readScalar (itemDepth, value);
            if (index == 2)
                return readScalar (itemDepth, name);
            return skipValue (itemDepth);
        });
        // More than two items means that indexes 1 and 2 were both read, so value and name are set
        // from the text.
        if (ok && count > 2)
        {
            // A text value is read as JUCE reads text numbers, its exponent checked first.
            const double number = value.isString() ? readCheckedDouble (value.toString()) : static_cast<double> (value);
            parameters.set (name.toString(), softubeNumberText (number));
        }
        return ok;
    }

    //==============================================================================
    static bool isWhitespace (char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

    // The terminating NUL is not whitespace, so the loop cannot run past the end of the text.
    void skipWhitespace() noexcept
    {
        while (isWhitespace (*p))
            ++p;
    }

    // At '{' (depth levels already open): each member's value is left to onMember,
    // which is called at the value's first character.
    bool readObject (int depth, const MemberReader& onMember)
    {
        // depth is passed by value, so siblings get the same count. With the root entering at 0,
        // 64 nested levels pass and the 65th fails, which bounds the recursion.
        if (++depth > maximumSoftubeJsonDepth)
            return false;
        ++p;
        for (;;)
        {
            skipWhitespace();
            // Tested at the top of each round, this accepts both an empty object and a trailing
            // comma, as in {"a": 1,}.
            if (*p == '}')
            {
                ++p;
                return true;
            }
            if (*p != '"')
                return false;
            ++p;

            std::string key;
            // An empty key fails the whole document, in skipped objects as well.
            if (! readString ('"', &key) || key.empty())
                return false;

            skipWhitespace();
            if (*p != ':')
                return false;
            ++p;
            skipWhitespace();
            if (! onMember (key, depth))
                return false;

            // Anything the value reader left over shows up here: after "truex" the cursor stands
            // at 'x', which is neither a comma nor the closing brace.
            skipWhitespace();
            if (*p == ',')
            {
                ++p;
                continue;
            }
            if (*p != '}')
                return false;
            ++p;
            return true;
        }
    }

    // At '[': as readObject, for items, with their index.
    bool readArray (int depth, const ItemReader& onItem)
    {
        if (++depth > maximumSoftubeJsonDepth)
            return false;
        ++p;
        for (int index = 0;; ++index)
        {
            skipWhitespace();
            // As for objects, this covers the empty array and the trailing comma: [1, 2,] calls
            // onItem for indexes 0 and 1 only.
            if (*p == ']')
            {
                ++p;
                return true;
            }
            // The NUL test keeps onItem from being called at the end of an unfinished text.
            if (*p == 0 || ! onItem (depth, index))
                return false;

            skipWhitespace();
            if (*p == ',')
            {
                ++p;
                continue;
            }
            if (*p != ']')
                return false;
            ++p;
            return true;
        }
    }

    // A skipped value goes through the same syntax checks as a kept one, so an error inside an
    // ignored member still fails the document.
    bool skipValue (int depth) { return readValue (depth, nullptr); }

    bool readScalar (int depth, juce::var& result) { return readValue (depth, &result); }

    // Any value at p; result (when given) gets what JUCE's parser would give, an empty
    // array or object standing in for one read through, as only its text form is used.
    bool readValue (int depth, juce::var* result)
    {
        skipWhitespace();
        const char c = *p;
        if (c == '{')
        {
            if (! readObject (depth, [this] (const std::string&, int memberDepth) { return skipValue (memberDepth); }))
                return false;
            if (result != nullptr)
                *result = juce::var (new juce::DynamicObject());
            return true;
        }
        if (c == '[')
        {
            if (! readArray (depth, [this] (int itemDepth, int) { return skipValue (itemDepth); }))
                return false;
            if (result != nullptr)
                *result = juce::var (juce::Array<juce::var>());
            return true;
        }
        if (c == '"' || c == '\'')
        {
            ++p;
            std::string text;
            // The opening quote is passed on because only the same character closes the text; a
            // '"' inside single quotes is ordinary.
            if (! readString (c, result != nullptr ? &text : nullptr))
                return false;
            if (result != nullptr)
                *result = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9'))
            return readNumber (result);

        for (const auto& [word, value] : { std::pair<const char*, juce::var> { "true", true },
                                           std::pair<const char*, juce::var> { "false", false },
                                           std::pair<const char*, juce::var> { "null", juce::var() } })
        {
            const auto length = std::strlen (word);
            // strncmp stops at the NUL, so a text ending in the middle of a word is not read past
            // its end.
            if (std::strncmp (p, word, length) == 0)
            {
                p += length;
                if (result != nullptr)
                    *result = value;
                return true;
            }
        }
        return false;
    }

    // After the opening quote, up to and past the closing one, escapes decoded into
    // text (when given). A NUL, raw or escaped, ends the text unfinished.
    bool readString (char quote, std::string* text)
    {
        for (;;)
        {
            char c = *p++;
            if (c == quote)
                return true;
            if (c == 0)
                return false;
            if (c != '\\')
            {
                if (text != nullptr)
                    *text += c;
                continue;
            }

            // An escape not listed below stands for the character itself, so \" gives a quote and
            // \/ a slash. A backslash at the very end picks up the NUL and fails at the zero test.
            c = *p++;
            juce::juce_wchar code = static_cast<unsigned char> (c);
            switch (c)
            {
                case 'a': code = '\a'; break;
                case 'b': code = '\b'; break;
                case 'f': code = '\f'; break;
                case 'n': code = '\n'; break;
                case 'r': code = '\r'; break;
                case 't': code = '\t'; break;
                case 'u':
                    code = 0;
                    for (int i = 0; i < 4; ++i)
                    {
                        const int digit = juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (*p));
                        if (digit < 0)
                            return false;
                        ++p;
                        code = (code << 4) | static_cast<juce::juce_wchar> (digit);
                    }
                    break;
                default: break;
            }
            if (code == 0)
                return false;
            // A multi-byte character after the backslash is copied as it stands.
            if (c != 'u' && code >= 0x80)
            {
                if (text != nullptr)
                    *text += c;
                continue;
            }
            if (text != nullptr)
                appendUtf8 (*text, code);
        }
    }

    static void appendUtf8 (std::string& text, juce::juce_wchar code)
    {
        // A lone surrogate from "\u" has no UTF-8 form of its own.
        if (code >= 0xd800 && code <= 0xdfff)
            code = 0xfffd;
        // UTF-8 needs at most four bytes per character. write adds no terminator, so the length is
        // given to append.
        char bytes[4];
        const auto length = juce::CharPointer_UTF8::getBytesRequiredFor (code);
        juce::CharPointer_UTF8 (bytes).write (code);
        text.append (bytes, length);
    }

    // At '-' or a digit. Integers JUCE holds exactly become int or int64 values as its
    // parser makes them; longer ones, which overflow its int64, read as a double.
    bool readNumber (juce::var* result)
    {
        // The sign is kept apart from the digits, which also allows whitespace after it: "- 5"
        // reads as -5.
        const bool negative = *p == '-';
        if (negative)
        {
            ++p;
            skipWhitespace();
        }
        const char* const start = p;
        if (*p < '0' || *p > '9')
            return false;

        juce::int64 magnitude = 0;
        bool fitsInt64 = true;
        for (; *p >= '0' && *p <= '9'; ++p)
        {
            const int digit = *p - '0';
            // Tested before multiplying, so magnitude never overflows. After 922337203685477580 a
            // 7 still fits and gives the largest int64, while an 8 doesn't. Once fitsInt64 is
            // false it stays so, and the loop merely steps over the remaining digits.
            if (magnitude > (std::numeric_limits<juce::int64>::max() - digit) / 10)
                fitsInt64 = false;
            else if (fitsInt64)
                magnitude = magnitude * 10 + digit;
        }

        if (*p == '.' || *p == 'e' || *p == 'E')
        {
            // As JUCE's double reader goes: digits, a point, digits, and an exponent only
            // when digits follow its 'e' and sign.
            if (*p == '.')
                for (++p; *p >= '0' && *p <= '9'; ++p) {}
            if (*p == 'e' || *p == 'E')
            {
                const char* exponent = p + 1;
                if (*exponent == '+' || *exponent == '-')
                    ++exponent;
                // Without digits p stays at the 'e': "2e" succeeds here as 2, and the enclosing
                // object or array then rejects the leftover letter.
                if (*exponent >= '0' && *exponent <= '9')
                    for (p = exponent; *p >= '0' && *p <= '9'; ++p) {}
            }
            if (result != nullptr)
                *result = signedDouble (start, negative);
            return true;
        }

        // An integer must end at a delimiter, so "12x" is refused here. The NUL passes and is left
        // for the caller to reject.
        if (*p != 0 && *p != ',' && *p != '}' && *p != ']' && ! isWhitespace (*p))
            return false;
        if (result == nullptr)
            return true;

        // The overflow case comes first because magnitude is then incomplete. Otherwise the size
        // without its sign decides: 2147483647 becomes an int, 2147483648 an int64, and so does
        // -2147483648.
        if (! fitsInt64)
            *result = signedDouble (start, negative);
        else if ((magnitude >> 31) != 0)
            *result = negative ? -magnitude : magnitude;
        else
            *result = static_cast<int> (negative ? -magnitude : magnitude);
        return true;
    }

    // Must be called while p stands just past the number, as the text converted runs from start to
    // p. For "-1.5" that text is "1.5", and the sign is put back afterwards.
    juce::var signedDouble (const char* start, bool negative) const
    {
        const double value = readCheckedDouble (juce::String::fromUTF8 (start, static_cast<int> (p - start)));
        return negative ? -value : value;
    }

    const char* p;
};
} // namespace

bool SoftubeEntry::isModel84() const
{
    // A missing plugin name is a void var whose text is empty, so such an entry doesn't match.
    return pluginName.toString().containsIgnoreCase ("Model 84");
}

std::optional<SoftubeDocument> readSoftubeDocument (const juce::String& text)
{
    const char* const utf8 = text.toRawUTF8();
    // The reader copies bytes through unchecked and later builds Strings from them, so the
    // encoding has to be verified before it starts.
    if (! isValidUtf8 (utf8, std::strlen (utf8)))
        return std::nullopt;

    SoftubeDocument document;
    // A failure discards everything read so far; a half-filled document is never returned.
    if (! SoftubeJsonReader (utf8).readDocument (document))
        return std::nullopt;
    return document;
}

} // namespace corvel
