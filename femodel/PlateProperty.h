// Properties of plates and bricks, kept in the model's catalogues.
#pragma once

#include "foundation/CatElement.h"
#include "materials/Catalogue.h"

class TPlateProperty : public TCatElement {
  DECLARE_SERIAL(TPlateProperty)
public:
  explicit TPlateProperty(int index = -1) : m_index(index) {}
  std::string GetKindName() const override { return "Propriet\u00e0 plate"; }
  int GetIndex() const { return m_index; }
  void SetIndex(int index) { m_index = index; }

  int m_plateType = 0;
  double m_thickness = 0.0;
  double m_material[9] = {};

private:
  int m_index;
};

class TBrickProperty : public TCatElement {
  DECLARE_SERIAL(TBrickProperty)
public:
  std::string GetKindName() const override { return "Propriet\u00e0 brick"; }
  double m_material[9] = {};
};

CATALOGUE_ELEMENT_CLASS(TPlateProperty)
CATALOGUE_ELEMENT_CLASS(TBrickProperty)
