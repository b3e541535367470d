#pragma once

#include <string>

// Sets celsius and returns true when ohms lies in [18.49, 390.26); otherwise
// returns false and leaves celsius as it was.
bool ResistanceToTemperature(double ohms, double& celsius);

// The resistance at celsius, for celsius in [-200, 850]. Outside that range,
// and for NaN and infinities, returns NaN ("no resistance") without reading
// outside the table.
double TemperatureToResistance(double celsius);

// The value as printf's "%.2f" gives it in the C locale; NaN and infinities
// give "nan", "inf" and "-inf".
std::string FormatTwoDecimals(double value);

// The same text, appended to output.
void AppendTwoDecimals(double value, std::string& output);

// The value as "%.*f" gives it in the C locale with that many decimals,
// from 0 to 9, appended to output.
void AppendFixedDecimals(double value, int decimals, std::string& output);
