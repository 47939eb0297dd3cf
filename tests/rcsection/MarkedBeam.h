// The plan beam of the section-mark tests, worked by hand: (0, 0) to
// (6, 0), side offsets 0.10 and 0.20, symbol size c = 10 x 20 / 1000 = 0.2,
// so a mark at the middle cuts from (3, -0.2) to (3, 0.5).
#pragma once

#include <memory>
#include <vector>

#include "materials/StirrupShapes.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/ConcreteShapes.h"
#include "rcsection/SectionCutMarker.h"
#include "sections/SolidRegions.h"

inline void SetUpMarkedBeam(SSectionCutBeam& beam, SSectionMarkSettings& settings)
{
  beam.planStart = {0, 0};
  beam.planEnd = {6, 0};
  beam.beamStart = {0, 0, 0};
  beam.beamEnd = {6, 0, 0};
  beam.sideOffsets[0] = 0.10;
  beam.sideOffsets[1] = 0.20;
  settings.sizeFactorA = 10;
  settings.sizeFactorB = 20;
}

// The concrete beam behind a mark: its section, and the abscissas and modes
// it was asked to lay its bars at.
class CutBeam : public IBarPositionDrawing {
public:
  TEntity* GetEntity() override { return nullptr; }
  TConcreteSection* GetSection() override { return section; }
  int GetRodPositionsAt(double abscissa, int mode) override
  {
    asked.push_back({abscissa, double(mode)});
    return 1;
  }
  double GetMemberSectionAngle() override { return angle; }
  bool IsMemberPillar() override { return pillar; }
  TConcreteSection* section = nullptr;
  std::vector<std::vector<double>> asked;
  double angle = 0;
  bool pillar = false;
};

// The section the beam is cut to: the rectangle 0.30 wide and 0.50 deep
// (its outline over x +-0.15, y +-0.25), its classes and stirrup shapes
// registered.
inline std::unique_ptr<TConcreteSection> MakeCutRectangle()
{
  RegisterStirrupShapes();
  RegisterConcreteSectionClasses();
  auto region = std::make_unique<TRectSolidRegion>();
  region->SetDimensions(0.50, 0.30, 0, 0, 0, 0);
  return CreateConcreteSection(std::move(region));
}
