/*
 * Follows text from the printing and trace calls to the output pane, which the calls find by
 * asking the application's main window with a message. The pane keeps the text twice, as a UTF-8
 * model and in its edit control, and the tests compare both, also when a size limit drops old
 * lines. Without a main window, or with one that does not answer, the text is lost quietly. The
 * command line belongs to the pane and echoes its commands into the same text.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>

#include "foundation/TraceOutput.h"
#include "foundation/ui/OutputPane.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"
#include "support/GuiTest.h"

using namespace Platform;

namespace {

// A main window with an output pane that it gives on request.
class MainWithPane {
public:
  // With answers false the pane exists but the message stays unbound, so printing has a main
  // window and no way to its pane.
  explicit MainWithPane(bool answers = true) : frame(new wxFrame(nullptr, wxID_ANY, "Mirandel"))
  {
    pane = new COutputPane(frame);
    if (answers)
      BindMessage(*frame, UM_GETOUTPUTPANE, [this](WPARAM, LPARAM) {
        // The cast to TraceSink comes before the cast to an integer: a base subobject may lie at
        // another address than the pane itself, and the integer carries no type that could correct
        // it.
        return reinterpret_cast<LRESULT>(static_cast<TraceSink*>(pane));
      });
    frame->Show();
    AfxGetApp()->SetMainWnd(frame);
  }
  ~MainWithPane()
  {
    // The application must forget the window before it is destroyed, or later output would be sent
    // to a dead frame.
    AfxGetApp()->SetMainWnd(nullptr);
    frame->Destroy();
    GuiTest::Pump();
  }
  wxString Shown() const { return pane->GetEditCtrl()->GetValue(); }

  wxFrame* frame;
  COutputPane* pane;
};

TEST(OutputPane, PrintMessageLandsInTheMainWindowsPane)
{
  MainWithPane main;
  PrintMessage("Nodi: %d\n", 441);
  PrintMessage("Elementi: %d, lato %.1f m\n", 400, 0.5);
  Trace("Soluzione completata\n"); // engine trace takes the same road
  EXPECT_EQ(main.Shown(), "Nodi: 441\nElementi: 400, lato 0.5 m\nSoluzione completata\n");
  EXPECT_EQ(main.pane->GetOutputText().GetText(), main.Shown().utf8_string());
}

TEST(OutputPane, WithoutAnAnsweringMainWindowTextIsDropped)
{
  PrintMessage("nessuna finestra\n"); // no main window at all
  MainWithPane main(false);
  PrintMessage("nessun pannello\n");
  EXPECT_EQ(main.Shown(), "");
}

TEST(OutputPane, KeepsTheNewestLinesWithinItsLimit)
{
  MainWithPane main;
  // The limit counts UTF-8 bytes, and è takes two. Two lines make 30 bytes and a third would make
  // 45, over 40, so two whole lines remain.
  main.pane->SetTextLimit(40);
  std::string expected;
  for (int i = 0; i < 30; ++i)
    PrintMessage("riga %02d è qui\n", i); // 15 bytes, 14 characters
  const std::string& model = main.pane->GetOutputText().GetText();
  EXPECT_LE(model.size(), 40u);
  EXPECT_EQ(model, "riga 28 è qui\nriga 29 è qui\n");
  EXPECT_EQ(main.Shown(), wxString::FromUTF8(model));
  // The control counts characters, not bytes: two lines of 14 give 28.
  EXPECT_EQ(main.pane->GetEditCtrl()->GetLastPosition(), 28);
}

TEST(OutputPane, LineEndsOfBothKindsAreKept)
{
  MainWithPane main;
  AppendOutputText(main.pane, "prima\r\n");
  AppendOutputText(main.pane, "seconda\n");
  AppendOutputText(nullptr, "dispersa\n"); // no pane: nothing
  EXPECT_EQ(main.pane->GetOutputText().GetText(), "prima\r\nseconda\n");
  // Both line ends count as one break each, and the empty line after the last break is the third.
  EXPECT_EQ(main.pane->GetEditCtrl()->GetNumberOfLines(), 3);
}

TEST(CommandLine, PromptAndEchoOfAcceptedAndCancelledCommands)
{
  MainWithPane main;
  CCommandLineWnd* line = main.pane->GetCommandLine();
  ASSERT_NE(line, nullptr);
  SetCommandLineText(line, "Comando: ");
  // The caret stands after the prompt, whose length is 9 with its trailing space.
  EXPECT_EQ(line->GetState().caretColumn, 9);
  line->GetState().input = "LINEA";
  EXPECT_EQ(line->GetDisplayText(), "Comando: LINEA");
  // 0 echoes an accepted command and clears the input; 1 echoes a cancelled one with *Annulla*
  // added. Each echo begins with its own line break, which is why the expected text starts with
  // one.
  EchoCommandLine(line, 0);
  EXPECT_EQ(line->GetDisplayText(), "Comando: ");
  line->GetState().input = "ARCO";
  EchoCommandLine(line, 1);
  EXPECT_EQ(main.pane->GetOutputText().GetText(), "\r\nComando: LINEA\r\nComando: ARCO*Annulla*");
  EchoCommandLine(nullptr, 1); // no command line: nothing
}

} // namespace
