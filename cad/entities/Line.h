// The straight segment of the drawing, and the text-record form shared by
// the curves.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "cad/entities/Entity1D.h"

class TLine : public TEntity1D, public ICadSnapEntity {
  DECLARE_SERIAL(TLine)
public:
  TLine() = default;
  TLine(const T3DPoint& start, const T3DPoint& end, int id);
  // The two points only; attributes and links keep their defaults.
  TLine(const TLine& other);

  void Serialize(CArchive& ar) override;
  int GetProperties(std::vector<var_property*>& properties) override;
  int GetPropertyValue(const var_property* property, TVarValue& value) override;
  int SetPropertyValue(const var_property* property, TVarValue value) override;
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetDefiningPointCount() const override { return 2; }
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  int GetInfoText(std::string& text) const override;
  TEntity* CopyAttributesTo(TEntity* other) const override;
  // full: both points through the matrix; else its translation alone.
  void Transform(const TTrfMatrix& matrix, int full) override;
  // Records this line's two points (no other line).
  int ExchangeGeometry(int value, TCommandJournal* journal) override;
  void AddGripPoints(std::vector<std::unique_ptr<TKnotArray>>& grips, int flags) override;
  void DrawGripDrag(IDoubleDC* dc, const T3DPoint& p, int unused, int index) override;
  using TEntity::FindSnapPoint;
  double FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor, const T3DPoint& reference,
                       IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                       const std::vector<SSnapEntity>& others) override;
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const override;
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  int LiesInPlane(const TTrfMatrix& plane) const override;
  double HitTest(const T3DPoint& p, double tolerance, IViewMapping* view) const override;
  int IsInSelectionBox(const T3DBox& box, const TTrfMatrix* matrix, int crossing) const override;
  void GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int flags) const override;
  // The pieces left when the part around the pick is cut out between the
  // nearest crossings (new lines, id -1, owned by the caller).
  int Trim(const TEntityList* entities, const T3DPoint& pick, TEntityList* out, IViewMapping* view,
           int flags) override;
  // A new line lengthened at the picked half to the nearest crossing.
  int Extend(const TEntityList* entities, const T3DPoint& pick, TEntity** out, IViewMapping* view,
             int flags) override;
  // After the keyword line: the six numbers; the stream fails on a bad
  // record and the line is left unchanged.
  void ReadTextRecord(std::istream& in) override;
  void WriteTextRecord(std::ostream& out) const override;

  double GetLength() const override;
  int GetPointAtDistance(double s, T3DPoint& point) const override;
  int ProjectPoint(const T3DPoint& point, double& s) const override;
  T3DPoint GetEndPoint2(int which) const override { return which == 0 ? m_start : m_end; }
  int GetTangentAtDistance(double s, T3DPoint& vector) const override;
  TEntity1D* SplitAt(const T3DPoint& point) override;
  void ReverseChain(TEntity1D* first) override;
  TEntity1D* CreateOffset(double distance, const T3DPoint* side) const override;
  void MoveGripPoint(const T3DPoint& p, int index) override;

  // Journal of an edit: this line's points, then (with another line) the
  // other's, which this line takes; undo and redo read them back.
  int ExchangeGeometry(TLine* other, TCommandJournal* journal);
  std::string GetLengthText() const;

  const T3DPoint& GetStart() const { return m_start; }
  const T3DPoint& GetEnd() const { return m_end; }

private:
  TEntity1D* CreatePiece(const T3DPoint& from, const T3DPoint& to) const override;
  double UnboundedDistance(const T3DPoint& p) const override;

  T3DPoint m_start;
  T3DPoint m_end;
};

// Text records: numbers as "%.15f" in the C locale, whatever the process
// locale, and read back the same way.
std::string FormatRecordNumber(double value);
// One value line: two blanks, the numbers separated by one blank.
std::string FormatRecordLine(const double* values, int count);
// Reads count finite numbers; false (and the stream failed) otherwise.
bool ReadRecordNumbers(std::istream& in, double* values, int count);
// Readers refuse longer lines: no value line holds more than four numbers,
// and the largest of them takes 326 characters.
constexpr std::size_t kLongestRecordLine = 1400;
