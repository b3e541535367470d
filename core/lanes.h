#pragma once

// Several doubles computed alike, lane by lane, with the same IEEE-754
// operations as one double: +, -, *, / and the square root are correctly
// rounded in either form, so a template written once over its value type
// gives each lane of Lanes the bits that double gives. A comparison gives a
// mask, which Select, Any and the logical operators take; for double these
// are bool and the plain operators.

#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline double Select(bool condition, double ifTrue, double ifFalse)
{
    return condition ? ifTrue : ifFalse;
}

inline bool Any(bool condition)
{
    return condition;
}

inline double Abs(double value)
{
    return std::fabs(value);
}

inline double Sqrt(double value)
{
    return std::sqrt(value);
}

// The registers that hold the lanes: two lanes to an SSE2 register, or one
// double each where there is none.
namespace lane_register {

#if defined(__SSE2__)

using Value = __m128d;
using Mask = __m128d;
inline constexpr std::size_t kLanes = 2;

inline Value Broadcast(double value)
{
    return _mm_set1_pd(value);
}

inline Value Load(const double* values)
{
    return _mm_loadu_pd(values);
}

inline void Store(double* values, Value value)
{
    _mm_storeu_pd(values, value);
}

inline Value Add(Value a, Value b)
{
    return _mm_add_pd(a, b);
}

inline Value Subtract(Value a, Value b)
{
    return _mm_sub_pd(a, b);
}

inline Value Multiply(Value a, Value b)
{
    return _mm_mul_pd(a, b);
}

inline Value Divide(Value a, Value b)
{
    return _mm_div_pd(a, b);
}

inline Value SquareRoot(Value a)
{
    return _mm_sqrt_pd(a);
}

inline Value Magnitude(Value a)
{
    return _mm_andnot_pd(_mm_set1_pd(-0.0), a);
}

inline Mask Less(Value a, Value b)
{
    return _mm_cmplt_pd(a, b);
}

inline Mask LessOrEqual(Value a, Value b)
{
    return _mm_cmple_pd(a, b);
}

inline Mask GreaterOrEqual(Value a, Value b)
{
    return _mm_cmpge_pd(a, b);
}

inline Mask Equal(Value a, Value b)
{
    return _mm_cmpeq_pd(a, b);
}

inline Mask Both(Mask a, Mask b)
{
    return _mm_and_pd(a, b);
}

inline Mask Not(Mask a)
{
    return _mm_xor_pd(a, _mm_castsi128_pd(_mm_set1_epi32(-1)));
}

inline Mask Either(Mask a, Mask b)
{
    return _mm_or_pd(a, b);
}

inline bool AnyLane(Mask a)
{
    return _mm_movemask_pd(a) != 0;
}

inline Value Gather(const double* table, const std::int32_t* indices)
{
    return _mm_loadh_pd(_mm_load_sd(table + indices[0]), table + indices[1]);
}

inline Value FromIntegers(const std::int32_t* values)
{
    return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values)));
}

inline void StoreTruncated(std::int32_t* values, Value value)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(values), _mm_cvttpd_epi32(value));
}

inline unsigned LaneBits(Mask a)
{
    return static_cast<unsigned>(_mm_movemask_pd(a));
}

inline Value Choose(Mask condition, Value ifTrue, Value ifFalse)
{
    return _mm_or_pd(_mm_and_pd(condition, ifTrue), _mm_andnot_pd(condition, ifFalse));
}

#else

using Value = double;
using Mask = bool;
inline constexpr std::size_t kLanes = 1;

inline Value Broadcast(double value)
{
    return value;
}

inline Value Load(const double* values)
{
    return *values;
}

inline void Store(double* values, Value value)
{
    *values = value;
}

inline Value Add(Value a, Value b)
{
    return a + b;
}

inline Value Subtract(Value a, Value b)
{
    return a - b;
}

inline Value Multiply(Value a, Value b)
{
    return a * b;
}

inline Value Divide(Value a, Value b)
{
    return a / b;
}

inline Value SquareRoot(Value a)
{
    return std::sqrt(a);
}

inline Value Magnitude(Value a)
{
    return std::fabs(a);
}

inline Mask Less(Value a, Value b)
{
    return a < b;
}

inline Mask LessOrEqual(Value a, Value b)
{
    return a <= b;
}

inline Mask GreaterOrEqual(Value a, Value b)
{
    return a >= b;
}

inline Mask Equal(Value a, Value b)
{
    return a == b;
}

inline Mask Both(Mask a, Mask b)
{
    return a && b;
}

inline Mask Not(Mask a)
{
    return !a;
}

inline Mask Either(Mask a, Mask b)
{
    return a || b;
}

inline bool AnyLane(Mask a)
{
    return a;
}

inline Value Gather(const double* table, const std::int32_t* indices)
{
    return table[*indices];
}

inline Value FromIntegers(const std::int32_t* values)
{
    return static_cast<double>(*values);
}

inline void StoreTruncated(std::int32_t* values, Value value)
{
    *values = static_cast<std::int32_t>(value);
}

inline unsigned LaneBits(Mask a)
{
    return a ? 1 : 0;
}

inline Value Choose(Mask condition, Value ifTrue, Value ifFalse)
{
    return condition ? ifTrue : ifFalse;
}

#endif

}  // namespace lane_register

// The loops over registers are unrolled, so that the lanes of a
// computation stay in registers.
template <std::size_t kWidth>
class LaneMask {
public:
    static_assert(kWidth % lane_register::kLanes == 0);
    static constexpr std::size_t kRegisters = kWidth / lane_register::kLanes;

    friend LaneMask operator&&(const LaneMask& a, const LaneMask& b)
    {
        LaneMask result;
#pragma GCC unroll 8
        for (std::size_t r = 0; r < kRegisters; ++r) {
            result.m_registers[r] = lane_register::Both(a.m_registers[r], b.m_registers[r]);
        }
        return result;
    }
    friend LaneMask operator!(const LaneMask& a)
    {
        LaneMask result;
#pragma GCC unroll 8
        for (std::size_t r = 0; r < kRegisters; ++r) {
            result.m_registers[r] = lane_register::Not(a.m_registers[r]);
        }
        return result;
    }
    friend bool Any(const LaneMask& a)
    {
        lane_register::Mask either = a.m_registers[0];
#pragma GCC unroll 8
        for (std::size_t r = 1; r < kRegisters; ++r) {
            either = lane_register::Either(either, a.m_registers[r]);
        }
        return lane_register::AnyLane(either);
    }
    // Bit i for lane i, set where the mask holds.
    unsigned Bits() const
    {
        unsigned bits = 0;
#pragma GCC unroll 8
        for (std::size_t r = 0; r < kRegisters; ++r) {
            bits |= lane_register::LaneBits(m_registers[r]) << (r * lane_register::kLanes);
        }
        return bits;
    }

    lane_register::Mask m_registers[kRegisters];
};

template <std::size_t kWidth>
class Lanes {
public:
    static_assert(kWidth % lane_register::kLanes == 0);
    static constexpr std::size_t kRegisters = kWidth / lane_register::kLanes;
    using Mask = LaneMask<kWidth>;

    Lanes() = default;
    // Every lane the same value, so that doubles mix with lanes as with
    // doubles.
    Lanes(double value)  // NOLINT(google-explicit-constructor)
    {
        for (lane_register::Value& lanes : m_registers) {
            lanes = lane_register::Broadcast(value);
        }
    }
    static Lanes Load(const double* values)
    {
        Lanes result;
#pragma GCC unroll 8
        for (std::size_t r = 0; r < kRegisters; ++r) {
            result.m_registers[r] = lane_register::Load(values + r * lane_register::kLanes);
        }
        return result;
    }
    // Lane i from table[indices[i]].
    static Lanes Gather(const double* table, const std::int32_t* indices)
    {
        Lanes result;
#pragma GCC unroll 8
        for (std::size_t r = 0; r < kRegisters; ++r) {
            result.m_registers[r] = lane_register::Gather(table, indices + r * lane_register::kLanes);
        }
        return result;
    }
    static Lanes FromIntegers(const std::int32_t* values)
    {
        Lanes result;
#pragma GCC unroll 8
        for (std::size_t r = 0; r < kRegisters; ++r) {
            result.m_registers[r] = lane_register::FromIntegers(values + r * lane_register::kLanes);
        }
        return result;
    }
    // Each lane rounded toward zero, which must fit.
    void StoreTruncated(std::int32_t* values) const
    {
#pragma GCC unroll 8
        for (std::size_t r = 0; r < kRegisters; ++r) {
            lane_register::StoreTruncated(values + r * lane_register::kLanes, m_registers[r]);
        }
    }
    void Store(double* values) const
    {
#pragma GCC unroll 8
        for (std::size_t r = 0; r < kRegisters; ++r) {
            lane_register::Store(values + r * lane_register::kLanes, m_registers[r]);
        }
    }

    friend Lanes operator+(const Lanes& a, const Lanes& b)
    {
        return Each(lane_register::Add, a, b);
    }
    friend Lanes operator-(const Lanes& a, const Lanes& b)
    {
        return Each(lane_register::Subtract, a, b);
    }
    friend Lanes operator*(const Lanes& a, const Lanes& b)
    {
        return Each(lane_register::Multiply, a, b);
    }
    friend Lanes operator/(const Lanes& a, const Lanes& b)
    {
        return Each(lane_register::Divide, a, b);
    }
    friend Mask operator<(const Lanes& a, const Lanes& b)
    {
        return Compare(lane_register::Less, a, b);
    }
    friend Mask operator<=(const Lanes& a, const Lanes& b)
    {
        return Compare(lane_register::LessOrEqual, a, b);
    }
    friend Mask operator>=(const Lanes& a, const Lanes& b)
    {
        return Compare(lane_register::GreaterOrEqual, a, b);
    }
    friend Mask operator==(const Lanes& a, const Lanes& b)
    {
        return Compare(lane_register::Equal, a, b);
    }

    friend Lanes Select(const Mask& condition, const Lanes& ifTrue, const Lanes& ifFalse)
    {
        Lanes result;
#pragma GCC unroll 8
        for (std::size_t r = 0; r < kRegisters; ++r) {
            result.m_registers[r] =
                lane_register::Choose(condition.m_registers[r], ifTrue.m_registers[r], ifFalse.m_registers[r]);
        }
        return result;
    }
    friend Lanes Abs(const Lanes& a)
    {
        return Each(lane_register::Magnitude, a);
    }
    friend Lanes Sqrt(const Lanes& a)
    {
        return Each(lane_register::SquareRoot, a);
    }

private:
    template <class Operation, class... Operands>
    static Lanes Each(Operation operation, const Operands&... operands)
    {
        Lanes result;
#pragma GCC unroll 8
        for (std::size_t r = 0; r < kRegisters; ++r) {
            result.m_registers[r] = operation(operands.m_registers[r]...);
        }
        return result;
    }
    template <class Comparison>
    static Mask Compare(Comparison comparison, const Lanes& a, const Lanes& b)
    {
        Mask result;
#pragma GCC unroll 8
        for (std::size_t r = 0; r < kRegisters; ++r) {
            result.m_registers[r] = comparison(a.m_registers[r], b.m_registers[r]);
        }
        return result;
    }

    lane_register::Value m_registers[kRegisters];
};

// The mask that comparing two values of type Value gives: bool for double.
template <class Value>
using MaskOf = decltype(Value() < Value());

// The loads and conversions of templates over Value, for a double too.
template <class Value>
Value Gather(const double* table, const std::int32_t* indices)
{
    return Value::Gather(table, indices);
}

template <>
inline double Gather<double>(const double* table, const std::int32_t* indices)
{
    return table[*indices];
}

template <class Value>
Value FromIntegers(const std::int32_t* values)
{
    return Value::FromIntegers(values);
}

template <>
inline double FromIntegers<double>(const std::int32_t* values)
{
    return static_cast<double>(*values);
}
