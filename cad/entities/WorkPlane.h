// A work plane recorded in the drawing: a frame whose axis icon is drawn at
// its origin, blue when it is the view's work plane, silver otherwise.
#pragma once

#include <vector>

#include "foundation/Entity.h"
#include "graphics/TrfMatrix.h"

class TViewState;

class TWorkPlane : public TEntity {
  DECLARE_SERIAL(TWorkPlane)
public:
  TWorkPlane();
  TWorkPlane(const TTrfMatrix& frame, int id);

  // The entity part, then the frame's 16 doubles; a frame with a value
  // that is no number is refused.
  void Serialize(CArchive& ar) override;
  // The view plane and the pixel size come from the drawing context's view
  // state (the identity and one unit without one).
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  // The origin, for any index.
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetDefiningPointCount() const override { return 1; }
  // `view` is the TViewState whose work plane this frame becomes.
  int EditProperties(void* view) override;
  // The unit Z axis; (0, 0, 0) when the axis is (nearly) zero.
  int GetNormal(T3DPoint& normal) const override;
  TEntity* CopyAttributesTo(TEntity* other) const override;
  // frame := matrix × frame, whatever the flag.
  void Transform(const TTrfMatrix& matrix, int full) override;
  // Whether the fence meets the icon's outline (view: its view state).
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;

  // A parallel plane (id -1, in no part) whose origin is `distance` along
  // the unit normal, towards the side point's side when one is given.
  TEntity* CreateOffset(double distance, const T3DPoint* side) const;
  // The icon in the colour the view's plane gives it, `pixel` world units
  // a pixel.
  void DrawIcon(IDoubleDC* dc, const TTrfMatrix& viewPlane, double pixel) const;
  // The icon's outline segments in world coordinates.
  std::vector<std::pair<T3DPoint, T3DPoint>> GetOutline(double pixel) const;

  const TTrfMatrix& GetFrame() const { return m_frame; }
  void SetFrame(const TTrfMatrix& frame) { m_frame.CopyFrom(frame); }

private:
  TTrfMatrix m_frame;
};

constexpr std::uint32_t kCurrentPlaneColour = 0xFF0000; // blue
constexpr std::uint32_t kOtherPlaneColour = 0xC0C0C0;   // silver
