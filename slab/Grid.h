// Load-cell grid of the slab: equal cells, each a live-load case. The mesh
// operations (divisions, mesh lines, point location, splitting) come later;
// this holds the cells and their record.
#pragma once

#include "platform/core/RuntimeClass.h"

class TOrvnGrid : public CObject {
  DECLARE_SERIAL(TOrvnGrid)
public:
  static constexpr int kMaxCells = 10;

  // Refuses (0) unless both counts lie in 1 .. 10.
  int SetSize(int cols, int rows);

  // Cols and Rows; a count outside 1 .. 10 refuses the record.
  void Serialize(CArchive& ar) override;

  int Cols = 4;
  int Rows = 4;
  // Load case of the first cell; -1 until an analysis numbers the cells.
  int FirstLoadCase = -1;
};
