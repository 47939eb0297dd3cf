// The CAD drawing's commands and property descriptors. The command classes
// get their indices (journal data) from the order of registration, so one
// explicit function makes them in a fixed order; C++ gives no order to
// static initialisers of different files.
#pragma once

struct CRuntimeClass;
struct var_property;

// Registers the commands after the framework's three (indices 3 to 16),
// once; again after FreeCommandClasses. A class that is not built yet holds
// its index through a name-only record until it takes its place
// (TakeCadCommandPlace).
void RegisterCadCommands();
// The class whose registered name is `name` takes the place its record
// held: its index and its command name. 0 when the name is not one of ours.
int TakeCadCommandPlace(const char* name, const CRuntimeClass* cls);

struct TCadPropertyDescriptors {
  var_property* colour = nullptr;   // "Colore"
  var_property* group = nullptr;    // "Gruppo"
  var_property* lineType = nullptr; // "Tipo linea"
};
// The three descriptors every entity shows first, registered on first use
// in the category "Generale".
const TCadPropertyDescriptors& GetCadPropertyDescriptors();

extern const char* const variousValuesText;     // "*VARIE*"
extern const char* const variableTypeNames[10]; // "Stringa", "Numero", ...
