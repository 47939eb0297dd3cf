// Load-cell grid of the slab: equal cells, each a live-load case, each
// divided into equal plates of about the element size of the analysis.
// The grid keeps no geometry: callers pass the slab rectangle.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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

// The mesh of the slab: rectangular plates, each cell's plain plates
// halved near the footprints as a quadtree, neighbours at most 2:1. Nodes
// and plates row by row from the lower left corner (by y, then x), so that
// a mesh without footprints is the plain grid of lines. A corner of two
// smaller plates in the middle of a larger plate's side is tied to that
// side (Node, First, Second).
struct SOrvnMesh {
  struct STie {
    int Node, First, Second;
  };
  std::vector<T2DPoint> Nodes;
  std::vector<std::array<int, 4>> Plates; // corners anticlockwise from the lower left
  std::vector<T2DRect> PlateRects;
  std::vector<STie> Ties;
  // The plates of each cell, cell row by row (Cols per row).
  std::vector<std::vector<unsigned>> CellPlates;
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

  // While it lives on a thread, the counts and the mesh the grids work out
  // there ask `proceed` every so often (a count of a million plates takes
  // seconds); once it answers false they stop short, and what they answer
  // then means nothing: Stopped() tells. Their helper threads stop too.
  class TProceedScope {
  public:
    explicit TProceedScope(const std::function<bool()>& proceed);
    ~TProceedScope();
    TProceedScope(const TProceedScope&) = delete;
    TProceedScope& operator=(const TProceedScope&) = delete;
    // Whether the work of this thread's scope was stopped.
    static bool Stopped();

  private:
    const std::function<bool()>* m_outer;
    bool m_outerStopped;
  };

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
  // Plates within a footprint and one of its plates beyond each edge (two
  // when another footprint stands within one and a half sides) are halved
  // until two of them span each plain plate the footprint spans (four
  // crowded); the mesh grades back to the plain plates, neighbours at most
  // 2:1, whatever the footprints' alignment.
  void SetFootprints(std::vector<SOrvnFootprint> footprints);
  const std::vector<SOrvnFootprint>& GetFootprints() const { return m_footprints; }

  // The plates of the mesh over `rect`, as BuildMesh would build them,
  // without building them past the budget; with `size` and `footprints`,
  // of the mesh that size and those footprints would make (the mesh kept
  // as it is).
  double CountMeshPlates(const T2DRect& rect) const;
  double CountMeshPlates(const T2DRect& rect, double size,
                         const std::vector<SOrvnFootprint>& footprints) const;
  // The element sizes from `size` up, in ranges that make one mesh each:
  // the plain plates a cell takes each way fix the refined mesh whole, so
  // a range runs from its least size (`size` itself for the first) to its
  // largest, infinite for one plate a cell each way. Each holds its mesh's
  // plates, counted no further than kMaxPlates: a count past it stands for
  // more. The list ends with the range that holds `last`, or with the first
  // that fits the budget when `firstFit`. A coarser size can give more
  // plates than a finer one (a footprint takes one halving more), so no
  // range speaks for another.
  struct SSizeRange {
    double Least = 0, Most = 0, Plates = 0;
  };
  std::vector<SSizeRange> CountMeshSizes(const T2DRect& rect, double size,
                                         const std::vector<SOrvnFootprint>& footprints,
                                         double last = INFINITY, bool firstFit = false) const;
  // The mesh; null when it would hold more than kMaxPlates plates.
  const SOrvnMesh* BuildMesh(const T2DRect& rect) const;
  // The lines of the plain mesh (each cell in its plain plates). 0 (lists
  // empty) when the plain mesh would hold more than kMaxPlates plates.
  int BuildMeshLines(const T2DRect& rect, std::vector<double>& xs, std::vector<double>& ys) const;
  int GetCellLines(const T2DRect& rect, std::vector<double>& xs, std::vector<double>& ys) const;
  int GetCellRect(const T2DRect& rect, int row, int col, T2DRect& cell) const;
  // Plates of cell (row, col), row by row.
  int GetCellPlates(const T2DRect& rect, int row, int col, std::vector<unsigned>& plates) const;
  // 0 for a point outside the slab; a point on an inner mesh line belongs
  // to the plate above and to the right of it.
  int LocatePoint(const T2DRect& rect, const T2DPoint& point, int& plate, T2DPoint& local) const;
  // Appends the pieces of a load rectangle plate by plate, cut at the slab
  // edge; returns the number of pieces in the list.
  int SplitRect(const T2DRect& rect, const T2DRect& load, std::vector<SOrvnLoadArea>& pieces) const;

  int Cols = 4;
  int Rows = 4;
  // Load case of the first cell; -1 until an analysis numbers the cells.
  int FirstLoadCase = -1;

private:
  // The quadtree of the last rectangle, element size and footprints asked
  // for: the plain lines, the refinement and the mesh made of it. The plain
  // plates are leaves unless halved; the smaller ones are kept one by one.
  struct SQuadMesh {
    T2DRect Rect;
    double Size = 0;
    int Cols = 0, Rows = 0;
    int Nx = 0, Ny = 0; // plain plates per cell
    std::vector<double> Xs, Ys;
    int Depth = 0; // finest level
    // Plain plates halved, by key (0, column, row).
    std::unordered_set<std::uint64_t> Split;
    // Leaves below the plain level by key (level, column, row at that
    // level): their plate once the mesh is built.
    std::unordered_map<std::uint64_t, int> Leaves;
    double Count = 0;
    bool Built = false;
    // The plate of each plain plate not halved, row by row, once built.
    std::vector<int> PlainPlates;
    SOrvnMesh Mesh;
  };
  void StartQuads(SQuadMesh& q, const T2DRect& rect, double size) const;
  const SQuadMesh& Quads(const T2DRect& rect, bool build) const;
  // Counts past `most` plates refine no further.
  void Refine(SQuadMesh& q, const std::vector<SOrvnFootprint>& footprints, double most) const;
  void MakeMesh(SQuadMesh& q) const;
  // The quadtree to locate points in: the plain mesh as it stands, a
  // refined one built; null past the budget.
  const SQuadMesh* Located(const T2DRect& rect) const;
  // The plate of a leaf; -1 for a cell that is no leaf.
  int PlateOf(const SQuadMesh& q, int level, std::int64_t i, std::int64_t j) const;
  T2DRect PlateRect(const SQuadMesh& q, int plate) const;
  // The plate holding a point of the plain plate (row, col); -1 for none.
  int FindLeaf(const SQuadMesh& q, int row, int col, const T2DPoint& point) const;

  std::vector<SOrvnFootprint> m_footprints;
  // The plates of the meshes counted for CountMeshSizes, by plain plates a
  // cell takes each way, for the rectangle, grid and footprints they were
  // counted for.
  struct SSizeCounts {
    T2DRect Rect;
    int Cols = 0, Rows = 0;
    std::vector<SOrvnFootprint> Footprints;
    std::map<std::pair<int, int>, double> Plates;
  };
  mutable SSizeCounts m_sizeCounts;
  mutable SQuadMesh m_quads;
  mutable bool m_quadsValid = false;
};
