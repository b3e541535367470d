#pragma once

#include <cstddef>

// Resistance of a 100 ohm platinum thermometer (IEC 751:1983) at every whole
// degree: index i holds the resistance at (i - 200) degrees Celsius.
inline constexpr std::size_t kResistanceTableSize = 1051;
inline constexpr int kResistanceTableOffset = 200;

extern const double g_resistanceTable[kResistanceTableSize];
