// Element result records as the result blocks keep them, and the view
// through which integrators build and fill them and queries read them.
//
// Every record begins with five int32 words: kind, byte length (header
// included), points (sub-records in a compound record), values per point
// and element nodes. General records (bricks, steady-field plates,
// pressures) carry their values from byte 20; plate records (kinds 2-5)
// have the membrane and the bending thickness at bytes 20 and 28 and their
// values from byte 36; beam records have a layout of their own. Records
// lie only 4-byte aligned in a block, so every value is copied in or out.
#pragma once

#include <cstdint>
#include <cstring>

namespace Tarq {

class TFemElement;

enum ResultRecordWord {
  kRecordKindWord = 0,
  kRecordLengthWord,
  kRecordPointsWord,
  kRecordValuesWord,
  kRecordNodesWord
};

enum ResultRecordKind : int32_t {
  kBeamRecord0 = 0,
  kBeamRecord1 = 1,
  kPlaneStressRecord = 2,
  kPlaneStrainRecord = 3,
  kPlateStressRecord = 4,
  kPlateStrainRecord = 5,
  kBrickStressRecord = 6,
  kBrickStrainRecord = 7,
  kFieldFluxRecord = 8,
  kFieldGradientRecord = 9,
  kFieldSectionRecord = 10,
  kPressureRecord0 = 11,
  kPressureRecord1 = 12,
};

// Marks a record made of complete sub-records (from byte 12).
constexpr int32_t kCompoundRecordFlag = 0x8000000;
constexpr int kGeneralRecordHeader = 20;
constexpr int kPlateRecordHeader = 36;
constexpr int kCompoundRecordHeader = 12;

class ElementResultView {
public:
  ElementResultView() = default;
  explicit ElementResultView(unsigned char* record) : m_record(record) {}

  void Init(TFemElement* element, unsigned char* record)
  {
    m_record = record;
    m_element = element;
  }
  void Attach(TFemElement* element, unsigned char* record) { Init(element, record); }
  void SetRecord(unsigned char* record) { m_record = record; }

  bool IsNull() const { return m_record == nullptr; }
  unsigned char* Record() const { return m_record; }
  TFemElement* Element() const { return m_element; }

  int32_t Word(int k) const { return ReadAt<int32_t>(4 * k); }
  void SetWord(int k, int32_t value) { WriteAt(4 * k, value); }
  int32_t Kind() const { return Word(kRecordKindWord); }
  int32_t Length() const { return Word(kRecordLengthWord); }
  int32_t GetPointCount() const { return Word(kRecordPointsWord); }
  int32_t GetValuesPerPoint() const { return Word(kRecordValuesWord); }
  int32_t GetNodeCount() const { return Word(kRecordNodesWord); }

  // Plate records: 0 the membrane thickness, 1 the bending thickness.
  double GetPlateHeaderValue(int k) const { return ReadAt<double>(20 + 8 * k); }
  void SetPlateHeaderValue(int k, double value) { WriteAt(20 + 8 * k, value); }

  // Value k of point i in the general and in the plate layout.
  double GetPointValue(int i, int k) const { return ReadAt<double>(ValueOffset(kGeneralRecordHeader, i, k)); }
  void SetPointValue(int i, int k, double v) { WriteAt(ValueOffset(kGeneralRecordHeader, i, k), v); }
  double GetPlatePointValue(int i, int k) const
  {
    return ReadAt<double>(ValueOffset(kPlateRecordHeader, i, k));
  }
  void SetPlatePointValue(int i, int k, double v) { WriteAt(ValueOffset(kPlateRecordHeader, i, k), v); }
  // Where the point values of this record's kind begin.
  int ValueStart() const { return IsPlateKind(Kind()) ? kPlateRecordHeader : kGeneralRecordHeader; }
  double GetValue(int i, int k) const { return ReadAt<double>(ValueOffset(ValueStart(), i, k)); }
  void SetValue(int i, int k, double v) { WriteAt(ValueOffset(ValueStart(), i, k), v); }

  // The first sub-record of a kind in a compound record, looked for only
  // within the record's length; a null view when absent.
  ElementResultView FindSubRecord(int32_t kind) const;

  // (value 0, value 1, 0) and (value 2, value 3, 0) of point i in the
  // general layout; the point lives until the next call.
  const double* GetPointXY(int i) const;
  const double* GetPointXY2(int i) const;
  // Values 0 and 1 (2 and 3, kind-10 records only) of point i become the
  // first two components of Fᵀ (a, b, 0), F a 3 x 3 block given by rows.
  void RotatePointXY(int i, const double* frame);
  void RotatePointXY2(int i, const double* frame);

  // Whether a record of `bytes` bytes holds its header and, for the kinds
  // whose layout is known here, all its point values or sub-records.
  bool IsConsistent(int64_t bytes) const;

  static bool IsPlateKind(int32_t kind) { return kind >= kPlaneStressRecord && kind <= kPlateStrainRecord; }
  static bool IsGeneralKind(int32_t kind) { return kind >= kBrickStressRecord && kind <= kPressureRecord1; }

private:
  int ValueOffset(int start, int i, int k) const { return start + 8 * (i * GetValuesPerPoint() + k); }
  template <class T> T ReadAt(int offset) const
  {
    T value;
    std::memcpy(&value, m_record + offset, sizeof value);
    return value;
  }
  template <class T> void WriteAt(int offset, T value)
  {
    std::memcpy(m_record + offset, &value, sizeof value);
  }

  unsigned char* m_record = nullptr;
  TFemElement* m_element = nullptr;
};

} // namespace Tarq
