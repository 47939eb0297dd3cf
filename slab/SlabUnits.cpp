#include "slab/SlabUnits.h"

#include <algorithm>
#include <cmath>

#include "foundation/NumString.h"
#include "slab/OrvnReportResults.h"

namespace {

const TUnitsType& Display(int q)
{
  return GetAppUnitTables().display[size_t(q)];
}

bool IsImperial(const std::string& length)
{
  return length == "ft" || length == "in";
}

} // namespace

int GetReadableDecimals(double magnitude, int least)
{
  magnitude = std::fabs(magnitude);
  if (!(magnitude > 0) || !std::isfinite(magnitude))
    return least;
  return std::clamp(2 - static_cast<int>(std::floor(std::log10(magnitude))), least,
                    std::max(least, kMaxReadableDecimals));
}

namespace {
std::string FormatAt(double value, int decimals, int least)
{
  // What rounds to nought even at these decimals prints as a plain zero.
  if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals))
    return FormatFixed(0, least);
  return FormatFixed(value, decimals);
}
} // namespace

std::string FormatReadable(double value, int least)
{
  if (!std::isfinite(value))
    return kUndefinedValueText;
  return FormatAt(value, GetReadableDecimals(value, least), least);
}

bool ReadAlike(double a, double b, int least)
{
  if (!std::isfinite(a) || !std::isfinite(b))
    return a == b;
  const int decimals = GetReadableDecimals(std::max(std::fabs(a), std::fabs(b)), least);
  return FormatAt(a, decimals, least) == FormatAt(b, decimals, least);
}

std::string FormatFixed(double value, int decimals)
{
  CNumString s;
  TNumFormat format;
  format.flags = NF_FIXED;
  format.decimals = static_cast<std::uint8_t>(decimals);
  std::string out;
  s.Format(out, &format, nullptr, &value);
  return out;
}

TUnitsType GetSmallLengthUnit(const TAppUnitTables& tables)
{
  const TUnitsType& length = tables.display[uqLength];
  if (length.symbol == "m")
    return TUnitsType("mm");
  if (length.symbol == "ft")
    return TUnitsType("in");
  return length;
}

TUnitsType GetSoilStressUnit(const TAppUnitTables& tables)
{
  const std::string& length = tables.display[uqLength].symbol;
  if (length == "m")
    return TUnitsType("MPa");
  if (IsImperial(length))
    return TUnitsType("psf");
  return tables.display[uqStress];
}

namespace {
TUnitsType PerWidth(const TUnitsType& value, const TUnitsType& length)
{
  if (length.factor == 0)
    return value;
  return TUnitsType(value.code, value.symbol + "/" + length.symbol, value.factor / length.factor);
}
} // namespace

TUnitsType GetPerWidthBaseUnit(int q)
{
  const TAppUnitTables& tables = GetAppUnitTables();
  return PerWidth(tables.base[size_t(q)], tables.base[uqLength]);
}

TUnitsType GetPerWidthUnit(int q)
{
  return PerWidth(Display(q), Display(uqLength));
}

double GetUnitFactor(const TUnitsType& base, const TUnitsType& display)
{
  return display.factor != 0 ? base.factor / display.factor : 1.0;
}

double GetUnitFactor(int q, const TUnitsType& display)
{
  return GetUnitFactor(GetAppUnitTables().base[size_t(q)], display);
}

double GetPerWidthFactor(int q)
{
  return GetUnitFactor(GetPerWidthBaseUnit(q), GetPerWidthUnit(q));
}

void GetSlabResultUnits(int component, int quantity, TUnitsType& base, TUnitsType& display)
{
  const TAppUnitTables& tables = GetAppUnitTables();
  base = display = TUnitsType();
  switch (component) {
  case kOrvnResultDZ:
    base = tables.base[uqLength];
    display = GetSmallLengthUnit();
    return;
  case kOrvnResultGroundStress:
    base = tables.base[uqStress];
    display = GetSoilStressUnit();
    return;
  case kOrvnResultMoment11:
  case kOrvnResultMoment22:
    base = GetPerWidthBaseUnit(uqMoment);
    display = GetPerWidthUnit(uqMoment);
    return;
  default:
    if (quantity >= 0 && quantity < kUnitQuantities) {
      base = tables.base[size_t(quantity)];
      display = tables.display[size_t(quantity)];
    }
  }
}
