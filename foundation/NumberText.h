// Number texts that do not depend on the process locale: the program always
// writes and reads '.' as the decimal point, whatever the desktop's language.
#pragma once

#include <string>

// Reads a double as strtod does in the "C" locale (blanks, sign, digits with
// '.', exponent, "inf", "nan", hexadecimal). `end`, when given, receives the
// first character not read; it is `text` when nothing was read.
double ReadCDouble(const char* text, const char** end);

// Writes `value` as printf's "%.<decimals>f" does in the "C" locale.
std::string WriteFixed(double value, int decimals);

// Writes `value` as printf's "%.<decimals>e" does, with the exponent given
// an explicit sign and at least `exponentDigits` digits.
std::string WriteExponent(double value, int decimals, int exponentDigits);

// Reads a field that must hold one finite number (trailing blanks allowed);
// false, and `value` untouched, for any other text.
bool ReadFieldNumber(const std::string& text, double& value);
