#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// How reading ended before the end of the input: asked to stop, or failed
// for the reason given.
struct ReadingCut {
    bool stopped = false;
    std::string failure;
};

// Reads up to size bytes into buffer: the count, 0 at the end of the input.
// Returns 0 too, with cut set, when reading stops early.
using ReadBytes = std::function<std::size_t(char* buffer, std::size_t size, ReadingCut& cut)>;

// The bytes of a piece: room that grows without being filled first, and is
// kept from piece to piece.
class PieceBytes {
public:
    std::string_view View() const { return {m_bytes.get() + m_start, m_size}; }
    std::size_t Size() const { return m_size; }
    // Empties the piece, and places it so that its byte at index lies at
    // offset bytes into a page of memory, counted modulo the page size.
    void Clear(std::size_t index, std::size_t offset);
    // Room for count bytes more after the piece's end, to be filled and
    // then taken into the piece by Grow.
    char* Room(std::size_t count);
    void Grow(std::size_t count) { m_size += count; }
    void Cut(std::size_t size) { m_size = size; }

    static constexpr std::size_t kPageSize = 4096;

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_start = 0;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Reads a stream in pieces of whole lines, at most about size bytes each,
// fewer when a read brings fewer: a piece ends with a "\n", except the last
// piece of the input when the input does not. A line longer than size
// makes its piece longer. When reading stops
// early, a line that was read only in part is dropped: the pieces hold only
// whole lines. Memory holds one piece and the start of the next.
class PieceReader {
public:
    PieceReader(ReadBytes read, std::size_t size) : m_read(std::move(read)), m_size(size) {}

    // The next piece, in place of what piece held; false at the end of the
    // input, or when reading stopped.
    bool Next(PieceBytes& piece);
    std::size_t PieceSize() const { return m_size; }
    bool Stopped() const { return m_cut.stopped; }
    bool Failed() const { return !m_cut.failure.empty(); }
    // Why reading failed.
    const std::string& Failure() const { return m_cut.failure; }

private:
    ReadBytes m_read;
    std::size_t m_size;
    std::string m_carry;
    // Counted modulo the page size, from the start of the input.
    std::size_t m_offset = 0;
    bool m_ended = false;
    ReadingCut m_cut;
};
