// One line of column mode: the first byte picks the field and the
// delimiter, the rest is the line. The output is always the line, the
// delimiter and then either nothing or a two-decimal number. The line as a
// single value gives the same result one at a time and in a block.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/batch_conversion.h"
#include "core/number_text.h"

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
