// Hosting of catalogue pages in a test window, recorded messages and the
// display units of the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>

#include "foundation/Units.h"
#include "foundation/ui/UnitEdit.h"
#include "materials/MaterialCatalogues.h"
#include "platform/core/MessageSink.h"
#include "support/GuiTest.h"

namespace PageTest {

using namespace Platform;

// Records messages instead of showing them.
struct RecordedMessages : MessageSink {
  RecordedMessages() { previous = SetMessageSink(this); }
  ~RecordedMessages() override { SetMessageSink(previous); }
  int Show(const std::string& text, const std::string&, unsigned) override
  {
    texts.push_back(text);
    return answer;
  }
  int answer = IDOK;
  MessageSink* previous = nullptr;
  std::vector<std::string> texts;
};

// The program's units with forces shown in `forceUnit`.
struct DisplayUnits {
  explicit DisplayUnits(const char* forceUnit)
  {
    TUnitSystemTexts display = kSIDisplayUnits;
    display[uqForce] = forceUnit;
    EXPECT_EQ(tables.SetUnits(kProductBaseUnits, display), 1);
    SetAppUnitTables(&tables);
  }
  ~DisplayUnits() { SetAppUnitTables(nullptr); }
  TAppUnitTables tables;
};

// A window that hosts one page, as the catalogue dialog's tab area does.
template <class Page> struct HostedPage {
  explicit HostedPage(int index)
  {
    host = new wxDialog(nullptr, wxID_ANY, "Test");
    page = new Page(index);
    EXPECT_TRUE(page->CreatePage(nullptr, page->GetTemplateId(), host));
    host->Show();
    GuiTest::Pump();
  }
  ~HostedPage() { host->Destroy(); }
  // A click on a button of the page, as the button itself sends it.
  void Click(int id)
  {
    wxWindow* button = page->GetDlgItem(id);
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
  }
  // A check box or radio button set and clicked, as the control sends it.
  void Toggle(int id, bool checked)
  {
    wxWindow* control = page->GetDlgItem(id);
    ASSERT_NE(control, nullptr);
    wxEventType type = wxEVT_CHECKBOX;
    if (auto* radio = dynamic_cast<wxRadioButton*>(control)) {
      radio->SetValue(checked);
      type = wxEVT_RADIOBUTTON;
    } else if (auto* check = dynamic_cast<wxCheckBox*>(control))
      check->SetValue(checked);
    wxCommandEvent event(type, id);
    event.SetEventObject(control);
    event.SetInt(checked);
    control->ProcessWindowEvent(event);
  }
  // The field loses the focus, as when the user tabs away.
  void Leave(int id)
  {
    wxWindow* control = page->GetDlgItem(id);
    ASSERT_NE(control, nullptr);
    wxFocusEvent event(wxEVT_KILL_FOCUS, id);
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
  }
  CUnitEdit* Edit(int id) { return page->template GetDlgItemAs<CUnitEdit>(id); }
  // An item of a combo box chosen, as the combo box sends it.
  void Choose(int id, const char* item)
  {
    auto* combo = page->template GetDlgItemAs<wxComboBox>(id);
    ASSERT_NE(combo, nullptr);
    const int index = combo->FindString(wxString::FromUTF8(item));
    ASSERT_GE(index, 0) << item;
    combo->SetSelection(index);
    wxCommandEvent event(wxEVT_COMBOBOX, id);
    event.SetEventObject(combo);
    event.SetInt(index);
    combo->ProcessWindowEvent(event);
  }

  wxDialog* host = nullptr;
  Page* page = nullptr;
};

struct MaterialPages : testing::Test {
  void SetUp() override
  {
    TheConcreteCatalogue().RemoveAll();
    TheReinforcementCatalogue().RemoveAll();
    BuildDefaultConcreteCatalogue();
    BuildDefaultReinforcementCatalogue();
  }
  void TearDown() override
  {
    TheConcreteCatalogue().RemoveAll();
    TheReinforcementCatalogue().RemoveAll();
  }
};

inline int ConcreteIndex(double rck)
{
  const TConcreteCatalogue& catalogue = TheConcreteCatalogue();
  for (int i = 0; i < catalogue.GetItemCount(); ++i)
    if (catalogue.GetAt(i)->GetRck() == rck)
      return i;
  return -1;
}

inline int SteelIndex(const std::string& name)
{
  const TReinforcementCatalogue& catalogue = TheReinforcementCatalogue();
  for (int i = 0; i < catalogue.GetItemCount(); ++i)
    if (catalogue.GetAt(i)->m_name == name)
      return i;
  return -1;
}

// The number at the start of a unit edit's text ("-86.676 Kgf/cm²").
inline double ShownNumber(CUnitEdit& edit)
{
  return std::stod(edit.wxTextCtrl::GetValue().utf8_string());
}

} // namespace PageTest
