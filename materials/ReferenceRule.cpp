/*
 * Holds the common behaviour of a design code: its load combinations, its envelope files, its
 * report and its own data file. Saving and loading both pass through Serialize on an archive held
 * in memory, and a load that brings combinations goes on to prepare the envelopes and attach the
 * code to the model. The model, the windows and the report services are global pointers that are
 * installed from outside and not owned, so they are tested for null before use. Apart from this, a
 * registry leads from an identifier to the class of a code.
 */
#include "materials/ReferenceRule.h"

#include <algorithm>
#include <deque>
#include <filesystem>

#include "foundation/CadDocumentInterface.h"
#include "foundation/ClassManager.h"
#include "materials/CalculationReport.h"
#include "platform/core/Archive.h"
#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"

IMPLEMENT_SERIAL(TReferenceRule, TParameter, 1)

namespace {

IDesignCodeModel* g_model = nullptr;
int g_currentBeamRule = -1;

// A static inside a function exists from its first use, so SRefRuleID objects built during static
// initialisation in other sources find it ready. The deque matters too: adding at its end leaves
// earlier entries in place, so pointers handed out by FindRefRuleId stay valid.
std::unique_ptr<std::deque<SRefRuleID>>& Registry()
{
  static std::unique_ptr<std::deque<SRefRuleID>> registry;
  return registry;
}

// Restores the model's active code when it goes out of scope.
class ActiveRuleRestorer {
public:
  // The index is read here, so the object must be made before the active code is changed. The
  // destructor puts it back on early returns and exceptions as well.
  explicit ActiveRuleRestorer(IDesignCodeModel* model)
      : m_model(model), m_index(model ? model->GetActiveReferenceRuleIndex() : -1)
  {
  }
  ~ActiveRuleRestorer()
  {
    if (m_model)
      m_model->SetActiveReferenceRule(m_index);
  }
  ActiveRuleRestorer(const ActiveRuleRestorer&) = delete;
  ActiveRuleRestorer& operator=(const ActiveRuleRestorer&) = delete;

private:
  IDesignCodeModel* m_model;
  int m_index;
};

// The comparison is strict: a file dated exactly kRuleIndexAfter is read as holding no index.
bool IndexInFile()
{
  return GetClassFileVersion(1) > kRuleIndexAfter;
}

} // namespace

IMPLEMENT_SERIAL(TReportBuilderData, CObject, 1)

void TReportBuilderData::Serialize(CArchive& ar)
{
  std::int32_t* words[] = {&m_pageOptions, &m_generalChapters, &m_modelChapters, &m_checkChapters};
  std::string* texts[] = {&m_description, &m_reference, &m_title};
  if (ar.IsStoring()) {
    for (std::int32_t* word : words)
      ar << *word;
    for (std::string* text : texts)
      ar << *text;
    return;
  }
  // Read whole before anything changes.
  std::int32_t read[4];
  std::string readTexts[3];
  for (std::int32_t& word : read)
    ar >> word;
  for (std::string& text : readTexts)
    ar >> text;
  for (int i = 0; i < 4; ++i)
    *words[i] = read[i];
  for (int i = 0; i < 3; ++i)
    *texts[i] = std::move(readTexts[i]);
}

void TReportBuilderData::Apply()
{
  SReportPrintSettings& settings = ReportPrintSettings();
  settings.title = m_title;
  settings.description = m_description;
  settings.reference = m_reference;
  settings.titleBlock = (m_pageOptions & kTitleBlock) != 0;
  settings.companyBlock = (m_pageOptions & kCompanyBlock) != 0;
  settings.footerLine = (m_pageOptions & kFooterLine) != 0;
  settings.pageNumbers = (m_pageOptions & kPageNumbers) != 0;
}

const char* const kReportFolderName = "RtfVelk3";

namespace {
IReportServices* g_reportServices = nullptr;
IDesignCodeWindows* g_codeWindows = nullptr;
} // namespace

void SetDesignCodeWindows(IDesignCodeWindows* windows)
{
  g_codeWindows = windows;
}

IDesignCodeWindows* GetDesignCodeWindows()
{
  return g_codeWindows;
}

void SetReportServices(IReportServices* services)
{
  g_reportServices = services;
}

IReportServices* GetReportServices()
{
  return g_reportServices;
}

void SetDesignCodeModel(IDesignCodeModel* model)
{
  g_model = model;
}

IDesignCodeModel* GetDesignCodeModel()
{
  return g_model;
}

int GetCurrentBeamRuleIndex()
{
  return g_currentBeamRule;
}

SRefRuleID::SRefRuleID(const CRuntimeClass* cls, int family, int identifier)
    : m_class(cls), m_family(family), m_identifier(identifier)
{
  auto& registry = Registry();
  if (!registry)
    registry = std::make_unique<std::deque<SRefRuleID>>();
  registry->push_back(*this);
}

// The pointer leads into the registry itself, so a change made through it lasts, and it dangles
// after FreeRefRuleRegistry.
SRefRuleID* FindRefRuleId(int identifier)
{
  auto& registry = Registry();
  if (!registry)
    return nullptr;
  for (SRefRuleID& entry : *registry)
    if (entry.m_identifier == identifier)
      return &entry;
  return nullptr;
}

std::vector<SRefRuleID*> GetRefRuleIds()
{
  std::vector<SRefRuleID*> entries;
  if (auto& registry = Registry())
    for (SRefRuleID& entry : *registry)
      entries.push_back(&entry);
  return entries;
}

void FreeRefRuleRegistry()
{
  Registry().reset();
}

TReferenceRule::TReferenceRule() = default;

TReferenceRule::~TReferenceRule() = default;

void TReferenceRule::Update()
{
  if (m_combinations)
    m_combinations->Update();
}

TReferenceRule* TReferenceRule::ClearData()
{
  const bool had = m_combinations || m_reportBuilder || m_report || m_reportOptions;
  m_genericRules.clear();
  m_combinations.reset();
  m_reportBuilder.reset();
  m_report.reset();
  m_reportOptions.reset();
  return had ? this : nullptr;
}

void TReferenceRule::Activate(int index)
{
  const int kind = GetRuleKind();
  if (kind == 0 || kind == 1)
    g_currentBeamRule = index;
  // Only options that exist are applied; going through GetReportBuilderData would create them on
  // mere activation.
  if (m_reportOptions)
    m_reportOptions->Apply();
}

TReportBuilder* TReferenceRule::GetReportBuilder()
{
  if (!m_reportBuilder)
    if (IReportServices* services = GetReportServices())
      m_reportBuilder = services->CreateBuilder(*this);
  return m_reportBuilder.get();
}

TReportBuilderData* TReferenceRule::GetReportBuilderData()
{
  if (!m_reportOptions)
    if (IReportServices* services = GetReportServices())
      m_reportOptions = services->CreateOptions();
  return m_reportOptions.get();
}

void TReferenceRule::DeleteReport()
{
  m_report.reset();
}

int TReferenceRule::RunReportWizard()
{
  IReportServices* services = GetReportServices();
  IDesignCodeWindows* windows = GetDesignCodeWindows();
  TReportBuilder* builder = GetReportBuilder();
  TReportBuilderData* options = GetReportBuilderData();
  // Checked before any page is made: the wizard is what deletes the pages, so a return after
  // GetReportPages would leak them.
  if (!services || !windows || !builder || !options)
    return 0;
  builder->m_templateFolder = Platform::ProgramFolder() + kReportFolderName + "/" + GetName() + "/";
  std::vector<CReportPage*> pages;
  GetReportPages(pages);
  if (windows->RunReportWizard(*options, *builder, pages) != 1)
    return 0;
  // The old report goes whatever the build gives.
  m_report = services->CreateReport();
  if (!m_report)
    return 0;
  m_report->AttachView(nullptr, 0);
  return builder->Build(*m_report, *options) ? 1 : 0;
}

// Works in stages: select this code in the model, drop an unusable envelope file, answer a mere
// check, then build the files of each envelope and merge them. Whatever the path out, the
// previously active code is restored.
int TReferenceRule::PrepareCombinations(int checkOnly, int rebuild)
{
  IDesignCodeModel* model = g_model;
  ActiveRuleRestorer restore(model);
  if (model)
    model->SelectReferenceRule(this);
  std::string envelope;
  if (model && m_combinations)
    envelope = model->GetEnvelopeFileName(*m_combinations);
  std::error_code error;
  // True only for a non-empty name, hence only with a model and combinations; that is what lets
  // the next test dereference both.
  bool exists = !envelope.empty() && std::filesystem::exists(envelope, error);
  // A file made for other results, envelopes or beams is as good as none.
  const bool stale = exists && !model->IsEnvelopeFileCurrent(*m_combinations);
  // Comes before the checkOnly test, so even a check deletes a stale file and then answers 1.
  if ((rebuild || stale) && exists) {
    std::filesystem::remove(envelope, error);
    exists = false;
  }
  if (checkOnly)
    return exists ? 0 : 1;
  if (!model || !m_combinations)
    return 0;
  const int n = m_combinations->GetLoadCaseCount();
  const int m = m_combinations->GetEnvelopeCount();
  // With nothing to build, the record width is only raised. For 6 load cases it needs 10: a width
  // of 8 becomes 10, one of 12 stays. A build below sets exactly 10.
  if (m < 1 || exists) {
    if (model->GetValuesPerStation() < n + 4)
      model->SetValuesPerStation(n + 4);
    return 0;
  }
  model->SetValuesPerStation(n + 4);
  // An envelope refused (-1, and named) does not keep the others from
  // being built and used; a failure leaves nothing to merge.
  bool refused = false;
  for (int i = 0; i < m; ++i) {
    const int built = m_combinations->BuildEnvelopeFiles(i);
    if (built == 0)
      return -1;
    refused = refused || built < 0;
  }
  // The merge stands first so that it runs even after a refusal. Envelopes answering 1, -1 and 1
  // are merged, yet the result is -1.
  return model->MergeEnvelopeFiles(*m_combinations) && !refused ? 0 : -1;
}

int TReferenceRule::EditCombinations(int pageFlags)
{
  // Pages are asked for only when there is a sheet to take them.
  IDesignCodeWindows* windows = GetDesignCodeWindows();
  if (!windows)
    return 0;
  std::vector<CCombiManagerPage*> pages;
  if (!GetCombinationPages(pages) || pages.empty())
    return 0;
  if (windows->RunCombinationSheet(pages, pageFlags) != 1)
    return 0;
  if (ICadDocument* document = GetGlobalDocument())
    document->SetModifiedFlag(true);
  return 1;
}

int TReferenceRule::VerifyBeam(IDesignCodeBeam& beam)
{
  IBeamCodeData* data = beam.GetExtBeamData(GetIndex());
  if (!data)
    return 0;
  data->SetState(1);
  if (!data->Prepare(*this))
    return 0;
  return data->Verify(*this) ? 1 : 0;
}

int TReferenceRule::RemoveBeamData(IDesignCodeModel& model)
{
  const int i = GetIndex();
  if (i < 0)
    return 1;
  for (IDesignCodeBeam* beam : model.GetBeams()) {
    if (!beam)
      continue;
    // Entry i exists only when the count exceeds it: with i = 2 a beam with 3 entries loses its
    // last, one with 2 is left alone. The twin has its own list and is tested separately.
    if (beam->GetExtBeamDataCount() > i)
      beam->RemoveExtBeamData(i);
    if (IDesignCodeBeam* twin = beam->GetTwin(); twin && twin->GetExtBeamDataCount() > i)
      twin->RemoveExtBeamData(i);
  }
  return 1;
}

// Form after the base part: a switch byte and the combinations, the index as 32 bits, then a
// switch byte, the report and its options. Reading must follow the same order.
void TReferenceRule::Serialize(CArchive& ar)
{
  TParameter::Serialize(ar);
  if (ar.IsStoring()) {
    m_ready = 1;
    ar << static_cast<std::uint8_t>(m_combinations ? 1 : 0);
    if (m_combinations)
      m_combinations->Serialize(ar);
    ar << static_cast<std::int32_t>(GetIndex());
    // Options exist whenever a report does (the wizard makes them first).
    const bool withReport = m_report && GetReportBuilderData();
    // The call above may have just created the options, so m_reportOptions is not null when this
    // switch is 1.
    ar << static_cast<std::uint8_t>(withReport ? 1 : 0);
    if (withReport) {
      WriteObjectById(ar, *m_report);
      WriteObjectById(ar, *m_reportOptions);
    }
    return;
  }
  std::uint8_t hasCombinations;
  ar >> hasCombinations;
  if (hasCombinations > 1)
    throw CArchiveException(CArchiveException::badData, "design-code file with a bad switch");
  std::unique_ptr<IDesignCombinations> combinations;
  if (hasCombinations) {
    combinations = CreateCombiManager();
    if (!combinations)
      throw CArchiveException(CArchiveException::badClass,
                              "the design-code file holds load combinations this code does not have");
    combinations->Serialize(ar);
  }
  std::int32_t index = -1;
  // Older files have no index; reading one would take bytes that belong to the report switch.
  const bool withIndex = IndexInFile();
  if (withIndex)
    ar >> index;
  std::uint8_t hasReport;
  ar >> hasReport;
  if (hasReport > 1)
    throw CArchiveException(CArchiveException::badData, "design-code file with a bad switch");
  // Report classes not installed: their identifiers name no class and the
  // file is refused.
  std::unique_ptr<TReport> report;
  std::unique_ptr<TReportBuilderData> options;
  if (hasReport) {
    report = ReadObjectById<TReport>(ar, RUNTIME_CLASS(TReport));
    options = ReadObjectById<TReportBuilderData>(ar, RUNTIME_CLASS(TReportBuilderData));
  }

  // Everything is read: the code takes it.
  OnLoaded();
  UpdateGroupName();
  m_ready = 1;
  // Assigned even when null: a file without combinations removes those the code had. A file
  // without a report, in contrast, leaves the present report alone.
  m_combinations = std::move(combinations);
  if (report) {
    m_report = std::move(report);
    m_reportOptions = std::move(options);
  }
  if (m_combinations) {
    // PrepareCombinations restores the active code by itself; this outer object also covers
    // Prepare and AttachModel below.
    ActiveRuleRestorer restore(g_model);
    PrepareCombinations(0, 0);
    // A file without an index keeps the index the code already has. The checker holds its own copy
    // and must follow.
    if (withIndex) {
      SetIndex(index);
      if (m_checker)
        m_checker->SetIndex(index);
    }
    Prepare();
    AttachModel(g_model);
  }
}

int TReferenceRule::SaveData(const std::string& basePath)
{
  const std::string path = GetDataFileName(basePath);
  std::string message;
  try {
    // The form is built in memory first; if Serialize throws, the file on disk has not been
    // touched.
    CArchive ar;
    Serialize(ar);
    int error = 0;
    if (Platform::WriteWholeFile(path, ar.Bytes(), message, &error))
      return 1;
    message = Platform::SystemErrorText(error, Platform::ELanguage::Italian);
  } catch (const CArchiveException& e) {
    message = e.what();
  }
  Platform::ShowMessage("Il file della normativa " + GetName() + " [" + path +
                            "] non è stato salvato: " + message,
                        Platform::MB_ICONERROR);
  return 0;
}

int TReferenceRule::LoadData(const std::string& basePath)
{
  const std::string path = GetDataFileName(basePath);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    Platform::ShowMessage("Il file della normativa " + GetName() + " [" + path +
                              "] non esiste\nI dati per la normativa verranno azzerati",
                          Platform::MB_OK);
    return 0;
  }
  std::vector<std::uint8_t> bytes;
  std::string message;
  if (!Platform::ReadWholeFile(path, bytes, message)) {
    Platform::ShowMessage(message, Platform::MB_ICONERROR);
    return 0;
  }
  // An empty file is a valid one with nothing to load; the code keeps its data.
  if (bytes.empty())
    return 1;
  try {
    CArchive ar(std::move(bytes));
    Serialize(ar);
  } catch (const CArchiveException& e) {
    Platform::ShowMessage("Il file della normativa " + GetName() + " [" + path +
                              "] non è leggibile: " + e.what(),
                          Platform::MB_ICONERROR);
    return 0;
  }
  return 1;
}
