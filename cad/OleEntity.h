// An object of another program placed in the drawing: its place (centre)
// and size in world units. On Linux there is no object embedding: the
// entity keeps its place, answers picks, moves and shows a placeholder
// (its rectangle with both diagonals). Not built here: the embedded item
// itself (CNuboCntrItem, in-place activation, verbs, the insert dialog);
// the view's insert-object and object-verb commands stay disabled.
#pragma once

#include "foundation/Entity.h"
#include "platform/core/DrawDevice.h"

class TViewState;

class TOleEntity : public TEntity {
  DECLARE_SERIAL(TOleEntity)
public:
  TOleEntity() = default;
  TOleEntity(const T3DPoint& centre, double width, double height, int number);

  // Stores nothing: the object itself would go with the document's
  // container, and there is none here.
  void Serialize(CArchive&) override {}
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  void GetEndPoint(T3DPoint& point, int which) const override;
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  void Transform(const TTrfMatrix& matrix, int full) override;
  void AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags) override;
  // The aperture's centre, in the window, inside the object's rectangle.
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;

  // The rectangle in window pixels: the centre's pixel ± half the size.
  CRect GetWindowRect(TViewState& view) const;

  const T3DPoint& GetCentre() const { return m_centre; }
  double GetWidth() const { return m_width; }
  double GetHeight() const { return m_height; }
  void SetSize(double width, double height) { m_width = width, m_height = height; }

private:
  T3DPoint m_centre;
  double m_width = 0.0;
  double m_height = 0.0;
};
