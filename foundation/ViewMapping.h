// How the snap test sees a view: a point of the drawing plane taken to the
// view's pixel grid and back to the plane. The view state implements it.
#pragma once

struct T2DPoint;
struct T3DPoint;

class IViewMapping {
public:
  virtual ~IViewMapping() = default;
  virtual T2DPoint SnapToPixelGrid(const T3DPoint& p) = 0;
};
