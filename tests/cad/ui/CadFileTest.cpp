// The drawing window's file commands from the keyboard: a changed drawing
// asks before Open, New and closing; Save writes to the drawing's file once
// it has one; the title names the file and marks unsaved changes; undo and
// redo name their steps, and the status bar speaks the window's language.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "cad/CadDocument.h"
#include "cad/drawing/DrawingFile.h"
#include "cad/ui/EditingWindow.h"
#include "support/ScratchFolder.h"
#include "support/SmallDisk.h"
#include "MachineSkips.h"

namespace {

const char* const kQuestion = "Desideri salvare le modifiche al disegno?";

// Answers the questions from a script and the file dialogs with paths,
// counting both.
struct ScriptedUser : Platform::MessageSink {
  explicit ScriptedUser(std::deque<int> answers_ = {}, std::deque<std::string> paths_ = {})
      : answers(std::move(answers_)), paths(std::move(paths_)), previous(Platform::SetMessageSink(this)),
        hook([this](wxDialog* shown) {
          auto* files = dynamic_cast<wxFileDialog*>(shown);
          if (!files)
            return int(wxID_CANCEL);
          fileDialogs.push_back((files->GetWindowStyle() & wxFD_SAVE) ? "save" : "open");
          titles.push_back(files->GetMessage().utf8_string()); // the dialog's title
          if (paths.empty() || paths.front().empty()) {
            if (!paths.empty())
              paths.pop_front();
            return int(wxID_CANCEL);
          }
          files->SetPath(wxString::FromUTF8(paths.front()));
          paths.pop_front();
          return int(wxID_OK);
        })
  {
  }
  ~ScriptedUser() override { Platform::SetMessageSink(previous); }
  int Show(const std::string& text, const std::string&, unsigned) override
  {
    said.push_back(text);
    if (answers.empty())
      return Platform::IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<int> answers;
  std::deque<std::string> paths;
  Platform::MessageSink* previous;
  GuiTest::ModalAnswer hook;
  std::vector<std::string> said;
  std::vector<std::string> fileDialogs;
  std::vector<std::string> titles;
};

class DrawingFiles : public EditingWindow {
protected:
  void SetUp() override
  {
    EditingWindow::SetUp();
    // The classes' places in the file, as the program gives them at start.
    PlaceDrawingClasses();
    // A drawing on disk with one circle, to open.
    TCadDocument other;
    other.AddEntity(new TCircle(T3DPoint(1, 2, 0), 3, T3DPoint(0, 0, 1), -1));
    std::string error;
    ASSERT_TRUE(SaveDrawingFile(other, circleFile, error)) << error;
  }
  void DrawLine(const char* to = "10,0")
  {
    TypeLines({"linea", "0,0", to});
    Press(WXK_ESCAPE);
  }
  std::vector<std::string> OnDisk(const std::string& path)
  {
    TCadDocument read;
    std::string error;
    EXPECT_TRUE(OpenDrawingFile(read, path, error)) << error;
    return Entities(read);
  }
  std::string Title() { return frame->GetTitle().utf8_string(); }
  // What the frame hears when the pointer rests on a menu command.
  void Highlight(int id)
  {
    wxMenuEvent event(wxEVT_MENU_HIGHLIGHT, id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
  }

  TestSupport::ScratchFolder folder;
  const std::string circleFile = folder / "cerchio.mcd";
  const std::string lineFile = folder / "linea.mcd";
};

// Ctrl+O and Ctrl+N over a changed drawing ask first: Annulla keeps it
// (no file dialog), No drops it, Sì saves it (asking for a name, since it
// has none) and then goes on. An unchanged drawing is left without a
// question.
TEST_F(DrawingFiles, OpenAndNewOverAChangedDrawingAsk)
{
  const std::vector<std::string> line{"line 0,0 10,0"};
  const std::vector<std::string> circle{"circle 1,2 r 3"};
  const struct Case {
    const char* what;
    int key;
    int answer; // 0: no question expected
    std::deque<std::string> paths;
    std::vector<std::string> dialogs;
    std::vector<std::string> after;
  } cases[] = {
      {"open, cancelled", 'O', Platform::IDCANCEL, {}, {}, line},
      {"open, not saved", 'O', Platform::IDNO, {circleFile}, {"open"}, circle},
      {"open, saved first", 'O', Platform::IDYES, {lineFile, circleFile}, {"save", "open"}, circle},
      {"open, save cancelled", 'O', Platform::IDYES, {""}, {"save"}, line},
      {"new, cancelled", 'N', Platform::IDCANCEL, {}, {}, line},
      {"new, not saved", 'N', Platform::IDNO, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(lineFile);
    {
      ScriptedUser fresh({Platform::IDNO});
      Press('N', wxMOD_CONTROL);
    }
    DrawLine();
    ScriptedUser user({c.answer}, c.paths);
    Press(c.key, wxMOD_CONTROL);
    EXPECT_EQ(user.said, std::vector<std::string>{kQuestion});
    EXPECT_EQ(user.fileDialogs, c.dialogs);
    EXPECT_EQ(Entities(frame->GetDocument()), c.after);
    EXPECT_EQ(std::filesystem::exists(lineFile), c.dialogs.size() == 2);
    if (c.dialogs.size() == 2) {
      EXPECT_EQ(OnDisk(lineFile), line);
    }
    // Whatever was chosen, the same command again asks nothing unless
    // the drawing is still changed.
    ScriptedUser again({Platform::IDCANCEL});
    Press('N', wxMOD_CONTROL);
    EXPECT_EQ(again.said.size(), c.after == line ? 1u : 0u);
  }
}

// Save asks for a name only the first time; then it writes to that file.
// The title names the file and carries " *" while changes are unsaved;
// Salva con nome asks again and moves the drawing to the new file.
TEST_F(DrawingFiles, SaveWritesToTheDrawingsFileAndTheTitleFollows)
{
  EXPECT_EQ(Title(), "Mirandel - Disegno");
  DrawLine();
  GuiTest::Pump();
  EXPECT_EQ(Title(), "Mirandel - Disegno *");
  {
    ScriptedUser user({}, {lineFile});
    Press('S', wxMOD_CONTROL);
    EXPECT_EQ(user.fileDialogs, std::vector<std::string>{"save"});
  }
  EXPECT_EQ(OnDisk(lineFile), std::vector<std::string>{"line 0,0 10,0"});
  GuiTest::Pump();
  EXPECT_EQ(Title(), "Mirandel - linea.mcd");

  DrawLine("0,5");
  GuiTest::Pump();
  EXPECT_EQ(Title(), "Mirandel - linea.mcd *");
  {
    ScriptedUser user;
    Press('S', wxMOD_CONTROL);
    EXPECT_TRUE(user.fileDialogs.empty());
    EXPECT_TRUE(user.said.empty());
  }
  EXPECT_EQ(OnDisk(lineFile), (std::vector<std::string>{"line 0,0 10,0", "line 0,0 0,5"}));
  GuiTest::Pump();
  EXPECT_EQ(Title(), "Mirandel - linea.mcd");
  // An undo is a change too.
  Press('Z', wxMOD_CONTROL);
  GuiTest::Pump();
  EXPECT_EQ(Title(), "Mirandel - linea.mcd *");

  // Salva con nome from the File menu's keys.
  const std::string copy = folder / "copia.mcd";
  {
    ScriptedUser user({}, {copy});
    Focus(canvas);
    Press('F', wxMOD_ALT);
    Press('C');
    GuiTest::PumpUntil([&] { return !user.fileDialogs.empty(); }, 1000);
    EXPECT_EQ(user.fileDialogs, std::vector<std::string>{"save"});
  }
  EXPECT_EQ(OnDisk(copy), std::vector<std::string>{"line 0,0 10,0"});
  EXPECT_EQ(frame->GetDrawingPath(), copy);
  GuiTest::Pump();
  EXPECT_EQ(Title(), "Mirandel - copia.mcd");

  // Opened, the drawing takes the opened file's name.
  {
    ScriptedUser user({}, {circleFile});
    Press('O', wxMOD_CONTROL);
  }
  GuiTest::Pump();
  EXPECT_EQ(Title(), "Mirandel - cerchio.mcd");
}

// A name typed without extension is saved with the drawings' one, so that
// the Open dialog's filter lists it; the dialog keeps the window's title.
TEST_F(DrawingFiles, SaveAddsTheDrawingExtensionToABareName)
{
  DrawLine();
  const std::string bare = folder / "magazzino";
  {
    ScriptedUser user({}, {bare});
    Press('S', wxMOD_CONTROL);
    EXPECT_EQ(user.fileDialogs, std::vector<std::string>{"save"});
    EXPECT_EQ(user.titles, std::vector<std::string>{"Salva disegno"});
  }
  EXPECT_FALSE(std::filesystem::exists(bare));
  EXPECT_EQ(OnDisk(bare + ".mcd"), std::vector<std::string>{"line 0,0 10,0"});
  EXPECT_EQ(frame->GetDrawingPath(), bare + ".mcd");
}

std::string ReadText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Ctrl+S writes through a temporary of the program's own beside the
// drawing: a file of the user's that has the drawing's name and ".tmp" is
// left as it was (a save once wrote its bytes there and took it away), and
// what a save killed in another process left beside the drawing goes.
// Onto a disk that fills, the message names the file and the system's
// cause, and the drawing saved before is left whole.
TEST_F(DrawingFiles, SaveKeepsEveryOtherFileAndNamesTheCause)
{
  DrawLine();
  {
    ScriptedUser user({}, {lineFile});
    Press('S', wxMOD_CONTROL);
  }
  const std::string own = lineFile + ".tmp";
  {
    std::ofstream(own) << "the user's own";
  }
  const pid_t ended = ::fork();
  if (ended == 0)
    ::_exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string killed = folder / (".linea.mcd.mirandel-" + std::to_string(ended) + "-0-000001.tmp");
  {
    std::ofstream(killed) << "half a drawing";
  }
  DrawLine("0,5");
  {
    ScriptedUser user;
    Press('S', wxMOD_CONTROL);
    EXPECT_TRUE(user.said.empty());
  }
  EXPECT_EQ(OnDisk(lineFile), (std::vector<std::string>{"line 0,0 10,0", "line 0,0 0,5"}));
  EXPECT_EQ(ReadText(own), "the user's own");
  EXPECT_FALSE(std::filesystem::exists(killed));
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    EXPECT_TRUE(entry.path() == lineFile || entry.path() == own || entry.path() == circleFile)
        << entry.path();

  TestSupport::SmallDisk disk(64 << 10);
  if (!disk.Mounted())
    SKIP_ON_THIS_MACHINE("a small disk of its own is mounted only by root");
  const std::string onDisk = disk / "linea.mcd";
  {
    ScriptedUser user({}, {onDisk});
    Focus(canvas);
    Press('F', wxMOD_ALT);
    Press('C');
    GuiTest::PumpUntil([&] { return !user.fileDialogs.empty(); }, 1000);
  }
  ASSERT_EQ(frame->GetDrawingPath(), onDisk);
  const std::string before = ReadText(onDisk);
  ASSERT_GT(before.size(), 0u);
  ASSERT_GT(disk.Fill(), 0u);
  for (int i = 1; i < 40; ++i)
    DrawLine(("0," + std::to_string(i)).c_str());
  {
    ScriptedUser user;
    Press('S', wxMOD_CONTROL);
    EXPECT_EQ(user.said, std::vector<std::string>{"Impossibile scrivere il file \"" + onDisk +
                                                  "\": Spazio esaurito sul device."});
  }
  EXPECT_EQ(ReadText(onDisk), before);
  for (const auto& entry : std::filesystem::directory_iterator(disk.Path()))
    EXPECT_TRUE(entry.path() == onDisk || entry.path().filename() == "filler") << entry.path();
  GuiTest::Pump();
  EXPECT_EQ(Title(), "Mirandel - linea.mcd *");
}

// Closing the window over a changed drawing asks: Annulla keeps the window
// open, No closes it.
TEST_F(DrawingFiles, ClosingAChangedDrawingAsks)
{
  DrawLine();
  {
    ScriptedUser user({Platform::IDCANCEL});
    EXPECT_FALSE(frame->Close());
    GuiTest::Pump();
    EXPECT_EQ(user.said, std::vector<std::string>{kQuestion});
    EXPECT_TRUE(frame->IsShown());
  }
  CCadFrame* closing = new CCadFrame;
  closing->Show();
  wxWeakRef<wxWindow> alive(closing);
  closing->GetDocument().AddEntity(new TLine(T3DPoint(0, 0, 0), T3DPoint(1, 0, 0), -1));
  ScriptedUser user({Platform::IDNO});
  EXPECT_TRUE(closing->Close());
  GuiTest::PumpUntil([&] { return !alive; });
  EXPECT_EQ(user.said, std::vector<std::string>{kQuestion});
  EXPECT_FALSE(alive);
}

// The labels of a GTK message dialog's buttons as the toolkit shows them,
// by answer, through the toolkit the program runs on.
std::map<int, std::string> ShownButtonLabels(wxDialog* dialog)
{
  using ButtonFn = void* (*)(void*, int);
  using LabelFn = const char* (*)(void*);
  auto button = reinterpret_cast<ButtonFn>(dlsym(RTLD_DEFAULT, "gtk_dialog_get_widget_for_response"));
  auto label = reinterpret_cast<LabelFn>(dlsym(RTLD_DEFAULT, "gtk_button_get_label"));
  std::map<int, std::string> labels;
  void* widget = dialog ? static_cast<void*>(dialog->GetHandle()) : nullptr;
  if (!button || !label || !widget)
    return labels;
  // GTK_RESPONSE_YES, _NO and _CANCEL.
  for (const auto& [response, answer] : {std::pair{-8, wxID_YES}, {-9, wxID_NO}, {-6, wxID_CANCEL}})
    if (void* shown = button(widget, response))
      if (const char* text = label(shown))
        labels[answer] = text;
  return labels;
}

// The question on leaving a changed drawing speaks the window's language,
// its buttons too (the toolkit's own labels follow the locale: "No",
// "Cancel", "Yes" under C). The real dialog, answered by the buttons' keys
// as a user presses them: Alt+A (Annulla) keeps the drawing, Alt+N (No)
// drops it.
TEST_F(DrawingFiles, TheQuestionsButtonsSpeakItalian)
{
  const struct Case {
    char key;
    std::vector<std::string> after;
  } cases[] = {{'A', {"line 0,0 10,0"}}, {'N', {}}};
  DrawLine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    wxDialog* shown = nullptr; // while it is up
    bool aMessageBox = false;
    std::map<int, std::string> labels;
    int ticks = 0;
    GuiTest::ModalAnswer showForReal([&](wxDialog* dialog) {
      shown = dialog;
      aMessageBox = dynamic_cast<wxMessageDialog*>(dialog) != nullptr;
      return int(wxID_NONE);
    });
    wxTimer keys;
    keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      // Once the dialog is up, its labels and then the key; a dialog
      // still open long after (its keys did nothing) is answered Annulla
      // through the toolkit, failing the test.
      if (++ticks == 40) {
        using ResponseFn = void (*)(void*, int);
        auto respond = reinterpret_cast<ResponseFn>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
        if (respond && shown)
          respond(shown->GetHandle(), -6); // GTK_RESPONSE_CANCEL
        return;
      }
      if (!shown || !labels.empty())
        return;
      labels = ShownButtonLabels(shown);
      if (!labels.empty())
        wxUIActionSimulator().Char(c.key, wxMOD_ALT);
    });
    keys.Start(100);
    Press('N', wxMOD_CONTROL);
    keys.Stop();
    EXPECT_LT(ticks, 40) << "the question was left open";
    EXPECT_TRUE(aMessageBox);
    const std::map<int, std::string> italian{{wxID_YES, "_Sì"}, {wxID_NO, "_No"}, {wxID_CANCEL, "_Annulla"}};
    EXPECT_EQ(labels, italian);
    EXPECT_EQ(Entities(frame->GetDocument()), c.after);
  }
}

// A drawing holding a value that is not a finite number (no command makes
// one: an entity put there for the test) is not exported: File ▸ Esporta
// DXF... says why, and a file already at the chosen path keeps its bytes.
TEST_F(DrawingFiles, ADrawingWithANonFiniteValueIsNotExported)
{
  DrawLine();
  frame->GetDocument().AddEntity(new TLine(T3DPoint(0, 0, 0), T3DPoint(NAN, 5, 0), -1));
  const std::string path = folder / "pianta.dxf";
  std::ofstream(path) << "previous";
  {
    ScriptedUser user({}, {path});
    Focus(canvas);
    Press('F', wxMOD_ALT);
    Press('E');
    GuiTest::PumpUntil([&] { return !user.said.empty(); }, 1000);
    EXPECT_EQ(user.fileDialogs, std::vector<std::string>{"save"});
    EXPECT_EQ(user.said, std::vector<std::string>{
                             "Esportazione DXF non riuscita: il disegno contiene un valore non finito "
                             "(LINE, codice di gruppo 11). Il file \"" +
                             path + "\" non è stato scritto."});
  }
  std::ifstream kept(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "previous");
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    EXPECT_NE(entry.path().filename().string().rfind("pianta.dxf.", 0), 0u) << entry.path();
}

// Undo and redo name their steps in the output pane; the status bar's help
// for them is Italian, as the rest of the window.
TEST_F(DrawingFiles, UndoAndRedoAreNamedAndHelpedInItalian)
{
  DrawLine();
  Press('Z', wxMOD_CONTROL);
  EXPECT_EQ(frame->GetOutputText().substr(frame->GetOutputText().size() - 18), "\r\nAnnullato: Linea");
  Press('Y', wxMOD_CONTROL);
  EXPECT_EQ(frame->GetOutputText().substr(frame->GetOutputText().size() - 21), "\r\nRipristinato: Linea");

  // The help of every menu command, as the status bar shows it.
  for (size_t m = 0; m < frame->GetMenuBar()->GetMenuCount(); ++m)
    for (wxMenuItem* item : frame->GetMenuBar()->GetMenu(m)->GetMenuItems()) {
      if (item->IsSeparator())
        continue;
      SCOPED_TRACE(item->GetItemLabelText().utf8_string());
      Highlight(item->GetId());
      const std::string help = frame->GetStatusText(0);
      EXPECT_FALSE(help.empty());
      for (const char* english : {"Undo", "Redo", "Open", "Save", "Copy", "Delete", "Print", "New"})
        EXPECT_EQ(help.find(english), std::string::npos) << help;
    }
  Highlight(wxID_UNDO);
  EXPECT_EQ(frame->GetStatusText(0), "Annulla l'ultima operazione");
}

} // namespace
