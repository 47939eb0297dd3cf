// What the solver filters share about envelopes: each hands the envelope
// operations to its own envelope manager, and reads an envelope's stations
// from the envelope file; a combination's stations and values are summed
// from its cases' own.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "femodel/Beam.h"
#include "femodel/CombiManager.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "results/BeamCmbResult.h"
#include "results/BeamEnvelopeManager.h"

class TEnvelopeFilterFem : public TFilterFem {
public:
  // Envelopes made or read again change what was worked out from them.
  int BuildCombinationFiles(int envelope) override
  {
    NoteResultsChanged();
    return m_envelopes.BuildCombinationFiles(envelope);
  }
  int MergeCombinationFiles() override
  {
    NoteResultsChanged();
    return m_envelopes.MergeCombinationFiles();
  }
  int GetEnvelopeFileName(std::string& name) override { return m_envelopes.GetEnvelopeFileName(name); }
  int CheckCombinationsDefined(int ask) override { return m_envelopes.CheckCombinationsDefined(ask); }
  int IsEnvelopeFileCurrent() override { return m_envelopes.IsEnvelopeFileCurrent(); }
  int ResetEnvelopeCache() override
  {
    NoteResultsChanged();
    return m_envelopes.ResetCache();
  }
  int GetEnvelopeValuesAt(const TBeam& beam, double x, std::vector<std::array<double, 6>>& values) override
  {
    return m_envelopes.GetEnvelopeValuesAt(beam, x, values);
  }
  int GetCombinationValues(const TBeam& beam, const TElementValue& component, double x,
                           std::array<double, 6> out[4]) override
  {
    return m_envelopes.GetCombinationValues(beam, component, x, out);
  }
  int GetEnvelopeBounds(const TBeam& beam, double x, const double weights[6], double& largest,
                        double& smallest) override
  {
    return m_envelopes.GetEnvelopeBoundsOf(beam, x, weights, &largest, &smallest);
  }
  TBeamEnvelopeManager& GetEnvelopeManager() { return m_envelopes; }

protected:
  // The current combination, or null when the current case is another kind.
  const TCombiCase* CurrentCombination() const
  {
    const TCombiManager* cases = GetModel() != nullptr ? GetModel()->GetLoadCaseManager(1) : nullptr;
    const TGenLoadCase* current = cases != nullptr ? cases->GetCase(-1) : nullptr;
    return current != nullptr && current->GetKind() == 1 ? dynamic_cast<const TCombiCase*>(current) : nullptr;
  }

  // The current combination's six forces at x: its cases' own, read
  // through the filter (GetBeamResultPositions, case indices of the
  // manager's list), summed with their factors. 0 when a case cannot be
  // read or the combination has no case.
  int ReadCombinationValuesAt(const TBeam& beam, double x, double values[6])
  {
    const TCombiCase* combination = CurrentCombination();
    if (combination == nullptr || combination->m_items.empty())
      return 0;
    double sum[6] = {};
    for (const SCombiItem& item : combination->m_items) {
      double at = x, read[6] = {};
      if (!GetBeamResultPositions(const_cast<TBeam*>(&beam), item.loadCase, 1, &at, nullptr, read))
        return 0;
      for (int k = 0; k < 6; ++k)
        sum[k] += item.factor * read[k];
    }
    std::copy(sum, sum + 6, values);
    return 1;
  }

  // The current envelope's stations of the beam, at most `most`: the upper
  // record into values, the lower one into secondValues when given. The
  // envelope file keeps both right after the load cases. Under a
  // combination its own stations (`quantity` asks for their number): its
  // first case's, every case read there and summed with its factor, the
  // one record both upper and lower.
  int ReadEnvelopeStations(const TBeam& beam, int most, int* count, double* positions, double* values,
                           double* secondValues, int quantity)
  {
    const TCombiManager* cases = GetModel() != nullptr ? GetModel()->GetLoadCaseManager(1) : nullptr;
    if (cases == nullptr)
      return 0;
    if (cases->GetCurrentKind() == 1)
      return ReadCombinationStations(beam, most, count, positions, values, secondValues, quantity);
    TBeamCmbResult* record = nullptr;
    if (!m_envelopes.GetBeamRecord(cases->GetCurrentEnvelope(), beam.GetNumber(), &record) ||
        record == nullptr)
      return 0;
    const int block = cases->GetLoadCaseCount();
    *count = std::min(record->GetStationCount(), most);
    std::fill(values, values + 6 * *count, 0.0);
    if (secondValues)
      std::fill(secondValues, secondValues + 6 * *count, 0.0);
    for (int s = 0; s < *count; ++s) {
      positions[s] = record->GetPositions()[s];
      record->GetValuesAt(positions[s], block + 1, values + 6 * s);
      if (secondValues)
        record->GetValuesAt(positions[s], block + 2, secondValues + 6 * s);
    }
    return 1;
  }

  TBeamEnvelopeManager m_envelopes;

private:
  int ReadCombinationStations(const TBeam& beam, int most, int* count, double* positions, double* values,
                              double* secondValues, int quantity)
  {
    const TCombiCase* combination = CurrentCombination();
    if (combination == nullptr || combination->m_items.empty())
      return 0;
    auto* target = const_cast<TBeam*>(&beam);
    constexpr size_t kMost = TBeamEnvelopeManager::kMaxStations;
    std::vector<double> at(kMost), read(6 * kMost);
    int n = 0;
    if (!GetBeamResult(target, combination->m_items.front().loadCase, quantity, &n, at.data(), read.data()) ||
        n <= 0 || n > TBeamEnvelopeManager::kMaxStations)
      return 0;
    n = std::min(n, most);
    std::vector<double> sum(6 * size_t(n), 0.0);
    for (const SCombiItem& item : combination->m_items) {
      if (!GetBeamResultPositions(target, item.loadCase, n, at.data(), nullptr, read.data()))
        return 0;
      for (size_t k = 0; k < sum.size(); ++k)
        sum[k] += item.factor * read[k];
    }
    *count = n;
    std::copy(at.begin(), at.begin() + n, positions);
    std::copy(sum.begin(), sum.end(), values);
    if (secondValues)
      std::copy(sum.begin(), sum.end(), secondValues);
    return 1;
  }
};
