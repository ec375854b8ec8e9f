#pragma once

// Finds "key number" pairs in the text of a serialized archive, exactly as the
// ECMAScript pattern
//   (?:Juno[A-Za-z0-9_]+|Env[0-9]?_[A-Za-z0-9_]+|ADSR_[A-Za-z0-9_]+|HPF_[A-Za-z0-9_]+
//      |Portamento_[A-Za-z0-9_]+|Octave[A-Za-z0-9_]*|Key[A-Za-z0-9_]*)\s+([-+]?\d+(?:\.\d+)?)
// run repeatedly over the bytes would, each search starting where the last match
// ended. A backtracking regex engine recurses per character and overflows the stack
// on a long identifier or run of spaces; this scan is linear and needs no stack.

#include <cstddef>
#include <string_view>
#include <vector>

namespace corvel
{

struct ArchiveMatch
{
    size_t begin = 0;        // byte offset of the match in the text
    std::string_view text;   // the whole match
    std::string_view key;    // the match up to its first space character (all of it when none)
    std::string_view value;  // the number
};

std::vector<ArchiveMatch> scanArchiveText (std::string_view text);

} // namespace corvel
