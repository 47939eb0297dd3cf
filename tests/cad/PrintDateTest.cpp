#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "cad/PrintDate.h"

namespace {

TEST(PrintDate, ItalianNamesWhateverTheLocale)
{
  struct Case {
    int year, month, day;
    const char* line;
  };
  const Case cases[] = {
      {2024, 3, 5, " - martedì 05 marzo 2024"},
      {2024, 2, 29, " - giovedì 29 febbraio 2024"},
      {2026, 12, 14, " - lunedì 14 dicembre 2026"},
      {2000, 1, 2, " - domenica 02 gennaio 2000"},
      {1999, 8, 21, " - sabato 21 agosto 1999"},
      {2023, 2, 29, ""}, // no such day
      {2024, 13, 1, ""},
      {2024, 0, 1, ""},
  };
  // The C library's locale has no say.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");
  for (const Case& c : cases)
    EXPECT_EQ(PrintDateLine(c.year, c.month, c.day), c.line) << c.year << "-" << c.month << "-" << c.day;
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ(PrintDateLineToday().rfind(" - ", 0), 0u);
}

} // namespace
