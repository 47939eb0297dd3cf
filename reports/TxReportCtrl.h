// The report control of the text-control back end. The outside text
// control it once hosted does not exist here, so it hosts the program's own
// rich-text control: the same document, selection and operations, and the
// same report. Its properties are named after what they hold.
#pragma once

#include "reports/RichEditReportCtrl.h"

class CTxReportCtrl : public CRichEditReportCtrl {
public:
  // Selection start and length: the length runs past the end to select
  // everything after the start.
  int GetSelStart() const;
  int GetSelLength() const;
  void SetSelStart(int start);
  void SetSelLength(int length);
  // Puts the whole text on the clipboard and leaves it selected.
  bool CopyAll();
};
