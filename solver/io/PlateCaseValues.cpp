#include "solver/io/PlateCaseValues.h"

#include <algorithm>

#include "solver/core/FemModel.h"
#include "solver/elements/FemEntities.h"
#include "solver/io/PlateResultQuery.h"
#include "solver/io/ResultBlock.h"
#include "solver/io/ResultRecord.h"

namespace Tarq {

namespace {

constexpr int kPlaces[TPlateCaseValues::kMoments] = {0, 1, 3};

} // namespace

int64_t TPlateCaseValues::BytesPerCase(const TFemModel& model)
{
  return static_cast<int64_t>(model.nodes.size()) * (kMoments * 8 + 4) +
         static_cast<int64_t>(model.plates.size()) * kMoments * 8;
}

void TPlateCaseValues::Reset(const TFemModel& model, int cases)
{
  m_model = &model;
  m_nodes = model.nodes.size();
  m_plates = model.plates.size();
  const size_t n = static_cast<size_t>(std::max(cases, 0));
  // One value at least: a model without plates (or nodes) is still handed
  // arrays that are there.
  // Fresh arrays: zero as they come, faulted in as the pass writes them.
  LargeVector<double>(std::max<size_t>(n * m_nodes * kMoments, 1)).swap(m_sums);
  LargeVector<int>(std::max<size_t>(n * m_nodes, 1)).swap(m_counts);
  LargeVector<double>(std::max<size_t>(n * m_plates * kMoments, 1)).swap(m_means);
  m_next.assign(n, 0);
  m_refused = -1;
}

bool TPlateCaseValues::AddArea(TPlateResult& block, int first, int count, int kase, const int32_t* table,
                               const unsigned char* data)
{
  if (m_model == nullptr || kase < 0 || static_cast<size_t>(kase) >= m_next.size() || first < 0 ||
      count < 0 || m_next[static_cast<size_t>(kase)] != first ||
      static_cast<size_t>(first + count) > m_plates)
    return false;
  double* sums = m_sums.data() + static_cast<size_t>(kase) * m_nodes * kMoments;
  int* counts = m_counts.data() + static_cast<size_t>(kase) * m_nodes;
  double* means = m_means.data() + static_cast<size_t>(kase) * m_plates * kMoments;
  double values[kMaxResultPoints * kMaxResultValues];
  double mean[kMaxResultValues];
  int meanCodes[kMaxResultValues];
  for (int j = first; j < first + count; ++j) {
    TFemPlate* plate = m_model->plates[static_cast<size_t>(j)].get();
    const int32_t size = table[j + 1] - table[j];
    // The block's records are handed over as the file would hold them; the
    // evaluation reads them and writes nothing back.
    auto* record = const_cast<unsigned char*>(data) + (table[j] - table[first]);
    if (plate == nullptr || size <= 0 || !ElementResultView(record).IsConsistent(size)) {
      m_refused = j;
      return false;
    }
    int points = 0, width = 0, meanWidth = 0;
    block.NodesAndMeanOf(*plate, j, record, 3, 1, 0, points, width, values, meanWidth, meanCodes, mean);
    // Moments at every node and a mean: what the envelopes read.
    if (points != plate->GetNodeCount() || width <= kPlaces[2] || meanWidth <= kPlaces[2]) {
      m_refused = j;
      return false;
    }
    for (int k = 0; k < points; ++k) {
      const int node = plate->nodes[static_cast<size_t>(k)];
      if (node < 0 || static_cast<size_t>(node) >= m_nodes)
        return false;
      ++counts[node];
      double* to = sums + static_cast<size_t>(node) * kMoments;
      for (int m = 0; m < kMoments; ++m)
        to[m] += values[k * width + kPlaces[m]];
    }
    for (int m = 0; m < kMoments; ++m)
      means[static_cast<size_t>(j) * kMoments + m] = mean[kPlaces[m]];
  }
  m_next[static_cast<size_t>(kase)] = first + count;
  return true;
}

bool TPlateCaseValues::Finish(int kase)
{
  if (m_model == nullptr || kase < 0 || static_cast<size_t>(kase) >= m_next.size() ||
      static_cast<size_t>(m_next[static_cast<size_t>(kase)]) != m_plates)
    return false;
  // As the smoothing of a result file.
  AverageAtNodes(m_model, m_sums.data() + static_cast<size_t>(kase) * m_nodes * kMoments,
                 m_counts.data() + static_cast<size_t>(kase) * m_nodes, m_nodes, kMoments);
  return true;
}

} // namespace Tarq
