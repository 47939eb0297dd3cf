// The filter of the in-house solver library: reads the library's model
// into a TModelFem and answers the result queries from its open result file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "filters/EnvelopeFilter.h"

class TLoadCase;

// One result-file choice: extension, name shown, analysis type.
struct SResultFileChoice {
  const char* extension;
  const char* name;
  int analysisType;
};

// The four result files of the library, in table order.
const std::vector<SResultFileChoice>& GetTarqResultFiles();
// The library's problem kind of an analysis type; -1 for none.
int GetTarqProblemKind(int analysisType);

// Picks one of the result files present (their positions in the table,
// in table order); the chosen position, or -1 for none. The window layer
// installs the dialog; without one the first file present is taken.
using TResultFileChooser = int (*)(const std::vector<int>& available);
void SetResultFileChooser(TResultFileChooser chooser);

// The largest (wantMaximum) or smallest value of one column of six-value
// station records, with the position of the first station reaching it;
// false without stations. A moment, given the column of its shear, may
// peak between stations by its law (results/BeamStationLaw.h), in the
// solver's sense when it is known (sense +1 or -1); momentAt, the solver's
// moment at an abscissa, then gives the value there.
bool FindStationExtreme(const double* positions, const double* values, int stations, int column,
                        int wantMaximum, double& value, double& position, int shearColumn = -1, int sense = 0,
                        const std::function<bool(double x, double& moment)>& momentAt = {});

// One result file of a model solved in slices of its load cases: the
// file's case i is the model's case firstCase + i.
struct SResultSlice {
  std::string path;
  int firstCase = 0;
  int caseCount = 0;
};

// A read of a block's results that the library refused: what was read (a
// node, or an element by its model number) and the library's code.
struct SResultReadFailure {
  enum EKind { kNone, kNode, kElement } kind = kNone;
  int number = 0;
  int code = 0;
};

class TFilterTarq : public TEnvelopeFilterFem {
  DECLARE_SERIAL(TFilterTarq)
public:
  TFilterTarq();
  // Closes the library's result file, then its model.
  ~TFilterTarq() override;

  void Serialize(CArchive& ar) override;
  // Binds the envelope manager to this filter and its model.
  int Connect() override;
  int OpenModel(const std::string& path, int flag) override;
  // A text exchange file (".txt") or a geometric model (".geo") through
  // the library; its model is then read.
  int LoadModel(const std::string& path, int options) override;
  int ExportModel(const std::string& path, int options) override;
  int ReadModel() override;
  // The library's geometric model: vertices, then regions.
  int ReadGeometry() override;
  int OpenResults(int analysisType) override;
  int ChooseAnalysisType(const std::string& basePath) override;
  int IsResultFileOpen() override;
  int OpenResultFile() override;
  int ReadLoadCaseTitles(TCombiManager* target, int flag) override;
  int CloseResults() override;
  int SetProblem(int analysisType, int option) override;
  int SolveProblem(const std::string& path) override;
  int ReadBeamProperty(TBeamProperty* property) override;
  int ReadNodeResults(TNode* node, int quantity, double* values) override;
  int GetBeamResult(TBeam* beam, int kase, int quantity, int* count, double* positions,
                    double* values) override;
  int ReadBeamResults(TBeam* beam, int quantity, int* count, double* positions, double* values,
                      double* secondValues) override;
  int GetBeamResultPositions(TBeam* beam, int kase, int count, double* positions, int* spare,
                             double* values) override;
  int ReadBeamEndReleaseResults(TBeam* beam, bool* flags, double* values) override;
  int ReadPlateResults(TPlate* plate, int a, int b, int d, int e, int f, int* outA, int* outB,
                       double* values) override;
  int ReadBrickResults(TBrick* brick, int a, int b, int d, int* outA, int* outB, double* values) override;
  int ReadBeamValuesAt(const TBeam& beam, double x, double values[6]) override;
  // The library's moments grow with their shears in both planes: dM1/dx =
  // V1 and dM2/dx = V2 by its beam element's forces.
  int GetMomentSense() const override { return 1; }
  // The largest (which 1) or smallest value of a force component over the
  // beam's stations for the current load case.
  int GetBeamComponentValues(const TBeam& beam, const TElementValue& component, int which, double& value,
                             double& position) override;
  // One component at x under the current combination (both values its
  // sum) or envelope (its smallest and largest value, from the envelope
  // file).
  int GetEnvelopeValue(const TBeam& beam, const TElementValue& component, double x, double& smallest,
                       double& largest) override;
  int ReadUnits(TAppUnitTables& tables, int keepStressUnit) override;
  TUnitsType GetStressUnit() override { return m_stressUnit; }

  // Opens the result file of the path; its extension gives the analysis.
  virtual int OpenResultFileForType(const std::string& path);
  // The linear static results of a model too large for one result file,
  // in consecutive slices from case 0 covering every case: the first is
  // opened here, the others when a read asks for one of their cases.
  int OpenResultSlices(const std::vector<SResultSlice>& slices);
  // The linear static results of the cases [first, first + count) that the
  // library holds while it solves them, with no file: model case
  // first + i reads as the library's result case i, a case outside the
  // block reads nothing. A count of 0 ends the block.
  void SetResultBlock(int first, int count);
  // Before a solve that hands its linear static results a block at a time:
  // no result file stays open, and the model's load cases take the titles
  // the results will have. 0 when the titles cannot be read.
  int BeginResultBlocks();
  // The first read of a block refused since BeginResultBlocks. A block is
  // read by the solve's host, which tells the user itself: such a read
  // shows no message of its own.
  const SResultReadFailure& GetBlockReadFailure() const { return m_blockReadFailure; }
  virtual int ReadElementCounts();
  virtual int CheckCoordSystem(int index)
  {
    (void)index;
    return 1;
  }
  virtual int ReadNodes();
  virtual int ReadNodeRestraints();
  virtual int ReadBeams();
  virtual int ReadPlates();
  virtual int ReadBricks();
  virtual int ReadBeamProperties();
  virtual int ReadPlateProperties() { return 1; }
  virtual int ReadBeamReleaseFlags(TBeam* beam);
  virtual int ReadGeoVertices();
  virtual int ReadGeoRegions();
  // The largest (or smallest) force component k over the beam's stations
  // for the current load case, and where it is.
  virtual int ReadBeamResultsAt(const TBeam* beam, int k, int wantMaximum, double* value, double* position);

  const std::string& GetFilePath() const { return m_filePath; }

private:
  // The current case's kind and result index in the open file (the file of
  // its slice opened first); false without a model or case.
  bool GetCurrentCase(int& kind, int& index);
  // The model's extreme values no longer hold.
  void ResultsChanged();
  // The result index of a model case in the open file, after opening the
  // file of its slice; -1 when no file holds it.
  int SelectSliceOf(int kase);
  int ReadElements(int kind);
  // Component k at x of one load case, read quietly.
  int ReadCaseBeamValue(const TBeam& beam, const TLoadCase* loadCase, int k, double x, double& value);
  // A refused read of results: shown, or kept while a block is read.
  void FailedRead(SResultReadFailure::EKind kind, int number, int code);

  std::string m_filePath;
  TUnitsType m_stressUnit;
  std::vector<SResultSlice> m_slices;
  int m_openSlice = -1;
  SResultReadFailure m_blockReadFailure;
};
