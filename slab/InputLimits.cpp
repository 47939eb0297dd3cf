/*
 * Guards the numeric inputs of a slab model with one table that gives each input its name, kind,
 * shown unit and range. ReadTypedInput takes typed text through that table to a value, and
 * CheckModelInputs holds the values already in a model against the same ranges. CheckInputPairs
 * and CheckLoadPairs compare fields with one another, while FindLoadsOffSlab and
 * DescribeLoadsOffSlab report loads that reach past the slab. Ranges and comparisons are in S.I.
 * units; a field's own unit enters when text is read or a message is written. The checks answer
 * with text, empty when there is nothing to refuse.
 */
#include "slab/InputLimits.h"

#include <algorithm>

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "foundation/NumberText.h"
#include "slab/Load.h"
#include "slab/Model.h"
#include "slab/Section.h"
#include "slab/SlabUnits.h"
#include "slab/TypedNumbers.h"

namespace {

using K = EOrvnKind;
using S = EOrvnShown;

// In the order of EOrvnInput. The ranges hold every slab the program is
// meant for, with room to spare; what lies outside them is a slip of the
// finger or of the unit (0.0762 typed where millimetres are asked).
const std::array<TOrvnInputLimit, 44> kLimits{{
    {"Slab Dimension X", nullptr, K::Length, S::Length, 1, 1000, true},
    {"Slab Dimension Y", nullptr, K::Length, S::Length, 1, 1000, true},
    {"Soil Winkler", "k-Value", K::Subgrade, S::Subgrade, 1e6, 1e9, true},
    {"Allow. Soil Stress", nullptr, K::Stress, S::SoilStress, 1e4, 1e7, true},
    {"Concrete Mud Slab Thickness", nullptr, K::Length, S::SmallLength, 0.02, 1, true},
    {"Concrete Mud Slab strength", nullptr, K::Stress, S::Stress, 1e6, 1e8, true},
    {"Compacted Aggregate Subbase Thickness", nullptr, K::Length, S::SmallLength, 0.02, 2, true},
    {"Compacted Aggregate Subbase Angle (degrees)", nullptr, K::Number, S::None, 10, 90, true},
    {"Conc. Min. thickness (t)", nullptr, K::Length, S::SmallLength, TOrvnSection::kMinTopThickness, 1, true},
    {"Lunetta Height", nullptr, K::Length, S::Length, 0.05, 3, true},
    {"Lunetta bar diameter", nullptr, K::Length, S::SmallLength, 0.004, 0.04, true},
    {"f'c", nullptr, K::Stress, S::Stress, 5e6, 1.2e8, true},
    {"Flex.Streng.", nullptr, K::Stress, S::Stress, 5e5, 1e7, true},
    {"\xCE\xB3"
     "c",
     "F.S. flex.", K::Number, S::None, 1, 5, true},
    {"Ec", nullptr, K::Stress, S::Stress, 5e9, 1e11, true},
    {"f's", nullptr, K::Stress, S::Stress, 2e8, 1e9, true},
    {"\xCE\xB3"
     "s",
     "\xCF\x86"
     "s",
     K::Number, S::None, 1, 5, true},
    {"Sup. imposed Dead load", nullptr, K::DistributedLoad, S::DistributedLoad, 0, 2e5, false},
    {"Live Load", nullptr, K::DistributedLoad, S::DistributedLoad, 0, 2e5, false},
    {"Nx", nullptr, K::Count, S::None, 1, 10, true},
    {"Ny", nullptr, K::Count, S::None, 1, 10, true},
    {"Subgrade friction", nullptr, K::Number, S::None, 0, 5, false},
    {"Wire Mesh Top Diameter", "Wire Mesh Diameter", K::Length, S::WireLength, 0.002, 0.025, true},
    {"Wire Mesh Top Wire spacing", "Wire Mesh Wire spacing", K::Length, S::WireLength, 0.05, 1, true},
    {"Top cover", nullptr, K::Length, S::WireLength, 0, 0.2, false},
    {"Wire Mesh Bottom Diameter", nullptr, K::Length, S::WireLength, 0.002, 0.025, true},
    {"Wire Mesh Bottom Wire spacing", nullptr, K::Length, S::WireLength, 0.05, 1, true},
    {"Bottom cover", nullptr, K::Length, S::WireLength, 0, 0.2, false},
    {"Origin X", nullptr, K::Length, S::Length, -1000, 1000, false},
    {"Origin Y", nullptr, K::Length, S::Length, -1000, 1000, false},
    {"Leg distance Cx", nullptr, K::Length, S::Length, 0.1, 50, true},
    {"Leg distance Cy", nullptr, K::Length, S::Length, 0.1, 50, true},
    {"Tyre dimensions Tx", nullptr, K::Length, S::Length, 0.01, 2, true},
    {"Tyre dimensions Ty", nullptr, K::Length, S::Length, 0.01, 2, true},
    {"Leg load", nullptr, K::Force, S::Force, 0, 2e6, true},
    {"Single Wheel load", nullptr, K::Force, S::Force, 0, 2e6, true},
    {"Leg side", nullptr, K::Length, S::Length, 0.01, 2, true},
    {"Wheel spacing Dy", nullptr, K::Length, S::Length, 0.05, 50, true},
    {"Wheel spacing Dx", nullptr, K::Length, S::Length, 0.05, 50, true},
    {"Row", nullptr, K::Count, S::None, 1, 1000, true},
    {"Col.", nullptr, K::Count, S::None, 1, 1000, true},
    {"Mesh Edge Length", nullptr, K::Length, S::Length, 0.001, 10, true},
    {"Limit slenderness for Lunetta buckling", nullptr, K::Number, S::None, 1, 500, true},
    {"Max slenderness for Lunetta buckling", nullptr, K::Number, S::None, 1, 500, true},
}};
// Catches a row added or dropped, but not two rows swapped: GetInputLimit picks a row by the
// enumerator's value, so the order must be kept by hand. MaxSlenderness must stay the last
// enumerator for the count to mean anything.
static_assert(kLimits.size() == size_t(EOrvnInput::MaxSlenderness) + 1);

// The dimension code of a kind's units; 0 for plain numbers and counts.
int KindCode(EOrvnKind kind)
{
  // Stress and distributed load share a code, both being force per area, so a unit of either is
  // taken in both kinds of field. The 0 of plain numbers makes ReadTypedInput refuse any typed
  // unit that has a dimension code.
  switch (kind) {
  case K::Length:
    return 0x8889;
  case K::Force:
    return 0x8699;
  case K::Stress:
  case K::DistributedLoad:
    return 0x8697;
  case K::Subgrade:
    return 0x8696;
  default:
    return 0;
  }
}

// The article is part of the text because it goes straight into sentences, both in the accepted
// range and in "is a mass, not a length".
const char* KindText(EOrvnKind kind)
{
  switch (kind) {
  case K::Length:
    return "a length";
  case K::Force:
    return "a force";
  case K::Stress:
    return "a stress";
  case K::DistributedLoad:
    return "a distributed load";
  case K::Subgrade:
    return "a subgrade modulus";
  case K::Count:
    return "a whole number";
  default:
    return "a number";
  }
}

// What a typed unit measures.
const char* UnitKindText(int code)
{
  // Lists kinds that no field takes, such as an area or a mass, so that a refusal can say what was
  // typed instead of what was asked.
  static const struct {
    int code;
    const char* text;
  } kinds[] = {{0x8889, "a length"},
               {0x8699, "a force"},
               {0x8697, "a pressure"},
               {0x8696, "a subgrade modulus"},
               {0x888a, "an area"},
               {0x888b, "a volume"},
               {0x888c, "a second moment of area"},
               {0x869a, "a moment"},
               {0x8898, "a mass"},
               {0x8988, "a time"}};
  for (const auto& kind : kinds)
    if (kind.code == code)
      return kind.text;
  return "a value of another kind";
}

// Four significant figures.
std::string FormatNumber(double v)
{
  // Must come before the logarithm below: converting an infinite or NaN result to int is
  // undefined.
  if (!std::isfinite(v))
    return std::isnan(v) ? "not a number" : v > 0 ? "infinite" : "minus infinite";
  // The zeros after the point a reader does not need.
  const auto trimmed = [](std::string digits) {
    // Without a point the zeros count: "100" must not shrink to "1". With one, "20.00" goes to
    // "20." and then to "20".
    if (digits.find('.') != std::string::npos) {
      while (digits.back() == '0')
        digits.pop_back();
      if (digits.back() == '.')
        digits.pop_back();
    }
    return digits;
  };
  const double a = std::fabs(v);
  // Very large and very small values go to exponent form; zero is kept out because it would pass
  // the test for small ones.
  if (a != 0 && (a >= 1e9 || a < 1e-6)) {
    const std::string text = WriteExponent(v, 3, 1);
    // The mantissa is trimmed apart from the exponent, whose own closing zeros, as in a power of
    // ten or twenty, must stay.
    const size_t e = text.find('e');
    return trimmed(text.substr(0, e)) + text.substr(e);
  }
  // Decimals follow from the leading digit's place. For 0.0762 the floor of the logarithm is -2,
  // giving 5 decimals and "0.07620", trimmed to "0.0762"; for 20 it is 1, giving 2 decimals. From
  // 1000 up no decimals are left, so 12345 keeps all its five figures.
  const int decimals = a == 0 ? 0 : std::max(0, 3 - int(std::floor(std::log10(a))));
  const std::string text = trimmed(WriteFixed(v, decimals));
  // Negative zero would otherwise show its sign.
  return text == "-0" ? "0" : text;
}

// The factor is the S.I. value of one unit. A factor of 0 counts as 1, so callers may divide by
// the result and such a value passes unscaled.
double UnitFactor(const TUnitsType& unit)
{
  return unit.factor != 0 ? unit.factor : 1;
}

// A value in S.I. units as the field shows it: "20 mm", "1.5".
std::string Shown(double si, const TUnitsType& display)
{
  const std::string number = FormatNumber(si / UnitFactor(display));
  return display.symbol.empty() ? number : number + " " + display.symbol;
}

// Builds the end of a refusal, such as "a length from ... to ...", in the unit of the field, so
// that the user can type either end as it is read there.
std::string DescribeAccepted(const TOrvnInputLimit& limit, const TUnitsType& display)
{
  // The ends in round numbers of the field's unit, inside the range so
  // that each is taken as typed.
  const double factor = UnitFactor(display);
  // Rounding happens in the field's unit, where the digits are read; the result is multiplied back
  // because Shown expects S.I. units.
  const auto end = [&](double si, bool lower) {
    return Shown(RoundInwards(si / factor, lower) * factor, display);
  };
  const std::string kind = KindText(limit.kind);
  // A least value of 0 in a field that must be positive, such as "Leg load", cannot be given as
  // the lower end, since RangeRefusal turns zero down.
  if (limit.positive && limit.least <= 0)
    return kind + " greater than zero, at most " + end(limit.most, false);
  return kind + " from " + end(limit.least, true) + " to " + end(limit.most, false);
}

// Why a value in S.I. units is refused, or empty. `shown` is how the value
// reads in the field's unit, for the range's refusal.
std::string RangeRefusal(const TOrvnInputLimit& limit, double si, const std::string& shown)
{
  // Written as a negation so that NaN, which compares false with everything, is refused too.
  if (limit.positive && !(si > 0))
    return "The value must be greater than zero.";
  // Meant for fields that may be zero, such as the dead load. The origins, whose range starts at
  // -1000, pass on to the range test.
  if (limit.least >= 0 && si < 0)
    return "The value must not be negative.";
  // Room for the round-off of a conversion between units.
  const double slack = 1e-9;
  // Negated for NaN as above. The slack is relative to each end: at 1000 m it lets 0.000001 m
  // through, at an end of 0 nothing.
  if (!(si >= limit.least - slack * std::fabs(limit.least) &&
        si <= limit.most + slack * std::fabs(limit.most)))
    return shown.empty() ? "It is outside the plausible range."
                         : "It is " + shown + ", outside the plausible range.";
  return {};
}

// Every digit of a value, in fixed notation: read again, the same value.
std::string WriteExact(double v)
{
  // Without a precision, to_chars writes the fewest digits that read back as the same double.
  // Fixed notation needs 309 digits for the largest double and under 350 characters for the
  // smallest, so 400 hold every finite value.
  char text[400];
  const auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
  return written.ec == std::errc() ? std::string(text, written.ptr) : FormatNumber(v);
}

// The casts matter for bytes above 127, as in UTF-8 text: isspace is undefined for a negative
// char. Blank text gives an empty string, which ReadTypedInput uses to spot an empty field.
std::string Trimmed(std::string_view text)
{
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
    ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
    --end;
  return std::string(text.substr(begin, end - begin));
}

// An optional sign and digits only.
bool ReadWholeNumber(const std::string& text, double& value)
{
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  // A sign alone is no number. Twelve characters at most keep the value well inside long long, so
  // strtoll cannot overflow, and exact as a double.
  if (i == text.size() || text.size() > 12)
    return false;
  // strtoll stops quietly at the first character it cannot read and would take "3.5" as 3, so
  // anything but digits is refused first.
  for (size_t k = i; k < text.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(text[k])))
      return false;
  value = double(std::strtoll(text.c_str(), nullptr, 10));
  return true;
}

} // namespace

// No bounds check: the argument must be one of the enumerators. The reference points into the
// constant table, so it may be kept.
const TOrvnInputLimit& GetInputLimit(EOrvnInput input)
{
  return kLimits[size_t(input)];
}

// The CSA name is used where the table has one: the top wire's diameter is then "Wire Mesh
// Diameter", without "Top". Other fields keep their common name.
std::string GetInputName(EOrvnInput input, int standard)
{
  const TOrvnInputLimit& limit = GetInputLimit(input);
  return standard == kStandardCSA && limit.csaName ? limit.csaName : limit.name;
}

TUnitsType GetShownUnit(EOrvnShown shown, const TAppUnitTables& tables, const TUnitsType& distributedLoad)
{
  const std::string& length = tables.display[uqLength].symbol;
  switch (shown) {
  case S::Length:
    return tables.display[uqLength];
  case S::SmallLength:
    return GetSmallLengthUnit(tables);
  case S::WireLength:
    // Wires and covers read in millimetres whenever lengths are shown in m, cm or mm, and in
    // inches with any other length unit.
    return TUnitsType(length == "m" || length == "cm" || length == "mm" ? "mm" : "in");
  case S::Force:
    return tables.display[uqForce];
  case S::Stress:
    return tables.display[uqStress];
  case S::SoilStress:
    return GetSoilStressUnit(tables);
  case S::Subgrade:
    // The metre alone brings N/mm^3; with cm or mm the table's own subgrade unit stands.
    return length == "m" ? TUnitsType("N/mm^3") : tables.display[uqSubgrade];
  case S::DistributedLoad:
    return distributedLoad;
  default:
    return TUnitsType();
  }
}

// Takes the value in S.I. units. The text of the refusal is thrown away, so the shown value may be
// left empty.
bool IsPlausibleInput(EOrvnInput input, double value)
{
  return RangeRefusal(GetInputLimit(input), value, {}).empty();
}

// Goes from text to number, from number to S.I. units, and then to the range; a failure at any
// stage leaves through `refuse` with the value 0. On success the value comes back in `base` units,
// along with the text taken: the typed one trimmed and with its decimal commas read, or a new one
// where the value was moved to an end of the range.
TOrvnTypedInput ReadTypedInput(EOrvnInput input, int standard, std::string_view typed, const TUnitsType& base,
                               const TUnitsType& display)
{
  const TOrvnInputLimit& limit = GetInputLimit(input);
  const std::string name = GetInputName(input, standard);
  const std::string quoted = name + ": \"" + std::string(typed) + "\" ";
  // Each refusal gets a second line with the accepted range, so the reasons passed in need not
  // mention it.
  const auto refuse = [&](const std::string& why) {
    return TOrvnTypedInput{false, 0, why + "\nEnter " + DescribeAccepted(limit, display) + ".", {}};
  };
  if (Trimmed(typed).empty())
    return refuse(name + " is empty.");
  const std::optional<std::string> pointed = ReadDecimalCommas(Trimmed(typed));
  if (!pointed)
    return refuse(quoted + "is not a number. " + kDecimalPointHint);
  const std::string& text = *pointed;
  std::string taken = text;

  double number = 0, si = 0;
  // Counts bypass the unit parser, so "3 m" is refused as no whole number rather than read as a
  // length.
  if (limit.kind == K::Count) {
    if (!ReadWholeNumber(text, number))
      return refuse(quoted + "is not a whole number.");
    si = number;
  } else {
    TUnitParser parser(1);
    parser.SetSilent(true);
    TUnitsType unit;
    if (!parser.ParseValueAndUnit(text, number, unit) || !std::isfinite(number))
      return refuse(quoted + "is not a number.");
    // A number without a unit passes here. With one, the dimension must match the field's: a mass
    // typed for a length is refused with both kinds named.
    if (!unit.IsEmpty() && unit.code != KindCode(limit.kind))
      return refuse(quoted + "is " + UnitKindText(unit.code) + ", not " + KindText(limit.kind) + ".");
    // A typed unit wins over the field's: a bare 20 in a millimetre field is 0.02 m, while 20
    // followed by another length unit is scaled by that unit.
    const double factor = UnitFactor(unit.IsEmpty() ? display : unit);
    si = number * factor;
    // A number typed as the field shows it stands for what rounds to it:
    // at a range's end, for the end itself.
    const double slack = GetTypedHalfDigit(text) * factor;
    // The slab's largest side, 1000 m, is 3280.84 ft and shows as "3281" in feet. Typed back, that
    // is 1000.05 m, over the end by less than half its last digit (0.15 m), so it is taken as 1000
    // m. Without this a field could refuse the value it shows itself.
    const bool low = si < limit.least && si >= limit.least - slack;
    if (low || (si > limit.most && si <= limit.most + slack)) {
      si = low ? limit.least : limit.most;
      // The new text is in the field's unit and names none, whichever unit was typed, so reading
      // it again gives the end of the range.
      taken = WriteExact(si / UnitFactor(display));
    }
  }
  // For a field with a unit the refusal repeats the value as the field reads it, which lays a slip
  // of unit bare: 20 m typed in a millimetre field comes back as "20000 mm". A plain number would
  // just be repeated.
  const bool unitless = limit.kind == K::Count || limit.kind == K::Number;
  const std::string why = RangeRefusal(limit, si, unitless ? std::string() : Shown(si, display));
  if (!why.empty())
    return refuse(quoted + "is not accepted. " + why);
  return TOrvnTypedInput{true, si / UnitFactor(base), {}, taken};
}

// Gathers the values in S.I. units first and tests them afterwards, so the message is for the
// first bad one in the order of the add calls. Parts that are switched off are left out, so a
// stale value there does not hold up the model.
std::string CheckModelInputs(const TOrvnModel& model, const TAppUnitTables& tables,
                             const TUnitsType& distributedLoad)
{
  struct SValue {
    EOrvnInput input;
    double si;
    std::string owner; // whose value it is, when the name alone does not say
  };
  std::vector<SValue> values;
  const auto add = [&values](EOrvnInput input, double si, std::string owner = {}) {
    values.push_back({input, si, std::move(owner)});
  };
  using I = EOrvnInput;
  const TOrvnArea& area = model.Area;
  add(I::SlabX, area.SizeX);
  add(I::SlabY, area.SizeY);
  const TSoilCatalogue& soils = GetSoilCatalogue();
  // Checks the chosen soil and those the user defined, chosen or not; the remaining catalogue
  // entries are passed over. Concretes and steels below follow the same rule.
  for (size_t i = 0; i < soils.size(); ++i)
    if (int(i) == area.SoilIndex || soils[i]->IsUser) {
      const std::string owner = " of the soil \"" + soils[i]->Name + "\"";
      add(I::SoilWinkler, soils[i]->Winkler, owner);
      add(I::SoilStress, soils[i]->AllowableStress, owner);
    }
  if (area.MudSlabActive) {
    add(I::MudThickness, area.MudSlabThickness);
    add(I::MudStrength, area.MudSlabStrength);
  }
  if (area.AggregateActive) {
    add(I::AggregateThickness, area.AggregateThickness);
    add(I::SpreadAngle, area.SpreadAngle);
  }
  // The covers are checked here under every standard, unlike in CheckInputPairs, which leaves them
  // out for CSA.
  if (model.Section) {
    add(I::TopThickness, model.Section->TopThickness);
    add(I::TopCover, model.Section->TopCover);
    add(I::BottomCover, model.Section->BottomCover);
  }
  if (model.Lunetta.Present) {
    add(I::PierHeight, model.Lunetta.Height);
    // The bar counts for a reinforced pier alone. Its diameter is kept in millimetres, so 12
    // becomes 0.012 m before it meets the range.
    if (model.Lunetta.Flags & TOrvnLunettaPart::kReinforced)
      add(I::PierBar, model.Lunetta.BarDiameter / 1000.0);
  }
  // With no standard there are no materials to check, and the rest of the model is still tested.
  if (const TOrvnStandard* standard = model.GetStandard()) {
    for (size_t i = 0; i < standard->Concretes.size(); ++i) {
      const TOrvnConcrete& c = *standard->Concretes[i];
      if (int(i) != standard->ConcreteIndex && !c.IsUser)
        continue;
      const std::string owner = " of the concrete \"" + c.Name + "\"";
      add(I::Fck, c.Fck, owner);
      add(I::Fctk, c.Fctk, owner);
      add(I::ConcreteGamma, c.Gamma, owner);
      add(I::Ecm, c.Ecm, owner);
    }
    for (size_t i = 0; i < standard->Steels.size(); ++i) {
      const TOrvnSteel& s = *standard->Steels[i];
      if (int(i) != standard->SteelIndex && !s.IsUser)
        continue;
      const std::string owner = " of the steel \"" + s.Name + "\"";
      add(I::Fyk, s.Fyk, owner);
      // CSA A23.3 factors every steel alike; the steel's own factor is unused.
      if (model.Standard != kStandardCSA)
        add(I::SteelGamma, s.Gamma, owner);
    }
  }
  add(I::DeadLoad, model.DeadLoad);
  add(I::LiveLoad, model.LiveLoad);
  add(I::GridCols, area.Grid.Cols);
  add(I::GridRows, area.Grid.Rows);
  add(I::Friction, model.SubgradeFriction);
  if (model.TopNet.Active) {
    // Diameters of the nets are in millimetres but their spacings in metres, so just the diameter
    // is divided.
    add(I::TopWire, model.TopNet.Diameter / 1000);
    add(I::TopSpacing, model.TopNet.Spacing);
  }
  if (model.BottomNet.Active) {
    add(I::BottomWire, model.BottomNet.Diameter / 1000);
    add(I::BottomSpacing, model.BottomNet.Spacing);
  }
  // An entry of another type is skipped yet still counted, so the number in a message is the
  // load's place in its list, as in DescribeLoadsOffSlab.
  for (size_t i = 0; i < model.Loads[TOrvnModel::kRackList].size(); ++i) {
    const auto* rack = dynamic_cast<const TOrvnRack*>(model.Loads[TOrvnModel::kRackList][i].get());
    if (!rack)
      continue;
    const std::string owner = " of rack " + std::to_string(i + 1);
    add(I::LegSpacingX, rack->LegSpacingX, owner);
    add(I::LegSpacingY, rack->LegSpacingY, owner);
    add(I::LegLoad, rack->LegLoad, owner);
    add(I::LegSide, rack->LegSide, owner);
    add(I::LoadRows, rack->BayRows, owner);
    add(I::LoadCols, rack->BayCols, owner);
  }
  for (size_t i = 0; i < model.Loads[TOrvnModel::kWheelList].size(); ++i) {
    const auto* wheel = dynamic_cast<const TOrvnConcentrated*>(model.Loads[TOrvnModel::kWheelList][i].get());
    if (!wheel)
      continue;
    const std::string owner = " of fork-lift load " + std::to_string(i + 1);
    add(I::TyreX, wheel->TyreX, owner);
    add(I::TyreY, wheel->TyreY, owner);
    add(I::WheelLoad, wheel->WheelLoad, owner);
    add(I::WheelSpacingX, wheel->WheelSpacingX, owner);
    add(I::WheelSpacingY, wheel->WheelSpacingY, owner);
    add(I::LoadRows, wheel->WheelRows, owner);
    add(I::LoadCols, wheel->WheelCols, owner);
  }
  if (!model.AutoMeshSize)
    add(I::MeshSize, model.MeshSize);
  add(I::SlendernessLimit, model.SlendernessLimit);
  add(I::MaxSlenderness, model.MaxSlenderness);

  for (const SValue& v : values) {
    const TOrvnInputLimit& limit = GetInputLimit(v.input);
    if (IsPlausibleInput(v.input, v.si))
      continue;
    const TUnitsType display = GetShownUnit(limit.shown, tables, distributedLoad);
    // The owner texts start with a space because they are joined directly to the name, as in "Leg
    // side of rack 2 is 3 m".
    return GetInputName(v.input, model.Standard) + v.owner + " is " + Shown(v.si, display) +
           "; the program accepts " + DescribeAccepted(limit, display) + ".";
  }
  return {};
}

// Lists racks first, then fork-lift loads, each in list order; the index kept is from 0.
std::vector<TOrvnLoadOffSlab> FindLoadsOffSlab(const TOrvnModel& model)
{
  std::vector<TOrvnLoadOffSlab> off;
  const T2DRect slab = model.Area.GetRect();
  for (int list : {TOrvnModel::kRackList, TOrvnModel::kWheelList}) {
    const auto& loads = model.Loads[size_t(list)];
    for (size_t i = 0; i < loads.size(); ++i) {
      // 0 means the load stands within the slab and 2 that it is wholly off; any other answer is
      // reported as partly off.
      const int place = loads[i]->ClassifyInArea(slab);
      if (place == 0)
        continue;
      T2DRect rect;
      loads[i]->GetStandingRect(rect);
      // The largest overhang over the four edges. With the slab from 0 to 10 m and a load from 9
      // to 12 m along x, the right edge gives 2 and the left -9, so 2 m is kept. The 0.0 keeps the
      // result from going negative.
      const double beyond =
          std::max({slab.x1 - rect.x1, rect.x2 - slab.x2, slab.y1 - rect.y1, rect.y2 - slab.y2, 0.0});
      off.push_back({list, i, place == 2, beyond});
    }
  }
  return off;
}

// One line for each load, with no newline at the end; empty when every load stands on the slab.
// Numbers count from 1, separately for racks and fork-lift loads.
std::string DescribeLoadsOffSlab(const TOrvnModel& model, const TAppUnitTables& tables)
{
  std::string text;
  for (const TOrvnLoadOffSlab& load : FindLoadsOffSlab(model)) {
    if (!text.empty())
      text += "\n";
    text += (load.list == TOrvnModel::kRackList ? "Rack " : "Fork-lift load ") +
            std::to_string(load.index + 1) + " lies " + (load.wholly ? "wholly" : "partly") +
            " off the slab, reaching " + Shown(load.beyond, tables.display[uqLength]) + " past its edge.";
  }
  return text;
}

namespace {

// Fields whose values together may not pass another field's: the parts
// added up against the bound, and what would go wrong.
struct TInputBound {
  std::vector<std::pair<EOrvnInput, double>> parts; // S.I. units
  // Its shown unit also serves for the sum of the parts, so parts and bound must measure the same
  // thing.
  EOrvnInput bound;
  double limit;
  // Closes the message after a colon, so it is a clause without a full stop. The pointer is not
  // owned; string literals are passed.
  const char* why;
  std::string owner;
};

// Gives, for one part, "Leg side 0.5 m of rack 1 is more than the Leg distance Cx of 0.4 m: ...".
// Several parts are joined by commas and a last "and", followed by their sum.
std::string DescribeBound(const TInputBound& b, const TOrvnModel& model, const TAppUnitTables& tables)
{
  const auto shown = [&](EOrvnInput input, double si) {
    // An empty unit will do for distributed loads because every bound built here compares lengths.
    return Shown(si, GetShownUnit(GetInputLimit(input).shown, tables, TUnitsType()));
  };
  const auto name = [&](EOrvnInput input) { return GetInputName(input, model.Standard); };
  std::string text;
  double sum = 0;
  for (size_t i = 0; i < b.parts.size(); ++i) {
    const auto& [input, si] = b.parts[i];
    text += (i == 0                    ? ""
             : i + 1 == b.parts.size() ? " and "
                                       : ", ") +
            name(input) + " " + shown(input, si) + (i == 0 ? b.owner : "");
    sum += si;
  }
  text += b.parts.size() > 1 ? " together take " + shown(b.bound, sum) + ", more than" : " is more than";
  return text + " the " + name(b.bound) + " of " + shown(b.bound, b.limit) + ": " + b.why + ".";
}

// Appends the bounds of one load; a type other than these two adds none. A rack's base plate is
// held against both leg distances and both sides of the slab.
void AddLoadBounds(const TOrvnLoad& load, const TOrvnModel& model, const std::string& owner,
                   std::vector<TInputBound>& bounds)
{
  using I = EOrvnInput;
  if (const auto* rack = dynamic_cast<const TOrvnRack*>(&load)) {
    const char* overlap = "the base plates of neighbouring legs would overlap";
    const char* slab = "the base plate would be larger than the slab";
    bounds.push_back({{{I::LegSide, rack->LegSide}}, I::LegSpacingX, rack->LegSpacingX, overlap, owner});
    bounds.push_back({{{I::LegSide, rack->LegSide}}, I::LegSpacingY, rack->LegSpacingY, overlap, owner});
    bounds.push_back({{{I::LegSide, rack->LegSide}}, I::SlabX, model.Area.SizeX, slab, owner});
    bounds.push_back({{{I::LegSide, rack->LegSide}}, I::SlabY, model.Area.SizeY, slab, owner});
  } else if (const auto* wheel = dynamic_cast<const TOrvnConcentrated*>(&load)) {
    const char* overlap = "the tyres of neighbouring wheels would overlap";
    // Tyres can overlap along an axis only if there is a second wheel on it, so the spacing of a
    // single column or row is not compared.
    if (wheel->WheelCols > 1)
      bounds.push_back({{{I::TyreX, wheel->TyreX}}, I::WheelSpacingX, wheel->WheelSpacingX, overlap, owner});
    if (wheel->WheelRows > 1)
      bounds.push_back({{{I::TyreY, wheel->TyreY}}, I::WheelSpacingY, wheel->WheelSpacingY, overlap, owner});
  }
}

// Returns the message of the first bound passed, so the order in which bounds were added decides
// what the user sees. With `input` given, a bound counts when that field is its limit or one of
// its parts.
std::string FirstBeyond(const std::vector<TInputBound>& bounds, const TOrvnModel& model,
                        const TAppUnitTables& tables, std::optional<EOrvnInput> input)
{
  for (const TInputBound& b : bounds) {
    double sum = 0;
    // Starts true when no input is given, and the test in the loop then stops before it reads the
    // empty optional.
    bool holds = !input || b.bound == *input;
    for (const auto& [part, si] : b.parts) {
      sum += si;
      holds = holds || part == *input;
    }
    // Room for the round-off of a conversion between units.
    if (holds && sum > b.limit * (1 + 1e-9))
      return DescribeBound(b, model, tables);
  }
  return {};
}

} // namespace

// Adds the bounds of the meshes first, then racks, then fork-lift loads, and reports the first one
// passed. An `input` narrows this to the bounds that field takes part in.
std::string CheckInputPairs(const TOrvnModel& model, const TAppUnitTables& tables,
                            std::optional<EOrvnInput> input)
{
  using I = EOrvnInput;
  std::vector<TInputBound> bounds;
  // The covers count with Eurocode 2 only: CSA A23.3 hides them.
  if (model.Section && model.Standard != kStandardCSA) {
    const TOrvnSection& section = *model.Section;
    const double t = section.TopThickness;
    const char* within = "the mesh would not lie within the top slab";
    // Diameters go from millimetres to metres here to be added to the covers.
    const double top = model.TopNet.Diameter / 1000, bottom = model.BottomNet.Diameter / 1000;
    // Each mesh is tried alone before both together, so a mesh that does not fit by itself is
    // named with its own two fields. Covers of 30 mm and wires of 8 mm take 38 mm each, which a 70
    // mm top slab holds, but together 76 mm, which it does not.
    if (model.TopNet.Active)
      bounds.push_back(
          {{{I::TopCover, section.TopCover}, {I::TopWire, top}}, I::TopThickness, t, within, {}});
    if (model.BottomNet.Active)
      bounds.push_back(
          {{{I::BottomCover, section.BottomCover}, {I::BottomWire, bottom}}, I::TopThickness, t, within, {}});
    // Both meshes lie one over the other, each under its own cover: the
    // wires may touch, no more.
    if (model.TopNet.Active && model.BottomNet.Active)
      bounds.push_back({{{I::TopCover, section.TopCover},
                         {I::TopWire, top},
                         {I::BottomWire, bottom},
                         {I::BottomCover, section.BottomCover}},
                        I::TopThickness,
                        t,
                        "the two meshes would not fit one over the other within the top slab",
                        {}});
  }
  for (size_t i = 0; i < model.Loads[TOrvnModel::kRackList].size(); ++i)
    AddLoadBounds(*model.Loads[TOrvnModel::kRackList][i], model, " of rack " + std::to_string(i + 1), bounds);
  for (size_t i = 0; i < model.Loads[TOrvnModel::kWheelList].size(); ++i)
    AddLoadBounds(*model.Loads[TOrvnModel::kWheelList][i], model,
                  " of fork-lift load " + std::to_string(i + 1), bounds);
  return FirstBeyond(bounds, model, tables, input);
}

// Checks one load against its own fields and the slab of the model; it need not be in the model's
// lists. The mesh bounds are left out. `owner` is put straight after the first value, so it needs
// its leading space.
std::string CheckLoadPairs(const TOrvnLoad& load, const TOrvnModel& model, const TAppUnitTables& tables,
                           const std::string& owner)
{
  std::vector<TInputBound> bounds;
  AddLoadBounds(load, model, owner, bounds);
  return FirstBeyond(bounds, model, tables, {});
}
