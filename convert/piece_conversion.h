#pragma once

#include <functional>
#include <string>

#include "convert/batch_conversion.h"
#include "convert/piece_reader.h"

// Hands a converted piece's output and messages on; false when the output
// could not be written.
using PieceWriter = std::function<bool(const std::string& output, const std::string& messages)>;

struct PiecesConverted {
    bool allConverted = true;
    bool writeFailed = false;
};

// Converts the pieces that reader gives on up to threads threads, and hands
// each piece's results to write in input order, so that the output and the
// messages are those of one thread whatever the number of threads and the
// size of the pieces. Stops reading at the first piece that write refuses.
// Memory holds at most twice as many pieces as threads.
PiecesConverted ConvertPieces(PieceReader& reader, unsigned threads, const LineOptions& options,
                              const PieceWriter& write);
