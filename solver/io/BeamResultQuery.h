// Beam result records. A beam's record holds no values along the beam:
// it keeps the beam's loads of the case as load items, its released
// freedoms, its foundation, four section stiffnesses and the twelve end
// forces, from which the queries of TBeamResult compute internal forces
// and displacements at any position.
//
// From byte 8 a 60-byte header (flags, item counts, stations, release
// count and mask, section values), then the sub-blocks that are present:
// foundation (k1, k2, lambda1, lambda2), released values, distributed
// items (a, b, qa1, qb1, qa2, qb2, qa3, qb3), second distributed items,
// concentrated forces (a, P1, P2, P3), concentrated moments (a, M1, M2,
// M3), the stations and last the end forces in local axes.
#pragma once

#include <cstdint>
#include <vector>

namespace Tarq {

class TFemElement;
class TNodeResult;

// Byte offsets of the header fields from byte 8 of the record.
enum BeamHeaderField {
  kBeamFlagsField = 0,
  kBeamDistributedField = 4,
  kBeamDistributed2Field = 8,
  kBeamForcesField = 12,
  kBeamMomentsField = 16,
  kBeamStationsField = 20,
  kBeamReleaseCountField = 24,
  kBeamReleaseMaskField = 26,
  kBeamAxialField = 28,
  kBeamTorsionField = 36,
  kBeamEI11Field = 44,
  kBeamEI22Field = 52,
};

enum BeamRecordFlag : int32_t {
  // Elastic foundation in the plane of u1 and theta2, and of u2 and theta1.
  kBeamFoundation1 = 1,
  kBeamFoundation2 = 2,
  kBeamReleased = 4,
};

enum BeamSubBlock {
  kBeamFoundationBlock,
  kBeamReleaseBlock,
  kBeamDistributedBlock,
  kBeamDistributed2Block,
  kBeamForceBlock,
  kBeamMomentBlock,
  kBeamStationBlock,
  kBeamEndForceBlock,
  kBeamSubBlockCount
};

constexpr int kBeamHeaderStart = 8;
constexpr int kBeamHeaderBytes = 60;
constexpr int kBeamEndForceCount = 12;

// The byte length that a beam record's header describes; -1 when a count
// is negative.
int64_t BeamRecordBytes(const unsigned char* record);

// The header and the load items of one beam and case while its record is
// built.
class BeamLoadSummary {
public:
  BeamLoadSummary() { Clear(); }

  void Clear();
  // Adds one contribution: a 60-byte header and its values (foundation,
  // released values, then one item of each kind it counts). False, the
  // summary unchanged, when n values do not cover what it announces.
  bool Merge(const unsigned char* contribution, const double* values, int n);
  // The whole record of a kind: header, sub-blocks, the stations and zero
  // end forces; the counts follow the arrays.
  void BuildRecord(int32_t kind, const std::vector<double>& stations,
                   std::vector<unsigned char>& buffer) const;

  int32_t Int(int field) const;
  void SetInt(int field, int32_t value);
  uint16_t Short(int field) const;
  void SetShort(int field, uint16_t value);
  double Double(int field) const;
  void SetDouble(int field, double value);

  unsigned char header[kBeamHeaderBytes];
  std::vector<double> foundation;
  std::vector<double> releases;
  std::vector<double> distributed;
  std::vector<double> distributed2;
  std::vector<double> forces;
  std::vector<double> moments;
};

// A view on one beam record and what its evaluation needs: the beam, the
// node values of its two nodes for the case and its frame F, whose columns
// are the local axes in global coordinates.
class BeamResultView {
public:
  // Stores both, clears the frame and computes the sub-block offsets.
  void Attach(TFemElement* element, unsigned char* record);
  // Record + 8 + the sub-block's offset; null when it is absent.
  unsigned char* GetSubBlock(int i) const;
  // Value k of a sub-block (copied out: records are only 4-byte aligned).
  double Value(int subBlock, int k) const;
  // The twelve end forces in local axes.
  void SetEndForces(const double* forces);
  // F from the beam's axes, and the six values of each node of node set 0.
  bool LoadNodeValues(TNodeResult* nodeBlock, int kase);

  int32_t Flags() const { return HeaderInt(kBeamFlagsField); }
  int32_t HeaderInt(int field) const;
  uint16_t HeaderShort(int field) const;
  double HeaderDouble(int field) const;
  TFemElement* Element() const { return m_element; }
  TNodeResult* NodeBlock() const { return m_nodeBlock; }
  const double* NodeValues() const { return m_nodeValues; }
  // F by rows.
  const double* Frame() const { return m_frame; }

private:
  unsigned char* m_record = nullptr;
  int m_offsets[kBeamSubBlockCount] = {};
  TFemElement* m_element = nullptr;
  TNodeResult* m_nodeBlock = nullptr;
  double m_nodeValues[12] = {};
  double m_frame[9] = {};
};

} // namespace Tarq
