/*
 * Finds sub-records, copies out and rotates point pairs, and checks records against a byte count.
 * IsConsistent bounds a whole record, sub-records included, before its counts are relied on, while
 * FindSubRecord limits its walk only by the record's own length word. The point getters share one
 * static buffer; the rotations change the values in the record itself.
 */
#include "solver/io/ResultRecord.h"

#include "solver/io/BeamResultQuery.h"

namespace Tarq {

ElementResultView ElementResultView::FindSubRecord(int32_t kind) const
{
  const int32_t length = Length();
  int64_t position = kCompoundRecordHeader;
  for (int i = 0; i < Word(kRecordPointsWord) && position + 8 <= length; ++i) {
    ElementResultView sub(m_record + position);
    const int32_t subLength = sub.Length();
    // A length under 8 cannot cover the kind and length words, and zero would stall the walk.
    if (subLength < 8 || position + subLength > length)
      break;
    if (sub.Kind() == kind) {
      sub.m_element = m_element;
      return sub;
    }
    position += subLength;
  }
  return ElementResultView();
}

// A point (value k, value k + 1, 0) that lives until the next call.
static const double* PointPair(const ElementResultView& view, int i, int k)
{
  // GetPointXY and GetPointXY2 both return this one buffer, so a caller that needs both pairs must
  // copy the first before asking for the second.
  static double point[3];
  point[0] = view.GetPointValue(i, k);
  point[1] = view.GetPointValue(i, k + 1);
  point[2] = 0.0;
  return point;
}

const double* ElementResultView::GetPointXY(int i) const
{
  return PointPair(*this, i, 0);
}

const double* ElementResultView::GetPointXY2(int i) const
{
  return PointPair(*this, i, 2);
}

static void RotatePair(ElementResultView& view, int i, int k, const double* frame)
{
  // Both values are read before either is written, since the second result still needs the old a.
  const double a = view.GetPointValue(i, k), b = view.GetPointValue(i, k + 1);
  // Fᵀ (a, b, 0): column j of the rows-given block.
  view.SetPointValue(i, k, frame[0] * a + frame[3] * b);
  view.SetPointValue(i, k + 1, frame[1] * a + frame[4] * b);
}

void ElementResultView::RotatePointXY(int i, const double* frame)
{
  RotatePair(*this, i, 0, frame);
}

void ElementResultView::RotatePointXY2(int i, const double* frame)
{
  if (Kind() == kFieldSectionRecord)
    RotatePair(*this, i, 2, frame);
}

bool ElementResultView::IsConsistent(int64_t bytes) const
{
  if (m_record == nullptr || bytes < 8 || Length() != bytes)
    return false;
  const int32_t kind = Kind();
  if ((kind & kCompoundRecordFlag) != 0) {
    if (bytes < kCompoundRecordHeader || Word(kRecordPointsWord) < 0)
      return false;
    int64_t position = kCompoundRecordHeader;
    for (int i = 0; i < Word(kRecordPointsWord); ++i) {
      if (position + 8 > bytes)
        return false;
      ElementResultView sub(m_record + position);
      const int32_t subLength = sub.Length();
      // A compound record inside a compound one is refused, so the recursion goes one level deep.
      if (subLength < 8 || subLength % 4 != 0 || position + subLength > bytes ||
          (sub.Kind() & kCompoundRecordFlag) != 0 || !sub.IsConsistent(subLength))
        return false;
      position += subLength;
    }
    return true;
  }
  if (kind == kBeamRecord0 || kind == kBeamRecord1)
    return bytes >= kBeamHeaderStart + kBeamHeaderBytes && BeamRecordBytes(m_record) == bytes;
  int header = 0;
  if (IsPlateKind(kind))
    header = kPlateRecordHeader;
  else if (IsGeneralKind(kind))
    header = kGeneralRecordHeader;
  else
    return true;
  if (bytes < header)
    return false;
  const int64_t points = GetPointCount(), values = GetValuesPerPoint();
  if (points < 0 || values < 0)
    return false;
  // Counts from a file are bounded by the record before they multiply.
  const int64_t room = (bytes - header) / 8;
  // Dividing keeps the product from overflowing: 84 bytes in the general layout leave room for 8
  // values, so 4 per point allow at most 2 points.
  if (values != 0 && points > room / values)
    return false;
  return header + 8 * points * values == bytes;
}

} // namespace Tarq
