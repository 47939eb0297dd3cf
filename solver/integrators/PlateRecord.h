// A plate result record as the result blocks keep it: five int32 header
// words (kind, byte length, points, values per point, element nodes), the
// membrane and the bending thickness, then the values point after point.
// Records are only 4-byte aligned, so every value is copied in or out.
#pragma once

#include <cstdint>
#include <cstring>

namespace Tarq {

enum PlateRecordWord { kRecordKind = 0, kRecordLength, kRecordPoints, kRecordValuesPerPoint, kRecordNodes };

constexpr int kPlateRecordHeaderBytes = 36;
// A record of records: the count of sub-records at word 2, then the
// sub-records from byte 12, each with its own length at its byte 4.
constexpr int32_t kCompoundRecordBit = 0x8000000;

class PlateRecordView {
public:
  explicit PlateRecordView(unsigned char* record = nullptr) : m_record(record) {}

  bool IsNull() const { return m_record == nullptr; }
  unsigned char* Data() const { return m_record; }

  int32_t Word(int k) const
  {
    int32_t w;
    std::memcpy(&w, m_record + 4 * k, sizeof w);
    return w;
  }
  void SetWord(int k, int32_t w) { std::memcpy(m_record + 4 * k, &w, sizeof w); }

  double Thickness(int k) const { return Read(20 + 8 * k); }
  void SetThickness(int k, double t) { Write(20 + 8 * k, t); }

  double Value(int point, int k) const { return Read(Offset(point, k)); }
  void SetValue(int point, int k, double v) { Write(Offset(point, k), v); }
  // Values 0 .. count-1 of a point at once.
  void SetPointValues(int point, const double* values, int count)
  {
    std::memcpy(m_record + Offset(point, 0), values, sizeof(double) * static_cast<size_t>(count));
  }

  // The sub-record of a kind in a compound record; a null view when absent.
  PlateRecordView FindSubRecord(int32_t kind) const
  {
    unsigned char* p = m_record + 12;
    for (int i = 0; i < Word(kRecordPoints); ++i) {
      PlateRecordView sub(p);
      if (sub.Word(kRecordKind) == kind)
        return sub;
      p += sub.Word(kRecordLength);
    }
    return PlateRecordView();
  }

private:
  int Offset(int point, int k) const
  {
    return kPlateRecordHeaderBytes + 8 * (point * Word(kRecordValuesPerPoint) + k);
  }
  double Read(int offset) const
  {
    double v;
    std::memcpy(&v, m_record + offset, sizeof v);
    return v;
  }
  void Write(int offset, double v) { std::memcpy(m_record + offset, &v, sizeof v); }

  unsigned char* m_record;
};

} // namespace Tarq
