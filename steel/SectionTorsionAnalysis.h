// Torsion constant, shear centre and warping constant of a section outline
// through the solver library's section problem.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Polygon.h"
#include "foundation/SectionProps.h"

class TRegion;

class TSectionTorsionAnalysis : public std::vector<std::unique_ptr<TPolygon2D>> {
public:
  enum { kXc, kYc, kIp, kIw };

  explicit TSectionTorsionAnalysis(TRegion* region);
  explicit TSectionTorsionAnalysis(const TPolygonArray& polygons);

  // 1 with both records filled; 0 for an outline the solver cannot take
  // (none, not finite, no area, crossing edges), a solver that holds
  // another model, or results that could not be read. message says why.
  int Analyse(bool trace, std::string* message = nullptr);
  const TSectionProps& GetPropertyRecord() const { return m_props; }
  const double* GetShearCentreRecord() const { return m_centre; }

  static void CopyPolygonArray(const TPolygonArray& from, TPolygonArray& to);

private:
  TSectionProps m_props;
  double m_centre[4] = {};
  TRegion* m_region = nullptr;
};
