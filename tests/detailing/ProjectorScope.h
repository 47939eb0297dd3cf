// Beam solids and the elevation projector installed for the life of a
// scope; the drawing in progress is forgotten when it goes.
#pragma once

#include "beams/ConcreteBeam.h"
#include "detailing/BeamProjection.h"
#include "detailing/ConcreteViewSetting.h"
#include "femodel/BeamSolid.h"
#include "sections/Section.h"

class ElevationProjectorScope {
public:
  ElevationProjectorScope()
  {
    TSection::s_solidBuilder = BuildBeamSolid;
    InstallBeamProjector();
  }
  ~ElevationProjectorScope()
  {
    CurrentConcreteViewSetting = nullptr;
    SetBeamProjector(nullptr);
    TSection::s_solidBuilder = nullptr;
  }
  ElevationProjectorScope(const ElevationProjectorScope&) = delete;
  ElevationProjectorScope& operator=(const ElevationProjectorScope&) = delete;
};
