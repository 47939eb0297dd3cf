// The report builder's hidden window, Escape stopping a build from the
// report windows or held down while the builder polls, and the question
// before the user's closing of the report window loses its content.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/uiaction.h>

#include "materials/CalculationReport.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/Messages.h"
#include "reports/ui/ReportBuilderWnd.h"
#include "reports/ui/ReportTree.h"
#include "reports/ui/ReportView.h"
#include "support/GuiTest.h"
#include "MachineSkips.h"

namespace {

// Drives the builder window, the interrupt flag that Escape raises and the closing of the report
// window against real wx windows. The fixture registers the report view first, so attaching a view
// to `report` is enough to open a window. Keys arrive either as events sent straight to one window
// or through the keyboard simulator, and questions are answered by a message recorder whose
// entries the tests then count. The interrupt flag, the view factory and the view owner outlive a
// test, so TearDown resets them.
const std::string kTemplates = std::string(MIRANDEL_TEST_DATA) + "/../../resources/RtfVelk3/";

class ReportBuilderWindows : public testing::Test {
protected:
  void SetUp() override
  {
    EnsureMaterialClassManager();
    RegisterReportView();
    ClearReportInterrupt();
    owner = new wxFrame(nullptr, wxID_ANY, "Mirandel");
    SetReportViewOwner(owner);
  }
  void TearDown() override
  {
    // The report goes while its windows still exist, and the owner is unset before the loop
    // destroys that frame.
    report.reset();
    SetReportViewOwner(nullptr);
    // Destroy on a top-level window queues it for deletion, so the list can be walked meanwhile;
    // the pump afterwards lets the event loop finish the job.
    for (wxWindow* top : wxTopLevelWindows)
      top->Destroy();
    GuiTest::Pump();
    SetReportViewFactory(nullptr);
    ClearReportInterrupt();
  }
  CReportView* View() const
  {
    // Looked up afresh on each call, because the result turns null once the window has gone; the
    // tests poll for exactly that. A report without a wrapper gives null too.
    auto* wrapper = dynamic_cast<TReportViewWrapper*>(report->GetWrapper());
    return wrapper ? dynamic_cast<CReportView*>(wrapper->m_view) : nullptr;
  }
  // What a key press in `window` sends first.
  static void PressKey(wxWindow& window, int code)
  {
    // A char hook event travels up through the parent windows, so a press aimed at the text can be
    // handled further up. ProcessEvent returns after the handling, so callers may check the flag
    // at once. The real key state stays untouched.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = code;
    key.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(key);
  }
  std::vector<std::string> Titles()
  {
    std::vector<TReportBaseItem*> items;
    report->CollectItems(items);
    std::vector<std::string> titles;
    for (TReportBaseItem* item : items)
      titles.push_back(item->m_title);
    return titles;
  }

  wxFrame* owner = nullptr;
  std::unique_ptr<TReport> report = std::make_unique<TReport>();
};

} // namespace

TEST_F(ReportBuilderWindows, BuilderWindowIsAHiddenChildOfItsParent)
{
  auto* window = new CReportBuilderWnd;
  ASSERT_TRUE(window->Create(owner));
  // With the owner hidden, the on-screen check below would be false anyway and prove nothing about
  // the builder window.
  owner->Show();
  GuiTest::Pump();
  EXPECT_FALSE(window->IsShown());
  EXPECT_EQ(window->GetParent(), owner);
  EXPECT_EQ(window->GetId(), 100);
  EXPECT_EQ(window->GetSize(), wxSize(800, 600));
  EXPECT_EQ(window->GetLabel(), "");
  // A picture window drawn inside it stays off screen too.
  auto* picture = new wxWindow(window, wxID_ANY, wxPoint(0, 0), wxSize(368, 467));
  EXPECT_FALSE(picture->IsShownOnScreen());
  // May live on the stack: Create fails without a parent, so no parent window takes ownership and
  // deletes it.
  CReportBuilderWnd orphan;
  EXPECT_FALSE(orphan.Create(nullptr));
}

TEST_F(ReportBuilderWindows, EscapeInAReportWindowAsksTheBuildToStop)
{
  report->AttachView(nullptr, 0);
  report->SetRoot(std::make_unique<TReportNodeItem>("Relazione", nullptr));
  ASSERT_NE(View(), nullptr);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "albero");
  auto* tree = new CReportTree(frame, 1);
  struct Case {
    const char* what;
    wxWindow* window;
    int key;
    bool asks;
  };
  auto* text = static_cast<wxWindow*>(View()->Control().GetWindow()->GetWindowHandle());
  for (const Case& c : {Case{"report text, Escape", text, WXK_ESCAPE, true},
                        Case{"report frame, Escape", View()->GetParent(), WXK_ESCAPE, true},
                        Case{"report frame, Return", View()->GetParent(), WXK_RETURN, false},
                        Case{"report tree, Escape", tree, WXK_ESCAPE, true},
                        Case{"other window, Escape", owner, WXK_ESCAPE, false}}) {
    PressKey(*c.window, c.key);
    // Taking the flag also clears it, so a press from one case cannot leak into the next.
    EXPECT_EQ(TakeReportInterrupt(), c.asks) << c.what;
    // Answered once.
    EXPECT_FALSE(TakeReportInterrupt()) << c.what;
  }

  // Pressed while a build runs: the builder asks at its next step.
  class Builder : public TReportBuilder {
  public:
    int WriteLoadConditions(TReportBaseItem*) override
    {
      // The event is handled before PressKey returns, so the interrupt is already pending when
      // CheckInterrupt looks.
      PressKey(*press, WXK_ESCAPE);
      CheckInterrupt();
      return 1;
    }
    wxWindow* press = nullptr;
  };
  report = std::make_unique<TReport>();
  report->AttachView(nullptr, 0);
  Builder builder;
  // Read only after the new report has its view, since the earlier report and its view were
  // replaced above.
  builder.press = View()->GetParent();
  builder.m_templateFolder = kTemplates;
  TReportBuilderData options;
  options.m_generalChapters = 0;
  options.m_modelChapters = 1 | 2 | 8;
  Platform::ScopedMessageRecorder messages;
  messages.sink.answer = Platform::IDYES;
  builder.Build(*report, options);
  ASSERT_EQ(messages.sink.entries.size(), 1u);
  EXPECT_EQ(messages.sink.entries[0].text, "Interrompere la costruzione della relazione?");
  // What was written before the stop stays in the report.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"RELAZIONE DI CALCOLO", "PROPRIETÀ DEL MODELLO NUMERICO",
                                                "UNITÀ DI MISURA"}));
}

TEST_F(ReportBuilderWindows, EscapeHeldDownStopsTheBuild)
{
  report->AttachView(nullptr, 0);
  ASSERT_NE(View(), nullptr);
  // Simulated keys go to whichever window has the keyboard, so the report frame is brought forward
  // first.
  View()->GetParent()->Raise();
  wxUIActionSimulator keyboard;
  keyboard.KeyDown(WXK_ESCAPE);
  const bool held = GuiTest::PumpUntil([] { return wxGetKeyState(WXK_ESCAPE); }, 1000);
  // The key press itself may have raised the flag through the window; clearing it leaves the held
  // key as the reason to stop.
  ClearReportInterrupt();
  TReportBuilder builder;
  builder.m_templateFolder = kTemplates;
  TReportBuilderData options;
  options.m_generalChapters = 0;
  options.m_modelChapters = 1 | 8;
  Platform::ScopedMessageRecorder messages;
  messages.sink.answer = Platform::IDYES;
  if (held)
    builder.Build(*report, options);
  // Released on both paths, before the skip can leave the test, or the key would stay down for
  // whatever runs next.
  keyboard.KeyUp(WXK_ESCAPE);
  GuiTest::PumpUntil([] { return !wxGetKeyState(WXK_ESCAPE); }, 1000);
  if (!held)
    SKIP_ON_THIS_MACHINE("the display does not report a key held down");
  ASSERT_EQ(messages.sink.entries.size(), 1u);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"RELAZIONE DI CALCOLO", "PROPRIETÀ DEL MODELLO NUMERICO",
                                                "UNITÀ DI MISURA"}));
}

TEST_F(ReportBuilderWindows, ClosingTheWindowAsksBeforeTheContentGoes)
{
  int closed = 0;
  Platform::BindMessage(*owner, UM_REPORTCLOSED, [&](Platform::WPARAM, Platform::LPARAM) {
    ++closed;
    return 0;
  });
  report->AttachView(nullptr, 0);
  report->SetRoot(std::make_unique<TReportNodeItem>("Relazione", nullptr));
  report->AddTextItem(*new TReportItem("Premessa", nullptr, nullptr), "Testo della premessa",
                      report->GetRoot());
  ASSERT_NE(View(), nullptr);
  wxWindow* frame = View()->GetParent();
  EXPECT_EQ(frame->GetLabel(), "Relazione");
  struct Case {
    int answer;
    bool gone;
  };
  // No comes first because the frame must survive it to be closed again with Yes.
  for (const Case& c : {Case{Platform::IDNO, false}, Case{Platform::IDYES, true}}) {
    Platform::ScopedMessageRecorder messages;
    messages.sink.answer = c.answer;
    frame->Close();
    // After No the condition should stay false, so the full 200 ms pass, giving a wrong closing
    // time to show. After Yes the wait ends as soon as the view is gone.
    GuiTest::PumpUntil([&] { return View() == nullptr; }, c.gone ? 3000 : 200);
    ASSERT_EQ(messages.sink.entries.size(), 1u) << c.answer;
    EXPECT_EQ(messages.sink.entries[0].text, "Tutto il contenuto della relazione verrà perso.\nContinuare?");
    EXPECT_EQ(View() == nullptr, c.gone) << c.answer;
    // The count runs across both cases: 0 after No, 1 after Yes.
    EXPECT_EQ(closed, c.gone ? 1 : 0) << c.answer;
  }
  // The program's own closing saves the content first and does not ask.
  report = std::make_unique<TReport>();
  report->AttachView(nullptr, 0);
  report->SetRoot(std::make_unique<TReportNodeItem>("Relazione", nullptr));
  report->AddTextItem(*new TReportItem("Premessa", nullptr, nullptr), "Testo della premessa",
                      report->GetRoot());
  Platform::ScopedMessageRecorder messages;
  report->CloseView();
  GuiTest::PumpUntil([&] { return View() == nullptr; });
  EXPECT_EQ(View(), nullptr);
  EXPECT_TRUE(messages.sink.entries.empty());
  // Still 1 from the Yes case: CloseView does not send the owner another closed message.
  EXPECT_EQ(closed, 1);
  report->ReopenView();
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(View()->GetParent()->GetLabel(), "Relazione");
}
