// Any text: ParseNumber neither crashes nor accepts what it cannot hold, and
// a value it accepts survives the exchange's text form unchanged.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<double> value = ParseNumber(text);
    if (!value) {
        return 0;
    }
    if (!std::isfinite(*value)) {
        __builtin_trap();
    }
    const std::optional<double> again = ParseNumber(FormatShortest(*value));
    if (!again || std::bit_cast<std::uint64_t>(*again) != std::bit_cast<std::uint64_t>(*value)) {
        __builtin_trap();
    }
    return 0;
}
