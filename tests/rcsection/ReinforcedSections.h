// The sections the domain tests share: the rectangle B 0.30 by D 0.50 with
// 3 bars of 20 mm at y = -0.20 and 2 of 16 mm at y = +0.20, and the circle
// D 0.30 with 8 bars of 16 mm at radius 0.11; concrete fck 25 (gamma 1.5),
// steel fyk 450 MPa (gamma 1.15), Es 200 GPa, n 15.
#pragma once

#include "materials/Concrete.h"
#include "materials/Reinforcement.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/RodPosition.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"

#include <cmath>
#include <memory>

inline SRodPosition Bar(double x, double y, int d)
{
  SRodPosition r;
  r.x = x;
  r.y = y;
  r.d = d;
  return r;
}

struct TReinforcedSection {
  TConcrete concrete;
  TReinforcement steel;
  std::unique_ptr<TSection> section;
  TRodArray rods;

  TReinforcedSection()
  {
    concrete.SetFck(25);
    concrete.SetGammaC(1.5);
    steel.SetFyk(450e6);
    steel.SetGammaS(1.15);
    steel.SetEs(200e9);
    steel.SetN(15);
  }
  void Rectangle()
  {
    auto region = std::make_unique<TRectSolidRegion>();
    region->SetDimensions(0.50, 0.30, 0, 0, 0, 0);
    section = std::make_unique<TSection>(std::move(region));
    rods = {Bar(-0.10, -0.20, 20), Bar(0, -0.20, 20), Bar(0.10, -0.20, 20), Bar(-0.10, 0.20, 16), Bar(0.10, 0.20, 16)};
  }
  void Circle()
  {
    auto region = std::make_unique<TCircularSolidRegion>();
    region->SetDimensions(0.30, 0, 0, 0, 0, 0);
    section = std::make_unique<TSection>(std::move(region));
    rods.clear();
    for (int i = 0; i < 8; ++i) {
      const double a = i * std::acos(-1.0) / 4;
      rods.push_back(Bar(0.11 * std::cos(a), 0.11 * std::sin(a), 16));
    }
  }
};

// The Lunetta pier of the slab program: circle D 0.12 with one 12 mm bar at
// the centre, concrete fck 25 (gamma 1.5), steel fyk 450 (gamma 1.15).
struct TLunettaPier {
  TConcrete concrete{25, 0};
  TReinforcement steel{255e6, 450e6, 540e6, 0.12, 15};
  std::unique_ptr<TConcreteCircularSolid> section;

  TLunettaPier()
  {
    concrete.SetGammaC(1.5);
    steel.SetGammaS(1.15);
    steel.SetEs(200e9);
    auto circle = std::make_unique<TCircularSolidRegion>();
    circle->SetDimensions(0.12, 0, 0, 0, 0, 0);
    section = std::make_unique<TConcreteCircularSolid>(std::move(circle));
    section->GetRodPositionArray().push_back(Bar(0, 0, 12));
  }
};
