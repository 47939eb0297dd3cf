// How the calculator reads the numbers an engineer types and writes the
// limits it states: a decimal comma read as the point where it can mean
// nothing else, the precision a typed number carries, and a range's ends
// written as round numbers of the field's unit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a refusal adds when a comma may not be read as the decimal sign.
inline constexpr const char* kDecimalPointHint = "The decimal sign is the point, as in 12.5.";

// `typed` with each decimal comma written as a point ("12,5 mm" reads
// "12.5 mm"), or unchanged without commas. Unset when a comma could be
// something else: a thousands separator ("1,250", "1,000.5"), or a comma
// not between two digits.
std::optional<std::string> ReadDecimalCommas(std::string_view typed);

// Half a unit of the last digit of a plain number typed with three
// significant figures or more, a unit word allowed after it ("1.18",
// "29.9 mm"): the number stands for any value that rounds to it. 0 for
// fewer figures, for an expression and for anything else.
double GetTypedHalfDigit(std::string_view typed);

// `value` moved towards the inside of its range to a round number: to the
// coarsest step of 1, 2 or 5 times a power of ten that moves it by no
// more than a twentieth of itself, upwards for a range's lower end
// (`upwards`) and downwards for its upper end. Round values stay as they
// are.
double RoundInwards(double value, bool upwards);
