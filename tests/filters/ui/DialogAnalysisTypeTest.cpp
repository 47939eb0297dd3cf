// The choice among a model's result files, driven on the display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <wx/listbox.h>

#include "filters/FilterSt7.h"
#include "filters/FilterTarq.h"
#include "filters/ui/DialogAnalysisType.h"
#include "platform/ui/SystemIds.h"
#include "support/GuiTest.h"

namespace {

const char* const kExtensions[] = {".lsr", ".shr", ".qsr", ".thr"};
const char* const kNames[] = {"Statica", "Termica", "Quasi statica", "Termica al passo"};
const unsigned kCodes[] = {0, 7, 9, 8};

// A base path in a fresh folder with the result files of the given table
// positions present.
struct ResultFiles {
  explicit ResultFiles(std::initializer_list<int> present)
  {
    folder = std::filesystem::temp_directory_path() / ("analysis_type_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    base = (folder / "model").string();
    for (int p : present)
      std::ofstream(base + kExtensions[p]) << "x";
  }
  ~ResultFiles() { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
  std::string base;
};

// Runs the dialog; `act` runs inside it once it is up.
int RunWith(CDialogAnalysisType& dialog, std::function<void(CDialogAnalysisType&, wxListBox&)> act)
{
  GuiTest::ModalAnswer hook([&](wxDialog*) {
    dialog.CallAfter([&] {
      auto* list = dialog.GetDlgItemAs<wxListBox>(IDC_ANALYSIS_LIST);
      ASSERT_NE(list, nullptr);
      act(dialog, *list);
    });
    return int(wxID_NONE);
  });
  return dialog.DoModal();
}

} // namespace

TEST(DialogAnalysisType, ListsThePresentFilesInTableOrder)
{
  ResultFiles files({3, 1});
  CDialogAnalysisType dialog;
  dialog.SetChoices(kExtensions, kNames, kCodes, 4);
  ASSERT_EQ(dialog.FindAvailable(files.base), 2);
  const int result = RunWith(dialog, [](CDialogAnalysisType& d, wxListBox& list) {
    EXPECT_EQ(d.GetTitle(), "Tipo di analisi");
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetString(0), "Termica");
    EXPECT_EQ(list.GetString(1), "Termica al passo");
    EXPECT_EQ(list.GetSelection(), 0);
    d.SendCommand(Platform::IDOK);
  });
  EXPECT_EQ(result, Platform::IDOK);
  // Line 0 stands for the second entry of the table.
  EXPECT_EQ(dialog.GetSelectedPosition(), 1);
  EXPECT_EQ(dialog.GetSelectedType(), 7u);
  EXPECT_EQ(dialog.GetSelectedExtension(), ".shr");
}

TEST(DialogAnalysisType, NoFilePresentFindsNothing)
{
  ResultFiles files({});
  CDialogAnalysisType dialog;
  dialog.SetChoices(kExtensions, kNames, kCodes, 4);
  EXPECT_EQ(dialog.FindAvailable(files.base), 0);
  EXPECT_EQ(dialog.GetSelectedPosition(), -1);
  EXPECT_EQ(dialog.GetSelectedExtension(), "");
}

// OK, Escape and a double click all take the line selected at the close;
// only OK and the double click choose a file for the filter.
TEST(DialogAnalysisType, EveryWayOutKeepsTheSelection)
{
  struct Case {
    const char* name;
    std::function<void(CDialogAnalysisType&, wxListBox&)> close;
    int result;
  } cases[] = {
      {"ok", [](CDialogAnalysisType& d, wxListBox&) { d.SendCommand(Platform::IDOK); }, Platform::IDOK},
      {"escape", [](CDialogAnalysisType& d, wxListBox&) { d.SendCommand(Platform::IDCANCEL); },
       Platform::IDCANCEL},
      {"double click",
       [](CDialogAnalysisType&, wxListBox& list) {
         wxCommandEvent click(wxEVT_LISTBOX_DCLICK, list.GetId());
         click.SetEventObject(&list);
         click.SetInt(1);
         list.GetEventHandler()->ProcessEvent(click);
       },
       Platform::IDOK},
  };
  for (const auto& c : cases) {
    ResultFiles files({0, 1, 3});
    CDialogAnalysisType dialog;
    dialog.SetChoices(kExtensions, kNames, kCodes, 4);
    ASSERT_EQ(dialog.FindAvailable(files.base), 3);
    const int result = RunWith(dialog, [&](CDialogAnalysisType& d, wxListBox& list) {
      list.SetSelection(2);
      c.close(d, list);
    });
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(dialog.GetSelection(), 2) << c.name;
    EXPECT_EQ(dialog.GetSelectedExtension(), ".thr") << c.name;
  }
}

// Each filter's chooser: the file of the chosen line of its own table, or
// none when the user dismisses the dialog.
TEST(DialogAnalysisType, FilterChooserOpensNothingOnCancel)
{
  const struct {
    const char* filter;
    int (*choose)(const std::vector<int>&);
    const std::vector<SResultFileChoice>& files;
  } filters[] = {
      {"in-house", &ChooseResultFileByDialog, GetTarqResultFiles()},
      {"Straus7", &ChooseSt7ResultFileByDialog, GetSt7ResultFiles()},
  };
  const struct {
    int answer, expected;
  } cases[] = {{Platform::IDOK, 3}, {Platform::IDCANCEL, -1}};
  for (const auto& f : filters)
    for (const auto& c : cases) {
      SCOPED_TRACE(f.filter);
      GuiTest::ModalAnswer hook([&](wxDialog* d) {
        auto* list = dynamic_cast<wxListBox*>(d->FindWindow(IDC_ANALYSIS_LIST));
        EXPECT_NE(list, nullptr);
        if (list != nullptr) {
          EXPECT_EQ(list->GetCount(), 2u);
          EXPECT_EQ(list->GetString(1), f.files[3].name);
          list->SetSelection(1);
        }
        d->CallAfter([d, answer = c.answer] { dynamic_cast<CDialogAnalysisType*>(d)->SendCommand(answer); });
        return int(wxID_NONE);
      });
      EXPECT_EQ(f.choose({1, 3}), c.expected) << c.answer;
    }
}
