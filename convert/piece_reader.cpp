#include "convert/piece_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

void PieceBytes::Clear(std::size_t index, std::size_t offset)
{
    m_size = 0;
    // Room before the piece for any place in a page.
    if (m_capacity < kPageSize) {
        Room(kPageSize);
    }
    const auto address = reinterpret_cast<std::uintptr_t>(m_bytes.get());
    m_start = (offset - index - address) % kPageSize;
}

char* PieceBytes::Room(std::size_t count)
{
    const std::size_t used = m_start + m_size;
    if (m_capacity - used < count) {
        const std::size_t capacity = std::max(used + count + kPageSize, 2 * m_capacity);
        auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
        // The same place in a page as before.
        const std::size_t start = (m_start + reinterpret_cast<std::uintptr_t>(m_bytes.get()) -
                                   reinterpret_cast<std::uintptr_t>(bytes.get())) %
                                  kPageSize;
        if (m_size != 0) {
            std::memcpy(bytes.get() + start, m_bytes.get() + m_start, m_size);
        }
        m_bytes = std::move(bytes);
        m_start = start;
        m_capacity = capacity;
    }
    return m_bytes.get() + m_start + m_size;
}

bool PieceReader::Next(PieceBytes& piece)
{
    // The system copies what is read from a file several times faster when
    // the bytes do not land just after their place in the file's page, as
    // they would in memory that comes page by page: the first byte read
    // lands half a page off.
    piece.Clear(m_carry.size(), m_offset + PieceBytes::kPageSize / 2);
    if (!m_carry.empty()) {
        std::memcpy(piece.Room(m_carry.size()), m_carry.data(), m_carry.size());
        piece.Grow(m_carry.size());
        m_carry.clear();
    }
    while (!m_ended) {
        const std::size_t before = piece.Size();
        // A pipe gives what it holds: the lines that came are converted
        // while the rest is on its way.
        const std::size_t count = m_read(piece.Room(m_size), m_size, m_cut);
        piece.Grow(count);
        m_offset = (m_offset + count) % PieceBytes::kPageSize;
        if (count == 0) {
            m_ended = true;
            break;
        }
        // What came before holds no line end: only the new bytes can.
        const std::size_t lastNewline = piece.View().substr(before).rfind('\n');
        if (lastNewline != std::string_view::npos) {
            const std::size_t end = before + lastNewline + 1;
            m_carry.assign(piece.View().substr(end));
            piece.Cut(end);
            return true;
        }
    }
    if (Stopped() || Failed()) {
        // Only the input's true end ends its last line.
        const std::size_t lastNewline = piece.View().rfind('\n');
        piece.Cut(lastNewline == std::string_view::npos ? 0 : lastNewline + 1);
    }
    return piece.Size() != 0;
}
