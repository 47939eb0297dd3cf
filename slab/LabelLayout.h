// Where the texts of a slab picture go: each label near the point it
// names, inside the picture's frame, clear of what must stay legible (the
// legend, a wheel) and of the labels placed before it.
#pragma once

#include <vector>

#include "platform/core/DrawDevice.h"

struct SLabelRequest {
  CPoint anchor; // the label's preferred top centre
  CSize size;    // its text's extent
};

// The labels of one picture, placed in the order they come. What is taken
// is kept in an index of the frame's cells, so that a label costs about as
// much however many came before it.
//
// A label free where it is asked stays there. Otherwise it takes the
// nearest free place on a grid of half its size around that place, pulled
// into the frame (among places as near, the highest, then the leftmost),
// within 16 of its sizes either way. With none free there it takes the
// least covered place within 4 of its sizes, so that it stays by its
// point. A label larger than the frame starts at the frame's top left. A
// free label keeps `gap` pixels from what it avoids and from the labels
// before it, so that two texts never read as one.
class TLabelPlacer {
public:
  explicit TLabelPlacer(int gap = 0) : m_gap(gap) {}

  // A box no later label may cover.
  void Avoid(const CRect& box);
  // The boxes of the labels, in the order asked, in the frame's pixels;
  // they are taken from then on. `keepClear` holds for these labels only.
  std::vector<CRect> Place(const CRect& frame, const std::vector<SLabelRequest>& labels,
                           const std::vector<CRect>& keepClear = {});
  // Every label placed so far, in order.
  const std::vector<CRect>& Placed() const { return m_placed; }

private:
  CRect PlaceOne(const SLabelRequest& label, const std::vector<CRect>& keepClear);
  void Take(const CRect& box);
  void Index(int id);
  // Cells a box reaches, clamped to the grid.
  void CellRange(const CRect& box, int& x0, int& y0, int& x1, int& y1) const;
  bool Touches(const CRect& box, const std::vector<CRect>& keepClear) const;
  // How much of `box` is covered, counted until it reaches `limit`;
  // `limit` for a place buried under labels.
  long long Cover(const CRect& box, const std::vector<CRect>& keepClear, long long limit);

  int m_gap;
  // What is taken, widened by the gap a label keeps from it.
  std::vector<CRect> m_taken;
  std::vector<CRect> m_placed;
  // The index: the frame cut into square cells, each listing the taken
  // boxes that reach it; the border cells also hold what lies beyond.
  CRect m_frame{0, 0, 0, 0};
  bool m_indexed = false;
  int m_cell = 32, m_cols = 0, m_rows = 0;
  std::vector<std::vector<int>> m_cells;
  // Which boxes a cover sum has counted already.
  std::vector<unsigned> m_seen;
  unsigned m_round = 0;
};

// The boxes of `labels` placed by one TLabelPlacer that avoids `avoid`.
std::vector<CRect> PlaceLabels(const CRect& frame, const std::vector<CRect>& avoid,
                               const std::vector<SLabelRequest>& labels, int gap = 0);

// Whether two boxes share any pixel.
bool BoxesOverlap(const CRect& a, const CRect& b);
// Whether `inner` lies wholly inside `outer`.
bool BoxInside(const CRect& inner, const CRect& outer);
