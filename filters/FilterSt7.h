// The Straus7 filter: reaches the vendor's API library of the selected
// installation, reads a Straus7 model into the program's model and
// writes reversed beams back into the model file.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "filters/EnvelopeFilter.h"
#include "filters/FilterTarq.h"

class TPart;
class TPlateProperty;

// Vendor beam section type -> the program's region type code; 0 for a
// type the program does not know.
int MapSt7SectionType(int vendorType);

// The text in double quotes, as the text exchange file writes names.
std::string QuoteString(const std::string& text);

// The Straus7 result files, in the order offered.
const std::vector<SResultFileChoice>& GetSt7ResultFiles();
// Picks one of the Straus7 result files present (positions in that table);
// without a chooser the first one present is taken.
void SetSt7ResultFileChooser(TResultFileChooser chooser);

// Puts the filter in its place of the finite-element class table, so that
// project files naming it make one.
void RegisterSt7FilterClass();

class TFilterSt7 : public TEnvelopeFilterFem {
  DECLARE_SERIAL(TFilterSt7)
public:
  // What LoadModel reads: a bit per step.
  enum EParts : int {
    kUnits = 1,
    kNodes = 2,
    kRestraints = 4,
    kBeams = 8,
    kBeamProperties = 0x10,
    kPlates = 0x20,
    kPlateProperties = 0x40,
    kBricks = 0x80,
  };

  TFilterSt7() = default;
  // Closes the results, then releases every load of the library that
  // Connect made.
  ~TFilterSt7() override;

  // After the base's data: the model path, its file time, the stress unit
  // and the two result file times (each read only from the file version
  // that brought it). A read takes the archive's own file as model path
  // when the archive knows it.
  void Serialize(CArchive& ar) override;

  // Loads the API library from the selected installation's program folder
  // and starts it: 1 when ready, 0 after a message saying why. Every call
  // starts the library again.
  int Connect() override;
  // Opens the model path (a non-empty name replaces it) + ".st7"; with
  // storeTime its modification time is kept. 1 when open.
  int OpenModel(const std::string& name, int storeTime) override;
  // A ".st7" path only: opens it without a message. 1 when open.
  int OpenModelFile(const std::string& path);
  int CloseModel() override;
  void StoreModelFileTime() override;
  int IsModelFileUnchanged() override;
  // Reads the model file's parts (EParts) into the model. A model file
  // that does not open, or a text exchange file (not imported here), gives
  // 0 with a message and leaves the model as it was.
  int LoadModel(const std::string& path, int parts) override;

  // The model's frame as a Straus7 text exchange file (CR LF, code page
  // 1252, numbers in the C locale, values in m, kg, N, Pa). With write 0,
  // or a file that cannot be made, nothing is written and the answer is 0.
  int ExportModel(const std::string& path, int write) override;
  int WriteModelInformation(std::ostream& out);
  int WriteUnits(std::ostream& out);
  int WriteGroups(std::ostream& out);
  int WriteFreedomCases(std::ostream& out);
  int WriteLoadCases(std::ostream& out);
  int WriteCoordSystems(std::ostream& out);
  int WriteNodeCoordinates(std::ostream& out);
  int WriteNodeFreedoms(std::ostream& out);
  int WriteBeamElements(std::ostream& out);
  int WriteBeamAngles(std::ostream& out);
  int WriteBeamPointForces(std::ostream& out);
  int WriteBeamProperties(std::ostream& out);
  int WriteBeamTranslationalReleases(std::ostream& out);
  int WriteBeamRotationalReleases(std::ostream& out);
  // The section lines of a property of a round, tube, rectangle or box
  // section; 0 when it wrote nothing.
  int WriteSt7SectionDimensions(std::ostream& out, TBeamProperty& property);

  int ReadTotals();
  // Nodes, beams, plates, bricks, then the beam-property count and the
  // highest beam-property number. 1.
  int GetTotals(int counts[6]);
  // Beam (1), plate (2) or brick (3) properties: their count and highest
  // number.
  int GetPropertyCounts(int kind, int& count, int& last);
  int ReadUnits(TAppUnitTables& tables, int keepStressUnit) override;
  TUnitsType GetStressUnit() override { return m_stressUnit; }
  int HasUnits() override;
  int ReadNodes();
  int ReadNodeRestraints();
  // The coordinate system of a UCS number, made on first use.
  bool EnsureCoordSystem(int ucs);
  int ReadBeams();
  int ReadPlates();
  int ReadBricks();
  int ReadBeamProperties();
  int ReadBeamProperty(TBeamProperty* property) override;
  int ReadPlateProperties();
  int ReadPlateProperty(TPlateProperty* property);
  // The general section (type 14) of a property from the model's section
  // loops; none, after a message, when they make no region.
  std::unique_ptr<TRegion> ReadSectionLoops(TBeamProperty& property, int keepFrame) override;
  // The release flags of a beam (the end-release bits of the model).
  int ReadBeamEndReleases(TBeam* beam) override;

  int GetNodeXYZ(int index, double xyz[3]);
  int GetElementProperty(int entity, int index, int& property);
  int GetElementConnection(int entity, int index, int* connection);
  // An absent attribute reads as zeros and true.
  int GetAttribute(int entity, int index, int type, int a, int b, double* values, unsigned char* flags,
                   int& extra);
  int ToSolverNumber(int index) override { return index + 1; }

  // Reverses the listed beams (vendor numbers) in the model file: nodes,
  // end releases and offsets, after a ".bak" copy of the file. 1 when
  // saved; a null list does nothing.
  int WriteBack(const std::vector<int>* beamNumbers);

  // The groups of the model file as parts under the root part (the top
  // group makes none); with assign the root's nodes and elements move into
  // the part of their group. 0 when the groups cannot be counted.
  int ReadGroups(TPart* root, int assign);
  // Opens a model file on the vendor's second slot and tells from its first
  // load case's gravity whether Y (1) or Z (2) points up; false, axis -1,
  // for any other direction or a file that does not open.
  bool DetectVerticalAxis(const std::string& path, int& axis);

  // Results come from working copies (model path + "~~" + extension),
  // deleted when the results close, so the vendor never holds the files
  // a new analysis writes.
  // type -1 lets the user choose among the files present.
  int OpenResults(int type) override;
  int OpenResultFile() override;
  int ChooseAnalysisType(const std::string& basePath) override;
  int IsResultFileOpen() override { return m_resultFile.IsEmpty() ? 0 : 1; }
  int GetResultFileInfo(TResultFileInfo& info) override;
  // Whether the result and spectral files on disk are those opened.
  int IsResultFileUnchanged() override;
  int CloseResults() override;
  // The manager's load cases after the result file's: active primary and
  // seismic cases, then the vendor's combinations (linear static), or one
  // case per result step (other analyses).
  int ReadLoadCaseTitles(TCombiManager* manager, int noDefault) override;
  int ReadNodeResults(TNode* node, int quantity, double* values) override;
  int GetBeamResult(TBeam* beam, int kase, int quantity, int* count, double* positions,
                    double* values) override;
  int GetBeamResultPositions(TBeam* beam, int kase, int count, double* positions, int* n,
                             double* values) override;
  int ReadBeamResults(TBeam* beam, int quantity, int* count, double* positions, double* values,
                      double* secondValues) override;
  // Plates and bricks have no results through this filter.
  int ReadPlateResults(TPlate*, int, int, int, int, int, int*, int*, double*) override { return 0; }
  int ReadBrickResults(TBrick*, int, int, int, int*, int*, double*) override { return 0; }
  // A position the vendor refuses at the very end is asked again just
  // before it.
  int ReadBeamValuesAt(const TBeam& beam, double x, double values[6]) override;
  // The extreme of force component k (0 the first shear) over the beam's
  // stations for the current load case; the first station reaching it
  // gives the position. 0 without stations.
  int ReadBeamForces(const TBeam& beam, int k, int wantMaximum, double& value, double& position);
  int GetBeamComponentValues(const TBeam& beam, const TElementValue& component, int which, double& value,
                             double& position) override;
  int MapResultType(int type) override { return type >= 0 && type < 6 ? type : 0; }
  // The vendor's files do not state its moments' sense: the beams' stations
  // vote on it when the results open (0 while none can tell). Its shears
  // are the in-house solver's, so moments against their shears are the
  // opposite of those a design reads.
  int GetMomentSense() const override { return m_momentSense; }
  int GetDesignMomentSense() const override { return m_momentSense; }
  int GivesBeamShears() const override { return m_shearsGiven ? 1 : 0; }
  // A combination's value is its cases' own summed with their factors.
  int GetEnvelopeValue(const TBeam& beam, const TElementValue& component, double x, double& smallest,
                       double& largest) override;

  // The vendor's model slot of every call (1 once connected, 0 before).
  int GetModelId() const { return m_modelId; }
  // The installation chosen in the profile at the last Connect.
  int GetInstallationNumber() const { return m_installation; }
  const std::string& GetModelPath() const { return m_modelPath; }
  std::int64_t GetModelFileTime() const { return m_modelFileTime; }

private:
  int ReadElements(int entity);
  // The model path with its extension (".st7" unless a load named it
  // otherwise).
  std::string ModelFile() const;
  // The current case of the model's cases: its kind and result index.
  bool GetCurrentCase(int& kind, int& index) const;
  // The result file of the analysis type and its working copy, with the
  // spectral pair.
  std::string ResultFile(int type) const;
  // The sense the stations of every beam in the primary cases agree on.
  int VoteMomentSense();
  // Stations between the file's where its shears let the moments follow
  // the loads (an envelope's bounds as the envelope gives them there).
  void AddStationsBetween(const TBeam& beam, bool envelope, int* count, double* positions, double* values,
                          double* secondValues);

  int m_installation = 0;
  std::string m_modelPath;
  std::string m_modelExtension = ".st7";
  std::int64_t m_modelFileTime = 0;
  int m_modelId = 0;
  int m_momentSense = 0;
  // Whether the result file gives the beams' shears (the stations of the
  // first beams that vote hold some): without them the moments between its
  // stations cannot follow the loads.
  bool m_shearsGiven = false;
  std::int64_t m_resultFileTime = 0;
  std::int64_t m_spectralFileTime = 0;
  TUnitsType m_stressUnit;
  // The loads of the API library that Connect made, each released once.
  std::vector<int> m_loads;
};
