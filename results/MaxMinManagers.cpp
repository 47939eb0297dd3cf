/*
 * Finds the largest and smallest value of a result component over the visible plates or beams,
 * with the indices of the elements that hold them. The plate path keeps nothing between calls,
 * while the beam path fills one block with all cases and beams, appends it to a temporary file and
 * later reads it back at the offset kept under the component's id. The block in memory belongs to
 * one component at a time, named by m_last, so a request for another one reads or computes first.
 * A change in the case or beam count discards everything stored.
 */
#include "results/MaxMinManagers.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "femodel/Beam.h"
#include "femodel/CombiManager.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "foundation/Units.h"
#include "results/ResultComponents.h"

namespace {

// A null model gives a null manager, which the callers below count as zero cases.
TCombiManager* Cases(TModelFem* model) { return model ? model->GetLoadCaseManager(1) : nullptr; }

} // namespace

double TMaxMinPlateManager::GetExtremes(TElementValue* component, double* max, double* min, int* maxIndex,
                                        int* minIndex)
{
  *maxIndex = *minIndex = -1;
  *max = -DBL_MAX;
  *min = DBL_MAX;
  TModelFem* model = GetCurrentModelFem();
  if (component && model) {
    const auto& plates = model->GetPlates();
    for (size_t j = 0; j < plates.size(); ++j) {
      if (!plates[j] || !plates[j]->IsVisible())
        continue;
      double vmax = -DBL_MAX, vmin = DBL_MAX;
      component->GetElementExtremes(*plates[j], &vmax, &vmin);
      // The strict comparison keeps the first plate on a tie: maxima of 5, 8 and 8 give index 1.
      if (vmax > *max)
        *max = vmax, *maxIndex = int(j);
      if (vmin < *min)
        *min = vmin, *minIndex = int(j);
    }
  }
  // With no visible plate the sentinels are still in place; they become 0 while the indices stay
  // -1.
  if (*max == -DBL_MAX)
    *max = 0;
  if (*min == DBL_MAX)
    *min = 0;
  return 1.0;
}

TMaxMinBeamManager::~TMaxMinBeamManager() { Clear(); }

void TMaxMinBeamManager::Clear()
{
  m_block.clear();
  m_offsets.clear();
  m_last = nullptr;
  m_cases = m_beams = 0;
  // Descriptor 0 is valid, so -1 marks a closed file and a repeated Clear closes nothing twice.
  if (m_fd >= 0)
    ::close(m_fd);
  m_fd = -1;
  if (!m_fileName.empty())
    std::remove(m_fileName.c_str());
  m_fileName.clear();
}

int TMaxMinBeamManager::CreateTempFile()
{
  TModelFem* model = GetCurrentModelFem();
  TCombiManager* cases = Cases(model);
  m_cases = cases ? cases->GetCaseCount() : 0;
  m_beams = model ? model->GetBeamCount() : 0;
  m_block.assign(size_t(m_cases) * size_t(m_beams) * 2, 0.0);
  // At least one entry, because ComputeBlock takes an empty table to mean that nothing is set up
  // yet; -1 marks a component without a stored block.
  m_offsets.assign(size_t(std::max(TBeamValue::GetRegistrySize(), 1)), -1);
  m_last = nullptr;
  // A name of our own, created exclusively and readable by us alone, so
  // that no other user can plant or read the file.
  std::error_code error;
  std::string path = (std::filesystem::temp_directory_path(error) / "~MinMaxXXXXXX").string();
  if (error)
    return 0; // no usable temporary folder: blocks stay in memory
  // mkstemp writes the final name over the X's in path, so m_fileName is taken from it afterwards.
  m_fd = ::mkstemp(path.data());
  if (m_fd < 0)
    return 0;
  m_fileName = path;
  return 1;
}

int TMaxMinBeamManager::ComputeBlock(TElementValue* component)
{
  if (!component || component->m_id < 0)
    return 0;
  TModelFem* model = GetCurrentModelFem();
  TCombiManager* cases = Cases(model);
  const int c = cases ? cases->GetCaseCount() : 0;
  const int b = model ? model->GetBeamCount() : 0;
  // Counts changed under us: nothing stored still fits.
  if (m_offsets.empty() || c != m_cases || b != m_beams) {
    Clear();
    CreateTempFile();
  }
  const size_t id = size_t(component->m_id);
  if (id >= m_offsets.size())
    m_offsets.resize(id + 1, -1);
  std::fill(m_block.begin(), m_block.end(), 0.0);
  if (cases && b > 0) {
    // The loop moves the current case, and GetExtremes picks its row by that index after this
    // call, so it must be put back.
    const int previous = cases->GetCurrentFlatIndex();
    for (int i = 0; i < c; ++i) {
      cases->SetCurrentFlatIndex(i);
      for (int j = 0; j < b; ++j) {
        double max = -DBL_MAX, min = DBL_MAX;
        if (TBeam* beam = model->GetBeam(j))
          component->GetElementExtremes(*beam, &max, &min);
        // Rows are cases and each beam takes a max, min pair: with 10 beams, case 2 and beam 3 use
        // entries 46 and 47.
        m_block[2 * (size_t(i) * size_t(b) + size_t(j))] = max;
        m_block[2 * (size_t(i) * size_t(b) + size_t(j)) + 1] = min;
      }
    }
    cases->SetCurrentFlatIndex(previous);
  }
  m_last = component;
  if (m_fd < 0)
    return 1; // kept in memory only
  const size_t bytes = m_block.size() * sizeof(double);
  // A first store goes to the end of the file; a later one reuses its slot, which fits because
  // blocks keep one size until the counts change.
  if (m_offsets[id] < 0) {
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    if (end < 0)
      return 1;
    m_offsets[id] = end;
  }
  if (bytes && ::pwrite(m_fd, m_block.data(), bytes, off_t(m_offsets[id])) != ssize_t(bytes))
    m_offsets[id] = -1; // not stored: computed again next time
  return 1;
}

int TMaxMinBeamManager::ReadBlock(long long offset)
{
  const size_t bytes = m_block.size() * sizeof(double);
  // A short read counts as failure and may leave the block partly overwritten, so GetExtremes then
  // computes it again.
  return ::pread(m_fd, m_block.data(), bytes, off_t(offset)) == ssize_t(bytes);
}

int TMaxMinBeamManager::IsReady(TElementValue* component) { return ComputeBlock(component) && !m_block.empty(); }

double TMaxMinBeamManager::GetExtremes(TElementValue* component, double* max, double* min, int* maxIndex,
                                       int* minIndex)
{
  *maxIndex = *minIndex = -1;
  double high = -DBL_MAX, low = DBL_MAX;
  TModelFem* model = GetCurrentModelFem();
  TCombiManager* cases = Cases(model);
  const int c = cases ? cases->GetCaseCount() : 0;
  const int b = model ? model->GetBeamCount() : 0;
  bool ready = false;
  if (component && component->m_id >= 0) {
    const size_t id = size_t(component->m_id);
    const bool stored = !m_offsets.empty() && c == m_cases && b == m_beams && id < m_offsets.size() &&
                        m_offsets[id] >= 0 && m_fd >= 0;
    if (stored)
      ready = component == m_last || ReadBlock(m_offsets[id]);
    if (!ready)
      ready = ComputeBlock(component) == 1;
    if (ready)
      m_last = component;
  }
  const int i = cases ? cases->GetCurrentFlatIndex() : -1;
  if (ready && i >= 0 && i < m_cases) {
    for (int j = 0; j < b; ++j) {
      TBeam* beam = model->GetBeam(j);
      // Hidden beams are stored too and skipped only here, so showing or hiding a beam needs no
      // new computation.
      if (!beam || !beam->IsVisible())
        continue;
      const double* record = &m_block[2 * (size_t(i) * size_t(b) + size_t(j))];
      if (record[0] > high)
        high = record[0], *maxIndex = j;
      if (record[1] < low)
        low = record[1], *minIndex = j;
    }
  }
  double scale = 1.0;
  const double a = std::max(std::fabs(low), std::fabs(high));
  if (a != DBL_MAX && a != 0.0) {
    const double length = model->GetMaxBeamLength();
    const int unit = component->m_unitKind;
    // The scale draws the largest magnitude as half the longest beam: length 10 and a = 50 give
    // 0.1 for unit -1. Other units convert length and value to display units first.
    scale = unit == -1 ? length * 0.5 / a
                       : length * GetDisplayUnitFactor(0) * 0.5 / (GetDisplayUnitFactor(unit) * a);
  }
  *max = high == -DBL_MAX ? 0.0 : high;
  *min = low == DBL_MAX ? 0.0 : low;
  return scale;
}

std::unique_ptr<TMaxMinManager> MakeMaxMinManager(int kind)
{
  if (kind == 0)
    return std::make_unique<TMaxMinBeamManager>();
  return std::make_unique<TMaxMinPlateManager>();
}
