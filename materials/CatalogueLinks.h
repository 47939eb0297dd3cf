// The catalogue lists of the model objects that link to catalogue elements:
// concrete beams (concrete and reinforcing steel), stirrup groups (the
// stirrup catalogue of each section type) and bars and rod-definition
// groups (the bar catalogue of each section type). Every number is
// registered from the first use on, in order.
#pragma once

#include "materials/Catalogue.h"

// Numbers 0 (concretes) and 1 (reinforcing steels).
TCatalogueLinkLists& ConcreteBeamCatalogueLinks();
// Numbers 0-20: the section type whose catalogue is meant.
TCatalogueLinkLists& HangerGroupCatalogueLinks();
TCatalogueLinkLists& SteelRodCatalogueLinks();
TCatalogueLinkLists& RodDefGroupCatalogueLinks();
