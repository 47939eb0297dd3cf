// What the drawing database keeps in its blocks and lights: a drawable
// entity with a colour. The colour is 0x00BBGGRR or a marker (0xFF000000
// foreground, 0xFF000001 background, 0xFF000002 by layer, 0xFF000004 by
// block).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "platform/core/RuntimeClass.h"

class TDoubleDC;
class TDrawData;

class TDrawEntity : public CObject {
public:
  // Sets the context's colour (the entity's, resolved) and line type;
  // derived entities then draw. Answers 1 when the entity is drawn.
  virtual int Draw(TDoubleDC* dc, int flags);
  // The by-layer marker becomes the current layer's colour (the marker
  // itself without a current layer); other values as stored.
  virtual std::uint32_t GetColor(const TDrawData* data) const;
  // Answers the previous colour.
  std::uint32_t SetColor(std::uint32_t colour);
  int GetLineType() const { return m_lineType; }
  void SetLineType(int lineType) { m_lineType = lineType; }

protected:
  std::uint32_t m_colour = 0xFF000000;
  int m_lineType = 0;
};

// The straight segments through a list of points: the arrow heads of the
// drawing database.
class TBlockPolyline : public TDrawEntity {
public:
  TBlockPolyline(std::vector<T2DPoint> points, bool closed) : m_points(std::move(points)), m_closed(closed) {}
  int Draw(TDoubleDC* dc, int flags) override;
  const std::vector<T2DPoint>& GetPoints() const { return m_points; }
  bool IsClosed() const { return m_closed; }

private:
  std::vector<T2DPoint> m_points;
  bool m_closed;
};
