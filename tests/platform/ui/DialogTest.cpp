#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PropertySheet.h"
#include "support/GuiTest.h"

using namespace Platform;

namespace {

enum : int {
  IDD_SAMPLE = 3100,
  IDC_NAME = 1001,
  IDC_VALUE = 1002,
  IDC_UNITS = 1003,
  IDC_SHOW = 1004,
  IDC_LINEAR = 1005,
  IDC_CIRCULAR = 1006,
  IDC_GRAPH = 1007,
  IDC_NOTE = 1008,
};

const DialogTemplate& SampleTemplate()
{
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_SAMPLE, "Dati della sezione",
         Column({Grid(2, {Text(IDC_STATIC, "&Nome:"), Edit(IDC_NAME).Expand(), Text(IDC_STATIC, "&Valore:"),
                          Edit(IDC_VALUE, DLG_RIGHT).Size(60), Text(IDC_STATIC, "&Unità:"),
                          Combo(IDC_UNITS, DLG_DROPLIST).Size(60)}),
                 Group(IDC_STATIC, "Tipo",
                       {Radio(IDC_LINEAR, "&Lineare", DLG_GROUP), Radio(IDC_CIRCULAR, "&Circolare")}),
                 Check(IDC_SHOW, "&Mostra il grafico"), Custom(IDC_GRAPH, 120, 60).Expand(),
                 Text(IDC_NOTE, "Nota", DLG_HIDDEN),
                 Row({Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")})})});
    return true;
  }();
  (void)registered;
  return *FindDialogTemplate(IDD_SAMPLE);
}

// Records what happens to it; `onInit` runs at the end of its initialisation.
class SampleDialog : public CDialog {
public:
  explicit SampleDialog(std::function<void(SampleDialog&)> onInit = {})
      : CDialog(SampleTemplate().id), m_onInit(std::move(onInit))
  {
  }
  std::vector<std::string> calls;

protected:
  bool OnInitDialog() override
  {
    calls.push_back("init");
    SetDlgItemText(IDC_NAME, "Trave 1");
    if (m_onInit)
      m_onInit(*this);
    return true;
  }
  void OnOK() override
  {
    calls.push_back("ok:" + GetDlgItemText(IDC_NAME));
    CDialog::OnOK();
  }
  void OnCancel() override
  {
    calls.push_back("cancel");
    CDialog::OnCancel();
  }

private:
  std::function<void(SampleDialog&)> m_onInit;
};

// What a click on the control sends.
void Click(wxWindow* control, wxEventType type)
{
  wxCommandEvent event(type, control->GetId());
  event.SetEventObject(control);
  static_cast<wxControl*>(control)->Command(event);
}

TEST(Dialog, TemplateControlsExistByIdWithCaptionsInTabOrder)
{
  SampleDialog dialog([](SampleDialog& d) { d.CallAfter([&d] { d.EndDialog(IDOK); }); });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Dati della sezione"));

  EXPECT_NE(dialog.GetDlgItemAs<wxTextCtrl>(IDC_NAME), nullptr);
  EXPECT_TRUE(dialog.GetDlgItemAs<wxTextCtrl>(IDC_VALUE)->HasFlag(wxTE_RIGHT));
  EXPECT_NE(dialog.GetDlgItemAs<wxComboBox>(IDC_UNITS), nullptr);
  EXPECT_NE(dialog.GetDlgItemAs<wxRadioButton>(IDC_CIRCULAR), nullptr);
  EXPECT_EQ(dialog.GetDlgItemText(IDC_SHOW), "&Mostra il grafico");
  EXPECT_EQ(dialog.GetDlgItemText(IDOK), "OK");
  EXPECT_EQ(dialog.GetDlgItemText(IDC_NAME), "Trave 1");
  EXPECT_EQ(dialog.GetDefaultItem(), dialog.GetDlgItem(IDOK));
  EXPECT_EQ(dialog.GetDlgItem(9999), nullptr);
  EXPECT_FALSE(dialog.GetDlgItem(IDC_NOTE)->IsShown());

  // Tab order follows the template.
  const wxWindowList& children = dialog.GetChildren();
  std::vector<int> order;
  for (wxWindow* child : children)
    if (child->GetId() > 0)
      order.push_back(child->GetId());
  const std::vector<int> expected = {IDC_NAME, IDC_VALUE, IDC_UNITS, IDC_LINEAR, IDC_CIRCULAR,
                                     IDC_SHOW, IDC_GRAPH, IDC_NOTE,  IDOK,       IDCANCEL};
  EXPECT_EQ(order, expected);
}

TEST(Dialog, LayoutPlacesControlsInsideWithoutOverlap)
{
  SampleDialog dialog([](SampleDialog& d) { d.CallAfter([&d] { d.EndDialog(IDOK); }); });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  const wxSize client = dialog.GetClientSize();
  std::vector<wxRect> rects;
  for (wxWindow* child : dialog.GetChildren()) {
    const wxRect r = child->GetRect();
    EXPECT_GT(r.width, 0);
    EXPECT_GT(r.height, 0);
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.GetRight(), client.x);
    EXPECT_LE(r.GetBottom(), client.y);
    if (!dynamic_cast<wxStaticBox*>(child))
      rects.push_back(r);
  }
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j)
      EXPECT_FALSE(rects[i].Intersects(rects[j])) << i << " and " << j;

  // Sizes in dialog units: the graph is 120 units wide at least, the value
  // field 60; labels sit left of their fields, the buttons at the bottom.
  EXPECT_GE(dialog.GetDlgItem(IDC_GRAPH)->GetSize().x, dialog.ConvertDialogToPixels(wxSize(120, 0)).x);
  EXPECT_EQ(dialog.GetDlgItem(IDC_VALUE)->GetSize().x, dialog.ConvertDialogToPixels(wxSize(60, 0)).x);
  EXPECT_LT(dialog.GetDlgItem(IDC_NAME)->GetPosition().y, dialog.GetDlgItem(IDC_VALUE)->GetPosition().y);
  EXPECT_GT(dialog.GetDlgItem(IDOK)->GetPosition().y, dialog.GetDlgItem(IDC_GRAPH)->GetRect().GetBottom());
  EXPECT_LT(dialog.GetDlgItem(IDOK)->GetPosition().x, dialog.GetDlgItem(IDCANCEL)->GetPosition().x);
}

TEST(Dialog, ButtonsEscapeAndCloseBoxReachOkAndCancel)
{
  struct Case {
    const char* name;
    std::function<void(SampleDialog&)> act;
    int result;
    std::string call;
  };
  const Case cases[] = {
      {"OkButton", [](SampleDialog& d) { Click(d.GetDlgItem(IDOK), wxEVT_BUTTON); }, IDOK, "ok:Trave 1"},
      {"CancelButton", [](SampleDialog& d) { d.SendCommand(IDCANCEL); }, IDCANCEL, "cancel"},
      {"Escape",
       [](SampleDialog& d) {
         wxKeyEvent key(wxEVT_CHAR_HOOK);
         key.m_keyCode = WXK_ESCAPE;
         key.SetEventObject(d.GetDlgItem(IDC_NAME));
         d.GetDlgItem(IDC_NAME)->GetEventHandler()->ProcessEvent(key);
       },
       IDCANCEL, "cancel"},
      {"CloseBox", [](SampleDialog& d) { d.Close(); }, IDCANCEL, "cancel"},
  };
  for (const Case& c : cases) {
    SampleDialog dialog([&c](SampleDialog& d) { d.CallAfter([&c, &d] { c.act(d); }); });
    EXPECT_EQ(dialog.DoModal(), c.result) << c.name;
    ASSERT_EQ(dialog.calls.size(), 2u) << c.name;
    EXPECT_EQ(dialog.calls[1], c.call) << c.name;
  }
}

TEST(Dialog, EndedByItsOwnInitialisationIsNeverShown)
{
  GuiTest::ModalAnswer hook([](wxDialog*) { return wxID_NONE; });
  SampleDialog dialog([](SampleDialog& d) { d.EndDialog(IDCANCEL); });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(hook.calls, 0);
}

TEST(Dialog, MissingTemplateFailsToRun)
{
  CDialog dialog(4242);
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_EQ(dialog.DoModal(), -1);
}

TEST(Dialog, ModelessDialogShowsAndHides)
{
  auto* dialog = new SampleDialog;
  ASSERT_TRUE(dialog->Create());
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_FALSE(dialog->IsModal());
  dialog->SendCommand(IDOK);
  EXPECT_FALSE(dialog->IsShown());
  EXPECT_EQ(dialog->GetReturnCode(), IDOK);
  dialog->DestroyWindow();
  GuiTest::Pump();
}

TEST(Dialog, ControlStateByIdAndBoundHandlers)
{
  std::vector<std::string> seen;
  SampleDialog dialog([&seen](SampleDialog& d) {
    d.BindCommand(IDC_SHOW, [&seen] { seen.push_back("show"); });
    d.BindChange(IDC_VALUE, [&seen, &d] { seen.push_back("value=" + d.GetDlgItemText(IDC_VALUE)); });
    d.CheckDlgButton(IDC_SHOW, 1);
    d.CheckRadioButton(IDC_LINEAR, IDC_CIRCULAR, IDC_CIRCULAR);
    d.SetDlgItemText(IDC_VALUE, "12.5");
    Click(d.GetDlgItem(IDC_SHOW), wxEVT_CHECKBOX);
    d.EnableDlgItem(IDC_UNITS, false);
    d.CallAfter([&d] { d.EndDialog(IDOK); });
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_SHOW), 1);
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_CIRCULAR), 1);
  EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_LINEAR), 0);
  EXPECT_FALSE(dialog.GetDlgItem(IDC_UNITS)->IsEnabled());
  const std::vector<std::string> expected = {"value=12.5", "show"};
  EXPECT_EQ(seen, expected);
}

TEST(Dialog, ReplacedControlTakesThePlaceAndId)
{
  wxRect before, after;
  wxWindow* replacement = nullptr;
  SampleDialog dialog([&](SampleDialog& d) {
    before = d.GetDlgItem(IDC_GRAPH)->GetRect();
    replacement = d.ReplaceDlgItem(IDC_GRAPH, [](wxWindow* parent, const DlgItem& item) {
      EXPECT_EQ(item.kind, DlgItem::Kind::Custom);
      return new wxStaticText(parent, item.id, "grafico");
    });
    d.CallAfter([&d] { d.EndDialog(IDOK); });
  });
  ASSERT_EQ(dialog.DoModal(), IDOK);
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(dialog.GetDlgItem(IDC_GRAPH), replacement);
  after = replacement->GetRect();
  EXPECT_EQ(after, before);
  EXPECT_EQ(dialog.ReplaceDlgItem(9999, [](wxWindow*, const DlgItem&) { return nullptr; }), nullptr);
}

// -- Property sheets

enum : int { IDD_PAGE_A = 3200, IDD_PAGE_B = 3201, IDC_A_VALUE = 1101, IDC_B_VALUE = 1201 };

void RegisterPages()
{
  RegisterDialogTemplate({IDD_PAGE_A, "Geometria", Column({Text(IDC_STATIC, "Lato:"), Edit(IDC_A_VALUE)})});
  RegisterDialogTemplate({IDD_PAGE_B, "Carichi", Column({Text(IDC_STATIC, "Carico:"), Edit(IDC_B_VALUE)})});
}

class LoggingPage : public CPropertyPage {
public:
  LoggingPage(int id, std::vector<std::string>& log, bool* valid = nullptr)
      : CPropertyPage(id), m_log(log), m_valid(valid)
  {
  }
  bool OnInitDialog() override { return Log("init"); }
  bool OnSetActive() override { return Log("active"); }
  bool OnKillActive() override
  {
    Log("kill");
    return !m_valid || *m_valid;
  }
  void OnOK() override { Log("ok"); }
  void OnCancel() override { Log("cancel"); }

private:
  bool Log(const char* what)
  {
    m_log.push_back(GetCaption() + ":" + what);
    return true;
  }
  std::vector<std::string>& m_log;
  bool* m_valid;
};

TEST(PropertySheet, PagesAreInitialisedWhenFirstShownAndAppliedOnOk)
{
  RegisterPages();
  std::vector<std::string> log;
  bool valid = false;
  CPropertySheet sheet("Opzioni");
  sheet.AddPage(std::make_unique<LoggingPage>(IDD_PAGE_A, log, &valid));
  sheet.AddPage(std::make_unique<LoggingPage>(IDD_PAGE_B, log));
  sheet.CallAfter([&] {
    EXPECT_EQ(sheet.GetTabControl()->GetId(), AFX_IDC_TAB_CONTROL);
    EXPECT_EQ(sheet.GetTabControl()->GetPageText(1), "Carichi");
    EXPECT_FALSE(sheet.FindWindow(ID_APPLY_NOW)->IsEnabled());
    EXPECT_FALSE(sheet.SetActivePage(1)); // page A refuses to be left
    valid = true;
    EXPECT_TRUE(sheet.SetActivePage(1));
    sheet.GetPage(1)->SetModified();
    EXPECT_TRUE(sheet.FindWindow(ID_APPLY_NOW)->IsEnabled());
    sheet.SendCommand(IDOK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  const std::vector<std::string> expected = {"Geometria:init", "Geometria:active", "Geometria:kill",
                                             "Geometria:kill", "Carichi:init",     "Carichi:active",
                                             "Carichi:kill",   "Geometria:ok",     "Carichi:ok"};
  EXPECT_EQ(log, expected);
}

// A click on a tab while the shown page refuses to be left: the toolkit may
// switch regardless, the sheet goes back to the page that stays.
TEST(PropertySheet, TabOfAnotherPageIsRefusedWhileThePageHoldsWrongValues)
{
  RegisterPages();
  std::vector<std::string> log;
  bool valid = false;
  CPropertySheet sheet("Opzioni");
  sheet.AddPage(std::make_unique<LoggingPage>(IDD_PAGE_A, log, &valid));
  sheet.AddPage(std::make_unique<LoggingPage>(IDD_PAGE_B, log));
  int shown = -1;
  sheet.CallAfter([&] {
    sheet.GetTabControl()->SetSelection(1);
    sheet.CallAfter([&] {
      shown = sheet.GetTabControl()->GetSelection();
      sheet.SendCommand(IDCANCEL);
    });
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
}

TEST(PropertySheet, CancelTellsOnlyInitialisedPages)
{
  RegisterPages();
  std::vector<std::string> log;
  CPropertySheet sheet("Opzioni", nullptr, 1);
  sheet.AddPage(std::make_unique<LoggingPage>(IDD_PAGE_A, log));
  sheet.AddPage(std::make_unique<LoggingPage>(IDD_PAGE_B, log));
  sheet.CallAfter([&] { sheet.Close(); });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  const std::vector<std::string> expected = {"Carichi:init", "Carichi:active", "Carichi:cancel"};
  EXPECT_EQ(log, expected);
}

TEST(PropertySheet, PagesNeverShownAreFreedWithTheSheet)
{
  RegisterPages();
  std::vector<std::string> log;
  {
    CPropertySheet sheet("Mai mostrato");
    sheet.AddPage(std::make_unique<LoggingPage>(IDD_PAGE_A, log));
  }
  EXPECT_TRUE(log.empty()); // and LeakSanitizer finds the page freed
}

} // namespace
