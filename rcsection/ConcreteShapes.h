// The concrete sections of eight region shapes: which outline side (row of
// the bar layout) a named bar position means on each, which face a side
// looks at, and their default bar layouts.
//
// Rows are the outline's sides in vertex order; pseudo rows: -1 corners,
// -2 and -3 the two directions, -4 wall, -5 bottom edge. Faces: 0 top,
// 1 bottom, 2 right, 3 left.
#pragma once

#include <vector>

#include "rcsection/ConcreteSection.h"

// What one shape answers, as tables.
struct TConcreteShapeTables {
  int rowCount;
  // The rectangle's rules: positions through the side map, and its own
  // list of position codes.
  bool rectangle;
  // Rows of top, bottom, right, left: fixed (rotating false) or per quarter turn.
  bool rotating;
  int positionRows[4][4];
  // Faces of the rows, per quarter turn when rotating (else row 0 only).
  int rowFaces[4][12];
  // Real rows of the pseudo rows -2 to -5; INT_MIN for none.
  int alias[4];
  // Expansions of corner, the two directions, wall and bottom edge.
  std::vector<int> expand[5];
  // Main-bar lines bottom, top, left, right: from vertex [i][0] toward [i][1].
  int lines[4][2];
};

class TConcreteShapeSection : public TConcreteSection {
public:
  using TConcreteSection::TConcreteSection;

  int GetSpecialRows(std::vector<int>& list, const IConcreteSectionBeam* beam = nullptr) override;
  int GetRowEdge(int code, const SSectionSideMap* map) override;
  int GetRowOfPosition(int row, const IConcreteSectionBeam* beam) override;
  int RedirectRow(int row, int& out) override;
  int GetRowGuides(const TPolygon2D& outline, std::vector<T2DSegment>& segments, std::vector<int>& faces) override;
  int GetSubRows(int code, std::vector<int>& list) override;

protected:
  virtual const TConcreteShapeTables& Tables() const = 0;
};

#define CONCRETE_SHAPE_CLASS(name)                                                                          \
  class name : public TConcreteShapeSection {                                                              \
    DECLARE_SERIAL(name)                                                                                   \
  public:                                                                                                  \
    name() = default;                                                                                      \
    explicit name(std::unique_ptr<TRegion> region) : TConcreteShapeSection(std::move(region)) {}            \
    std::unique_ptr<TSection> Clone(TSection* target = nullptr) const override { return CloneAs<name>(target); } \
    /* Fills the layout's rows with this shape's default bars; 0 without a layout. */                     \
    int SetDefaultRodLayout(TRodPoserType* layout, unsigned first, unsigned second) const;                \
                                                                                                           \
  protected:                                                                                               \
    const TConcreteShapeTables& Tables() const override;                                                   \
  };

CONCRETE_SHAPE_CLASS(TConcreteRectSolid)
CONCRETE_SHAPE_CLASS(TConcreteSimplexT)
CONCRETE_SHAPE_CLASS(TConcreteSimplexL)
CONCRETE_SHAPE_CLASS(TConcreteSimplexC)
CONCRETE_SHAPE_CLASS(TConcreteCircularHollow)
CONCRETE_SHAPE_CLASS(TConcreteRectHollow)
CONCRETE_SHAPE_CLASS(TConcreteISection)
// Left (type 19) and right (type 20) L-rectangle: the region tells which.
CONCRETE_SHAPE_CLASS(TConcreteLRect)

#undef CONCRETE_SHAPE_CLASS

// A concrete section of the class that serves a region type (1, 2, 3, 4, 5,
// 6, 7, 10, 19, 20), on that region; null for other types.
std::unique_ptr<TConcreteSection> CreateConcreteSection(std::unique_ptr<TRegion> region);
