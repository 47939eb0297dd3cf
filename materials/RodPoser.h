// Where the longitudinal bars of a section go: per side of the section a
// row of nodes at parametric positions, each with the bars of the stretch
// after it (a count, or fixed distances in metres).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "foundation/Intersections.h"
#include "platform/core/RuntimeClass.h"

class CArchive;
class TSection;
class TSteelCover;
struct T2DSegment;

// Item flags.
enum : int {
  ROD_SHIFT_PLUS = 0x1,
  ROD_SHIFT_MINUS = 0x2,
  ROD_ALIGN_START = 0x4,
  ROD_ALIGN_END = 0x8,
  ROD_COUNTED = 0x10,
  ROD_FIXED = 0x20,
  ROD_GENERATED = 0x40,
  ROD_BACKWARDS = 0x80,
  ROD_CIRCULAR = 0x100,
  ROD_NUMBER_FROM_END = 0x200,
  ROD_CLOSED = 0x1000,
};

// Most intermediate bars one stretch may count.
constexpr int kMaxBarsPerStretch = 10000;

class TRodPoserSegm {
public:
  // Intermediate bars of the stretch: the count (truncated) or the number
  // of fixed distances.
  int GetBarCount() const;
  void SetBarCount(int n);
  // Distances in the base length unit; stored in metres. Their number.
  int SetFixedDistances(const std::vector<double>& distances);
  // Sum of the values in the base length unit, whatever the flags: 1.
  int GetTotalDistance(double& out) const;
  // Sum of the first k+1 distances (of the first n-k backwards): 1 when
  // that many exist, else 0 with the sum of all.
  int SumDistances(int k, double& out) const;
  // "%.lf" of the count, "Fix %d" of the distances, else empty.
  std::string FormatLabel() const;
  void Serialize(CArchive& ar);

  double m_position = 0;
  std::string m_label;
  std::vector<double> m_values;
  int m_flags = 0;
};

using TRodPoserRow = std::vector<std::unique_ptr<TRodPoserSegm>>;

class TRodPoserType : public CObject {
  DECLARE_SERIAL(TRodPoserType)
public:
  TRodPoserType() = default;
  TRodPoserType(const TRodPoserType&) = delete;
  TRodPoserType& operator=(const TRodPoserType&) = delete;

  // One empty row per side.
  void InitRows(int sideCount);
  std::unique_ptr<TRodPoserType> Clone() const;
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  // Null for a row out of range.
  TRodPoserRow* GetRow(int a);
  const TRodPoserRow* GetRow(int a) const;
  void ClearRow(int a);
  int SetItem(int a, int index, const std::string& label, double value, int flags);
  // n nodes "i/(n-1)" with `count` bars after each, closed by "1"; the
  // flagged form lies on a circle. 0 for a row out of range.
  int SetEvenRow(int a, int n, int count);
  int SetEvenRowFlagged(int a, int n, int count);
  // Row -1 stands for one bar and one item. With a section, a special
  // negative row the section redirects (SetRodRowRedirector) is answered
  // for the row it names.
  int GetItemCount(int a, TSection* section = nullptr) const;
  int CountBars(int a, TSection* section = nullptr) const;
  int GetItemFirstBar(int a, int item, TSection* section = nullptr) const;
  // The first bar of every item of row a appended; true when out is not empty.
  bool CollectNodeBars(int a, std::vector<int>& out, TSection* section = nullptr) const;
  // The item and the place in its stretch (0 the node) of bar k.
  bool FindBarItem(int a, int bar, int& item, int& place, TSection* section = nullptr) const;
  // 0, 1 or 2 from the first item's alignment bits; 1 for an empty row.
  int GetRowAlignment(int a) const;
  // +1 when side a of the section's first outline polygon runs at an angle
  // in [-pi/4, 3pi/4], -1 otherwise, 0 when there is no such side.
  static int GetSideOrientation(TSection* section, int a);
  // As many empty rows as the section has sides (a full circle counts one);
  // nothing without a section.
  void InitFromSection(TSection* section);
  // Position (start) and direction (vector, inward) of the node of item b
  // of row a on the first cover contour, moved by offset along its normal.
  // Formulas take the section's variables (SetRodVariableBinder). False on
  // an arc of a contour that is not a full circle: the bar is skipped.
  bool GetNodePosition(TSection* section, TSteelCover& cover, int a, int b, double offset, T2DSegment& out);
  // An intermediate bar of a row on a full circle, by angle.
  bool GetArcBarPosition(TSection* section, TSteelCover& cover, int a, int b, int place, double offset,
                         T2DSegment& out) const;
  // Every bar of row a in bar order on the rebuilt cover contour.
  bool ComputeRowPositions(TSection* section, TSteelCover* cover, int a, double offset,
                           std::vector<T2DSegment>& out);

  // Row count, then per row its item count and items. A row count of 0
  // leaves the rows as they are; damaged data change nothing.
  void Serialize(CArchive& ar) override;

private:
  int SetEvenRowWith(int a, int n, int count, int extra, int closing);

  std::vector<TRodPoserRow> m_rows;
};

// The row a section answers for a special negative row (the rectangle's -2
// is its bottom side): 1 with out set, else 0. Set by the concrete
// sections; without it no row is redirected.
using TRodRowRedirector = int (*)(TSection& section, int row, int& out);
void SetRodRowRedirector(TRodRowRedirector redirect);
