/*
 * Forwards report operations to a rich-edit control that the back end owns and makes on demand.
 * CreateControl builds the control through the virtual MakeControl, which is how the derived class
 * puts its own control type behind the same forwarding code. Create then opens the window and
 * links the control to this report. Until a control exists, the forwarding calls do nothing or
 * answer a neutral value.
 */
#include "reports/CalcMachineRichEditReport.h"

#include "platform/core/Profile.h"
#include "reports/RichEditReportCtrl.h"
#include "reports/TxReportCtrl.h"

IMPLEMENT_SERIAL(CCalcMachine_RichEditReport, CCalcMachineReport, 1)
IMPLEMENT_SERIAL(CCalcMachine_TxReport, CCalcMachine_RichEditReport, 1)

CCalcMachine_RichEditReport::CCalcMachine_RichEditReport() = default;
CCalcMachine_RichEditReport::~CCalcMachine_RichEditReport() = default;

std::unique_ptr<CRichEditReportCtrl> CCalcMachine_RichEditReport::MakeControl()
{
  return std::make_unique<CRichEditReportCtrl>();
}

CRichEditReportCtrl* CCalcMachine_RichEditReport::CreateControl()
{
  // Made once and kept; later calls answer the same pointer, which stays owned by this object.
  if (!m_control)
    m_control = MakeControl();
  return m_control.get();
}

bool CCalcMachine_RichEditReport::Create(const CRect& rect, void* parent, int id)
{
  CRichEditReportCtrl* control = CreateControl();
  // On failure the control object stays in m_control, so later calls still reach it and Create can
  // be tried again on it.
  if (!control->Create(rect, parent, id))
    return false;
  control->SetReport(this);
  return true;
}

bool CCalcMachine_RichEditReport::IsEmpty()
{
  return !m_control || m_control->GetTextLength() == 0;
}

void CCalcMachine_RichEditReport::ClearAll()
{
  if (m_control)
    m_control->ClearAll();
}

void CCalcMachine_RichEditReport::CopyAll()
{
  if (m_control)
    m_control->CopyAll();
}

void CCalcMachine_RichEditReport::SetReadOnly(bool readOnly)
{
  if (m_control)
    m_control->SetReadOnly(readOnly);
}

int CCalcMachine_RichEditReport::FindText(int start, int end, const std::string& text)
{
  return m_control ? m_control->FindText(start, end, text) : -1;
}

void CCalcMachine_RichEditReport::GetSel(int& start, int& end)
{
  // Without a control start and end keep the caller's values, so set them beforehand.
  if (m_control)
    m_control->GetSel(start, end);
}

std::string CCalcMachine_RichEditReport::GetSelText()
{
  return m_control ? m_control->GetSelText() : std::string();
}

void CCalcMachine_RichEditReport::SetSel(int start, int end)
{
  if (m_control)
    m_control->SetSel(start, end);
}

void CCalcMachine_RichEditReport::ReplaceSel(const std::string& text)
{
  if (m_control)
    m_control->ReplaceSel(text);
}

void CCalcMachine_RichEditReport::GetSelectionCharFormat(CHARFORMAT& format)
{
  if (m_control)
    m_control->GetSelectionCharFormat(format);
}

bool CCalcMachine_RichEditReport::SetRtfText(const std::string& rtf)
{
  return m_control && m_control->SetRtfText(rtf);
}

bool CCalcMachine_RichEditReport::LoadRtfFile(const std::string& path)
{
  return m_control && m_control->LoadRtfFile(path);
}

bool CCalcMachine_RichEditReport::SaveRtfFile(const std::string& path)
{
  if (!m_control)
    return false;
  // CreateControl alone does not link the control to a report, so the link is made again before
  // saving.
  m_control->SetReport(this);
  return m_control->SaveRtfFile(path);
}

int CCalcMachine_RichEditReport::GetWriteError() const
{
  return m_control ? m_control->GetWriteError() : 0;
}

bool CCalcMachine_TxReport::IsEmpty()
{
  return !GetControl();
}

std::unique_ptr<CRichEditReportCtrl> CCalcMachine_TxReport::MakeControl()
{
  return std::make_unique<CTxReportCtrl>();
}

std::unique_ptr<CCalcMachineReport> CreateReportBackEnd(int type)
{
  // Only an exact 0 picks the rich-edit one; -1 or 7 both give the other.
  if (type == 0)
    return std::make_unique<CCalcMachine_RichEditReport>();
  return std::make_unique<CCalcMachine_TxReport>();
}

std::unique_ptr<CCalcMachineReport> CreateReportBackEnd()
{
  return CreateReportBackEnd(Platform::GetProfileInt("Report", "Type", 0));
}
