// The plates' bending moments of a block of load cases, formed from their
// stress records while a solve writes them, without a result file: each
// case's moments smoothed at the nodes and each plate's mean of them, the
// values the result queries give from a file (ModelAPI_PlateResult of the
// moments in global axes, smoothed and as the element mean), bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "solver/elements/LargeArrays.h"

namespace Tarq {

class TFemModel;
class TPlateResult;

class TPlateCaseValues {
public:
  // The moments kept: xx, yy and xy, places 0, 1 and 3 of a row of moments
  // in global axes.
  static constexpr int kMoments = 3;

  // Bytes a case takes for the model's nodes and plates.
  static int64_t BytesPerCase(const TFemModel& model);
  // Room for `cases` cases, every sum at 0 (throws std::bad_alloc).
  void Reset(const TFemModel& model, int cases);
  // The moment records of plates first..first+count-1 of case `kase` (0 to
  // the cases reset), in the area's layout (see
  // TFemResultsManager::RecordSink). Each case's areas must come in the
  // order of the plates, as the smoothing sums them; false otherwise, or for
  // a plate whose record gives no moments at its nodes and mean.
  bool AddArea(TPlateResult& block, int first, int count, int kase, const int32_t* table,
               const unsigned char* data);
  // Turns case kase's sums into the smoothed values: each node's average
  // over its plates, a tied node's taken along its side. False unless every
  // plate of the case was added.
  bool Finish(int kase);
  // The plate whose record gave no moments, -1 when none did.
  int RefusedPlate() const { return m_refused; }
  // kMoments values a node, a plate.
  const double* NodeMoments(int kase) const { return m_sums.data() + std::size_t(kase) * m_nodes * kMoments; }
  const double* PlateMeans(int kase) const
  {
    return m_means.data() + std::size_t(kase) * m_plates * kMoments;
  }

private:
  const TFemModel* m_model = nullptr;
  std::size_t m_nodes = 0;
  std::size_t m_plates = 0;
  // Zero from the allocation, untouched until written: a pass's values
  // take hundreds of megabytes on a large model.
  LargeVector<double> m_sums;
  LargeVector<int> m_counts;
  LargeVector<double> m_means;
  // The next plate each case expects.
  std::vector<int> m_next;
  int m_refused = -1;
};

} // namespace Tarq
