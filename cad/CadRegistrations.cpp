/*
 * Gives the CAD commands fixed places in the command class table and builds the property
 * descriptors shared by entities. Each place starts with a record that carries only a class name;
 * TakeCadCommandPlace supplies the real class, either ahead of RegisterCadCommands, which then
 * registers it directly, or afterwards, by replacing the entry. The descriptors are built on first
 * request and reused while the registry still holds them.
 */
#include "cad/CadRegistrations.h"

#include <cstring>
#include <iterator>
#include <memory>

#include "cad/ViewActions.h"
#include "foundation/CommandJournal.h"
#include "foundation/FrameworkShutdown.h"
#include "foundation/VarRegistry.h"

const char* const variousValuesText = "*VARIE*";
// Several entries share the text "Numero", so a name does not lead back to a single index.
const char* const variableTypeNames[10] = {"Stringa", "Numero", "Intero",   "Lista",  "Numero",
                                           "Utente",  "Numero", "Booleano", "Numero", "Numero"};

namespace {

struct CommandPlace {
  // The name the command is registered under; TakeCadCommandPlace matches the class name in the
  // record instead.
  const char* commandName;
  CRuntimeClass record; // name only: no factory until the class is built
  // Stays -1 until RegisterCadCommands has given the place its index.
  int index = -1;
};

// In the order that fixes the indices 3 to 17.
CommandPlace g_places[] = {
    {"Policurva", {"TPolycurveAction", 0xFFFF, nullptr, nullptr}},
    {"LineaCostr", {"TBuildLineAction", 0xFFFF, nullptr, nullptr}},
    {"CerchioCostr", {"TBuildCircleAction", 0xFFFF, nullptr, nullptr}},
    {"Punto", {"TBuildPointAction", 0xFFFF, nullptr, nullptr}},
    {"Linea", {"TLineAction", 0xFFFF, nullptr, nullptr}},
    {"Cerchio", {"TCircle2Action", 0xFFFF, nullptr, nullptr}},
    {"BSpline", {"TBSplineAction", 0xFFFF, nullptr, nullptr}},
    {"PianoLavoro", {"TWorkPlaneAction", 0xFFFF, nullptr, nullptr}},
    {"Testo", {"TTextAction", 0xFFFF, nullptr, nullptr}},
    {"Arco", {"TArcAction", 0xFFFF, nullptr, nullptr}},
    {"ArcoPPR", {"TArcPPRAction", 0xFFFF, nullptr, nullptr}},
    {"Zoom", {"TZoomAction", 0xFFFF, nullptr, nullptr}},
    {"DeleteClothoid", {"TCommandDeleteClothoid", 0xFFFF, nullptr, nullptr}},
    {"ChangeClothoid", {"TCommandChangeClothoid", 0xFFFF, nullptr, nullptr}},
    {"Clotoide", {"TClothoidAction", 0xFFFF, nullptr, nullptr}},
};

// Classes that took their place before the registration ran.
const CRuntimeClass* g_taken[std::size(g_places)] = {};

} // namespace

void RegisterCadCommands()
{
  // The index alone is not enough: if the table no longer has a class there, registration runs
  // again.
  if (g_places[0].index >= 0 && GetCommandClass(g_places[0].index))
    return;
  // The framework commands come first because indices are handed out in order: with three classes
  // present, Policurva gets 3 and Clotoide 17.
  if (GetCommandClassCount() == 0)
    RegisterFrameworkCommands();
  // The classes built so far take their places before the registration.
  if (!g_taken[11])
    g_taken[11] = RUNTIME_CLASS(TZoomAction);
  for (size_t i = 0; i < std::size(g_places); ++i) {
    const CRuntimeClass* cls = g_taken[i] ? g_taken[i] : &g_places[i].record;
    // Read before the registrar adds the class, when the count is still the index of the next free
    // place.
    g_places[i].index = GetCommandClassCount();
    TCommandRegistrar(g_places[i].commandName, cls);
  }
}

int TakeCadCommandPlace(const char* name, const CRuntimeClass* cls)
{
  for (size_t i = 0; i < std::size(g_places); ++i) {
    // Compares class names, so "TZoomAction" matches and "Zoom" does not.
    if (std::strcmp(g_places[i].record.m_lpszClassName, name) != 0)
      continue;
    // Kept even when the table is updated below, so a later registration run uses the real class
    // too.
    g_taken[i] = cls;
    if (g_places[i].index >= 0 && GetCommandClass(g_places[i].index)) {
      ReplaceCommandClass(g_places[i].index, cls);
      RegisterCommandName(g_places[i].commandName, cls);
      // A short-lived instance is needed to reach SetClassId; one that is not a TCommand is
      // skipped.
      std::unique_ptr<CObject> object(cls->CreateObject());
      if (auto* command = dynamic_cast<TCommand*>(object.get()))
        command->SetClassId(g_places[i].index);
    }
    return 1;
  }
  // No place bears this class name, and nothing was changed.
  return 0;
}

const TCadPropertyDescriptors& GetCadPropertyDescriptors()
{
  static TCadPropertyDescriptors descriptors;
  const auto* registered = GetVarProperties();
  bool present = false;
  // The stored pointer is only compared, never followed, as its property may be gone from the
  // registry. Colour stands for all three descriptors, which are registered together.
  if (registered && descriptors.colour)
    for (const auto& property : *registered)
      present = present || property.get() == descriptors.colour;
  if (present)
    return descriptors;
  // The tables end with one sentinel row, which is not added.
  static const var_option_entry colours[] = {{"Rosso", TVarValue::Color(0x0000FF)},
                                             {"Blue", TVarValue::Color(0xFF0000)},
                                             {"Verde", TVarValue::Color(0x00FF00)},
                                             {"", TVarValue::Int(0)}};
  // Just the sentinel row, so group and line type start without options.
  static const var_option_entry none[] = {{"", TVarValue::Int(0)}};
  // An existing "Generale" category is reused, the first if there are several, so the properties
  // join it rather than a second one.
  var_category* general = nullptr;
  if (const auto* categories = GetVarCategories())
    for (const auto& category : *categories)
      if (!general && category->caption == "Generale")
        general = category.get();
  if (!general)
    general = RegisterVarCategory("Generale");
  descriptors.colour = RegisterVarProperty(general, "Colore", 12, 0);
  SetVarPropertyDescription(descriptors.colour, "Colore dell'entità");
  // The 4 counts the sentinel row, leaving three colours. Red sits in the low byte: 0x0000FF is
  // "Rosso".
  SetVarPropertyOptions(descriptors.colour, colours, 4);
  descriptors.group = RegisterVarProperty(general, "Gruppo", 0, 1);
  SetVarPropertyDescription(descriptors.group, "Gruppo dell'entità");
  SetVarPropertyOptions(descriptors.group, none, 1);
  descriptors.lineType = RegisterVarProperty(general, "Tipo linea", 0, 1);
  SetVarPropertyDescription(descriptors.lineType, "Tipo linea dell'entità");
  SetVarPropertyOptions(descriptors.lineType, none, 1);
  return descriptors;
}
