// The program-wide catalogues of reinforcing steels and concretes.
#pragma once

#include "materials/Catalogue.h"
#include "materials/Concrete.h"
#include "materials/Reinforcement.h"

CATALOGUE_ELEMENT_CLASS(TReinforcement)
CATALOGUE_ELEMENT_CLASS(TConcrete)

using TReinforcementCatalogue = CCatalogue<TReinforcement, 0>;
using TConcreteCatalogue = CCatalogue<TConcrete, 0>;

// Empty (no name, id -1) until a model sets them up or reads them.
TReinforcementCatalogue& TheReinforcementCatalogue();
TConcreteCatalogue& TheConcreteCatalogue();

// Name the catalogue, restart its colours and add the default elements: 1.
int BuildDefaultReinforcementCatalogue();
int BuildDefaultConcreteCatalogue();

// The catalogue's file form; loading replaces the elements only when the
// whole catalogue could be read.
void SerializeReinforcementCatalogue(CArchive& ar);
void SerializeConcreteCatalogue(CArchive& ar);
