#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/batch_conversion.h"

// The output line of every reading with at most two decimals in the range
// of a conversion, each computed once by AppendConvertedNumber, so that the
// usual input converts by a look-up into the same bytes. Readings of two
// decimals are whole hundredths, and the reading 150.5 is the same double
// as 150.50, so the hundredths are the index.
class ReadyTexts {
public:
    // A slot holds a text and its line feed in its first bytes; its last
    // byte is the line feed of a text that fills it, or else the length
    // (0 where no text is ready).
    static constexpr std::size_t kSlotSize = 8;

    // Nothing is ready when the range holds too many readings or a text
    // does not fit a slot.
    explicit ReadyTexts(const Conversion& conversion);
    bool Empty() const { return m_slots.empty(); }

    // The slot of the line at position when it is a reading of the usual
    // form, [-]digits[.d[d]] and a line end, with a ready text; position
    // then moves past the line end. Nothing otherwise.
    const char* Find(const char*& position, const char* end) const;

    // Converts the lines from position on while they have the form of
    // "%.2f" ("[-]d...d.dd" and a line feed, in eight bytes) and a ready
    // text, many at a time: writes their texts at out, which has room for
    // kRoomForUsualLines bytes, and moves position past the lines and out
    // past the texts. Returns the number of lines. The other lines, and
    // those near the end, are left to Find.
    static constexpr std::size_t kRoomForUsualLines = 4096;
    // The bytes that AppendUsualLines looks at for many lines at once.
    static constexpr std::size_t kUsualLinesAtOnce = 64;
    std::size_t AppendUsualLines(const char*& position, const char* end, char*& out) const;

    static std::size_t Length(const char* slot)
    {
        const char last = slot[kSlotSize - 1];
        return last == '\n' ? kSlotSize : static_cast<std::size_t>(last);
    }

private:
    // The ready slot of a reading, or null.
    const char* SlotOf(std::int64_t hundredths) const;

    std::int64_t m_lowest = 0;  // in hundredths
    std::size_t m_count = 0;
    std::vector<char> m_slots;
};
