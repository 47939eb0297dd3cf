// The transition's dialog on the display: preview, failed preview, OK,
// cancel after a preview, read-only and "Elimina".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/textctrl.h>

#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/actions/ClothoidCommands.h"
#include "cad/actions/CurveActions.h"
#include "cad/entities/Arc.h"
#include "cad/entities/Clothoid.h"
#include "cad/entities/Line.h"
#include "cad/ui/ClothoidDialog.h"
#include "platform/core/MessageSink.h"
#include "support/GuiTest.h"

namespace {

using namespace Platform;

int RunDialog(CDialogClothoid& dialog, std::function<void(CDialogClothoid&)> act)
{
  GuiTest::ModalAnswer hook([&](wxDialog*) {
    dialog.CallAfter([&] { act(dialog); });
    return int(wxID_NONE);
  });
  return dialog.DoModal();
}

double Value(CDialogClothoid& d, int id)
{
  return std::stod(d.GetDlgItemText(id));
}

// Line (-10, 0)-(0, 0) into the counter-clockwise arc about (0, 5) to
// (5, 5), with a transition of K = 2, all in the drawing.
class ClothoidDialog : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterCurveCommands();
    RegisterCadCommands();
    line = new TLine(T3DPoint(-10, 0, 0), T3DPoint(0, 0, 0), -1);
    arc = new TArc(T3DPoint(0, 5, 0), T3DPoint(0, 0, 0), T3DPoint(5, 5, 0), 1, -1);
    document.AddEntity(line);
    document.AddEntity(arc);
    line->Connect(arc, 0);
    clothoid = TClothoid::InsertBetween(line, arc);
    ASSERT_EQ(clothoid->Fit(2, 0), 1);
    document.AddEntity(clothoid);
  }

  TCadDocument document;
  TLine* line = nullptr;
  TArc* arc = nullptr;
  TClothoid* clothoid = nullptr;
  GuiTest::RecordedMessages messages;
};

TEST_F(ClothoidDialog, PreviewThenOkRecordsOneChange)
{
  CDialogClothoid dialog(clothoid, &document);
  const int result = RunDialog(dialog, [&](CDialogClothoid& d) {
    EXPECT_TRUE(d.GetTitle() == wxString::FromUTF8("Entità curva di transizione"));
    EXPECT_EQ(d.GetDlgItemText(IDC_CLOTHOID_K), "2.0000");
    EXPECT_EQ(d.GetDlgItemText(IDC_CLOTHOID_T2), "0.2259");
    EXPECT_EQ(d.IsDlgButtonChecked(IDC_CLOTHOID_CONSTANT), 1);
    EXPECT_FALSE(d.GetDlgItemAs<wxTextCtrl>(IDC_CLOTHOID_RADIUS)->IsEditable());
    d.SetDlgItemText(IDC_CLOTHOID_K, "1.5");
    d.SendCommand(IDC_CLOTHOID_PREVIEW);
    EXPECT_EQ(clothoid->GetK(), 1.5);
    EXPECT_NEAR(Value(d, IDC_CLOTHOID_END_RADIUS), arc->GetRadius(), 1e-4);
    d.SendCommand(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(clothoid->GetK(), 1.5);
  EXPECT_EQ(document.GetJournal().GetUndoCount(), 1);
  ASSERT_EQ(document.GetJournal().Undo(&document, nullptr), 1);
  EXPECT_EQ(clothoid->GetK(), 2);
}

TEST_F(ClothoidDialog, FailedPreviewSaysSoAndPutsTheCurveBack)
{
  CDialogClothoid dialog(clothoid, &document);
  const double radius = arc->GetRadius();
  RunDialog(dialog, [&](CDialogClothoid& d) {
    d.SetDlgItemText(IDC_CLOTHOID_K, "20");
    d.SendCommand(IDC_CLOTHOID_PREVIEW);
    EXPECT_EQ(d.GetDlgItemText(IDC_CLOTHOID_K), "2.0000");
    d.SendCommand(IDCANCEL);
  });
  ASSERT_FALSE(messages.texts.empty());
  EXPECT_EQ(messages.texts.back(), transitionFailedText);
  EXPECT_EQ(clothoid->GetK(), 2);
  EXPECT_DOUBLE_EQ(arc->GetRadius(), radius);
  EXPECT_EQ(document.GetJournal().GetUndoCount(), 0);
}

TEST_F(ClothoidDialog, CancelAfterAPreviewRefitsTheOpeningK)
{
  CDialogClothoid dialog(clothoid, &document);
  const int result = RunDialog(dialog, [&](CDialogClothoid& d) {
    d.SendCommand(IDC_CLOTHOID_VARIABLE);
    EXPECT_EQ(d.GetMode(), 0);
    EXPECT_TRUE(d.GetDlgItemAs<wxTextCtrl>(IDC_CLOTHOID_RADIUS)->IsEditable());
    d.SetDlgItemText(IDC_CLOTHOID_RADIUS, "4.8");
    d.SendCommand(IDC_CLOTHOID_PREVIEW);
    EXPECT_NEAR(arc->GetRadius(), 4.8, 1e-9);
    EXPECT_NE(clothoid->GetK(), 2);
    d.SendCommand(IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_NEAR(clothoid->GetK(), 2, 1e-12);
  EXPECT_NEAR(arc->GetRadius(), 4.99465074, 1e-7);
  EXPECT_EQ(document.GetJournal().GetUndoCount(), 0);
}

TEST_F(ClothoidDialog, DeleteRemovesTheTransitionAsOneStep)
{
  const int id = clothoid->GetId();
  CDialogClothoid dialog(clothoid, &document);
  EXPECT_EQ(RunDialog(dialog, [&](CDialogClothoid& d) { d.SendCommand(IDC_CLOTHOID_DELETE); }), IDOK);
  EXPECT_EQ(document.FindEntity(id), nullptr);
  EXPECT_EQ(line->GetNextCurve(), arc);
  std::vector<std::string> names;
  document.GetJournal().ListCommandNames(names, 1);
  EXPECT_EQ(names, std::vector<std::string>{"EliminaClotoide"});
}

TEST_F(ClothoidDialog, WithoutNeighboursItOnlyShows)
{
  TClothoid lone;
  lone.SetCurve(T3DPoint(0, 0, 0), 0, 1, 1, 0, 1);
  CDialogClothoid dialog(&lone, &document);
  EXPECT_EQ(dialog.IsReadOnly(), 1);
  RunDialog(dialog, [&](CDialogClothoid& d) {
    EXPECT_FALSE(d.GetDlgItem(IDC_CLOTHOID_PREVIEW)->IsEnabled());
    EXPECT_FALSE(d.GetDlgItem(IDC_CLOTHOID_DELETE)->IsEnabled());
    EXPECT_FALSE(d.GetDlgItemAs<wxTextCtrl>(IDC_CLOTHOID_K)->IsEditable());
    d.SetDlgItemText(IDC_CLOTHOID_K, "3");
    d.SendCommand(IDOK);
  });
  EXPECT_EQ(lone.GetK(), 1);
  EXPECT_EQ(document.GetJournal().GetUndoCount(), 0);
}

TEST_F(ClothoidDialog, TheEntityOpensItThroughTheInstalledEditor)
{
  RegisterClothoidDialog(&document);
  GuiTest::ModalAnswer hook([](wxDialog*) { return int(IDCANCEL); });
  EXPECT_EQ(clothoid->EditProperties(nullptr), IDCANCEL);
  SetClothoidEditor({});
  EXPECT_EQ(clothoid->EditProperties(nullptr), 0);
}

} // namespace
