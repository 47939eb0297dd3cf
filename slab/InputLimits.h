// What each input of the slab calculator accepts: the kind of value it
// measures and the range a real slab's value lies in. The pages and
// dialogs check what is typed against it, and Solve & Verify and the
// project reader check the whole model against the same ranges, so that an
// implausible value can be neither typed, nor solved, nor opened.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Units.h"

class TOrvnLoad;
class TOrvnModel;

enum class EOrvnInput {
  SlabX,
  SlabY,
  SoilWinkler,
  SoilStress,
  MudThickness,
  MudStrength,
  AggregateThickness,
  SpreadAngle,
  TopThickness,
  PierHeight,
  PierBar,
  Fck,
  Fctk,
  ConcreteGamma,
  Ecm,
  Fyk,
  SteelGamma,
  DeadLoad,
  LiveLoad,
  GridCols,
  GridRows,
  Friction,
  TopWire,
  TopSpacing,
  TopCover,
  BottomWire,
  BottomSpacing,
  BottomCover,
  LoadX,
  LoadY,
  LegSpacingX,
  LegSpacingY,
  TyreX,
  TyreY,
  LegLoad,
  WheelLoad,
  LegSide,
  WheelSpacingX,
  WheelSpacingY,
  LoadRows,
  LoadCols,
  MeshSize,
  SlendernessLimit,
  MaxSlenderness,
};

// What an input measures.
enum class EOrvnKind { Length, Force, Stress, DistributedLoad, Subgrade, Number, Count };

// The unit an input is shown in: the display length, the small length (mm
// beside m, in beside ft), wires and covers (mm, or in beside feet and
// inches), the display force and stress, soil pressures, the subgrade
// modulus (N/mm^3 beside m), distributed loads; or none.
enum class EOrvnShown {
  Length,
  SmallLength,
  WireLength,
  Force,
  Stress,
  SoilStress,
  Subgrade,
  DistributedLoad,
  None
};

struct TOrvnInputLimit {
  const char* name;    // as the window labels it
  const char* csaName; // the label with CSA A23.3, when it differs; else null
  EOrvnKind kind;
  EOrvnShown shown;
  // The plausible range in S.I. units (m, N, Pa, N/m³; counts and plain
  // numbers as they are). With `positive` zero is refused even where
  // `least` is 0.
  double least, most;
  bool positive;
};

const TOrvnInputLimit& GetInputLimit(EOrvnInput input);
// The input's name under the design standard `standard`.
std::string GetInputName(EOrvnInput input, int standard);
// The unit `shown` stands for, from the display tables and the unit of
// distributed loads.
TUnitsType GetShownUnit(EOrvnShown shown, const TAppUnitTables& tables, const TUnitsType& distributedLoad);
// True when `value` (S.I. units) lies in the input's range.
bool IsPlausibleInput(EOrvnInput input, double value);

// A text typed into the field of `input`, whose value is held in `base`
// and shown in `display` (both empty for plain numbers and counts): a
// number in the display unit, or one with a unit of the field's kind, or
// an arithmetic expression of them.
struct TOrvnTypedInput {
  bool ok = false;
  double value = 0;    // in `base`
  std::string refusal; // why not, naming the field and what it accepts
  std::string text;    // what was read: the typed text, a decimal comma as a point
};
TOrvnTypedInput ReadTypedInput(EOrvnInput input, int standard, std::string_view typed, const TUnitsType& base,
                               const TUnitsType& display);

// The first value of the model that no field would take, with its name,
// its value in the unit its field shows and what the program accepts;
// empty when every value is plausible. Only what the analysis uses is
// looked at: the chosen soil, concrete and steel and the user-editable
// ones, layers, piers and meshes that are on, every concentrated load.
std::string CheckModelInputs(const TOrvnModel& model, const TAppUnitTables& tables,
                             const TUnitsType& distributedLoad);

// A concentrated load that does not stand wholly on the slab (its leg
// base plates or tyre prints, `TOrvnLoad::GetStandingRect`): its list (0
// racks, 1 wheel loads), its place in that list, whether no part of it is
// on the slab, and how far past the slab's edge it reaches (m). The
// analysis cannot put on the slab a load that does not stand on it.
struct TOrvnLoadOffSlab {
  int list = 0;
  size_t index = 0;
  bool wholly = false;
  double beyond = 0;
};
std::vector<TOrvnLoadOffSlab> FindLoadsOffSlab(const TOrvnModel& model);
// The same in words, a load a line, lengths in the display length of
// `tables` ("Rack 2 lies partly off the slab, reaching 0.7 m past its
// edge."); empty when every load stands on the slab.
std::string DescribeLoadsOffSlab(const TOrvnModel& model, const TAppUnitTables& tables);

// Values that bound one another: each wire mesh on lies within the top
// slab under its cover, and both, when on, one over the other (Eurocode
// 2, where covers count); a rack leg's base plate fits between the legs
// and on the slab; a tyre fits between the wheels beside it. The first pair that does not fit, naming
// the fields, their values in the units the fields show and why; empty
// when all fit. With `input` given only the pairs that hold it are looked
// at.
std::string CheckInputPairs(const TOrvnModel& model, const TAppUnitTables& tables,
                            std::optional<EOrvnInput> input = {});
// The same for one concentrated load of the model, or one being edited;
// `owner` says whose values they are (" of rack 2"), or is empty.
std::string CheckLoadPairs(const TOrvnLoad& load, const TOrvnModel& model, const TAppUnitTables& tables,
                           const std::string& owner = {});
