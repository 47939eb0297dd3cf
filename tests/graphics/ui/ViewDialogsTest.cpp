// The CAD view's dialogs and the number-format dialog on the display.
#include <gtest/gtest.h>

#include <functional>

#include <wx/textctrl.h>

#include "foundation/ui/DialogFormatString.h"
#include "foundation/ui/UnitEdit.h"
#include "graphics/EulerAngles.h"
#include "graphics/GridPoint.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ui/ViewDialogs.h"
#include "platform/core/MessageSink.h"
#include "support/GuiTest.h"

namespace {

using namespace Platform;

// Runs the dialog for real; `act` runs inside it once it is up.
template <class D> int RunWith(D& dialog, std::function<void(D&)> act)
{
  // The hook queues `act` and returns wxID_NONE, so the dialog enters its own loop and runs it
  // there. `act` has to close the dialog, or DoModal does not return. The captured references stay
  // valid because DoModal blocks until then.
  GuiTest::ModalAnswer hook([&](wxDialog*) {
    dialog.CallAfter([&] { act(dialog); });
    return int(wxID_NONE);
  });
  return dialog.DoModal();
}

// Records messages instead of showing them.
struct QuietMessages : MessageSink {
  // The former sink is kept and put back by the destructor, so nested objects of this type have to
  // end in the reverse order of their making.
  QuietMessages() { previous = SetMessageSink(this); }
  ~QuietMessages() override { SetMessageSink(previous); }
  int Show(const std::string& text, const std::string&, unsigned) override
  {
    texts.push_back(text);
    // Answering at once keeps a refused input from stopping the test in a message box.
    return IDOK;
  }
  MessageSink* previous = nullptr;
  std::vector<std::string> texts;
};

} // namespace

TEST(ViewDialogs, GridDialogRefusesStepsOfZeroOrLess)
{
  TGridPoint grid;
  grid.m_stepX = 2;
  grid.m_x0 = -50, grid.m_x1 = 150, grid.m_y0 = 0, grid.m_y1 = 40;
  CDialogGridPoint dialog;
  dialog.LoadFrom(grid);
  QuietMessages messages;
  const int result = RunWith<CDialogGridPoint>(dialog, [&](CDialogGridPoint& d) {
    EXPECT_EQ(d.GetTitle(), "Impostazioni della griglia");
    // The dialog shows centre and width instead of limits: (-50 + 150) / 2 = 50 and 150 - (-50) =
    // 200.
    EXPECT_EQ(d.GetDlgItemText(IDC_GRID_CENTRE_X), "50.");
    EXPECT_EQ(d.GetDlgItemText(IDC_GRID_WIDTH), "200.");
    EXPECT_EQ(d.IsDlgButtonChecked(IDC_GRID_POINTS), 1);
    d.SetDlgItemText(IDC_GRID_STEP_X, "0");
    d.SendCommand(IDOK);
    EXPECT_TRUE(d.IsShown()); // refused: still open
    d.SetDlgItemText(IDC_GRID_STEP_X, "-1");
    d.SendCommand(IDOK);
    EXPECT_TRUE(d.IsShown());
    d.SetDlgItemText(IDC_GRID_STEP_X, "0.25");
    d.CheckDlgButton(IDC_GRID_SNAP, 1);
    d.SendCommand(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // One message each for 0 and -1; 0.25 passes without one.
  EXPECT_EQ(messages.texts.size(), 2u);
  dialog.StoreTo(grid);
  EXPECT_EQ(grid.m_stepX, 0.25);
  EXPECT_EQ(grid.m_snap, 1);
  // The limits must survive the way through centre and width: 50 - 100 = -50 and 50 + 100 = 150.
  EXPECT_EQ(grid.m_x0, -50);
  EXPECT_EQ(grid.m_x1, 150);
}

TEST(ViewDialogs, AngleDialogSelectsTheViewOfItsAngles)
{
  // The tolerance on the angle lies between the two cases: 0.0005 still counts as the view of
  // radio 3, 0.002 as none of the six.
  const struct {
    double z;
    int radio; // -1: none
  } cases[] = {{0.0005, 3}, {0.002, -1}};
  for (const auto& c : cases) {
    CDialogAngleView dialog;
    TTrfMatrix m;
    GetViewMatrixFromAngles(35.3, -45, c.z, &m);
    dialog.SetFromMatrix(m);
    RunWith<CDialogAngleView>(dialog, [&](CDialogAngleView& d) {
      EXPECT_EQ(d.GetTitle(), "Orientazione");
      // With a radio of -1 the comparison is false for each i, so all six buttons must be off.
      for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_VIEW_XY + i), i == c.radio) << c.z << " " << i;
      EXPECT_EQ(d.GetDlgItemText(IDC_USER_VIEW_X + 3), "90.");
      d.SendCommand(IDCANCEL);
    });
  }
  // A fixed view's radio puts its angles in; the matrix follows them.
  CDialogAngleView dialog;
  RunWith<CDialogAngleView>(dialog, [&](CDialogAngleView& d) {
    d.CheckDlgButton(IDC_VIEW_XY + 1, 1);
    // Checking the button only marks it; the command makes the dialog take over the view's angles.
    d.SendCommand(IDC_VIEW_XY + 1);
    d.SendCommand(IDOK);
  });
  EXPECT_EQ(dialog.m_selectedView, 1);
  EXPECT_EQ(dialog.m_angleY, 90);
  TTrfMatrix m;
  dialog.GetViewMatrix(&m);
  EXPECT_NEAR(m.m[8], 1, 1e-15);
}

TEST(ViewDialogs, CopyStoresTheAnglesAsAUserView)
{
  auto& table = GetViewAngleTable();
  // The table outlives the test and the copy writes to it, so its row is saved here and put back
  // at the end for later tests.
  const double saved[3] = {table[7][0], table[7][1], table[7][2]};
  CDialogAngleView dialog;
  dialog.m_angleX = 12;
  dialog.m_angleY = 34;
  dialog.m_angleZ = 56;
  // The user views follow the six fixed ones, so slot 1 is row 6 + 1 = 7 of the table.
  dialog.m_userSlot = 1;
  RunWith<CDialogAngleView>(dialog, [&](CDialogAngleView& d) {
    d.SendCommand(IDC_ANGLE_COPY);
    EXPECT_EQ(d.GetDlgItemText(IDC_USER_VIEW_Y + 1), "34.");
    d.SendCommand(IDOK);
  });
  EXPECT_EQ(table[7][0], 12);
  EXPECT_EQ(table[7][2], 56);
  for (int k = 0; k < 3; ++k)
    table[7][k] = saved[k];
}

TEST(ViewDialogs, InputBoxPlacesItsCaret)
{
  // A single character gets the caret behind it with nothing selected; the eight characters of the
  // longer text are selected whole.
  const struct {
    const char* text;
    long from, to;
  } cases[] = {{"x", 1, 1}, {"Trave 12", 0, 8}};
  for (const auto& c : cases) {
    CInputBox box;
    box.m_text = c.text;
    box.m_prompt = "Nome";
    // No selection can give -5, so a step that never ran would show.
    long from = -5, to = -5;
    RunWith<CInputBox>(box, [&](CInputBox& d) {
      // The selection is set once the dialog is up: look after it.
      d.CallAfter([&] {
        d.GetDlgItemAs<wxTextCtrl>(IDC_INPUT_TEXT)->GetSelection(&from, &to);
        EXPECT_EQ(d.GetDlgItemText(IDC_INPUT_PROMPT), "Nome");
        d.SendCommand(IDOK);
      });
    });
    EXPECT_EQ(from, c.from) << c.text;
    EXPECT_EQ(to, c.to) << c.text;
    EXPECT_EQ(box.m_text, c.text);
  }
}

TEST(FormatStringDialog, SampleFollowsTheControlsAndRangesAreChecked)
{
  CNumString number(1234.5);
  number.SetUnits(TUnitsType("kN"), TUnitsType("kN"));
  TNumFormat format;
  format.flags = NF_FIXED | NF_UNIT;
  format.decimals = 1;
  number.SetFormat(format);
  CDialogFormatString dialog(number);
  EXPECT_EQ(dialog.GetSample(), "1234.5 kN");
  QuietMessages messages;
  const int result = RunWith<CDialogFormatString>(dialog, [&](CDialogFormatString& d) {
    EXPECT_EQ(d.GetTitle(), "Formattazione numerica");
    EXPECT_EQ(d.IsDlgButtonChecked(IDC_FORMAT_FIXED), 1);
    EXPECT_EQ(d.GetDlgItemText(IDC_FORMAT_SAMPLE), "1234.5 kN");
    d.SetDlgItemText(IDC_FORMAT_DECIMALS, "3");
    d.CheckDlgButton(IDC_FORMAT_UNIT, 0);
    d.SendCommand(IDC_FORMAT_UNIT);
    // Both changes show in one sample: three decimals and no unit.
    EXPECT_EQ(d.GetDlgItemText(IDC_FORMAT_SAMPLE), "1234.500");
    d.SetDlgItemText(IDC_FORMAT_EXPONENT, "4"); // 1 to 3
    d.SendCommand(IDOK);
    EXPECT_TRUE(d.IsShown());
    d.SetDlgItemText(IDC_FORMAT_EXPONENT, "2");
    d.SendCommand(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(messages.texts.size(), 1u);
  // The unit flag went with its check box, so the fixed flag is left alone.
  EXPECT_EQ(dialog.GetNumber().GetFormat().flags, NF_FIXED);
  EXPECT_EQ(dialog.GetNumber().GetFormat().decimals, 3);
}

TEST(FormatStringDialog, IsTheUnitEditsFormatDialog)
{
  InstallFormatStringDialog();
  wxDialog host(nullptr, wxID_ANY, "host");
  CUnitEdit edit(&host, 100);
  int shown = 0;
  GuiTest::ModalAnswer hook([&](wxDialog* d) {
    // Counts only a dialog of the expected type. The hook answers wxID_CANCEL in its place, so no
    // step is needed to close it.
    shown += dynamic_cast<CDialogFormatString*>(d) != nullptr;
    return int(wxID_CANCEL);
  });
  edit.FormatDialog();
  EXPECT_EQ(shown, 1);
}
