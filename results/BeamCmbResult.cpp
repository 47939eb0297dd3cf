/*
 * Keeps one beam's force values by case and station and answers them at any abscissa. Positions go
 * in before case values, because storing a case also reads from the stations how its moments turn
 * with its shears. Queries then share one path: the component gives a column, the case a slot,
 * FindBracket the stations around x, and Interpolate or the moment law the value. Slots are
 * allocated once per record from a capacity shared by all records.
 */
#include "results/BeamCmbResult.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "femodel/FemAttribute.h"
#include "results/BeamStationLaw.h"

namespace {

// A change affects only records that allocate their slots afterwards.
int g_caseCapacity = 128;
constexpr double kStationTolerance = 1.1920928955078125e-07; // 2^-23
constexpr int kFirstForceId = 5;

int ColumnOf(const TElementValue& component)
{
  // Ids 5 to 10 map to columns 0 to 5; others give -1, which callers take as no value.
  const int c = component.m_id - kFirstForceId;
  return c >= 0 && c < 6 ? c : -1;
}

} // namespace

TBeamCmbResult::~TBeamCmbResult()
{
  FreeValues();
}

int TBeamCmbResult::SetCombinationValueCount(int n)
{
  g_caseCapacity = n;
  return 1;
}

int TBeamCmbResult::GetCombinationValueCount()
{
  return g_caseCapacity;
}

int TBeamCmbResult::FreeValues()
{
  // Signs go with the slots they describe; positions and the station count stay.
  m_slots.clear();
  m_slots.shrink_to_fit();
  m_slopeSigns.clear();
  return 1;
}

int TBeamCmbResult::SetPositions(const double* positions, int n)
{
  if (n < 0)
    return 0;
  // When the array is already long enough, only the abscissas are copied: the station count is
  // left for PrepareStations or SetCaseValues to set.
  if (int(m_positions.size()) < n && !PrepareStations(n))
    return 0;
  std::copy(positions, positions + n, m_positions.begin());
  return 1;
}

int TBeamCmbResult::PrepareStations(int n)
{
  if (n < 0)
    return 0;
  try {
    if (int(m_positions.size()) < n)
      m_positions.resize(size_t(n), 0.0);
    m_stationCount = n;
    // More records than slots raises the shared capacity: 200 records against 128 make it 202. The
    // old slots are freed first, as allocation below happens only when there are none.
    if (m_recordCount > g_caseCapacity) {
      FreeValues();
      g_caseCapacity = m_recordCount + 2;
    }
    if (m_slots.empty() && g_caseCapacity > 0) {
      m_slots.resize(size_t(g_caseCapacity));
      m_slopeSigns.assign(size_t(g_caseCapacity), {0, 0});
    }
  } catch (const std::bad_alloc&) {
    FreeValues();
    return 0;
  }
  return m_slots.empty() ? 0 : 1;
}

int TBeamCmbResult::SetCaseValues(const float* values, int caseIndex, int n)
{
  if (n < 0)
    return 0;
  // A filled slot 0 means the record is already prepared, so only the station count is taken over.
  if (!m_slots.empty() && !m_slots[0].empty())
    m_stationCount = n;
  else if (!PrepareStations(n))
    return 0;
  if (caseIndex < 0 || caseIndex >= int(m_slots.size()))
    return 0;
  std::vector<double>& slot = m_slots[size_t(caseIndex)];
  const size_t count = 6 * size_t(m_stationCount);
  try {
    // Slots grow but do not shrink; values left past the current stations are not read.
    if (slot.size() < count)
      slot.resize(count);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (size_t i = 0; i < count; ++i)
    slot[i] = double(values[i]);
  // Must follow the copy, as the signs may be read from these values.
  ReadSlopeSigns(caseIndex);
  return 1;
}

void TBeamCmbResult::ReadSlopeSigns(int index)
{
  const std::vector<double>& slot = m_slots[size_t(index)];
  for (int k = 0; k < 2; ++k) {
    // k = 0 pairs the moment in column 1 with the shear in column 0, k = 1 columns 3 and 2. A
    // sense given by the solver overrides the stations.
    const int sense = m_momentSense != 0 ? m_momentSense
                                         : MomentSlopeSign(m_positions.data(), slot.data(), m_stationCount,
                                                           2 * k + 1, 2 * k);
    m_slopeSigns[size_t(index)][size_t(k)] = static_cast<signed char>(sense);
  }
}

const std::vector<double>* TBeamCmbResult::Slot(int index) const
{
  if (index < 0 || index >= int(m_slots.size()))
    return nullptr;
  const std::vector<double>& slot = m_slots[size_t(index)];
  // A slot filled for a beam with more stations still holds them all.
  return slot.size() >= 6 * size_t(m_stationCount) && !slot.empty() ? &slot : nullptr;
}

// Needs ascending stations, as it stops at the first one beyond x. With stations 0, 2 and 5, x = 3
// gives bracket 2 and t = 1/3; x = -1 gives the first station, exact.
int TBeamCmbResult::FindBracket(double x, bool nearLast, bool& exact, double& t) const
{
  exact = false;
  t = 0.0;
  const int n = m_stationCount;
  if (n <= 0 || !std::isfinite(x))
    return -1;
  const double* p = m_positions.data();
  const double last = p[n - 1];
  int bracket = n;
  // Close to the end, x is handled within the last span with t near 1 instead of being matched to
  // a station.
  if (nearLast && std::fabs(last - x) < 1e-6) {
    bracket = n - 1;
  } else {
    for (int i = 0; i < n; ++i) {
      if (std::fabs(p[i] - x) < kStationTolerance) {
        exact = true;
        return i;
      }
      if (x < p[i]) {
        bracket = i;
        break;
      }
    }
  }
  if (bracket == n) {
    // Just past the end by rounding is the last station; farther out there
    // is no beam.
    if (x - last <= 1e-6 * std::fabs(last)) {
      exact = true;
      return n - 1;
    }
    return -1;
  }
  if (bracket == 0) {
    exact = true;
    return 0;
  }
  const double span = p[bracket] - p[bracket - 1];
  // Two last stations at one abscissa would divide by zero; t = 0 then takes the earlier one.
  t = span != 0.0 ? (x - p[bracket - 1]) / span : 0.0;
  return bracket;
}

double TBeamCmbResult::Interpolate(int index, int column, int bracket, bool exact, double t, bool byLaw) const
{
  const std::vector<double>& slot = m_slots[size_t(index)];
  // Values lie station by station, six to each, and an exact bracket is itself the station.
  if (exact)
    return slot[size_t(6 * bracket + column)];
  // A moment (M1 in column 1, M2 in 3) follows its shear (V1, V2 in the
  // column before).
  if (byLaw && (column == 1 || column == 3))
    return MomentBetweenStations(m_positions.data(), slot.data(), m_stationCount, bracket, column, column - 1,
                                 m_slopeSigns[size_t(index)][size_t(column / 2)], t);
  const double a = slot[size_t(6 * (bracket - 1) + column)];
  const double b = slot[size_t(6 * bracket + column)];
  return a + (b - a) * t;
}

double TBeamCmbResult::GetValueAt(const TElementValue& component, double x, int caseNumber) const
{
  const int c = ColumnOf(component);
  const std::vector<double>* slot = Slot(caseNumber - 1);
  bool exact = false;
  double t = 0.0;
  const int bracket = c >= 0 && slot ? FindBracket(x, false, exact, t) : -1;
  // A missing value also answers 0; GetValueRangeAt tells it apart from a true zero.
  return bracket < 0 ? 0.0 : Interpolate(caseNumber - 1, c, bracket, exact, t, true);
}

int TBeamCmbResult::GetValueRangeAt(const TElementValue& component, double x, int caseNumber, double& lower,
                                    double& upper) const
{
  return GetColumnRangeAt(ColumnOf(component), x, caseNumber, lower, upper);
}

int TBeamCmbResult::GetColumnRangeAt(int c, double x, int caseNumber, double& lower, double& upper) const
{
  if (c < 0 || c > 5)
    return 0;
  const int index = caseNumber - 1;
  const std::vector<double>* slot = Slot(index);
  bool exact = false;
  double t = 0.0;
  const int bracket = c >= 0 && slot ? FindBracket(x, false, exact, t) : -1;
  if (bracket < 0)
    return 0;
  // On a station, or for anything but a moment, both bounds are the same value.
  if (exact || (c != 1 && c != 3)) {
    lower = upper = Interpolate(index, c, bracket, exact, t, true);
    return 1;
  }
  MomentBoundsBetweenStations(m_positions.data(), slot->data(), m_stationCount, bracket, c, c - 1,
                              m_slopeSigns[size_t(index)][size_t(c / 2)], t, lower, upper);
  return 1;
}

void TBeamCmbResult::GetValuesAt(double x, int caseNumber, double out[6]) const
{
  const std::vector<double>* slot = Slot(caseNumber - 1);
  bool exact = false;
  double t = 0.0;
  const int bracket = slot ? FindBracket(x, true, exact, t) : -1;
  // `out` is left untouched, so the caller must have set it beforehand.
  if (bracket < 0)
    return;
  for (int c = 0; c < 6; ++c)
    out[c] = Interpolate(caseNumber - 1, c, bracket, exact, t, true);
}

int TBeamCmbResult::GetPairAt(const TElementValue& component, double x, int caseIndex, double* first,
                              double* second) const
{
  const int c = ColumnOf(component);
  const std::vector<double>* a = Slot(caseIndex);
  const std::vector<double>* b = Slot(caseIndex + 1);
  bool exact = false;
  double t = 0.0;
  // Both slots must hold values; one alone gives no pair.
  const int bracket = c >= 0 && a && b ? FindBracket(x, false, exact, t) : -1;
  if (bracket < 0)
    return 0;
  *first = Interpolate(caseIndex, c, bracket, exact, t, false);
  *second = Interpolate(caseIndex + 1, c, bracket, exact, t, false);
  return 1;
}

int TBeamCmbResult::IsBetweenStations(double x) const
{
  bool exact = false;
  double t = 0.0;
  // An x before the first station comes back as bracket 0 and exact, so it does not count as
  // between.
  return FindBracket(x, false, exact, t) > 0 && !exact;
}

int TBeamCmbResult::GetPairAtStation(const TElementValue& component, int caseIndex, int station,
                                     double* first, double* second) const
{
  const int c = ColumnOf(component);
  const std::vector<double>* a = Slot(caseIndex);
  const std::vector<double>* b = Slot(caseIndex + 1);
  // The station is indexed directly, so its range is checked here rather than by FindBracket.
  if (c < 0 || !a || !b || station < 0 || station >= m_stationCount)
    return 0;
  *first = (*a)[size_t(6 * station + c)];
  *second = (*b)[size_t(6 * station + c)];
  return 1;
}
