// The extreme values of a result component over the model for the current
// case. Plates are scanned on every request; beams are costly, so the beam
// manager computes every beam in every case once per component and keeps
// the blocks in a private temporary file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "femodel/FilterFem.h"

class TMaxMinPlateManager : public TMaxMinManager {
public:
  double GetExtremes(TElementValue* component, double* max, double* min, int* maxIndex, int* minIndex) override;
};

class TMaxMinBeamManager : public TMaxMinManager {
public:
  ~TMaxMinBeamManager() override;
  // New results: the stored blocks are stale and the counts may differ.
  void Update() override { Clear(); }
  double GetExtremes(TElementValue* component, double* max, double* min, int* maxIndex, int* minIndex) override;
  int IsReady(TElementValue* component) override;
  // Drops the blocks and deletes the file.
  void Clear() override;

  // 1 when the file opened; the arrays are sized either way.
  int CreateTempFile();
  int ComputeBlock(TElementValue* component);
  const std::string& GetFileName() const { return m_fileName; }

private:
  int ReadBlock(long long offset);

  std::vector<long long> m_offsets;
  std::vector<double> m_block;
  int m_fd = -1;
  std::string m_fileName;
  TElementValue* m_last = nullptr;
  int m_cases = 0;
  int m_beams = 0;
};

// Kind 0 beams, 1 plates.
std::unique_ptr<TMaxMinManager> MakeMaxMinManager(int kind);
