// What a section marker offers the layout that places its cut on the
// sheet: the marker's place on the elevation and the cut's drawing place
// and drawn extent.
#pragma once

#include "foundation/GeometryTypes.h"

class CConcreteViewSetting;
class TDoubleDC;

class IPosedSection {
public:
  virtual ~IPosedSection() = default;
  // The marker's two end points on the elevation.
  virtual T2DPoint GetMarkerPoint(int index) const = 0;
  virtual T2DPoint GetDrawPosition() const = 0;
  virtual void SetDrawPosition(const T2DPoint& p) = 0;
  // The drawn extent of the cut at its drawing position; false when the
  // cut cannot be drawn.
  virtual bool MeasureSectionCut(TDoubleDC* dc, T2DRect& extent, const CConcreteViewSetting* settings) = 0;
};
