// The base of the program's dialogs: Enter moves the focus to the next
// field (and selects its text) instead of closing the dialog, and Escape
// does not close it. Controls listed as exceptions keep Enter's normal
// meaning, and are skipped when Enter looks for the next field.
#pragma once

#include "platform/ui/Dialog.h"

class CDlgKeyControl : public CDialog {
public:
  enum : int { keyEscape = 0x01, keyEnter = 0x04 };

  explicit CDlgKeyControl(int templateId, wxWindow* parent = nullptr);

  // The flags new dialogs start with (5: both).
  static int& DefaultKeyFlags();
  int GetKeyFlags() const { return m_keyFlags; }
  void SetKeyFlags(int flags) { m_keyFlags = flags; }

  // Control ids in which Enter keeps its meaning; none in the base.
  virtual void GetEnterExceptions(const int*& ids, int& count);

  // The key handling of a key going down; true when it was handled.
  bool PreTranslateKey(int keyCode);

protected:
  bool TryBefore(wxEvent& event) override;

private:
  int m_keyFlags;
};
