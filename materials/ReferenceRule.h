// Design codes: the base of the structural standards by which beams and
// sections are verified, their ".lrf" files, and the registry from a
// code's identifier to its class. The model, its combinations, beams and
// reports reach a code through the small interfaces below, which the
// finite-element model and the report builder implement.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CatElement.h"
#include "foundation/Parameter.h"

class CCombiManagerPage;
class CReportPage;
class IConcreteMaterialRule;
class TReferenceRule;
class TReport;
class TReportBuilder;
class TReportBuilderData;

// Load cases, combinations and envelopes of a code (the model's
// combination manager), with its own file form.
class IDesignCombinations : public CObject {
public:
  virtual void Update() {}
  virtual int GetLoadCaseCount() const = 0;
  virtual int GetEnvelopeCount() const = 0;
  // Prepares envelope i and has its combination files built: 0 for an i
  // out of range.
  virtual int BuildEnvelopeFiles(int i) = 0;
};

// The verification data of one beam for one code.
class IBeamCodeData {
public:
  virtual ~IBeamCodeData() = default;
  virtual void SetState(int state) = 0;
  virtual int Prepare(TReferenceRule& rule) = 0;
  virtual int Verify(TReferenceRule& rule) = 0;
};

// A beam of the results with its verification data per code index.
class IDesignCodeBeam {
public:
  virtual ~IDesignCodeBeam() = default;
  virtual IBeamCodeData* GetExtBeamData(int codeIndex) = 0;
  virtual int GetExtBeamDataCount() const = 0;
  // Deletes entry i; later entries move down one place.
  virtual void RemoveExtBeamData(int i) = 0;
  virtual IDesignCodeBeam* GetTwin() = 0;
};

// What a code needs of the post-processing model and its solver filter.
class IDesignCodeModel {
public:
  virtual ~IDesignCodeModel() = default;
  virtual int GetActiveReferenceRuleIndex() const = 0;
  virtual void SetActiveReferenceRule(int index) = 0;
  virtual int SelectReferenceRule(TReferenceRule* rule) = 0;
  // The envelope file of a combination manager ("<model>.<cases>.env").
  virtual std::string GetEnvelopeFileName(const IDesignCombinations& combinations) = 0;
  // Merges the combination files of every envelope into the envelope file.
  virtual int MergeEnvelopeFiles(IDesignCombinations& combinations) = 0;
  // 0 when the envelope file no longer fits: older than the results, or
  // made for other envelopes or beams.
  virtual int IsEnvelopeFileCurrent(const IDesignCombinations& combinations)
  {
    (void)combinations;
    return 1;
  }
  // Number of values per station of the beam combination records.
  virtual int GetValuesPerStation() const = 0;
  virtual void SetValuesPerStation(int count) = 0;
  virtual std::vector<IDesignCodeBeam*> GetBeams() = 0;
};

// The section checker a code owns; it keeps the code's index.
class IRuleChecker {
public:
  virtual ~IRuleChecker() = default;
  virtual void SetIndex(int index) = 0;
};

// A component rule of a code; each new verification record of a beam is
// handed to it.
class TGenericRule : public CObject {
public:
  virtual void AttachBeamData(IBeamCodeData& data) { (void)data; }
};

// The windows of the design codes: the load-combination sheet and the
// report wizard. Both take the pages they are given and delete them,
// whatever the outcome.
class IDesignCodeWindows {
public:
  virtual ~IDesignCodeWindows() = default;
  // Shows the pages, each given the flags: 1 on OK, 0 on Cancel.
  virtual int RunCombinationSheet(std::vector<CCombiManagerPage*>& pages, int pageFlags) = 0;
  // Runs the wizard on the options with the builder's pages, then the
  // code's: 1 when closed with Finish.
  virtual int RunReportWizard(TReportBuilderData& options, TReportBuilder& builder,
                              std::vector<CReportPage*>& pages) = 0;
};

// Installed by the windows at start-up; not owned, null removes them.
// Without them no sheet or wizard is shown.
void SetDesignCodeWindows(IDesignCodeWindows* windows);
IDesignCodeWindows* GetDesignCodeWindows();

// The model the codes work on; null when none.
void SetDesignCodeModel(IDesignCodeModel* model);
IDesignCodeModel* GetDesignCodeModel();

// Manager-1 date from which files hold the code's index.
constexpr int kRuleIndexAfter = 0x041005;

class TReferenceRule : public TParameter {
  DECLARE_SERIAL(TReferenceRule)
public:
  TReferenceRule();
  ~TReferenceRule() override;

  void Update() override;
  // Deletes rules, combinations and report data: this code when any of
  // them existed, else null. Checker and names stay.
  virtual TReferenceRule* ClearData();
  virtual int IsAvailable() { return 0; }
  virtual int GetRuleId() const { return -1; }
  virtual int GetRuleKind() const { return -1; }
  virtual void Activate(int index);
  // 1 (check only) when the envelope file is missing or out of date;
  // otherwise builds a missing one: 0, or -1 when a build or the merge
  // failed (which says why).
  virtual int PrepareCombinations(int checkOnly, int rebuild);
  virtual void OnLoaded() {}
  virtual void UpdateGroupName() { m_group.m_name = m_name; }
  virtual std::unique_ptr<IDesignCombinations> CreateCombiManager() { return nullptr; }
  virtual int AttachModel(IDesignCodeModel* /*model*/) { return 0; }
  virtual int Prepare() { return 0; }
  virtual int GetIndex() const { return -1; }
  virtual void SetIndex(int /*index*/) {}
  // Shows the combination pages in a sheet: 1 on OK (the document is
  // then modified), 0 on Cancel, without pages or without windows.
  virtual int EditCombinations(int pageFlags);
  // Fills new pages (the sheet deletes them): their count.
  virtual int GetCombinationPages(std::vector<CCombiManagerPage*>& /*pages*/) { return 0; }
  IRuleChecker* GetChecker() const { return m_checker.get(); }
  virtual int VerifyBeam(IDesignCodeBeam& beam);
  // ".lrf" beside the project: 1 on success; failures are reported.
  virtual int SaveData(const std::string& basePath);
  virtual int LoadData(const std::string& basePath);
  virtual std::string GetName() const { return {}; }
  // Builds a new report through the wizard: 1 when it was built; 0 without
  // report services, when the wizard is not finished or the build fails.
  virtual int RunReportWizard();
  // Made on first use through the report services; null without them.
  TReportBuilder* GetReportBuilder();
  TReportBuilderData* GetReportBuilderData();
  TReport* GetReport() const { return m_report.get(); }
  void DeleteReport();
  // Fills new pages for the wizard, after the builder's (it deletes them).
  virtual int GetReportPages(std::vector<CReportPage*>& pages)
  {
    pages.clear();
    return 0;
  }
  virtual const IConcreteMaterialRule* GetConcreteMaterialRule() const { return nullptr; }

  // Writes and reads the design-code file form. A load reads everything
  // first and changes the code only when the whole form was read.
  void Serialize(CArchive& ar) override;
  int RemoveBeamData(IDesignCodeModel& model);
  std::string GetDataFileName(const std::string& basePath) const
  {
    return basePath + "." + GetName() + ".lrf";
  }

  IDesignCombinations* GetCombiManager() const { return m_combinations.get(); }
  int IsReady() const { return m_ready; }

  int m_ready = 0;
  std::string m_name;
  std::string m_secondName;
  TGroupCatalogue m_group{""};
  std::vector<std::unique_ptr<TGenericRule>> m_genericRules;
  int m_reserved = 0;

protected:
  std::unique_ptr<IDesignCombinations> m_combinations;
  std::unique_ptr<IRuleChecker> m_checker;
  std::unique_ptr<TReportBuilder> m_reportBuilder;
  std::unique_ptr<TReport> m_report;
  std::unique_ptr<TReportBuilderData> m_reportOptions;
};

// Program-wide index of the current beam design code; -1 for none.
int GetCurrentBeamRuleIndex();

// One entry of the design-code registry.
struct SRefRuleID {
  // Registers a design-code class (selected 0).
  SRefRuleID(const CRuntimeClass* cls, int family, int identifier);
  const CRuntimeClass* m_class;
  int m_family;
  int m_identifier;
  int m_selected = 0;
};

// The first entry registered with that identifier, or null.
SRefRuleID* FindRefRuleId(int identifier);
// Every entry, in registration order.
std::vector<SRefRuleID*> GetRefRuleIds();
// Empties the registry (program exit, tests).
void FreeRefRuleRegistry();
