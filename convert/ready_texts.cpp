#include "convert/ready_texts.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "core/sensor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace {

// Enough for the 105001 temperatures of -200 to 850 degrees, in 840 KB.
constexpr std::size_t kMostReadings = 131072;
// More integer digits than any reading in range has.
constexpr int kMostWholeDigits = 7;

constexpr bool IsDigit(char c)
{
    return static_cast<unsigned>(c - '0') < 10;
}

// Which of 64 bytes are line feeds, digits, full stops and minus signs:
// bit i for byte i.
struct ByteKinds {
    std::uint64_t lineFeeds = 0;
    std::uint64_t digits = 0;
    std::uint64_t fullStops = 0;
    std::uint64_t minusSigns = 0;
};

#if defined(__SSE2__)

ByteKinds KindsOf(const char* bytes)
{
    ByteKinds kinds;
    for (int part = 0; part < 4; ++part) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
        auto bitsWhere = [&](__m128i found) {
            return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(found))} << (16 * part);
        };
        // A digit is a byte whose distance above '0' is at most 9.
        const __m128i aboveZero = _mm_sub_epi8(sixteen, _mm_set1_epi8('0'));
        kinds.digits |= bitsWhere(_mm_cmpeq_epi8(_mm_max_epu8(aboveZero, _mm_set1_epi8(9)), _mm_set1_epi8(9)));
        kinds.lineFeeds |= bitsWhere(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8('\n')));
        kinds.fullStops |= bitsWhere(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8('.')));
        kinds.minusSigns |= bitsWhere(_mm_cmpeq_epi8(sixteen, _mm_set1_epi8('-')));
    }
    return kinds;
}

#elif defined(__wasm_simd128__)

ByteKinds KindsOf(const char* bytes)
{
    ByteKinds kinds;
    for (int part = 0; part < 4; ++part) {
        const v128_t sixteen = wasm_v128_load(bytes + 16 * part);
        auto bitsWhere = [&](v128_t found) { return std::uint64_t{wasm_i8x16_bitmask(found)} << (16 * part); };
        kinds.digits |= bitsWhere(wasm_u8x16_le(wasm_i8x16_sub(sixteen, wasm_i8x16_splat('0')), wasm_i8x16_splat(9)));
        kinds.lineFeeds |= bitsWhere(wasm_i8x16_eq(sixteen, wasm_i8x16_splat('\n')));
        kinds.fullStops |= bitsWhere(wasm_i8x16_eq(sixteen, wasm_i8x16_splat('.')));
        kinds.minusSigns |= bitsWhere(wasm_i8x16_eq(sixteen, wasm_i8x16_splat('-')));
    }
    return kinds;
}

#else

ByteKinds KindsOf(const char* bytes)
{
    ByteKinds kinds;
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        kinds.digits |= IsDigit(bytes[i]) ? bit : 0;
        kinds.lineFeeds |= bytes[i] == '\n' ? bit : 0;
        kinds.fullStops |= bytes[i] == '.' ? bit : 0;
        kinds.minusSigns |= bytes[i] == '-' ? bit : 0;
    }
    return kinds;
}

#endif

// The lines of 64 bytes that start at a line start, up to the last line
// feed among them, when every one of them has the form "[-]d...d.dd" of
// "%.2f" and at most seven bytes: the bits of their line feeds. Zero when
// any does not, or no line ends among them.
std::uint64_t UsualLineEnds(const ByteKinds& kinds)
{
    const std::uint64_t lineFeeds = kinds.lineFeeds;
    if (lineFeeds == 0) {
        return 0;
    }
    // Every byte up to the last line feed.
    const std::uint64_t lines = ~std::uint64_t{0} >> std::countl_zero(lineFeeds);
    const std::uint64_t starts = ((lineFeeds << 1) | 1) & lines;
    const std::uint64_t others = ~lineFeeds & lines;
    const std::uint64_t twoOthers = others & (others >> 1);
    const std::uint64_t fourOthers = twoOthers & (twoOthers >> 2);
    const bool shaped =
        // Nothing but digits, full stops, minus signs and line feeds,
        ((kinds.digits | kinds.fullStops | kinds.minusSigns | lineFeeds) & lines) == lines &&
        // a full stop three bytes before each line feed and nowhere else,
        (kinds.fullStops & lines) == (lineFeeds >> 3) &&
        // each line four bytes at least and seven at most,
        (lineFeeds & (starts | (starts << 1) | (starts << 2) | (starts << 3))) == 0 &&
        (fourOthers & (fourOthers >> 4)) == 0 &&
        // a minus sign only first, and a digit before each full stop.
        (kinds.minusSigns & ~starts & lines) == 0 && ((kinds.fullStops >> 1) & ~kinds.digits & lines) == 0;
    return shaped ? lineFeeds : 0;
}

// The hundredths of a line of the form "[-]d...d.dd" and length bytes,
// whose eight bytes from line on can be read: its bytes as digits, the sign
// taken as a zero, the last moved into the highest byte and the whole
// digits moved up over the full stop, are added up in pairs, fours and
// eights by multiplying. Lines that cannot be negative need no sign.
template <bool kSigned>
std::int64_t HundredthsOf(const char* line, std::ptrdiff_t length)
{
    std::uint64_t word = 0;
    std::memcpy(&word, line, sizeof word);
    std::uint64_t values = word ^ 0x3030303030303030;
    std::uint64_t negative = 0;
    if constexpr (kSigned) {
        negative = line[0] == '-' ? 1 : 0;
        values &= ~(0xFF * negative);
    }
    std::uint64_t digits = values << (64 - 8 * length);
    digits = (digits & 0xFFFF000000000000) | ((digits << 8) & 0x0000FFFFFFFFFF00);
    digits = ((digits * (10 * 256 + 1)) >> 8) & 0x00FF00FF00FF00FF;
    digits = ((digits * (100 * 65536 + 1)) >> 16) & 0x0000FFFF0000FFFF;
    const std::uint64_t value = (digits * ((std::uint64_t{10000} << 32) + 1)) >> 32;
    if constexpr (kSigned) {
        return static_cast<std::int64_t>((value ^ (0 - negative)) + negative);
    }
    return static_cast<std::int64_t>(value);
}

// The slot indices of the lines of the usual form from line on that end at
// lineEnds: their hundredths less the lowest, and for -0 one that no slot
// has, as -0 reads as the double -0.0, not 0.0.
template <bool kSigned>
void SlotIndices(const char* line, const char* const* lineEnds, std::size_t count, std::int64_t lowest,
                 std::uint64_t* indices)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t hundredths = HundredthsOf<kSigned>(line, lineEnds[i] - line);
        std::uint64_t minusZero = 0;
        if constexpr (kSigned) {
            minusZero = hundredths == 0 && line[0] == '-' ? 1 : 0;
        }
        indices[i] = static_cast<std::uint64_t>(hundredths - lowest) | (minusZero << 63);
        line = lineEnds[i] + 1;
    }
}

}  // namespace

ReadyTexts::ReadyTexts(const Conversion& conversion)
{
    double lowest = -200.0;
    double highest = 850.0;
    if (conversion.direction == Direction::ToTemperature) {
        lowest = SensorResistance(conversion.sensor, lowest) + conversion.leadOhms;
        highest = SensorResistance(conversion.sensor, highest) + conversion.leadOhms;
    }
    const double first = std::floor(lowest * 100.0) - 1.0;
    const double last = std::ceil(highest * 100.0) + 1.0;
    if (!(last - first < static_cast<double>(kMostReadings))) {
        return;
    }
    m_lowest = static_cast<std::int64_t>(first);
    m_count = static_cast<std::size_t>(last - first) + 1;
    m_slots.assign(m_count * kSlotSize, '\0');
    std::string text;
    std::string_view reason;
    for (std::size_t index = 0; index < m_count; ++index) {
        text.clear();
        // The reading's double, as reading its text gives it.
        const double reading = static_cast<double>(m_lowest + static_cast<std::int64_t>(index)) / 100.0;
        if (!AppendConvertedNumber(conversion, reading, text, reason)) {
            continue;
        }
        text += '\n';
        if (text.size() > kSlotSize) {
            std::vector<char>().swap(m_slots);
            m_count = 0;
            return;
        }
        char* const slot = &m_slots[index * kSlotSize];
        std::memcpy(slot, text.data(), text.size());
        if (text.size() < kSlotSize) {
            slot[kSlotSize - 1] = static_cast<char>(text.size());
        }
    }
}

const char* ReadyTexts::Find(const char*& position, const char* end) const
{
    const char* p = position;
    const bool negative = p != end && *p == '-';
    p += negative ? 1 : 0;
    std::int64_t hundredths = 0;
    const char* const wholeBegin = p;
    while (p != end && IsDigit(*p)) {
        if (p - wholeBegin == kMostWholeDigits) {
            return nullptr;
        }
        hundredths = hundredths * 10 + (*p - '0');
        ++p;
    }
    int digits = static_cast<int>(p - wholeBegin);
    int decimals = 0;
    if (p != end && *p == '.') {
        ++p;
        for (; decimals < 2 && p != end && IsDigit(*p); ++decimals, ++p) {
            hundredths = hundredths * 10 + (*p - '0');
        }
    }
    digits += decimals;
    for (; decimals < 2; ++decimals) {
        hundredths *= 10;
    }
    // The line ends here, after a carriage return or not; a third decimal,
    // anything else, or the last line without its line feed is left to the
    // general path.
    if (p != end && *p == '\r') {
        ++p;
    }
    if (p == end || *p != '\n' || digits == 0) {
        return nullptr;
    }
    if (negative) {
        // -0 reads as the double -0.0, which is not 0.0.
        if (hundredths == 0) {
            return nullptr;
        }
        hundredths = -hundredths;
    }
    const char* const slot = SlotOf(hundredths);
    if (slot != nullptr) {
        position = p + 1;
    }
    return slot;
}

std::size_t ReadyTexts::AppendUsualLines(const char*& position, const char* end, char*& out) const
{
    // 64 bytes at a time from a line start: their line ends, when all their
    // lines have the usual form, first, then the lines, which do not wait
    // on each other; the last line may be read eight bytes on. In locals,
    // as the bytes written could otherwise be any of them.
    constexpr auto kScanned = static_cast<std::ptrdiff_t>(kUsualLinesAtOnce);
    if constexpr (std::endian::native != std::endian::little) {
        return 0;
    }
    std::array<const char*, kScanned> lineEnds;
    std::array<std::uint64_t, kScanned> indices;
    const char* scan = position;
    char* written = out;
    const char* const room = out + kRoomForUsualLines - kScanned * kSlotSize;
    const char* const slots = m_slots.data();
    const std::int64_t lowest = m_lowest;
    const std::size_t count = m_count;
    std::size_t lines = 0;
    while (end - scan >= kScanned + 8 && written <= room) {
        const ByteKinds kinds = KindsOf(scan);
        std::size_t ends = 0;
        for (std::uint64_t bits = UsualLineEnds(kinds); bits != 0; bits &= bits - 1) {
            lineEnds[ends++] = scan + std::countr_zero(bits);
        }
        // The slots of the lines first, then their texts up to the first
        // line that has none ready.
        if (kinds.minusSigns == 0) {
            SlotIndices<false>(scan, lineEnds.data(), ends, lowest, indices.data());
        } else {
            SlotIndices<true>(scan, lineEnds.data(), ends, lowest, indices.data());
        }
        std::size_t i = 0;
        for (; i < ends; ++i) {
            if (indices[i] >= count) {
                break;
            }
            const char* const slot = slots + indices[i] * kSlotSize;
            if (slot[kSlotSize - 1] == '\0') {
                break;
            }
            std::memcpy(written, slot, kSlotSize);
            written += Length(slot);
        }
        lines += i;
        scan = i == 0 ? scan : lineEnds[i - 1] + 1;
        if (i < ends || ends == 0) {
            break;
        }
    }
    position = scan;
    out = written;
    return lines;
}

const char* ReadyTexts::SlotOf(std::int64_t hundredths) const
{
    const auto index = static_cast<std::uint64_t>(hundredths - m_lowest);
    if (index >= m_count) {
        return nullptr;
    }
    const char* const slot = &m_slots[index * kSlotSize];
    return slot[kSlotSize - 1] == '\0' ? nullptr : slot;
}
