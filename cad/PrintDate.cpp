#include "cad/PrintDate.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {
const char* const kWeekdays[7] = {"domenica", "lunedì",  "martedì", "mercoledì",
                                  "giovedì",  "venerdì", "sabato"};
const char* const kMonths[12] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                 "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
} // namespace

std::string PrintDateLine(int year, int month, int day)
{
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                            std::chrono::day(unsigned(day))};
  if (!date.ok())
    return {};
  const weekday weekdayOf{sys_days(date)};
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", day);
  return std::string(" - ") + kWeekdays[weekdayOf.c_encoding()] + " " + digits + " " + kMonths[month - 1] +
         " " + std::to_string(year);
}

std::string PrintDateLineToday()
{
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return PrintDateLine(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}
