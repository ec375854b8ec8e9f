/*
 * Holds scanArchiveText to a table of expected pairs and to the same pattern run by std::regex.
 * Both results are copied into lists of Pair, so position, key and value are compared together.
 * Random text then looks for differences the table did not foresee. The very long inputs go
 * through the scanner alone, since a recursive regex engine can exhaust the stack on them.
 */
#include "presetimport/ArchiveScanner.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

using namespace corvel;

namespace
{
// One match in a form both sides can produce. begin is the byte offset of the key in the whole
// text, so a match found at the wrong place fails even when its strings agree.
struct Pair
{
    size_t begin;
    std::string key, value;
    bool operator== (const Pair& o) const { return begin == o.begin && key == o.key && value == o.value; }
};

// GoogleTest prints a Pair with this when a comparison fails. The brackets make white space at the
// end of a key visible.
std::ostream& operator<< (std::ostream& out, const Pair& p)
{
    return out << p.begin << " [" << p.key << "] [" << p.value << "]";
}

std::vector<Pair> scanned (const std::string& text)
{
    std::vector<Pair> pairs;
    for (const auto& m : scanArchiveText (text))
        pairs.push_back ({ m.begin, std::string (m.key), std::string (m.value) });
    return pairs;
}

// The pattern as the archive format is described, run by the standard library.
std::vector<Pair> byRegex (const std::string& text)
{
    // Static, so the pattern is compiled once and not for each of the 20000 random texts. Group 1
    // holds the number alone.
    static const std::regex pattern (
        "(?:Juno[A-Za-z0-9_]+|Env[0-9]?_[A-Za-z0-9_]+|ADSR_[A-Za-z0-9_]+|HPF_[A-Za-z0-9_]+|Portamento_[A-Za-z0-9_]+"
        "|Octave[A-Za-z0-9_]*|Key[A-Za-z0-9_]*)\\s+([-+]?\\d+(?:\\.\\d+)?)");
    std::vector<Pair> pairs;
    for (std::sregex_iterator i (text.begin(), text.end(), pattern), end; i != end; ++i)
    {
        const auto whole = i->str();
        // The key ends at the first space character, not at the first white space. With a tab and
        // no space, find gives npos and the key is the whole match, number included.
        pairs.push_back ({ static_cast<size_t> (i->position()), whole.substr (0, whole.find (' ')), (*i)[1].str() });
    }
    return pairs;
}
} // namespace

TEST (ArchiveScanner, FindsKeysAndNumbersAsTheArchiveWritesThem)
{
    struct Case { const char* text; std::vector<Pair> expected; };
    // Matching is case-sensitive and may start inside a word: MonoKeyMode gives KeyMode at 4. Juno
    // needs one more character while Key and Octave may stand alone, so "Juno 1 Key 2" starts at
    // 7. Env takes at most one digit, and a dot counts only with a digit after it, so "2." gives
    // 2.
    const Case cases[] = {
        { "JunoDCO_SawOn 1.000000", { { 0, "JunoDCO_SawOn", "1.000000" } } },
        { "JunoDCO_SawOn\t1.000000", { { 0, "JunoDCO_SawOn\t1.000000", "1.000000" } } },
        { "JunoDCO_SawOn\t 1", { { 0, "JunoDCO_SawOn\t", "1" } } },
        { "junodco_sawon 1", {} },
        { "JunoDCO_SAWON 1", { { 0, "JunoDCO_SAWON", "1" } } },
        { "MonoKeyMode 2", { { 4, "KeyMode", "2" } } },
        { "HPF_Cutoff 1e-05", { { 0, "HPF_Cutoff", "1" } } },
        { "Portamento_Time +0.25", { { 0, "Portamento_Time", "+0.25" } } },
        { "Env2_ADSR_Decay -12", { { 0, "Env2_ADSR_Decay", "-12" } } },
        { "Env_x 3 Env12_x 4 Env1_ 5", { { 0, "Env_x", "3" } } },
        { "Juno 1 Key 2 Octave 3", { { 7, "Key", "2" }, { 13, "Octave", "3" } } },
        { "Key 1.5Key 2.", { { 0, "Key", "1.5" }, { 7, "Key", "2" } } },
        { "Key - 1 Key . 1 Key\n\r\v\f 7", { { 16, "Key\n\r\v\f", "7" } } },
        { "22 serialization::archive 17 0 0 4 JunoVCF_Freq 0.5 9 JunoVCF_Res 0.25",
          { { 35, "JunoVCF_Freq", "0.5" }, { 54, "JunoVCF_Res", "0.25" } } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (scanned (c.text), c.expected) << c.text;
        // The reference must pass the same table, otherwise agreeing with it on random text would
        // prove little.
        EXPECT_EQ (byRegex (c.text), c.expected) << c.text;
    }
}

TEST (ArchiveScanner, AgreesWithTheStandardRegexOnRandomText)
{
    // Short strings from pieces that reach every branch of the pattern.
    const std::vector<std::string> pieces {
        "Juno", "Env", "Env1_", "Env_", "ADSR_", "HPF_", "Portamento_", "Octave", "Key", "key", "J", "E", "_", "1",
        "07", "x", "Z", " ", "  ", "\t", "\n", "\r\v\f", "+", "-", ".", ".5", "e", "\xc3\xa9", "\x80", ":", "\"",
    };
    // The fixed seed lets a failing case number be reached again with the same standard library.
    std::mt19937 random (2301);
    std::uniform_int_distribution<size_t> pick (0, pieces.size() - 1);
    std::uniform_int_distribution<int> count (0, 14);
    for (int i = 0; i < 20000; ++i)
    {
        std::string text;
        for (int n = count (random); n > 0; --n)
            text += pieces[pick (random)];
        ASSERT_EQ (scanned (text), byRegex (text)) << "case " << i << ": [" << text << "]";
    }
}

TEST (ArchiveScanner, LongRunsGiveOnePairWithoutDeepRecursion)
{
    const std::string identifier = "Juno" + std::string (1000000, 'a') + " 0.5";
    const auto a = scanArchiveText (identifier);
    ASSERT_EQ (a.size(), 1u);
    EXPECT_EQ (a[0].key.size(), 1000004u);
    EXPECT_EQ (a[0].value, "0.5");

    const std::string spaces = "JunoDCO_SubOn" + std::string (1000000, ' ') + "1";
    const auto b = scanArchiveText (spaces);
    ASSERT_EQ (b.size(), 1u);
    EXPECT_EQ (b[0].key, "JunoDCO_SubOn");
    EXPECT_EQ (b[0].value, "1");

    // Many key starts in one run share one long tail that is no number.
    std::string shared;
    // The run is 300000 characters long and has 100000 possible starts. Walking the million spaces
    // anew from each of them would take about 10^11 steps, so a scanner that does so shows up here
    // as a hang.
    for (int i = 0; i < 100000; ++i)
        shared += "Key";
    shared += std::string (1000000, ' ') + "x";
    EXPECT_TRUE (scanArchiveText (shared).empty());
}
