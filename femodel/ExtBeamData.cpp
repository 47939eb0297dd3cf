#include "femodel/ExtBeamData.h"

#include <cstdint>

#include "femodel/PostBeam.h"
#include "foundation/ClassManager.h"
#include "platform/core/Archive.h"

IMPLEMENT_DYNAMIC(TVerData, CObject)
IMPLEMENT_SERIAL(TExtBeamData, TParameter, 1)

std::string GetVerificationStateText(int state)
{
  switch (state) {
  case kStateToVerify:
    return "Da verificare";
  case kStateNotVerifiable:
    return "Non attiva/analizzabile";
  case kStateFailed:
    return "Non verificato";
  case kStateVerified:
    return "Verificato";
  case kStateVerifiedWithWarnings:
    return "Verificato (*avvisi)";
  default:
    return "Verifica in corso";
  }
}

TExtBeamData::~TExtBeamData() = default;

void TExtBeamData::ReadBase(CArchive& ar, int& state, std::vector<std::unique_ptr<TVerData>>& results)
{
  TParameter::Serialize(ar);
  std::int32_t word = 0, count = 0;
  ar >> word >> count;
  // Each record takes at least its class identifier.
  ar.CheckCount(count, 4);
  results.clear();
  results.reserve(size_t(count));
  for (std::int32_t i = 0; i < count; ++i)
    results.push_back(ReadObjectById<TVerData>(ar, RUNTIME_CLASS(TVerData)));
  state = word;
}

void TExtBeamData::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TParameter::Serialize(ar);
    ar << std::int32_t(m_state) << std::int32_t(m_results.size());
    for (const auto& record : m_results)
      WriteObjectById(ar, *record);
    return;
  }
  int state = 0;
  std::vector<std::unique_ptr<TVerData>> results;
  ReadBase(ar, state, results);
  m_state = state;
  m_results = std::move(results);
}

int TExtBeamData::DrawExtras(TPostBeam&, TDoubleDC*, int, const CFemViewSetting*)
{
  return 1;
}

TExtBeamData* TExtBeamData::Clone(TExtBeamData* target) const
{
  if (!target) {
    CObject* made = GetRuntimeClass()->CreateObject();
    target = dynamic_cast<TExtBeamData*>(made);
    if (!target) {
      delete made;
      return nullptr;
    }
  }
  target->m_state = 0;
  return target;
}

int TExtBeamData::VerifySectionAt(TPostBeam&, const std::string&, double, const T2DPoint&, double&)
{
  return kRecordUndecided;
}

int TExtBeamData::VerifySectionComponentAt(TPostBeam&, const std::string&, int, double, T2DPoint&, double&)
{
  return kRecordUndecided;
}

int TExtBeamData::Verify(TPostBeam&, TReferenceRule*)
{
  return 0;
}

int TExtBeamData::CanVerify(TPostBeam&, TReferenceRule*)
{
  return 1;
}

int TExtBeamData::ResetResults()
{
  SetState(kStateToVerify);
  for (const auto& record : m_results)
    record->Reset();
  return int(m_results.size());
}

void TExtBeamData::GetStateText(std::string& text) const
{
  text = GetVerificationStateText(GetState());
}

int TExtBeamData::Refresh(TPostBeam&)
{
  return 0;
}

int TExtBeamData::Prepare(TReferenceRule& rule)
{
  return m_beam ? CanVerify(*m_beam, &rule) : 0;
}

int TExtBeamData::Verify(TReferenceRule& rule)
{
  return m_beam ? Verify(*m_beam, &rule) : 0;
}
