#pragma once

// The keys held down, in the order they were pressed: the newest one is the note a
// monophonic voice returns to. A set of 128 bits answers "is it held" at once.
// Audio thread only; no allocation.

#include <cstdint>

class HeldNoteStack
{
public:
    static constexpr int capacity = 128;

    // Moves the note to the top. With the list full (127 counted entries) the note
    // takes the spare last slot uncounted; it is still marked as held.
    void push (int note) noexcept;

    // Forgets the note. A note that was not held leaves the length untouched.
    void remove (int note) noexcept;

    void clear() noexcept;

    int top() const noexcept
    {
        const int counted = countedLength();
        return counted > 0 ? list[counted - 1] : -1;
    }
    int size() const noexcept { return countedLength(); }
    bool isEmpty() const noexcept { return countedLength() == 0; }
    int noteAt (int position) const noexcept { return list[position & (capacity - 1)]; }
    bool contains (int note) const noexcept;

private:
    static constexpr int maxCounted = capacity - 1;

    // The length as every index uses it: kept within 0..127 even if the stack was
    // ever written from two threads at once, so no access leaves the list.
    int countedLength() const noexcept;

    uint64_t held[2] {};         // one bit per note number
    uint8_t list[capacity] {};   // note numbers, oldest first
    int length = 0;              // counted entries, 0..127
};
