// One beam of one envelope as read from the envelope file: its stations and,
// per case index, the six force values at every station. Between stations
// a case's moments follow their shears (BeamStationLaw.h); the rest, and
// the envelope's bounds, are interpolated linearly.
#pragma once

#include <array>
#include <vector>

class TElementValue;

class TBeamCmbResult {
public:
  TBeamCmbResult() = default;
  virtual ~TBeamCmbResult();
  TBeamCmbResult(const TBeamCmbResult&) = delete;
  TBeamCmbResult& operator=(const TBeamCmbResult&) = delete;

  // Empties every slot and drops the slot array.
  virtual int FreeValues();

  void SetRecordCount(int n) { m_recordCount = n; }
  // How the solver's moments turn with their shears (+1 with, -1
  // against), for the cases stored after; 0, the solver does not say:
  // each case's stations are asked.
  void SetMomentSense(int sense) { m_momentSense = sense; }
  int GetRecordCount() const { return m_recordCount; }
  int SetPositions(const double* positions, int n);
  // Stores the 6·n values of one case index; 0 for an index outside the
  // record's slots or when the slots cannot be had.
  int SetCaseValues(const float* values, int caseIndex, int n);
  int PrepareStations(int n);

  const double* GetPositions() const { return m_positions.empty() ? nullptr : m_positions.data(); }
  int GetStationCount() const { return m_stationCount; }
  // The slots this record allocated: the case capacity at that time.
  int GetSlotCount() const { return int(m_slots.size()); }

  // Case numbers count from 1. No value (0, nothing written) for an empty
  // or unknown slot, a component outside the six forces, or an abscissa
  // past the last station.
  double GetValueAt(const TElementValue& component, double x, int caseNumber) const;
  // The same value as a range: between stations a moment whose sense its
  // stations cannot tell may follow either law, and the range holds both.
  // 0 when there is no value.
  int GetValueRangeAt(const TElementValue& component, double x, int caseNumber, double& lower,
                      double& upper) const;
  // The same by column of the six-value record (0 to 5).
  int GetColumnRangeAt(int column, double x, int caseNumber, double& lower, double& upper) const;
  void GetValuesAt(double x, int caseNumber, double out[6]) const;
  // Slots caseIndex and caseIndex + 1 (from 0): the envelope maximum and
  // minimum when caseIndex is the number of load cases. 1 when both held
  // a value.
  int GetPairAt(const TElementValue& component, double x, int caseIndex, double* first, double* second) const;
  int GetPairAtStation(const TElementValue& component, int caseIndex, int station, double* first,
                       double* second) const;
  // 1 when x lies inside the beam but on none of its stations.
  int IsBetweenStations(double x) const;
  // 1 when case index i (from 0) holds values for this beam.
  int HasCase(int i) const { return Slot(i) != nullptr; }

  // The slots a record allocates, shared by every record.
  static int SetCombinationValueCount(int n);
  static int GetCombinationValueCount();

private:
  // The station bracket of x: -1 for no value; with exact set, x is that
  // station; otherwise interpolate between bracket - 1 and bracket with t
  // (bracket 0 is the first station itself).
  int FindBracket(double x, bool nearLast, bool& exact, double& t) const;
  const std::vector<double>* Slot(int index) const;
  // byLaw: a moment between stations follows its shear (one load case's
  // values); otherwise the straight line (an envelope's bounds, whose
  // shears are not the slopes of its moments).
  double Interpolate(int index, int column, int bracket, bool exact, double t, bool byLaw) const;
  // How the moments of slot `index` turn with their shears (M1, then M2):
  // the solver's sense, or read from its stations when they were set.
  void ReadSlopeSigns(int index);

  int m_recordCount = 0;
  int m_momentSense = 0;
  int m_stationCount = 0;
  std::vector<std::vector<double>> m_slots;
  std::vector<std::array<signed char, 2>> m_slopeSigns;
  std::vector<double> m_positions;
};
