// Beams under envelopes: for every envelope case of the model the six
// forces of each beam at common stations, per contributing load case and as
// the envelope's maximum and minimum, written to combination files beside
// the model and merged into one envelope file ("<model>..env"). Queries read
// that file through a cache of 64-beam blocks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBeam;
class TBeamCmbResult;
class TElementValue;
class TEnvelopeCase;
class TFilterFem;
class TModelFem;

using TSixValues = std::array<double, 6>;

// Shows the load-combination pages; 1 when the user confirmed them.
using TCombinationsEditor = int (*)();

class TBeamEnvelopeManager {
public:
  TBeamEnvelopeManager();
  virtual ~TBeamEnvelopeManager();
  TBeamEnvelopeManager(const TBeamEnvelopeManager&) = delete;
  TBeamEnvelopeManager& operator=(const TBeamEnvelopeManager&) = delete;

  void Attach(TFilterFem* filter, TModelFem* model);

  // The next query reads the file again.
  virtual int ResetCache();
  // Writes the combination data and index files of envelope n (of every
  // envelope when n is 0): 1 when made, 0 on failure (no files left). An
  // envelope without an active case of its own to combine is refused with
  // a message naming it: -1, though the others of the pass are made.
  virtual int BuildCombinationFiles(int envelope);
  // 1 when the model has an envelope case; otherwise, asked and with an
  // editor installed, offers to enter the combinations.
  virtual int CheckCombinationsDefined(int ask);
  // The envelope file from the files of every envelope, which then go;
  // an envelope refused by the last build is there without beams.
  virtual int MergeCombinationFiles();
  virtual int GetEnvelopeFileName(std::string& name);
  virtual int GetExtremeValue(const TBeam& beam, const TElementValue& component, int wantMax, double* value,
                              double* position);
  virtual int GetExtremeForCase(const TBeam& beam, const TElementValue& component, int wantMax, double* value,
                                double* position);

  // Maximum and minimum of the component at x under the current envelope.
  int GetEnvelopeValue(const TBeam& beam, const TElementValue& component, double x, double* max, double* min);
  // The largest and smallest over the current envelope's records at x of
  // the sum of the six forces times their weights: each contributing case's
  // sum at x (its moments by their law, either law where its stations
  // cannot tell), combined as the envelope's maximum and minimum are.
  int GetEnvelopeBoundsOf(const TBeam& beam, double x, const double weights[6], double* max, double* min);
  // The six values at x of every case of the current plain envelope.
  int GetEnvelopeValuesAt(const TBeam& beam, double x, std::vector<TSixValues>& values);
  // The combinations giving the maximum (0, 1) and minimum (2, 3) of the
  // component at x with their simultaneous forces.
  int GetCombinationValues(const TBeam& beam, const TElementValue& component, double x, TSixValues out[4]);

  // The file names of envelope n ('b' index, 'c' data).
  std::string GetCombinationFileName(int envelope, char kind) const;
  int GetBeamRecord(int envelope, int beamNumber, TBeamCmbResult** record);
  int LoadBlock(int envelope, int firstBeam, int count);
  // The stations common to every load case of the beam, ascending; 0 when
  // a case has more stations than a build handles.
  // `reads`, when given, gets each case's own stations and values as read
  // (6 a station), so that a case whose stations are the common ones need
  // not be read again.
  struct SCaseRead {
    std::vector<double> positions, values;
  };
  int CollectStations(TBeam* beam, int requested, std::vector<double>& positions,
                      std::vector<SCaseRead>* reads = nullptr);
  // 1 when the envelope file is there, is not older than the results and
  // has the model's envelopes and beams.
  int IsEnvelopeFileCurrent() const;

  static int SetCombinationValueCount(int n);
  static int GetCombinationValueCount();
  static void SetCombinationsEditor(TCombinationsEditor editor);

  // The most stations a beam may have in the files.
  static constexpr int kMaxStations = 512;

private:
  struct SGroupSums;
  void DropCache();
  int FailLoad(const std::string& why);

  TFilterFem* m_filter = nullptr;
  TModelFem* m_model = nullptr;
  std::unique_ptr<TBeamCmbResult[]> m_cache;
  int m_cachedBlock = -1;
  int m_cachedEnvelope = -1;
  std::vector<std::int32_t> m_offsets;
  int m_offsetEnvelope = -1;
  // The envelope file was found damaged and said so: every query that
  // meets it again fails without a word, until the cache is reset or the
  // files are built again.
  bool m_damageReported = false;
  // The envelopes whose files the last pass made, until the merge.
  std::vector<bool> m_builtInPass;
  // The envelopes the last pass refused (no case of their own).
  std::vector<bool> m_refusedInPass;
  // Station capacity per load case while stations are collected; it only
  // grows.
  int m_stationCapacity = 20;
};
