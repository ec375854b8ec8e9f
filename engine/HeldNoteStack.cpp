/*
 * Keeps an ordered list for finding the newest note and a bit set for quick lookup. Both push and
 * remove update the two together, after masking the note to 0..127.
 */
#include "engine/HeldNoteStack.h"

namespace
{
constexpr int noteMask = HeldNoteStack::capacity - 1;

// Note 70, for example, is bit 6 of word 1.
uint64_t bitOf (int note) noexcept { return uint64_t { 1 } << (note & 63); }
int wordOf (int note) noexcept { return (note >> 6) & 1; }
} // namespace

bool HeldNoteStack::contains (int note) const noexcept
{
    note &= noteMask;
    return (held[wordOf (note)] & bitOf (note)) != 0;
}

int HeldNoteStack::countedLength() const noexcept
{
    return length < 0 ? 0 : (length > maxCounted ? maxCounted : length);
}

void HeldNoteStack::push (int note) noexcept
{
    note &= noteMask;
    // Removing first prevents duplicates: pushing 60 onto 60, 64, 67 leaves 64, 67, 60.
    remove (note);
    held[wordOf (note)] |= bitOf (note);
    const int counted = countedLength();
    list[counted] = static_cast<uint8_t> (note);
    length = counted < maxCounted ? counted + 1 : counted;
}

void HeldNoteStack::remove (int note) noexcept
{
    note &= noteMask;
    // Cleared before the search, because a note in the uncounted slot has a bit but won't be found
    // in the list.
    held[wordOf (note)] &= ~bitOf (note);

    const int counted = countedLength();
    int found = -1;
    for (int i = 0; i < counted; ++i)
    {
        if (list[i] == note)
        {
            found = i;
            break;
        }
    }

    // Note-offs for keys that are not held are routine (after an all-notes-off, or a
    // host sending note-offs for every key); they must not shorten the list.
    if (found < 0)
        return;

    for (int i = found; i + 1 < counted; ++i)
        list[i] = list[i + 1];
    length = counted - 1;

    // Also drops the bit of any uncounted note, so an empty list means an empty set.
    if (length == 0)
        clear();
}

void HeldNoteStack::clear() noexcept
{
    held[0] = 0;
    held[1] = 0;
    length = 0;
}
