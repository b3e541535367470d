#include "convert/piece_conversion.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// What the pieces in flight may hold together, at about four times the
// piece size each: their lines, their output and their messages.
constexpr std::size_t kMostBytesInFlight = std::size_t{6} << 20;
// A piece's results are handed on once they reach about twice this, or the
// piece size when that is larger.
constexpr std::size_t kLeastPartBytes = std::size_t{1} << 16;

struct Piece {
    PieceBytes input;
    std::size_t firstLine = 1;
    // What a worker converted of it: its first part.
    std::string output;
    std::string messages;
    PartConverted converted{true, 0, 0};
    bool done = false;
};

std::size_t CountLines(std::string_view text)
{
    std::size_t count = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    // 64 bytes at a time: each line feed subtracts one from its byte of a
    // sum, and the sums are added up before any byte can wrap.
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    auto lineFeedsAt = [&](std::size_t offset) {
        const auto* bytes = reinterpret_cast<const __m128i*>(text.data() + at + offset);
        return _mm_cmpeq_epi8(_mm_loadu_si128(bytes), lineFeeds);
    };
    while (text.size() - at >= 64) {
        __m128i sums[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
        const std::size_t rounds = std::min<std::size_t>(255, (text.size() - at) / 64);
        for (std::size_t round = 0; round < rounds; ++round, at += 64) {
            for (int part = 0; part < 4; ++part) {
                sums[part] = _mm_sub_epi8(sums[part], lineFeedsAt(16 * static_cast<std::size_t>(part)));
            }
        }
        __m128i total = _mm_setzero_si128();
        for (const __m128i sum : sums) {
            total = _mm_add_epi64(total, _mm_sad_epu8(sum, _mm_setzero_si128()));
        }
        count += static_cast<std::size_t>(_mm_cvtsi128_si64(total)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
    }
#endif
    for (; at < text.size(); ++at) {
        count += text[at] == '\n' ? 1 : 0;
    }
    return count;
}

// Hands converted pieces on: the first part as the worker converted it,
// then the rest in parts of the same bound, converted here; gives the
// number of the line after the piece. Once a write fails, nothing more is
// written.
class HandOn {
public:
    HandOn(const LineConverter& converter, std::size_t partBytes, const PieceWriter& write)
        : m_converter(converter), m_partBytes(partBytes), m_write(write)
    {
    }

    std::size_t operator()(const Piece& piece)
    {
        if (m_result.writeFailed) {
            return piece.firstLine;
        }
        PartConverted part = piece.converted;
        std::size_t taken = part.bytes;
        std::size_t nextLine = piece.firstLine + part.lines;
        const std::string* partOutput = &piece.output;
        const std::string* partMessages = &piece.messages;
        const std::string_view input = piece.input.View();
        for (;;) {
            m_result.allConverted = m_result.allConverted && part.allConverted;
            if (!m_write(*partOutput, *partMessages)) {
                m_result.writeFailed = true;
                return nextLine;
            }
            if (taken == input.size()) {
                return nextLine;
            }
            m_output.clear();
            m_messages.clear();
            part = m_converter.Convert(input.substr(taken), nextLine, m_output, m_messages, m_partBytes);
            taken += part.bytes;
            nextLine += part.lines;
            partOutput = &m_output;
            partMessages = &m_messages;
        }
    }

    const PiecesConverted& Result() const { return m_result; }

private:
    const LineConverter& m_converter;
    std::size_t m_partBytes;
    const PieceWriter& m_write;
    std::string m_output;
    std::string m_messages;
    PiecesConverted m_result;
};

// Workers that each read the next piece, in turn and in the input's order,
// convert it, and hand the pieces on in that order, one worker at a time,
// so that reading, converting and writing overlap with no thread that only
// reads. Pieces in flight, read and not yet handed on, are at most a bound;
// a piece is given back once handed on, for the next read.
class Workers {
public:
    Workers(PieceReader& reader, const LineConverter& converter, std::size_t partBytes, unsigned most,
            std::size_t mostInFlight, HandOn& handOn)
        : m_reader(reader),
          m_converter(converter),
          m_partBytes(partBytes),
          m_most(most),
          m_mostInFlight(mostInFlight),
          m_handOn(handOn)
    {
    }

    // Converts the first piece and all the others on this thread and up
    // to most - 1 more, once they are needed, until the input ends, reading
    // stops or a write fails; returns when all are handed on.
    void Run(std::unique_ptr<Piece> first)
    {
        if (m_most > 1) {
            m_nextLine = first->firstLine + CountLines(first->input.View());
        }
        const bool full = 2 * first->input.Size() >= m_reader.PieceSize();
        Piece* piece = nullptr;
        {
            std::lock_guard lock(m_mutex);
            piece = Enter(std::move(first), full);
        }
        Work(piece);
        // Once nothing is in flight and no read is under way, no thread
        // reads again, nor starts another.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_inFlight.empty() && !m_reading; });
        lock.unlock();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }

private:
    void Work(Piece* piece)
    {
        while (piece != nullptr) {
            piece->output.clear();
            piece->messages.clear();
            piece->converted =
                m_converter.Convert(piece->input.View(), piece->firstLine, piece->output, piece->messages, m_partBytes);
            std::unique_lock lock(m_mutex);
            piece->done = true;
            HandOnWhatIsDone(lock);
            lock.unlock();
            piece = ReadNext();
        }
    }

    // The next piece of the input, with the number of its first line and
    // its place among the pieces in flight; null at the end. One read at a
    // time, so that the pieces come in order, and a piece is taken for it
    // only once there is room in flight.
    Piece* ReadNext()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_waiting;
        }
        std::lock_guard reading(m_readMutex);
        std::unique_lock lock(m_mutex);
        --m_waiting;
        m_changed.wait(lock, [this] { return m_ended || m_writeFailed || m_inFlight.size() < m_mostInFlight; });
        if (m_ended || m_writeFailed) {
            return nullptr;
        }
        std::unique_ptr<Piece> piece;
        if (m_spare.empty()) {
            piece = std::make_unique<Piece>();
        } else {
            piece = std::move(m_spare.back());
            m_spare.pop_back();
        }
        m_reading = true;
        lock.unlock();
        const bool read = m_reader.Next(piece->input);
        if (read) {
            piece->firstLine = m_nextLine;
            // One thread has converted and handed on the pieces before:
            // it knows the line after them. Threads count the lines first.
            m_nextLine = m_most == 1 ? piece->firstLine : m_nextLine + CountLines(piece->input.View());
        }
        lock.lock();
        m_reading = false;
        if (!read) {
            m_ended = true;
            m_spare.push_back(std::move(piece));
            m_changed.notify_all();
            return nullptr;
        }
        // An input that comes in full pieces keeps one thread more busy;
        // one that comes slowly needs no more.
        const bool full = 2 * piece->input.Size() >= m_reader.PieceSize();
        return Enter(std::move(piece), full);
    }

    // Takes a piece read into the pieces in flight, and starts a thread
    // more when it may be needed. Called with the mutex held.
    Piece* Enter(std::unique_ptr<Piece> piece, bool full)
    {
        Piece* entered = piece.get();
        entered->done = false;
        m_inFlight.push_back(std::move(piece));
        if (full && m_waiting == 0 && m_threads.size() + 1 < m_most) {
            m_threads.emplace_back([this] { Work(ReadNext()); });
        }
        return entered;
    }

    // The pieces done at the front, handed on by one worker at a time
    // while the others convert.
    void HandOnWhatIsDone(std::unique_lock<std::mutex>& lock)
    {
        if (m_handing) {
            return;
        }
        m_handing = true;
        while (!m_inFlight.empty() && m_inFlight.front()->done) {
            Piece& piece = *m_inFlight.front();
            lock.unlock();
            const std::size_t lineAfter = m_handOn(piece);
            lock.lock();
            if (m_most == 1) {
                m_nextLine = lineAfter;
            }
            m_writeFailed = m_handOn.Result().writeFailed;
            m_spare.push_back(std::move(m_inFlight.front()));
            m_inFlight.pop_front();
            m_changed.notify_all();
        }
        m_handing = false;
    }

    PieceReader& m_reader;
    const LineConverter& m_converter;
    std::size_t m_partBytes;
    unsigned m_most;
    std::size_t m_mostInFlight;
    HandOn& m_handOn;
    std::mutex m_readMutex;
    // The first line of the next piece read: under the read mutex, and
    // with one thread set by the hand-on too.
    std::size_t m_nextLine = 1;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Piece>> m_inFlight;
    std::vector<std::unique_ptr<Piece>> m_spare;
    std::vector<std::thread> m_threads;
    // Threads waiting to read, and whether one reads.
    std::size_t m_waiting = 0;
    bool m_reading = false;
    bool m_handing = false;
    bool m_writeFailed = false;
    bool m_ended = false;
};

}  // namespace

PiecesConverted ConvertPieces(PieceReader& reader, unsigned threads, const LineOptions& options,
                              const PieceWriter& write)
{
    LineConverter converter(options);
    const std::size_t partBytes = std::max(reader.PieceSize(), kLeastPartBytes);
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const unsigned workers = std::max(1u, std::min(threads, processors));
    HandOn handOn(converter, partBytes, write);
    auto first = std::make_unique<Piece>();
    if (!reader.Next(first->input)) {
        return handOn.Result();
    }
    // The texts of the usual readings pay for themselves on an input that
    // comes in full pieces; they are prepared before any other thread
    // starts.
    if (2 * first->input.Size() >= reader.PieceSize()) {
        converter.PrepareTexts();
    }
    const std::size_t pieceBytes = 4 * partBytes;
    const std::size_t mostInFlight =
        std::clamp<std::size_t>(kMostBytesInFlight / pieceBytes, 2, 2 * static_cast<std::size_t>(workers));
    Workers(reader, converter, partBytes, workers, mostInFlight, handOn).Run(std::move(first));
    return handOn.Result();
}
