// One line of column mode: the first byte picks the field and the
// delimiter, the rest is the line. The output is always the line, the
// delimiter and then either nothing or a two-decimal number. The line as a
// single value gives the same result one at a time and in a block. And the
// whole input, read as lines, converts to the same bytes on one thread and
// on several, in pieces of any size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/batch_conversion.h"
#include "convert/piece_conversion.h"
#include "convert/piece_reader.h"
#include "core/number_text.h"

namespace {

struct Converted {
    std::string output;
    std::string messages;
    bool allConverted;
};

Converted ConvertAll(std::string_view input, const LineOptions& options, unsigned threads, std::size_t pieceSize)
{
    std::string copy(input);
    std::FILE* stream = fmemopen(copy.data(), copy.size(), "rb");
    Converted converted{"", "", true};
    if (stream == nullptr) {
        return converted;
    }
    PieceReader reader(stream, pieceSize);
    converted.allConverted =
        ConvertPieces(reader, threads, options, [&](const std::string& text, const std::string& messages) {
            converted.output += text;
            converted.messages += messages;
            return true;
        }).allConverted;
    std::fclose(stream);
    return converted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    constexpr char kDelimiters[] = {',', '\t', ';', ' '};
    const ColumnOptions options{static_cast<std::size_t>(data[0] & 0x07) + 1, kDelimiters[(data[0] >> 3) & 0x03]};
    const Direction direction = (data[0] & 0x20) != 0 ? Direction::ToResistance : Direction::ToTemperature;
    const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string single;
    std::string_view singleReason;
    const bool singleConverted = AppendConverted(direction, line, single, singleReason);
    BlockConverter block(direction);
    block.Add(line, 1);
    std::string blocked;
    std::vector<ConversionFailure> failures;
    block.Flush(blocked, failures);
    if (blocked != single + "\n" || failures.size() != (singleConverted ? 0u : 1u) ||
        (!failures.empty() && (failures[0].text != line || failures[0].reason != singleReason))) {
        __builtin_trap();
    }

    std::string output;
    std::string field;
    std::string_view reason;
    const bool converted = AppendConvertedLine(direction, line, options, output, field, reason);
    const std::string prefix = std::string(line) + options.delimiter;
    if (output.compare(0, prefix.size(), prefix) != 0) {
        __builtin_trap();
    }
    const LineOptions lineOptions{direction, (data[0] & 0x40) != 0, options, (data[0] & 0x80) != 0};
    // Pieces and threads matter only where there are several lines. Starting
    // threads costs far more than the rest of a run: every 32nd such input
    // is checked, the same ones in every run of the fixed seed.
    static unsigned multiLineInputs = 0;
    if (line.find('\n') != std::string_view::npos && multiLineInputs++ % 32 == 0) {
        const Converted single = ConvertAll(line, lineOptions, 1, 1 << 17);
        const Converted threaded = ConvertAll(line, lineOptions, 3, 1 + line.size() % 13);
        if (single.output != threaded.output || single.messages != threaded.messages ||
            single.allConverted != threaded.allConverted) {
            __builtin_trap();
        }
    }

    const std::string_view result = std::string_view(output).substr(prefix.size());
    if (!converted) {
        if (!result.empty() || reason.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    const std::size_t stop = result.find('.');
    if (stop == std::string_view::npos || result.size() - stop != 3 || !ParseNumber(result)) {
        __builtin_trap();
    }
    return 0;
}
