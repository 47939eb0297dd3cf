// Load-cell grid of the slab: equal cells, each a live-load case, each
// divided into equal plates of about the element size of the analysis.
// The grid keeps no geometry: callers pass the slab rectangle.
#pragma once

#include <vector>

#include "foundation/GeometryTypes.h"
#include "platform/core/RuntimeClass.h"

class TDoubleDC;
class TOrvnViewSetting;

// A piece of a load rectangle on one plate, in slab coordinates and in the
// plate's own (xi, eta from -1 to +1).
struct SOrvnLoadArea {
  int Plate = -1;
  T2DRect Rect;
  double Xi1 = 0, Eta1 = 0, Xi2 = 0, Eta2 = 0;

  void Set(const T2DRect& piece, const T2DRect& plate);
};

// A load's footprint that the mesh follows: its centre and half sides.
struct SOrvnFootprint {
  T2DPoint Centre;
  double HalfX = 0, HalfY = 0;
};

class TOrvnGrid : public CObject {
  DECLARE_SERIAL(TOrvnGrid)
public:
  static constexpr int kMaxCells = 10;
  // Most plates along one side of a cell, whatever the element size: keeps
  // every plate row, column and index within an int (10 x 4634 squared).
  static constexpr int kMaxDivisions = 4634;
  // Most plates of a mesh the analysis builds. Larger meshes are refused
  // before anything is allocated: their solve would not fit in memory.
  static constexpr double kMaxPlates = 1000000;

  // Refuses (0) unless both counts lie in 1 .. 10.
  int SetSize(int cols, int rows);

  // Cols and Rows; a count outside 1 .. 10 refuses the record.
  void Serialize(CArchive& ar) override;

  // The element size shared by every grid (0.25 m until an analysis sets
  // it); a size not positive and finite is refused (0).
  static double GetElementSize();
  static int SetElementSize(double size);

  // Plates per cell and plate size: at least the element size, below twice it.
  // Inner cell lines dashed; after an analysis (and with the view's flag)
  // the first cell's dimensions and every cell's load case, from 1.
  void Draw(TDoubleDC& dc, const T2DRect& rect, const TOrvnViewSetting& view) const;

  // Plates per cell and plate size: at least the element size, below twice it.
  void GetDivisions(const T2DRect& rect, int& nx, int& ny, double& dx, double& dy) const;
  // Plates of the mesh over `rect` with the element size `size`.
  double CountPlates(const T2DRect& rect, double size) const;
  // The footprints the mesh follows (none: the plain mesh); not stored.
  // Each takes mesh lines through its centre and its edges, two equal
  // plates across it for every plain plate it spans and one more of that
  // size beyond each edge; a footprint with another within one and a half
  // sides takes four and two, and a line midway between the two centres.
  // The mesh grades back to the plain plates. No plate is wider than the
  // plain one; lines closer than half a plate to one kept before them are
  // dropped (a quarter for a centre), centres kept first, then edges.
  void SetFootprints(std::vector<SOrvnFootprint> footprints);
  const std::vector<SOrvnFootprint>& GetFootprints() const { return m_footprints; }

  // The mesh lines: the cells' plain plates, following the footprints.
  // 0 (lists empty) when the mesh would hold more than kMaxPlates plates.
  int BuildMeshLines(const T2DRect& rect, std::vector<double>& xs, std::vector<double>& ys) const;
  int GetCellLines(const T2DRect& rect, std::vector<double>& xs, std::vector<double>& ys) const;
  int GetCellRect(const T2DRect& rect, int row, int col, T2DRect& cell) const;
  // Plates of cell (row, col), row by row.
  int GetCellPlates(const T2DRect& rect, int row, int col, std::vector<unsigned>& plates) const;
  // 0 for a point outside the slab; a point on an inner mesh line belongs
  // to the plate above and to the right of it.
  int LocatePoint(const T2DRect& rect, const T2DPoint& point, int& plate, T2DPoint& local) const;
  // Plate row and column of any point, outside the mesh too.
  void LocatePointUnbounded(const T2DRect& rect, const T2DPoint& point, int& row, int& col,
                            T2DPoint& local) const;
  // Appends the pieces of a load rectangle plate by plate, cut at the slab
  // edge; returns the number of pieces in the list.
  int SplitRect(const T2DRect& rect, const T2DRect& load, std::vector<SOrvnLoadArea>& pieces) const;

  int Cols = 4;
  int Rows = 4;
  // Load case of the first cell; -1 until an analysis numbers the cells.
  int FirstLoadCase = -1;

private:
  // The mesh lines of the last rectangle, element size and footprints
  // asked for, with the index of each cell line among them.
  struct SLines {
    T2DRect Rect;
    double Size = 0;
    int Cols = 0, Rows = 0;
    std::vector<double> Xs, Ys;
    std::vector<int> CellXs, CellYs;
  };
  const SLines& Lines(const T2DRect& rect) const;

  std::vector<SOrvnFootprint> m_footprints;
  mutable SLines m_lines;
  mutable bool m_linesValid = false;
};
