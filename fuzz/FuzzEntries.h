#pragma once

// The bodies of the fuzz targets: each takes one input's bytes to one parser of
// outside input, the way the program meets them (a host's state, a file in its
// place, the clipboard's text, a folder chosen for import, a notice reply). Shared
// by the libFuzzer targets and the test that replays the checked-in corpus.
// Message thread only; no entry sends traffic off the machine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavofuzz
{

using EntryFunction = void (*) (const std::uint8_t* data, std::size_t size);

struct Entry
{
    const char* name;  // the target's name and its corpus folder's
    EntryFunction run;
};

// Every target, in a fixed order.
const std::vector<Entry>& entries();
EntryFunction findEntry (const std::string& name);

// Once per process before the first input: JUCE's message manager and the
// maker-wide settings with the notices switched off. HOME must already name a
// folder of the caller's that it may fill.
void prepareEnvironment();

} // namespace tavofuzz
