// What the solver filters share about envelopes: each hands the envelope
// operations to its own envelope manager, and reads an envelope's stations
// from the envelope file.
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
  int BuildCombinationFiles(int envelope) override { return m_envelopes.BuildCombinationFiles(envelope); }
  int MergeCombinationFiles() override { return m_envelopes.MergeCombinationFiles(); }
  int GetEnvelopeFileName(std::string& name) override { return m_envelopes.GetEnvelopeFileName(name); }
  int CheckCombinationsDefined(int ask) override { return m_envelopes.CheckCombinationsDefined(ask); }
  int IsEnvelopeFileCurrent() override { return m_envelopes.IsEnvelopeFileCurrent(); }
  int ResetEnvelopeCache() override { return m_envelopes.ResetCache(); }
  int GetEnvelopeValuesAt(const TBeam& beam, double x, std::vector<std::array<double, 6>>& values) override
  {
    return m_envelopes.GetEnvelopeValuesAt(beam, x, values);
  }
  int GetCombinationValues(const TBeam& beam, const TElementValue& component, double x,
                           std::array<double, 6> out[4]) override
  {
    return m_envelopes.GetCombinationValues(beam, component, x, out);
  }
  TBeamEnvelopeManager& GetEnvelopeManager() { return m_envelopes; }

protected:
  // The current envelope's stations of the beam, at most `most`: the upper
  // record into values, the lower one into secondValues when given. The
  // envelope file keeps both right after the load cases.
  int ReadEnvelopeStations(const TBeam& beam, int most, int* count, double* positions, double* values,
                           double* secondValues)
  {
    const TCombiManager* cases = GetModel() != nullptr ? GetModel()->GetLoadCaseManager(1) : nullptr;
    TBeamCmbResult* record = nullptr;
    if (cases == nullptr ||
        !m_envelopes.GetBeamRecord(cases->GetCurrentEnvelope(), beam.GetNumber(), &record) ||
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
};
