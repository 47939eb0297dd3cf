// Bars for the beam tests: straight paths along z in a group frame, bars
// listed by section position, and stored groups written field by field.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "BeamFixture.h"
#include "beams/ConcreteBeam.h"
#include "beams/SteelRod.h"
#include "femodel/BeamProperty.h"
#include "materials/MaterialClassManager.h"
#include "materials/RodPoser.h"
#include "materials/SteelCover.h"
#include "materials/SteelRodProperty.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/ConcreteShapes.h"
#include "sections/GeometryClassManager.h"
#include "sections/SolidRegions.h"
#include "femodel/FemBytes.h"
#include "foundation/Part.h"
#include "materials/SteelCover.h"
#include "materials/SteelRodProperty.h"

inline SRodPiece Piece(double x, double y, double z, int flags = rpSection)
{
  SRodPiece p;
  p.Point = {x, y, z};
  p.Flags = flags;
  return p;
}

inline SRodDef Bar(double x, double y, int diameter, int key)
{
  SRodDef d;
  d.position = {x, y};
  d.diameter = diameter;
  d.key = key;
  return d;
}

// A group frame whose z runs along the model's x axis from `origin`, its x
// along the model's y and its y along z: a bar along a beam on the x axis
// whose local axes are (y, z, x).
inline T3DFrame AlongX(double origin = 0)
{
  T3DFrame f;
  f.SetFromThreePoints({origin, 0, 0}, {origin, 1, 0}, {origin, 0, 1});
  return f;
}

// A rod of one group from z = a to z = b with the bars.
inline std::unique_ptr<TSteelRod> StraightRod(double a, double b, const std::vector<SRodDef>& bars,
                                              const T3DFrame& frame = T3DFrame(), int flags = rpSection)
{
  auto rod = std::make_unique<TSteelRod>();
  auto g = std::make_unique<TSRGroup>();
  g->Init(frame, {Piece(0, 0, a, flags), Piece(0, 0, b, flags | rpLast)}, bars);
  rod->Groups.push_back(std::move(g));
  return rod;
}

// The entity part of a rod without name or owner part.
inline void EntityPart(Bytes& b)
{
  b.i32(std::int32_t(0xFF000000)).i32(0).i32(1).i32(-1).i32(-1).u8(0);
}

// A stored group of two pieces (0,0,0) and (0,0,5) with one bar, in the
// layout of the file version.
inline void GroupPart(Bytes& b, int version, double value = 0.25)
{
  // The file's own gates, written out so that a reader's wrong gate shows.
  const bool extras = version >= 0x050720;
  b.i32(2);
  for (double z : {0.0, 5.0}) {
    b.f64(0).f64(0).f64(z).i32(rpSection);
    if (extras)
      b.f64(0).i32(-1);
  }
  const T3DFrame identity;
  for (double v : identity.m)
    b.f64(v);
  if (extras)
    b.i32(1);
  b.i32(1).i32(16).i32(std::int32_t(0x80010002)).f64(-0.112).f64(-0.212);
  b.f64(0).f64(0).f64(0).f64(0).f64(0).f64(5);
  for (int end = 0; end < 2; ++end) {
    b.i32(reStraight).f64(0.3).f64(0.0);
    if (version >= 0x060504)
      b.f64(0.1);
  }
  if (version >= 0x070514)
    b.f64(value);
}

// A concrete section b x h (centred rectangle) for the beam's property.
inline void GiveConcreteSection(TConcreteBeam& beam, double b, double h)
{
  EnsureGeometryClassManager();
  RegisterConcreteSectionClasses();
  auto region = std::make_unique<TRectSolidRegion>();
  region->SetDimensions(h, b, 0, 0, 0, 0);
  const std::unique_ptr<TConcreteSection> section = CreateConcreteSection(std::move(region));
  beam.GetProperty()->SetSection(section.get());
}

// A beam along x whose section stands upright (axis 2 on the model's z):
// no roll, so the bottom face is the layout's bottom row.
inline void StandUpright(ConcreteFrame& frame, TConcreteBeam& beam)
{
  T3DPoint p;
  beam.GetEndPoint(p, 0);
  beam.m_refNode = frame.Node(p.x, p.y, p.z + 1);
  beam.ComputeLocalAxes();
}

// An upright 0.30 x 0.50 beam of the length along x with a bar layout of
// covers 0.03 in the catalogue of its section type; `rows` sets its rows.
struct LayoutBeam {
  TConcreteBeam* beam = nullptr;
  TConcreteSection* section = nullptr;
  TSteelRodProperty* layout = nullptr;
  int index = -1;

  template <class Rows> LayoutBeam(ConcreteFrame& frame, double length, Rows rows)
  {
    EnsureMaterialClassManager();
    beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(length, 0, 0), frame.Rectangle(0.3, 0.5));
    StandUpright(frame, *beam);
    GiveConcreteSection(*beam, 0.3, 0.5);
    beam->UpdateEndZoneOrigins();
    section = beam->GetConcreteSection();
    auto item = std::make_unique<TSteelRodProperty>();
    item->InitFromSection(section);
    item->m_cover->SetUniformCover(section, 0.03);
    rows(*item->m_poser);
    layout = item.get();
    index = GetRodPropertyCatalogue(section->GetRegionType())->Add(std::move(item));
  }
};

// A 6 m beam along x, 0.30 x 0.50, with bottom bars 3ø16 at
// (-0.112, -0.212), (0, -0.212), (0.112, -0.212) over its whole length and
// top bars 2ø12 at (+-0.114, 0.214) over the first 4 m.
struct BarredBeam {
  static constexpr int kBottomSide = 0x8001;
  static constexpr int kTopSide = 0x8000;

  ConcreteFrame frame;
  TLinearPart* part;
  TConcreteBeam* beam;
  TSteelRod* bottom;
  TSteelRod* top;

  BarredBeam()
  {
    part = frame.Part("Travata");
    beam = frame.Beam(frame.Node(0, 0, 0), frame.Node(6, 0, 0), frame.Rectangle(0.3, 0.5), part);
    GiveConcreteSection(*beam, 0.3, 0.5);
    bottom = Add(0, 6, kBottomSide,
                 {Bar(-0.112, -0.212, 16, kBottomSide << 16), Bar(0, -0.212, 16, kBottomSide << 16 | 1),
                  Bar(0.112, -0.212, 16, kBottomSide << 16 | 2)});
    top = Add(0, 4, kTopSide,
              {Bar(-0.114, 0.214, 12, kTopSide << 16), Bar(0.114, 0.214, 12, kTopSide << 16 | 1)});
  }
  // The beam's section frame at its start: bars laid in it lie where the
  // section says.
  T3DFrame SectionFrame() const
  {
    T3DFrame f;
    f.SetFromThreePoints({0, 0, 0}, beam->GetLocalAxis(0), beam->GetLocalAxis(1));
    return f;
  }
  TSteelRod* Add(double a, double b, int side, const std::vector<SRodDef>& bars, int flags = rpSection)
  {
    auto rod = StraightRod(a, b, bars, SectionFrame(), flags);
    rod->SideCode = side;
    rod->SetOwnerBeam(beam);
    beam->AddLink(rod.get(), 1);
    TSteelRod* raw = rod.get();
    part->AddEntity(rod.release());
    return raw;
  }
  const TRodArray& Records() { return beam->GetConcreteSection()->GetRodPositionArray(); }
};
// The bar layout of a section: its rows as made for the section and the
// same cover on every side.
inline std::unique_ptr<TSteelRodProperty> CoveredLayout(TConcreteSection* section, double cover)
{
  auto layout = std::make_unique<TSteelRodProperty>();
  layout->InitFromSection(section);
  layout->m_cover->SetUniformCover(section, cover);
  return layout;
}
