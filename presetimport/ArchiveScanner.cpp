#include "presetimport/ArchiveScanner.h"

namespace corvel
{
namespace
{
constexpr size_t none = std::string_view::npos;

bool isWord (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

// \s in the C locale.
bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Every key alternative ends in a run of word characters and is followed by white
// space, which is no word character: so a key starting at s matches only when it
// takes the whole word run from s to its end, runEnd, and the alternatives differ
// only in the prefix and the least length they need.
bool keyMatches (std::string_view t, size_t s, size_t runEnd) noexcept
{
    const auto length = runEnd - s;
    const auto word = t.substr (s, length);
    const auto startsWith = [&word] (std::string_view prefix) { return word.substr (0, prefix.size()) == prefix; };

    if (startsWith ("Juno"))
        return length >= 5;
    if (startsWith ("Env"))
        return (length >= 6 && isDigit (word[3]) && word[4] == '_') || (length >= 5 && word[3] == '_');
    if (startsWith ("ADSR_"))
        return length >= 6;
    if (startsWith ("HPF_"))
        return length >= 5;
    if (startsWith ("Portamento_"))
        return length >= 12;
    if (startsWith ("Octave") || startsWith ("Key"))
        return true;  // "Octave" needs 6 characters, "Key" 3, and the prefix has them
    return false;
}

struct Tail
{
    size_t numberBegin = none;
    size_t end = none;
};

// White space from runEnd, then [-+]?\d+(?:\.\d+)? at once: the greedy space run
// cannot give back a character, since the number never starts with white space.
Tail tailAfter (std::string_view t, size_t runEnd) noexcept
{
    const auto n = t.size();
    size_t w = runEnd;
    while (w < n && isSpace (t[w]))
        ++w;
    if (w == runEnd)
        return {};

    size_t a = w;
    if (a < n && (t[a] == '+' || t[a] == '-'))
        ++a;
    size_t b = a;
    while (b < n && isDigit (t[b]))
        ++b;
    if (b == a)
        return {};

    if (b + 1 < n && t[b] == '.' && isDigit (t[b + 1]))
    {
        b += 2;
        while (b < n && isDigit (t[b]))
            ++b;
    }
    return { w, b };
}
} // namespace

std::vector<ArchiveMatch> scanArchiveText (std::string_view t)
{
    std::vector<ArchiveMatch> matches;
    const auto n = t.size();

    // Every start inside one word run shares its end and so the tail after it: both
    // are worked out once per run, which keeps the scan linear.
    size_t runEnd = 0;
    Tail tail;
    size_t tailRunEnd = none;

    for (size_t s = 0; s < n;)
    {
        if (! isWord (t[s]))
        {
            ++s;
            continue;
        }
        if (s >= runEnd)
        {
            runEnd = s;
            while (runEnd < n && isWord (t[runEnd]))
                ++runEnd;
        }
        if (! keyMatches (t, s, runEnd))
        {
            ++s;
            continue;
        }
        if (tailRunEnd != runEnd)
        {
            tail = tailAfter (t, runEnd);
            tailRunEnd = runEnd;
        }
        if (tail.end == none)
        {
            ++s;
            continue;
        }

        ArchiveMatch m;
        m.begin = s;
        m.text = t.substr (s, tail.end - s);
        const auto firstSpace = m.text.find (' ');
        m.key = firstSpace == none ? m.text : m.text.substr (0, firstSpace);
        m.value = t.substr (tail.numberBegin, tail.end - tail.numberBegin);
        matches.push_back (m);
        s = tail.end;
    }
    return matches;
}

} // namespace corvel
