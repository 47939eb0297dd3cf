/*
 * Turns four unit indices of a solver model into the application's base and display unit tables.
 * Length and force are settled first, because the base stress, moment, area and volume units are
 * built from their symbols. The conversion factors come last, once both tables are filled.
 */
#include "filters/ModelUnits.h"

#include "platform/core/MessageSink.h"

namespace {

// Valid codes run from 0 to size - 1, so an empty list refuses every code.
bool Inside(int code, const std::vector<std::string>& names)
{
  return code >= 0 && code < int(names.size());
}

int Refuse(const char* message)
{
  ShowMessage(message, Platform::MB_OK);
  return 0;
}

} // namespace

int ApplyModelUnits(TAppUnitTables& tables, const int units[4], const SModelUnitSymbols& symbols,
                    TUnitsType* stress)
{
  if (units[0] == -1) {
    ShowMessage("Il modello non definisce unit\u00e0 di misura:\nsaranno utilizzate quelle impostate",
                Platform::MB_OK);
    return 1;
  }
  if (!Inside(units[0], symbols.lengths))
    return Refuse("Unit\u00e0 di lunghezza non importabile");
  const std::string& l = symbols.lengths[size_t(units[0])];
  tables.base[uqLength] = tables.display[uqLength] = TUnitsType(l);
  if (!Inside(units[1], symbols.forces))
    return Refuse("Unit\u00e0 di forza non importabile");
  const std::string& f = symbols.forces[size_t(units[1])];
  tables.base[uqForce] = tables.display[uqForce] = TUnitsType(f);
  // Mass sits at index 3 and stress at index 2, so the checks do not follow the array's order.
  if (!Inside(units[3], symbols.masses))
    return Refuse("Unit\u00e0 di massa non importabile");
  tables.base[uqMass] = tables.display[uqMass] = TUnitsType(symbols.masses[size_t(units[3])]);
  if (!Inside(units[2], symbols.stresses))
    return Refuse("Unit\u00e0 di Stress non importabile");
  // With kN and m the base stress becomes kN/m², which agrees with the base force and length; the
  // display takes the model's own stress symbol.
  tables.base[uqStress] = TUnitsType(f + "/" + l + "\u00b2");
  tables.display[uqStress] = TUnitsType(symbols.stresses[size_t(units[2])]);
  if (stress)
    *stress = tables.display[uqStress];
  tables.base[uqMoment] = tables.display[uqMoment] = TUnitsType(f + l);
  tables.base[uqArea] = tables.display[uqArea] = TUnitsType(l + "\u00b2");
  tables.base[uqReinforcementArea] = TUnitsType(l + "\u00b2");
  tables.display[uqReinforcementArea] = TUnitsType("cm\u00b2");
  tables.base[uqVolume] = tables.display[uqVolume] = TUnitsType(l + "\u00b3");
  tables.base[uqInertia] = tables.display[uqInertia] = TUnitsType(l + "^4");
  tables.base[uqSubgrade] = tables.display[uqSubgrade] = TUnitsType(f + "/" + l + "\u00b3");
  // Base over display: unit factors of 1 and 0.0001 give 10000. A zero display factor gives 1 and
  // avoids the division.
  for (size_t i = 0; i < size_t(kUnitQuantities); ++i)
    tables.factor[i] =
        tables.display[i].factor != 0.0 ? tables.base[i].factor / tables.display[i].factor : 1.0;
  return 1;
}
