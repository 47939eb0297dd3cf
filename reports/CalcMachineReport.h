// The report back end of the calculator framework: the text operations on
// the report control that the template processor edits the report with.
// The back ends over real controls derive from it; this base answers as a
// back end without a control would.
#pragma once

#include <memory>
#include <string>

#include "platform/core/RuntimeClass.h"

class CCalcMachineDictionary;

class CCalcMachineReport : public CObject {
  DECLARE_SERIAL(CCalcMachineReport)
public:
  CCalcMachineReport();
  ~CCalcMachineReport() override;
  CCalcMachineReport(const CCalcMachineReport&) = delete;
  CCalcMachineReport& operator=(const CCalcMachineReport&) = delete;

  // Takes the dictionary (deleting the one held before) and becomes its report.
  void Attach(std::unique_ptr<CCalcMachineDictionary> dictionary);
  CCalcMachineDictionary* GetDictionary() const { return m_dictionary.get(); }

  // Positions are characters of the control's plain text.
  // The first occurrence at or after start that ends by `end` (-1: the end
  // of the text), whatever the case of its letters; -1 when there is none.
  virtual int FindText(int start, int end, const std::string& text);
  virtual void GetSel(int& start, int& end);
  virtual std::string GetSelText();
  // (0, -1) selects everything.
  virtual void SetSel(int start, int end);
  virtual void ReplaceSel(const std::string& text);
  // Writes the report to a file; false when it could not.
  virtual bool SaveRtfFile(const std::string& path);

private:
  std::unique_ptr<CCalcMachineDictionary> m_dictionary;
};
