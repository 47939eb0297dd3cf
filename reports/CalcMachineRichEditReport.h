// The two report back ends: over the rich-edit report control, and over
// the text-control report control, which hosts the same control here and
// so gives the same report.
#pragma once

#include <memory>

#include "reports/CalcMachineReport.h"

class CCalcMachine_RichEditReport : public CCalcMachineReport {
  DECLARE_SERIAL(CCalcMachine_RichEditReport)
public:
  CCalcMachine_RichEditReport();
  ~CCalcMachine_RichEditReport() override;

  CRichEditReportCtrl* CreateControl() override;
  bool Create(const CRect& rect, void* parent, int id) override;
  // True without a control or with an empty one.
  bool IsEmpty() override;
  void ClearAll() override;
  void CopyAll() override;
  void SetReadOnly(bool readOnly) override;
  int FindText(int start, int end, const std::string& text) override;
  void GetSel(int& start, int& end) override;
  std::string GetSelText() override;
  void SetSel(int start, int end) override;
  void ReplaceSel(const std::string& text) override;
  void GetSelectionCharFormat(CHARFORMAT& format) override;
  bool SetRtfText(const std::string& rtf) override;
  bool LoadRtfFile(const std::string& path) override;
  bool SaveRtfFile(const std::string& path) override;
  int GetWriteError() const override;

  CRichEditReportCtrl* GetControl() const { return m_control.get(); }

protected:
  virtual std::unique_ptr<CRichEditReportCtrl> MakeControl();

private:
  std::unique_ptr<CRichEditReportCtrl> m_control;
};

class CCalcMachine_TxReport : public CCalcMachine_RichEditReport {
  DECLARE_SERIAL(CCalcMachine_TxReport)
public:
  // True only without a control.
  bool IsEmpty() override;

protected:
  std::unique_ptr<CRichEditReportCtrl> MakeControl() override;
};

// The back end the profile value "Report"/"Type" chooses: 0 the rich-edit
// one, any other the text-control one.
std::unique_ptr<CCalcMachineReport> CreateReportBackEnd(int type);
// The same for the profile's value (0 when there is none).
std::unique_ptr<CCalcMachineReport> CreateReportBackEnd();
