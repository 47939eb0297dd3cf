#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/NumString.h"
#include "platform/core/MessageSink.h"

namespace {

using Platform::ScopedMessageRecorder;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct FormatCase {
  int flags;
  int decimals;
  int width;
  int exponentDigits;
  double threshold;
  double value;
  const char* text;
  const char* formatText; // nullptr: not checked
};

class NumFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(NumFormat, TextAndFormatText)
{
  const FormatCase& c = GetParam();
  CNumString s;
  TNumFormat f;
  f.flags = c.flags;
  f.decimals = static_cast<std::uint8_t>(c.decimals);
  f.width = static_cast<std::uint8_t>(c.width);
  f.exponentDigits = static_cast<std::uint8_t>(c.exponentDigits);
  f.zeroThreshold = c.threshold;
  s.SetFormat(f);
  s.SetValue(c.value);
  EXPECT_EQ(s.Text(), c.text);
  if (c.formatText) {
    EXPECT_EQ(s.GetFormatText(), c.formatText);
  }
}

constexpr int A = NF_AUTOMATIC, F = NF_FIXED, E = NF_EXPONENT;

INSTANTIATE_TEST_SUITE_P(
    NumString, NumFormat,
    testing::Values(
        // Automatic notation: exponent below 10^-decimals and above 10^width (5
        // without a width); the bounds themselves stay fixed.
        FormatCase{A, 2, 0, 2, 0, 12.5, "12.50", "%.2lf"}, FormatCase{A, 2, 0, 2, 0, 0.01, "0.01", "%.2lf"},
        FormatCase{A, 2, 0, 2, 0, 0.009, "9.00e-03", "%.2e"},
        FormatCase{A, 2, 0, 2, 0, 100000, "100000.00", nullptr},
        FormatCase{A, 2, 0, 2, 0, 100001, "1.00e05", "%.2e"},
        FormatCase{A, 2, 0, 2, 0, -100001, "-1.00e05", nullptr},
        FormatCase{A, 2, 0, 2, 0, 0, "0.00", nullptr}, FormatCase{A, 2, 0, 2, 1e-9, 1e-12, "0.00", "%.2lf"},
        FormatCase{A, 2, 0, 2, 1e-9, -1e-12, "0.00", nullptr}, FormatCase{A, 0, 0, 2, 0, 0.3, "0", "%.0lf"},
        FormatCase{A, 2, 3, 2, 0, 1000, "1000.00", "%3.2lf"},
        FormatCase{A, 2, 3, 2, 0, 1234, "1.23e03", "%3.2e"},
        // Fixed notation, width and rounding of the exact binary value.
        FormatCase{F, 2, 10, 2, 0, 3.14159, "      3.14", "%10.2lf"},
        FormatCase{F, 0, 6, 2, 0, 2.5, "     2", "%6.0lf"}, FormatCase{F, 2, 0, 2, 0, 2.675, "2.67", nullptr},
        FormatCase{F, 2, 0, 2, 0, 0.125, "0.12", nullptr},
        FormatCase{F, 2, 0, 2, 0, 1e20, "100000000000000000000.00", nullptr},
        FormatCase{F, 2, 0, 2, 0, 1e-7, "0.00", nullptr},
        // Exponent notation: three signed digits shortened to the exponent digits.
        FormatCase{E, 2, 0, 2, 0, 123456.789, "1.23e05", "%.2e"},
        FormatCase{E, 2, 0, 2, 0, 0.000123, "1.23e-04", nullptr},
        FormatCase{E, 2, 0, 1, 0, 123456.789, "1.23e5", nullptr},
        FormatCase{E, 2, 0, 1, 0, 0.000123, "1.23e-4", nullptr},
        FormatCase{E, 2, 0, 3, 0, 123456.789, "1.23e005", nullptr},
        FormatCase{E | NF_EXPONENT_SIGN, 2, 0, 2, 0, 123456.789, "1.23e+05", nullptr},
        FormatCase{E, 2, 0, 2, 0, 1.5e-300, "1.50e-300", nullptr},
        FormatCase{E, 2, 0, 2, 0, 0, "0.00e00", nullptr},
        FormatCase{E, 0, 8, 2, 0, 123456.789, "1.234568e05", "%8e"},
        FormatCase{E, 0, 0, 2, 0, 123456, "1e05", "%.0e"},
        // The width applies to the three-digit form, before shortening.
        FormatCase{E, 2, 12, 2, 0, 1234.5, "   1.23e03", "%12.2e"},
        // Signs.
        FormatCase{NF_SIGN, 2, 0, 2, 0, 3, "+3.00", "%+.2lf"},
        FormatCase{NF_SIGN, 2, 0, 2, 0, -3, "-3.00", nullptr},
        FormatCase{NF_BLANK_SIGN, 2, 0, 2, 0, 3, " 3.00", "%+.2lf"},
        FormatCase{NF_BLANK_SIGN, 2, 0, 2, 0, -3, "-3.00", nullptr},
        FormatCase{NF_BLANK_SIGN | NF_SIGN, 2, 8, 2, 0, 3, "    3.00", "%+8.2lf"},
        FormatCase{NF_SIGN | E, 2, 0, 2, 0, 0.5, "+5.00e-01", "%+.2e"},
        // Trailing zeros of the fraction; the point stays.
        FormatCase{NF_TRIM_ZEROS, 3, 0, 2, 0, 2.5, "2.5", nullptr},
        FormatCase{NF_TRIM_ZEROS, 3, 0, 2, 0, 2, "2.", nullptr},
        FormatCase{NF_TRIM_ZEROS, 0, 0, 2, 0, 1500, "1500", nullptr},
        FormatCase{NF_TRIM_ZEROS | E, 3, 0, 2, 0, 2.5e-5, "2.5e-05", nullptr},
        FormatCase{NF_TRIM_ZEROS | E, 3, 0, 2, 0, 1e10, "1.e10", nullptr},
        // A value that is no number is never shown as one.
        FormatCase{A, 2, 0, 2, 0, kNaN, kUndefinedValueText, nullptr},
        FormatCase{A, 2, 0, 2, 1e-9, kNaN, kUndefinedValueText, nullptr},
        FormatCase{F, 2, 0, 2, 0, kInf, kUndefinedValueText, nullptr},
        FormatCase{E | NF_UNIT, 2, 0, 2, 0, -kInf, kUndefinedValueText, nullptr}),
    [](const testing::TestParamInfo<FormatCase>& info) { return "case" + std::to_string(info.index); });

CNumString NewtonsInKilonewtons()
{
  CNumString s;
  s.SetUnits(TUnitsType("N"), TUnitsType("kN"));
  return s;
}

TEST(NumString, DefaultsAndUnits)
{
  CNumString s;
  EXPECT_EQ(s.Text(), "0.00");
  EXPECT_EQ(CNumString(1.5).Text(), "1.50");

  s = NewtonsInKilonewtons();
  EXPECT_TRUE(s.GetFormat().flags & NF_UNIT);
  s.SetValue(12500);
  EXPECT_EQ(s.Text(), "12.50 kN");
  EXPECT_EQ(s.GetValue(), 12500);

  // Another dimension keeps the display unit; an empty one means the
  // internal unit.
  EXPECT_EQ(s.SetUnits(TUnitsType("N"), TUnitsType("m")), 1);
  EXPECT_EQ(s.GetDisplayUnit().symbol, "kN");
  s.SetUnits(TUnitsType("Pa"), TUnitsType());
  EXPECT_EQ(s.GetDisplayUnit().symbol, "Pa");
  // An empty internal unit sets no unit flag.
  CNumString plain;
  plain.SetUnits(TUnitsType(), TUnitsType());
  EXPECT_FALSE(plain.GetFormat().flags & NF_UNIT);
}

TEST(NumString, FormatWithAnotherRecordLeavesTheText)
{
  CNumString s = NewtonsInKilonewtons();
  s.SetValue(2000);
  TNumFormat f;
  f.decimals = 4;
  std::string out;
  const double v = 1.5;
  const TUnitsType kN("kN");
  EXPECT_EQ(s.Format(out, &f, &kN, &v), "1.5000");
  EXPECT_EQ(s.Text(), "2.00 kN");
  // Own record, own value, internal unit: the text changes.
  s.Format(out);
  EXPECT_EQ(out, "2000.00 N");
  EXPECT_EQ(s.Text(), "2000.00 N");
}

TEST(NumString, PrintNumberUsesTheObjectsExponentRules)
{
  CNumString s;
  std::string out;
  EXPECT_EQ(s.PrintNumber(out, "%+.3e", 12346), "+1.235e04");
  EXPECT_EQ(s.PrintNumber(out, "%.1e", -0.00012345), "-1.2e-04");
  TNumFormat f;
  f.flags = NF_EXPONENT_SIGN;
  f.exponentDigits = 3;
  s.SetFormat(f);
  EXPECT_EQ(s.PrintNumber(out, "%.1e", 1e100), "1.0e+100");
  EXPECT_EQ(s.PrintNumber(out, "%.1e", 5), "5.0e+000");
  EXPECT_EQ(s.PrintNumber(out, "%-12.1e", 5), "5.0e+000    ");
}

struct TypedCase {
  const char* text;
  double value;
  const char* shown;
};

TEST(NumString, TypedTextsReadBack)
{
  ScopedMessageRecorder messages;
  const TypedCase cases[] = {
      {"5 kN", 5000, "5.00 kN"},     // a unit of the dimension converts
      {"5", 5000, "5.00 kN"},        // no unit: the display unit
      {"5 m", 5000, "5.00 kN"},      // another dimension: ignored
      {"2500 N", 2500, "2.50 kN"},   // shown in the display unit
      {"2*3.5 kN", 7000, "7.00 kN"}, // an expression before the unit
      {"1 tf", 9806.65, "9.81 kN"},  // tonne-force
      {"10 lbf", 44.4829644, "0.04 kN"},
      {"(1+1)/4", 500, "0.50 kN"},
      {"kN", 1000, "1.00 kN"}, // a bare unit is one of it
  };
  for (const auto& c : cases) {
    CNumString s = NewtonsInKilonewtons();
    s.SetText(c.text);
    EXPECT_NEAR(s.GetValue(), c.value, 1e-9) << c.text;
    EXPECT_EQ(s.Text(), c.shown) << c.text;
  }
  EXPECT_TRUE(messages.sink.entries.empty());

  // A text that cannot be read is shown as typed; the value stays.
  CNumString s = NewtonsInKilonewtons();
  s.SetValue(1234);
  s.SetText("abc");
  EXPECT_EQ(s.Text(), "abc");
  EXPECT_EQ(s.GetValue(), 1234);
  ASSERT_EQ(messages.sink.entries.size(), 1u);
  EXPECT_EQ(messages.sink.entries[0].text, "Parola chiave [ABC] non valida");
  s.SetText("1/0 kN");
  EXPECT_EQ(s.GetValue(), 1234);
  EXPECT_EQ(messages.sink.entries.back().text, "Divisione per zero");

  // Without units the typed unit becomes the internal unit.
  CNumString bare;
  bare.SetText("3.5 m");
  EXPECT_EQ(bare.GetInternalUnit().symbol, "m");
  EXPECT_EQ(bare.GetValue(), 3.5);
  EXPECT_EQ(bare.Text(), "3.50");
}

TEST(NumString, ConvertTo)
{
  CNumString s = NewtonsInKilonewtons();
  s.SetValue(2000);
  std::string out = "x";
  // Mode 1: shown in another unit, nothing stored.
  EXPECT_EQ(s.ConvertTo(out, TUnitsType("daN"), 1), "200.00 daN");
  EXPECT_EQ(s.GetValue(), 2000);
  EXPECT_EQ(s.Text(), "2.00 kN");
  // Mode 0: the stored number was in that unit; converted and stored.
  EXPECT_EQ(s.ConvertTo(out, TUnitsType("kN"), 0), "2000.00 kN");
  EXPECT_EQ(s.GetValue(), 2e6);
  EXPECT_EQ(s.Text(), "2.00 kN");
  // Another dimension: empty text, nothing changes.
  EXPECT_EQ(s.ConvertTo(out, TUnitsType("m"), 0), "");
  EXPECT_EQ(s.GetValue(), 2e6);
  EXPECT_EQ(s.ConvertTo(out, TUnitsType("m"), 1), "");
}

TEST(NumString, SetUnitText)
{
  ScopedMessageRecorder messages;
  CNumString s;
  EXPECT_EQ(s.SetUnitText("N/mm\xB2", "MPa"), 0);
  EXPECT_EQ(s.GetInternalUnit().symbol, "N/mm²");
  EXPECT_EQ(s.GetDisplayUnit().symbol, "MPa");
  s.SetValue(2); // N/mm²
  EXPECT_EQ(s.Text(), "2.00 MPa");
  s.SetUnitText("Pa", "");
  EXPECT_EQ(s.GetDisplayUnit().symbol, "Pa");
  s.SetUnitText("Pa", "kN"); // another dimension: kept
  EXPECT_EQ(s.GetDisplayUnit().symbol, "Pa");
  EXPECT_TRUE(messages.sink.entries.empty());
  s.SetUnitText("Pz", "");
  EXPECT_EQ(messages.sink.entries.size(), 1u);
  EXPECT_EQ(s.GetInternalUnit().symbol, "Pa");
}

TEST(NumString, CopyAndAssignKeepEverything)
{
  CNumString s = NewtonsInKilonewtons();
  TNumFormat f;
  f.decimals = 1;
  s.SetFormat(f);
  s.SetUnits(TUnitsType("N"), TUnitsType("kN"));
  s.SetValue(1500);
  CNumString copy(s);
  CNumString assigned;
  assigned.Assign(s);
  for (const CNumString* c : {&copy, &assigned}) {
    EXPECT_EQ(c->Text(), "1.5 kN");
    EXPECT_EQ(c->GetValue(), 1500);
    EXPECT_EQ(c->GetFormat().decimals, 1);
    EXPECT_EQ(c->GetFormatText(), "%.1lf");
    EXPECT_EQ(c->GetDisplayUnit().IsEqual(s.GetDisplayUnit()), 1);
    EXPECT_EQ(c->GetInternalUnit().IsEqual(s.GetInternalUnit()), 1);
  }
}

TEST(NumString, FormatDoubleExact)
{
  const std::pair<double, const char*> cases[] = {
      {2.5, "2.5"},       {0, "0."},   {1e11, "1.e+11"},       {-1e-5, "-1.e-05"},          {0.05, "5.e-02"},
      {123.25, "123.25"}, {-7, "-7."}, {1e10, "10000000000."}, {kNaN, kUndefinedValueText},
  };
  for (const auto& [value, text] : cases) {
    CNumString s(value);
    std::string out;
    EXPECT_EQ(s.FormatDoubleExact(out), text) << value;
  }
}

// Switches the numeric locale to one with a decimal comma: an installed one,
// else one compiled for the test. Answers false when there is none.
bool UseDecimalCommaLocale()
{
  const char* installed[] = {"it_IT.UTF-8", "it_IT.utf8", "de_DE.UTF-8", "de_DE.utf8"};
  for (const char* name : installed)
    if (std::setlocale(LC_NUMERIC, name))
      return true;
  const std::string dir = testing::TempDir() + "mirandel-locale";
  const std::string command =
      "mkdir -p '" + dir + "' && localedef -i it_IT -f UTF-8 '" + dir + "/it_IT.UTF-8' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0)
    return false;
  setenv("LOCPATH", dir.c_str(), 1);
  const bool ok = std::setlocale(LC_NUMERIC, "it_IT.UTF-8") != nullptr;
  unsetenv("LOCPATH");
  return ok;
}

TEST(NumString, DecimalPointWhateverTheLocale)
{
  if (!UseDecimalCommaLocale())
    GTEST_SKIP() << "no locale with a decimal comma";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.1f", 2.5);
  const std::string platform = buffer;

  CNumString s = NewtonsInKilonewtons();
  s.SetText("2.5e0 kN");
  const double typed = s.GetValue();
  const std::string text = s.Text();
  std::string exact;
  s.FormatDoubleExact(exact);
  TNumFormat f;
  f.flags = NF_EXPONENT | NF_UNIT;
  s.SetFormat(f);
  s.SetValue(0.00025);
  const std::string exponent = s.Text();
  double value = 0;
  TUnitsType unit;
  const int read = TUnitParser(0).ParseValueAndUnit("1.25 m", value, unit);
  std::setlocale(LC_NUMERIC, "C");

  EXPECT_EQ(platform, "2,5"); // the locale really writes a comma
  EXPECT_EQ(typed, 2500);
  EXPECT_EQ(text, "2.50 kN");
  EXPECT_EQ(exact, "2500.");
  EXPECT_EQ(exponent, "2.50e-07 kN");
  EXPECT_EQ(read, 1);
  EXPECT_EQ(value, 1.25);
}

} // namespace
