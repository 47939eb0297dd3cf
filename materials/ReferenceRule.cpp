#include "materials/ReferenceRule.h"

#include <algorithm>
#include <deque>
#include <filesystem>

#include "foundation/ClassManager.h"
#include "platform/core/Archive.h"
#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"

IMPLEMENT_SERIAL(TReferenceRule, TParameter, 1)

namespace {

IDesignCodeModel* g_model = nullptr;
int g_currentBeamRule = -1;

std::unique_ptr<std::deque<SRefRuleID>>& Registry()
{
  static std::unique_ptr<std::deque<SRefRuleID>> registry;
  return registry;
}

// Restores the model's active code when it goes out of scope.
class ActiveRuleRestorer {
public:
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

bool IndexInFile()
{
  return GetClassFileVersion(1) > kRuleIndexAfter;
}

} // namespace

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
  const bool had = m_combinations != nullptr;
  m_genericRules.clear();
  m_combinations.reset();
  return had ? this : nullptr;
}

void TReferenceRule::Activate(int index)
{
  const int kind = GetRuleKind();
  if (kind == 0 || kind == 1)
    g_currentBeamRule = index;
}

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
  bool exists = !envelope.empty() && std::filesystem::exists(envelope, error);
  if (rebuild && exists) {
    std::filesystem::remove(envelope, error);
    exists = false;
  }
  if (checkOnly)
    return exists ? 0 : 1;
  if (!model || !m_combinations)
    return 0;
  const int n = m_combinations->GetLoadCaseCount();
  const int m = m_combinations->GetEnvelopeCount();
  if (m < 1 || exists) {
    if (model->GetValuesPerStation() < n + 4)
      model->SetValuesPerStation(n + 4);
    return 0;
  }
  model->SetValuesPerStation(n + 4);
  for (int i = 0; i < m; ++i)
    m_combinations->BuildEnvelopeFiles(i);
  model->MergeEnvelopeFiles(*m_combinations);
  return 0;
}

int TReferenceRule::EditCombinations(int /*pageFlags*/)
{
  std::vector<void*> pages;
  if (!GetCombinationPages(pages))
    return 0;
  // The sheet that shows the pages belongs to the windows of the model.
  return 0;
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
    if (beam->GetExtBeamDataCount() > i)
      beam->RemoveExtBeamData(i);
    if (IDesignCodeBeam* twin = beam->GetTwin(); twin && twin->GetExtBeamDataCount() > i)
      twin->RemoveExtBeamData(i);
  }
  return 1;
}

void TReferenceRule::Serialize(CArchive& ar)
{
  TParameter::Serialize(ar);
  if (ar.IsStoring()) {
    m_ready = 1;
    ar << static_cast<std::uint8_t>(m_combinations ? 1 : 0);
    if (m_combinations)
      m_combinations->Serialize(ar);
    ar << static_cast<std::int32_t>(GetIndex());
    // Reports come with the report builder; none is ever held here.
    ar << std::uint8_t(0);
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
  const bool withIndex = IndexInFile();
  if (withIndex)
    ar >> index;
  std::uint8_t hasReport;
  ar >> hasReport;
  if (hasReport > 1)
    throw CArchiveException(CArchiveException::badData, "design-code file with a bad switch");
  if (hasReport)
    throw CArchiveException(CArchiveException::badClass,
                            "the design-code file holds a calculation report, which this program cannot read yet");

  // Everything is read: the code takes it.
  OnLoaded();
  UpdateGroupName();
  m_ready = 1;
  m_combinations = std::move(combinations);
  if (m_combinations) {
    ActiveRuleRestorer restore(g_model);
    PrepareCombinations(0, 0);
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
    CArchive ar;
    Serialize(ar);
    if (Platform::WriteWholeFile(path, ar.Bytes(), message))
      return 1;
  } catch (const CArchiveException& e) {
    message = e.what();
  }
  Platform::ShowMessage("Il file della normativa " + GetName() + " [" + path + "] non è stato salvato: " + message,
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
  if (bytes.empty())
    return 1;
  try {
    CArchive ar(std::move(bytes));
    Serialize(ar);
  } catch (const CArchiveException& e) {
    Platform::ShowMessage("Il file della normativa " + GetName() + " [" + path + "] non è leggibile: " + e.what(),
                          Platform::MB_ICONERROR);
    return 0;
  }
  return 1;
}
