#pragma once

#include "core/resistance_table.h"

// The straightforward search: every interval in ascending order, the first
// with t[i] <= ohms < t[i + 1] wins. The project's own search must find the
// same interval and give the same double.
inline bool ReferenceResistanceToTemperature(double ohms, double& celsius)
{
    for (int i = 0; i < static_cast<int>(kResistanceTableSize) - 1; ++i) {
        if (!(g_resistanceTable[i] <= ohms)) {
            continue;
        }
        if (!(ohms < g_resistanceTable[i + 1])) {
            continue;
        }
        const auto wholeDegrees = static_cast<double>(i - kResistanceTableOffset);
        const double offset = ohms - g_resistanceTable[i];
        const double step = g_resistanceTable[i + 1] - g_resistanceTable[i];
        celsius = wholeDegrees + offset / step;
        return true;
    }
    return false;
}
