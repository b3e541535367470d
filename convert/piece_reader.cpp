#include "convert/piece_reader.h"

#include <string_view>

bool PieceReader::Next(std::string& piece)
{
    piece.swap(m_carry);
    m_carry.clear();
    while (!m_ended) {
        const std::size_t before = piece.size();
        piece.resize(before + m_size);
        const std::size_t count = std::fread(piece.data() + before, 1, m_size, m_stream);
        piece.resize(before + count);
        if (count < m_size) {
            m_ended = true;
            m_failed = std::ferror(m_stream) != 0;
            break;
        }
        // What came before holds no line end: only the new bytes can.
        const std::size_t lastNewline = std::string_view(piece).substr(before).rfind('\n');
        if (lastNewline != std::string_view::npos) {
            m_carry.assign(piece, before + lastNewline + 1);
            piece.resize(before + lastNewline + 1);
            return true;
        }
    }
    return !piece.empty();
}
