#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Reads a stream in pieces of whole lines, about size bytes each: a piece
// ends with a "\n", except the last piece of the input when the input does
// not. A line longer than size makes its piece longer. Memory holds one
// piece and the start of the next.
class PieceReader {
public:
    PieceReader(std::FILE* stream, std::size_t size) : m_stream(stream), m_size(size) {}

    // The next piece; false at the end of the input or on a read error.
    bool Next(std::string& piece);
    bool Failed() const { return m_failed; }

private:
    std::FILE* m_stream;
    std::size_t m_size;
    std::string m_carry;
    bool m_ended = false;
    bool m_failed = false;
};
