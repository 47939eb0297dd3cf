#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/colordlg.h>
#include <wx/cursor.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "platform/core/MessageSink.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Timers.h"
#include "support/GuiTest.h"
#include "support/ScratchFolder.h"

using namespace Platform;

namespace {

enum : int { IDR_MAIN = 128, ID_FILE_OPEN = 0xE101, ID_VIEW_GRID = 0x8010, ID_EDIT_UNDO = 0xE12B };

TEST(Menus, MenuBarAndPopupFromTheTemplateWithSystemIds)
{
  RegisterMenuTemplate({IDR_MAIN,
                        {Popup("&File", {Command("&Apri...\tCtrl+O", ID_FILE_OPEN), Separator(),
                                         Command("&Esci", 57665, MF_GRAYED)}),
                         Popup("&Vista", {Command("&Griglia", ID_VIEW_GRID, MF_CHECKED),
                                          Popup("&Zoom", {Command("&Tutto", 0x8011)})})}});
  EXPECT_EQ(LoadMenuBar(4711), nullptr);
  EXPECT_EQ(LoadPopupMenu(IDR_MAIN, 2), nullptr);

  auto* frame = new wxFrame(nullptr, wxID_ANY, "menus");
  frame->SetMenuBar(LoadMenuBar(IDR_MAIN).release());
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), 2u);
  EXPECT_EQ(bar->GetMenuLabel(0), "&File");
  wxMenuItem* open = bar->FindItem(ID_FILE_OPEN);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->GetItemLabelText(), "Apri...");
  EXPECT_FALSE(bar->FindItem(57665)->IsEnabled());
  EXPECT_TRUE(bar->FindItem(ID_VIEW_GRID)->IsChecked());
  EXPECT_NE(bar->FindItem(0x8011), nullptr);

  // A command reaches the window with the system's id.
  std::vector<int> commands;
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { commands.push_back(event.GetId()); });
  EXPECT_TRUE(frame->ProcessCommand(ID_FILE_OPEN));
  EXPECT_TRUE(frame->ProcessCommand(ID_VIEW_GRID));
  EXPECT_EQ(commands, (std::vector<int>{ID_FILE_OPEN, ID_VIEW_GRID}));

  const auto popup = LoadPopupMenu(IDR_MAIN, 1);
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->GetMenuItemCount(), 2u);
  EXPECT_TRUE(popup->FindItemByPosition(1)->IsSubMenu());
  frame->Destroy();
  GuiTest::Pump();
}

TEST(Timers, ElapseByIdUntilKilled)
{
  std::vector<unsigned> ticks;
  CWindowTimers timers([&](unsigned id) {
    ticks.push_back(id);
    if (id == 1)
      timers.KillTimer(1); // a timer may stop itself
  });
  EXPECT_FALSE(timers.KillTimer(1));
  ASSERT_TRUE(timers.SetTimer(1, 10));
  ASSERT_TRUE(timers.SetTimer(2, 15));
  EXPECT_TRUE(GuiTest::PumpUntil([&] { return std::count(ticks.begin(), ticks.end(), 2u) >= 3; }));
  EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 1u), 1);
  EXPECT_FALSE(timers.IsRunning(1));
  EXPECT_TRUE(timers.KillTimer(2));
  const size_t count = ticks.size();
  wxMilliSleep(40);
  GuiTest::Pump();
  EXPECT_EQ(ticks.size(), count);
}

TEST(Cursors, StandardIdsGiveCursors)
{
  for (int id : std::initializer_list<int>{IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_SIZEALL, IDC_SIZEWE,
                                           IDC_SIZENS, IDC_HAND, 1})
    EXPECT_TRUE(LoadStandardCursor(id).IsOk()) << id;
}

TEST(Clipboard, TextAndPictureRoundTrip)
{
  ASSERT_TRUE(SetClipboardText("Sezione 30×50 — ok"));
  std::string text;
  ASSERT_TRUE(GetClipboardText(text));
  EXPECT_EQ(text, "Sezione 30×50 — ok");

  wxBitmap picture(16, 8, 24);
  {
    wxMemoryDC dc(picture);
    dc.SetBackground(*wxRED_BRUSH);
    dc.Clear();
  }
  ASSERT_TRUE(SetClipboardBitmap(picture));
  wxBitmap back;
  ASSERT_TRUE(GetClipboardBitmap(back));
  EXPECT_EQ(back.GetWidth(), 16);
  EXPECT_EQ(back.GetHeight(), 8);
  const wxImage image = back.ConvertToImage();
  EXPECT_EQ(image.GetRed(3, 3), 255);
  EXPECT_EQ(image.GetGreen(3, 3), 0);
  // The picture replaced the text.
  EXPECT_FALSE(GetClipboardText(text));
}

TEST(FileDialog, FilterBecomesTheWxWildcard)
{
  EXPECT_EQ(FileDialogWildcard("Progetti Mirandel (*.mrd)|*.mrd|Tutti i file (*.*)|*.*||"),
            "Progetti Mirandel (*.mrd)|*.mrd|Tutti i file (*.*)|*");
  EXPECT_EQ(FileDialogWildcard("Disegni (*.dxf;*.dwg)|*.dxf;*.dwg||"), "Disegni (*.dxf;*.dwg)|*.dxf;*.dwg");
  EXPECT_EQ(FileDialogWildcard("Testo|*.txt;*.*|"), "Testo|*.txt;*");
  EXPECT_EQ(FileDialogWildcard(""), "");
}

// The default extensions as the program's callers pass them: "*.mrd" and
// "*.dxf" as filter patterns, "rtf" bare; patterns and file names that name
// no single extension add nothing.
TEST(FileDialog, DefaultExtensionOnlyForNamesWithoutOne)
{
  const struct {
    const char* path;
    const char* ext;
    const char* saved;
  } cases[] = {
      {"/tmp/warehouse-fps", "*.mrd", "/tmp/warehouse-fps.mrd"},
      {"/tmp/section", "*.dxf", "/tmp/section.dxf"},
      {"/tmp/soletta", "mrd", "/tmp/soletta.mrd"},
      {"/tmp/soletta", ".mrd", "/tmp/soletta.mrd"},
      {"/tmp/report", "rtf", "/tmp/report.rtf"},
      {"/tmp/soletta.MRD", "*.mrd", "/tmp/soletta.MRD"},
      {"/tmp/v1.2/soletta.rtf", "*.mrd", "/tmp/v1.2/soletta.rtf"},
      {"/tmp/v1.2/soletta", "*.mrd", "/tmp/v1.2/soletta.mrd"},
      {"/tmp/soletta", "", "/tmp/soletta"},
      {"/tmp/soletta", "*.*", "/tmp/soletta"},
      {"/tmp/soletta", "*", "/tmp/soletta"},
      {"/tmp/straus", "Straus*.ini", "/tmp/straus"},
      {"/tmp/straus", "Straus7.exe", "/tmp/straus"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithDefaultExtension(c.path, c.ext), c.saved) << c.path << " " << c.ext;
}

// A save dialog answered with a name typed without extension gives the
// name with the caller's extension.
TEST(FileDialog, SaveDialogGivesTheTypedNameWithTheDefaultExtension)
{
  TestSupport::ScratchFolder folder;
  const std::string typed = folder / "warehouse-fps";
  GuiTest::ModalAnswer hook([&](wxDialog* shown) {
    auto* files = dynamic_cast<wxFileDialog*>(shown);
    EXPECT_NE(files, nullptr);
    if (files)
      files->SetPath(wxString::FromUTF8(typed));
    return wxID_OK;
  });
  CFileDialog dialog(false, "*.mrd", {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Mirandel Files (*.mrd)|*.mrd|All Files (*.*)|*.*||");
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetPathName(), typed + ".mrd");
  EXPECT_EQ(dialog.GetFileName(), "warehouse-fps.mrd");
  EXPECT_EQ(dialog.GetFileExt(), "mrd");
}

TEST(FileDialog, CancelledDialogGivesNoPath)
{
  GuiTest::ModalAnswer hook([](wxDialog*) { return wxID_CANCEL; });
  CFileDialog dialog(true, "mrd", {}, OFN_FILEMUSTEXIST, "Progetti (*.mrd)|*.mrd||");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.GetPathName(), "");
  EXPECT_EQ(hook.calls, 1);
}

TEST(Colors, ValuesAreBlueGreenRed)
{
  EXPECT_EQ(ColorRef(0x12, 0x34, 0x56), 0x563412u);
  const wxColour c = ToWxColour(0x563412);
  EXPECT_EQ(c.Red(), 0x12);
  EXPECT_EQ(c.Green(), 0x34);
  EXPECT_EQ(c.Blue(), 0x56);
  EXPECT_EQ(FromWxColour(wxColour(200, 100, 50)), ColorRef(200, 100, 50));
}

TEST(Colors, ColourDialogStartsAtTheColourAndAnswersOkOrCancel)
{
  wxColour shown;
  GuiTest::ModalAnswer hook([&](wxDialog* dialog) {
    auto* colours = dynamic_cast<wxColourDialog*>(dialog);
    EXPECT_NE(colours, nullptr);
    if (colours)
      shown = colours->GetColourData().GetColour();
    return wxID_OK;
  });
  CColorDialog dialog(ColorRef(255, 128, 0));
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(shown, wxColour(255, 128, 0));
  EXPECT_EQ(dialog.GetColor(), ColorRef(255, 128, 0)); // accepted as shown

  GuiTest::ModalAnswer cancel([](wxDialog*) { return wxID_CANCEL; });
  CColorDialog cancelled(ColorRef(1, 2, 3));
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(cancelled.GetColor(), ColorRef(1, 2, 3));
}

TEST(Fonts, ChoiceRoundTripsThroughWxFont)
{
  FontChoice choice;
  choice.faceName = "DejaVu Sans";
  choice.pointSize = 12;
  choice.bold = true;
  choice.underline = true;
  choice.color = ColorRef(0, 0, 255);
  const wxFont font = ToWxFont(choice);
  ASSERT_TRUE(font.IsOk());
  EXPECT_EQ(FromWxFont(font, choice.color), choice);

  GuiTest::ModalAnswer hook([](wxDialog* dialog) {
    EXPECT_NE(dynamic_cast<wxFontDialog*>(dialog), nullptr);
    return wxID_CANCEL;
  });
  CFontDialog dialog(choice);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.GetChoice(), choice);
  EXPECT_EQ(dialog.GetSize(), 120);
}

} // namespace
