// The slab project: every input of the calculator (standard, area, section,
// piers, loads, meshes, texts, solver options) and its project record.
// All values in S.I. units except bar and wire diameters (mm).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "slab/Area.h"
#include "slab/Load.h"
#include "slab/Section.h"
#include "slab/SlabMaterials.h"
#include "slab/SolverModel.h"

// The optional Lunetta piers under the slab.
struct TOrvnLunettaPart {
  enum Flags { kReinforced = 0x1, kRigidNode = 0x2 };
  // Part of the pier height taken by a rigid node (m).
  static constexpr double kRigidNodeLength = 0.15;

  double GetEffectiveHeight() const { return (Flags & kRigidNode) ? Height - kRigidNodeLength : Height; }
  // Effective height over the radius of gyration of the full circle.
  double GetSlenderness() const { return GetEffectiveHeight() / (Diameter / 4); }
  // Appends the eight points of the pier's side in display lengths, moved
  // to `origin`; x is negated unless `mirror` is given. Answers the size.
  int GetLunettaProfile(const T2DPoint& origin, std::vector<T2DPoint>& points, const void* mirror) const;

  int Present = 0;
  double Diameter = 0.12; // m
  double Height = 0.3;    // m
  int BarDiameter = 6;    // mm
  int Flags = 0;
};

// The program-wide standard object of a code (1 Eurocode 2, 2 CSA A23.3),
// created on first request; null for any other code.
TOrvnStandard* GetStandardObject(int code);
// Deletes both standard objects (at exit).
void ReleaseSlabStandards();

// The inputs of a project, kept together so that a reader can fill a copy
// and swap it in whole.
struct TOrvnModelInputs {
  int Standard = kStandardEC2;
  TOrvnArea Area;
  TOrvnLunettaPart Lunetta;
  int SelfWeight = 0;
  double DeadLoad = 0; // N/m²
  double LiveLoad = 0; // N/m²
  int AlternateLoads = 0;
  // Off by default: every concentrated load is spread over its footprint,
  // so smoothing the nodes around it again only flattens a peak the mesh
  // already resolves (28 % under a rack leg at 0.25 m).
  int SmoothMoments = 0;
  double SlendernessLimit = 25.0;
  double MaxSlenderness = 50.0;
  double SubgradeFriction = 2.0;
  TOrvnWireNet TopNet;
  TOrvnWireNet BottomNet;
  std::string ProjectName;
  std::string Client;
  std::string Engineer;
  std::string ProjectReference;
  std::int64_t Date = 0;  // seconds since 1970, UTC
  double MeshSize = 0.25; // m
  int AutoMeshSize = 1;
};

class TOrvnModel : public CObject, public TOrvnModelInputs {
public:
  using TLoadList = std::vector<std::unique_ptr<TOrvnLoad>>;
  enum { kRackList = 0, kWheelList = 1 };

  // The date is the current time.
  TOrvnModel();

  // Meshes of 6 mm at 0.2 m; the standard from the profile (section
  // "Standard", entry "Default"; a code other than 1 or 2 counts as 1).
  // `switchUnits` is called with the standard when it is CSA A23.3.
  int InitFromProfile(const std::function<void(int)>& switchUnits = {});
  // The inputs that follow the standard (table of both standards), the dome
  // centres and the user soils.
  void SetDefaultValues();
  TOrvnStandard* GetStandard() const { return GetStandardObject(Standard); }
  // Creates the section when there is none (or always, with deleteFirst),
  // takes the dome model's piers and updates it from dome, secondary
  // element and soil of the area.
  void RebuildSection(bool deleteFirst);

  // Reading follows the version of the project file being read. It refuses
  // (CArchiveException, model, soil catalogue and standard lists unchanged)
  // a standard other than 1 or 2, an unknown load type, negative counts or
  // counts beyond the file, and sizes, thicknesses or mesh values that are
  // not positive and finite.
  void Serialize(CArchive& ar) override;

  // ---- analysis (the solver model, its solution and the Solve & Verify
  // sequence). Failures are shown to the user once and kept in
  // Analysis.LastMessage.

  // The element size of the coming analysis: the stored size, or with the
  // automatic flag and a section the size the slab's thickness, dome, soil
  // and smallest leg or tyre footprint ask for (the rule beside it).
  double GetMeshSize() const;
  // Empty when an element size is positive and meshes the slab within
  // TOrvnGrid::kMaxPlates plates; else the message that says why not.
  std::string CheckMeshSize(double size) const;
  // Empty when the mesh refined around the loads' footprints stays within
  // the plate budget at that size; else the message that says so, counts
  // the plates and names, in the project's units, the coarser sizes that
  // fit, every coarser size counted: "a or more" only where every size
  // past a fits, else the runs of them that do.
  std::string CheckRefinedMesh(double size) const;
  // Empty when the solve of the mesh at that size (the plain one for the
  // pier pass) fits the memory the machine has for it, by its estimate;
  // else the message that names memory, what the solve needs and what
  // there is, and the coarser sizes whose solve fits. A solve that fits
  // but takes most of that memory, or more than an hour, gives `warning`
  // the question to ask before it starts (else empty).
  std::string CheckSolveMemory(double size, bool plainMesh, std::string* warning = nullptr) const;
  // The load cases the solver's model will hold: the dead load, a case a
  // live-load cell, a case a rack bay or wheel load.
  int CountLoadCases() const;
  // Empty when the analysis can answer for the model; else the message
  // that says why not: no concrete or one without a modulus, a top slab
  // thinner than TOrvnSection::kMinTopThickness, a mesh over the budget.
  std::string CheckAnalysable() const;
  // Stores the flag, and the size only for a manual mesh.
  void SetMeshSize(int automatic, double size);
  // Updates the section from dome, secondary element and soil, then builds
  // the solver's model and the program-side model read from it; a model
  // that CheckAnalysable refuses is refused unchanged. 1 on success.
  int BuildSolverModel(int withPiers);
  int BuildMesh(int withPiers, int& plateCount);
  // The footprints the mesh follows: the loads', none for the pier pass.
  std::vector<SOrvnFootprint> MeshFootprints(bool piers) const;
  void SetMeshFootprints(bool piers);
  int BuildPlateProperty(int plateCount);
  int SetLoadCaseCount();
  int BuildLoads(int plateCount);
  // Solves and opens the results, then shows them; 1 on success.
  int Solve();
  // The report page's command: the pier pass (build, solve, pier check)
  // when there are piers, then the plain pass. A failed pier pass has said
  // why and leaves the piers unverified (its text comes back with a solved
  // answer); a failed plain pass is the answer's failure. The plain pass
  // computes the results the window and the report read before it shows
  // them. Analysis.Progress is told each stage and may cancel between and
  // within them: the analysis then goes whole, and the answer says so.
  TOrvnAnswer SolveAndVerify();
  // Forgets the last analysis (after a project read or new defaults).
  void ClearAnalysis();
  // The last solve succeeded and its results belong to the present inputs.
  bool ResultsAreCurrent();
  // The bytes of every input the analysis reads (project texts and date
  // left out).
  std::vector<std::uint8_t> GetAnalysisInputKey();
  // Stiffness of the pier springs of the pier pass, 0 without piers.
  double GetPierSpringStiffness() const;
  // Pier nodes are every step-th mesh line from the first, at least 1.
  int GetPierStep(double dx) const;

  std::unique_ptr<TOrvnSection> Section;
  std::array<TLoadList, 2> Loads;
  // The result file of the last solve when its road wrote files (see
  // IOrvnSolveRoad), else empty.
  std::string ResultFile;
  // The result files of the last solve, the first being ResultFile; more
  // than one when its cases did not fit one file.
  std::vector<std::string> ResultFiles;
  TOrvnAnalysis Analysis;

private:
  // A road of the solve shows its failures and tells the progress as the
  // model does.
  friend class TOrvnSolveRun;
  void Write(CArchive& ar);
  // Deletes the result files of the last solve and forgets their paths,
  // and drops the envelopes it formed: its results are gone.
  void RemoveResultFile();
  // Shows a failure and keeps its text; answers 0.
  int Fail(const std::string& text);
  // Tells the analysis' progress; false when it asks to cancel (remembered).
  bool Proceed(EOrvnStage stage, int done = 0, int total = 0);
  // Proceed(Model) at every few thousandth step of a loop of the build.
  bool BuildGoesOn(int step) { return (step & 4095) != 0 || Proceed(EOrvnStage::Model); }
  // Solve without showing the results.
  int SolveCases();
  // An automatic element size coarsened, no further than `plain`, to the
  // first size at which the slab's plates, refined around the loads, are
  // within the budget (`plain` when none is).
  double Budgeted(double size, double plain) const;
  // Everything of a cancelled analysis goes; the answer says so.
  TOrvnAnswer DropCancelledAnalysis();
  // Checks a solver answer; a failure is shown with the solver's text.
  bool Check(int code, const char* call);
  void Read(CArchive& ar);
};

// A copy of everything a project read changes outside the model: the soil
// catalogue and both standards' lists. Restore puts it back.
class TSlabCatalogueBackup {
public:
  TSlabCatalogueBackup();
  void Restore();

private:
  struct SStandardCopy {
    std::vector<TOrvnConcrete> concretes;
    std::vector<TOrvnSteel> steels;
    int concreteIndex = -1;
    int steelIndex = -1;
  };
  std::vector<TOrvnSoil> m_soils;
  std::array<SStandardCopy, 2> m_standards;
};
