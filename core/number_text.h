#pragma once

#include <optional>
#include <string>
#include <string_view>

// Reads a number as a box holds it, in UTF-8: optional leading and trailing
// blanks, an optional sign, digits with an optional full stop, an optional
// exponent. Full-width digits, full stop and signs count as their ASCII
// forms. Anything else (empty text, "inf", "nan", hexadecimal, a comma,
// a value beyond the double range) is not a number.
std::optional<double> ParseNumber(std::string_view text);

// The shortest text that reads back as the same double (100.0 gives "100").
std::string FormatShortest(double value);
