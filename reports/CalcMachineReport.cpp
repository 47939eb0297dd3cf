#include "reports/CalcMachineReport.h"

#include "reports/CalcMachineDictionary.h"

IMPLEMENT_SERIAL(CCalcMachineReport, CObject, 1)

CCalcMachineReport::CCalcMachineReport() = default;
CCalcMachineReport::~CCalcMachineReport() = default;

void CCalcMachineReport::Attach(std::unique_ptr<CCalcMachineDictionary> dictionary)
{
  m_dictionary = std::move(dictionary);
  if (m_dictionary)
    m_dictionary->SetReport(this);
}

int CCalcMachineReport::FindText(int, int, const std::string&)
{
  return 0;
}

void CCalcMachineReport::GetSel(int&, int&) {}

std::string CCalcMachineReport::GetSelText()
{
  return {};
}

void CCalcMachineReport::SetSel(int, int) {}

void CCalcMachineReport::ReplaceSel(const std::string&) {}

bool CCalcMachineReport::SaveRtfFile(const std::string&)
{
  return false;
}
