#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>

#include "platform/core/MessageSink.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"
#include "support/GuiTest.h"

using namespace Platform;

namespace {

// A main window for the duration of a test.
class MainWindow {
public:
  MainWindow() : frame(new wxFrame(nullptr, wxID_ANY, "main")) { AfxGetApp()->SetMainWnd(frame); }
  ~MainWindow()
  {
    AfxGetApp()->SetMainWnd(nullptr);
    frame->Destroy();
    GuiTest::Pump();
  }
  wxFrame* frame;
};

TEST(WindowMessages, SendAnswersAtOnceAndUnhandledAnswersZero)
{
  MainWindow main;
  std::vector<std::pair<WPARAM, LPARAM>> got;
  BindMessage(*main.frame, UM_COLORPICKED, [&](WPARAM w, LPARAM l) {
    got.emplace_back(w, l);
    return LRESULT(77);
  });
  EXPECT_EQ(SendMessage(main.frame, UM_COLORPICKED, 1201, -5), 77);
  EXPECT_EQ(SendMessage(main.frame, UM_RESTOREPLACEMENT), 0); // not handled
  EXPECT_EQ(SendMessage(nullptr, UM_COLORPICKED), 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (std::pair<WPARAM, LPARAM>(1201, -5)));
}

TEST(WindowMessages, HandlerBoundLaterRunsFirstAndOthersStillAnswer)
{
  MainWindow main;
  BindMessage(*main.frame, UM_GETOUTPUTPANE, [](WPARAM, LPARAM) { return LRESULT(1); });
  BindMessage(*main.frame, UM_POPUPMENU, [](WPARAM, LPARAM) { return LRESULT(2); });
  BindMessage(*main.frame, UM_GETOUTPUTPANE, [](WPARAM, LPARAM) { return LRESULT(3); });
  EXPECT_EQ(SendMessage(main.frame, UM_GETOUTPUTPANE), 3);
  EXPECT_EQ(SendMessage(main.frame, UM_POPUPMENU), 2);
}

TEST(WindowMessages, PostedMessageArrivesAfterTheCurrentWork)
{
  MainWindow main;
  int arrived = 0;
  BindMessage(*main.frame, UM_RESTOREPLACEMENT, [&](WPARAM, LPARAM) {
    ++arrived;
    return LRESULT(0);
  });
  EXPECT_TRUE(PostMessage(main.frame, UM_RESTOREPLACEMENT));
  EXPECT_EQ(arrived, 0);
  EXPECT_TRUE(GuiTest::PumpUntil([&] { return arrived == 1; }));
  EXPECT_FALSE(PostMessage(nullptr, UM_RESTOREPLACEMENT));
}

TEST(WindowMessages, MessagePostedToAWindowDestroyedMeanwhileIsDropped)
{
  auto* frame = new wxFrame(nullptr, wxID_ANY, "short-lived");
  int arrived = 0;
  BindMessage(*frame, UM_RESTOREPLACEMENT, [&](WPARAM, LPARAM) {
    ++arrived;
    return LRESULT(0);
  });
  PostMessage(frame, UM_RESTOREPLACEMENT);
  delete frame;
  GuiTest::Pump();
  EXPECT_EQ(arrived, 0);
}

TEST(WindowMessages, OutputPaneIsWhatTheMainWindowAnswers)
{
  EXPECT_EQ(QueryOutputPane(), nullptr); // no main window
  MainWindow main;
  EXPECT_EQ(QueryOutputPane(), nullptr); // a main window without pane
  RecordingTraceSink pane;
  BindMessage(*main.frame, UM_GETOUTPUTPANE,
              [&](WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(static_cast<TraceSink*>(&pane)); });
  EXPECT_EQ(QueryOutputPane(), &pane);
  // The application's trace sink writes there.
  Trace("Lettura modello\n");
  ASSERT_EQ(pane.lines.size(), 1u);
  EXPECT_EQ(pane.lines[0], "Lettura modello\n");
}

TEST(WindowMessages, PopupRequestCarriesMenuPointAndOwner)
{
  MainWindow main;
  const PopupMenuRequest* seen = nullptr;
  BindMessage(*main.frame, UM_POPUPMENU, [&](WPARAM, LPARAM l) {
    seen = reinterpret_cast<const PopupMenuRequest*>(l);
    return LRESULT(0);
  });
  RegisterMenuTemplate(
      {920, {Popup("Modifica", {Command("&Annulla", 36864), Separator(), Command("Co&pia", 36869)})}});
  const auto menu = LoadPopupMenu(920);
  ASSERT_TRUE(menu);
  const PopupMenuRequest request{menu.get(), 120, 80, main.frame};
  SendMessage(AfxGetMainWnd(), UM_POPUPMENU, 0, reinterpret_cast<LPARAM>(&request));
  ASSERT_EQ(seen, &request);
  EXPECT_EQ(seen->menu->FindItem(36869)->GetItemLabel(), "Co&pia");
}

} // namespace
