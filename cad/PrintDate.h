// The date line of a printed drawing, from our own Italian names: the
// program never switches the C library's locale.
#pragma once

#include <string>

// " - martedì 05 marzo 2024" for 5 March 2024; empty for no such date.
std::string PrintDateLine(int year, int month, int day);
// The same for today, in local time.
std::string PrintDateLineToday();
