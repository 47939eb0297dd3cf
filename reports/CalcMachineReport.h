// The report back end of the calculator framework: the text operations on
// the report control that the template processor edits the report with,
// and the fill of a template: conditional blocks first, then every key as
// text, RTF fragment or picture. The back ends over real controls derive
// from it; this base answers as a back end without a control would.
#pragma once

#include <memory>
#include <string>

#include "platform/core/DrawDevice.h"
#include "platform/core/RuntimeClass.h"

class CCalcMachineDictionary;
class CRichEditReportCtrl;
class ICalcMachinePictureSource;
class IReportPictureWindow;
class TRtfManager;
struct CHARFORMAT;

class CCalcMachineReport : public CObject {
  DECLARE_SERIAL(CCalcMachineReport)
public:
  CCalcMachineReport();
  ~CCalcMachineReport() override;
  CCalcMachineReport(const CCalcMachineReport&) = delete;
  CCalcMachineReport& operator=(const CCalcMachineReport&) = delete;

  // Takes the dictionary (deleting the one held before) and becomes its
  // report; the dialog maps picture keys to windows and the section window,
  // when given, alone answers "DRAW_SECTION". Neither is owned.
  void Attach(ICalcMachinePictureSource* dialog, std::unique_ptr<CCalcMachineDictionary> dictionary,
              IReportPictureWindow* sectionWindow = nullptr);
  void Attach(std::unique_ptr<CCalcMachineDictionary> dictionary);
  CCalcMachineDictionary* GetDictionary() const { return m_dictionary.get(); }
  // The source of the pictures, which may be put in another's place (one
  // that watches the pictures and asks the dialog for them).
  ICalcMachinePictureSource* GetPictureSource() const { return m_dialog; }
  void SetPictureSource(ICalcMachinePictureSource* source) { m_dialog = source; }

  // The control, made once; null in the base.
  virtual CRichEditReportCtrl* CreateControl() { return nullptr; }
  // Makes the control's window in `parent` (a window-layer window).
  virtual bool Create(const CRect&, void*, int) { return false; }
  virtual bool IsEmpty() { return false; }
  virtual void ClearAll() {}
  virtual void CopyAll() {}
  virtual void SetReadOnly(bool) {}

  // Positions are characters of the control's plain text.
  // The first occurrence at or after start that ends by `end` (-1: the end
  // of the text), whatever the case of its letters; -1 when there is none.
  virtual int FindText(int start, int end, const std::string& text);
  virtual void GetSel(int& start, int& end);
  virtual std::string GetSelText();
  // (0, -1) selects everything.
  virtual void SetSel(int start, int end);
  // Plain text in place of the selection.
  virtual void ReplaceSel(const std::string& text);
  // The character format of the selection; left as it is by the base.
  virtual void GetSelectionCharFormat(CHARFORMAT&) {}
  // RTF text in place of the selection; false when it did not go in.
  virtual bool SetRtfText(const std::string&) { return false; }
  virtual bool LoadRtfFile(const std::string&) { return false; }
  // Writes the report to a file; false when it could not, with the
  // system's error number in GetWriteError when the system refused.
  virtual bool SaveRtfFile(const std::string& path);
  virtual int GetWriteError() const { return 0; }

  // Fills the template into the control. False without a dictionary or a
  // control, and when the template cannot be read as RTF (the control is
  // then unchanged).
  bool FillTemplate(const std::string& path);

  virtual IReportPictureWindow* GetPictureWindow(const std::string& key);
  virtual IReportPictureWindow* GetPictureObject(const std::string& key);

  // Keys longer than this end the scan, as does a "%" without a partner.
  static constexpr int kMaxKeyLength = 254;

protected:
  // The key scan over what the control holds once the blocks are resolved.
  void ScanKeys(TRtfManager& document);

private:
  // Puts the key's value (text or RTF fragment) in place of the selection.
  void InsertValue(TRtfManager& document, const std::string& key);
  // Puts the window's picture in place of the selection; an empty place
  // when it cannot be drawn.
  void InsertPicture(TRtfManager& document, IReportPictureWindow& window, const std::string& key,
                     bool object);
  // Body text as the whole RTF document, in place of the selection.
  bool InsertRtf(TRtfManager& document, const std::string& body);

  ICalcMachinePictureSource* m_dialog = nullptr;
  std::unique_ptr<CCalcMachineDictionary> m_dictionary;
  IReportPictureWindow* m_sectionWindow = nullptr;
};
