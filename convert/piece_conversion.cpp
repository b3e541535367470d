#include "convert/piece_conversion.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Piece {
    std::string input;
    std::size_t firstLine = 1;
    std::string output;
    std::string messages;
    bool allConverted = true;
    std::size_t lines = 0;
    bool done = false;
};

void Convert(const LineOptions& options, Piece& piece)
{
    const LinesConverted converted = ConvertLines(options, piece.input, piece.firstLine, piece.output, piece.messages);
    piece.allConverted = converted.allConverted;
    piece.lines = converted.lines;
    // The input is no longer needed; its memory goes before the piece waits
    // its turn to be written.
    std::string().swap(piece.input);
}

// Workers that convert pieces in any order; the reading thread writes them
// in order.
class Workers {
public:
    Workers(const LineOptions& options, unsigned most) : m_options(options), m_most(most) {}
    ~Workers()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
    }

    void Submit(Piece* piece)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(piece);
            // A thread more only while the input keeps them all busy.
            if (m_threads.size() < m_most && m_queue.size() > m_idle) {
                m_threads.emplace_back([this] { Work(); });
            }
        }
        m_changed.notify_all();
    }

    void WaitFor(const Piece& piece)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return piece.done; });
    }

private:
    void Work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            --m_idle;
            if (m_queue.empty()) {
                return;
            }
            Piece* piece = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            Convert(m_options, *piece);
            lock.lock();
            piece->done = true;
            m_changed.notify_all();
        }
    }

    const LineOptions& m_options;
    unsigned m_most;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece*> m_queue;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

}  // namespace

PiecesConverted ConvertPieces(PieceReader& reader, unsigned threads, const LineOptions& options,
                              const PieceWriter& write)
{
    PiecesConverted result;
    std::size_t nextLine = 1;
    // Threads need each piece's first line number before the pieces before
    // it are converted; one thread learns it from the conversion.
    auto read = [&](Piece& piece, bool countLines) {
        if (!reader.Next(piece.input)) {
            return false;
        }
        piece.firstLine = nextLine;
        if (countLines) {
            nextLine += static_cast<std::size_t>(std::count(piece.input.begin(), piece.input.end(), '\n'));
        }
        return true;
    };
    auto hand = [&](Piece& piece) {
        result.allConverted = result.allConverted && piece.allConverted;
        if (!write(piece.output, piece.messages)) {
            result.writeFailed = true;
        }
    };

    if (threads <= 1) {
        Piece piece;
        while (!result.writeFailed && read(piece, false)) {
            Convert(options, piece);
            nextLine += piece.lines;
            hand(piece);
            piece.output.clear();
            piece.messages.clear();
        }
        return result;
    }

    Workers workers(options, threads);
    const std::size_t mostInFlight = 2 * static_cast<std::size_t>(threads);
    std::deque<std::unique_ptr<Piece>> inFlight;
    bool ended = false;
    while (!result.writeFailed) {
        while (!ended && inFlight.size() < mostInFlight) {
            auto piece = std::make_unique<Piece>();
            if (!read(*piece, true)) {
                ended = true;
                break;
            }
            workers.Submit(piece.get());
            inFlight.push_back(std::move(piece));
        }
        if (inFlight.empty()) {
            break;
        }
        workers.WaitFor(*inFlight.front());
        hand(*inFlight.front());
        inFlight.pop_front();
    }
    // Pieces still queued are converted before the workers end; their
    // results are dropped unwritten.
    while (!inFlight.empty()) {
        workers.WaitFor(*inFlight.front());
        inFlight.pop_front();
    }
    return result;
}
