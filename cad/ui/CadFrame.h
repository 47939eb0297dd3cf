// The drawing window: a CAD view of an empty drawing with its output pane,
// its command line and a status bar. The program opens it with --cad.
#pragma once

#include <memory>
#include <string>

#include <wx/frame.h>

#include "cad/Action.h"
#include "cad/CadDocument.h"
#include "foundation/TraceOutput.h"
#include "platform/core/MessageSink.h"

class CNuboView;
class wxMenu;
class wxStaticText;
class wxTextCtrl;

class CCadFrame : public wxFrame, public ICommandLine, public Platform::TraceSink {
public:
  CCadFrame();
  ~CCadFrame() override;

  CNuboView* GetView() const { return m_view; }
  TCadDocument& GetDocument() { return *m_document; }
  // What the output pane shows.
  std::string GetOutputText() const;
  wxTextCtrl* GetOutputPane() const { return m_output; }
  // The field the command line is typed in.
  wxTextCtrl* GetCommandField() const { return m_input; }
  std::string GetStatusText(int pane) const;
  // The drawing's file (the File menu asks for the name, then calls these):
  // false with the user told, the drawing or file unchanged. Either makes
  // the path the drawing's file.
  bool OpenDrawing(const std::string& path);
  bool SaveDrawing(const std::string& path);
  // The drawing's file, empty until it is opened or saved.
  const std::string& GetDrawingPath() const { return m_path; }
  // Changed since it was opened, saved or begun.
  bool IsDrawingChanged() const;
  // The File menu's commands: Save writes to the drawing's file once it
  // has one, else asks as Save As does; false when nothing was saved.
  bool Save();
  bool SaveAs();
  // A changed drawing asks "save the changes?" before it is left: true
  // when it may go (saved, or not wanted), false when the user stays.
  bool QuerySaveChanges();
  // The title: the drawing's file name, with " *" while it has unsaved
  // changes.
  std::string MakeTitle() const;
  void UpdateTitle();

  // ICommandLine: the prompt, the typed text and its end.
  void SetCommandLineText(const std::string& prompt) override;
  void EndCommandLineInput(bool cancel) override;
  std::string GetTypedText() const override { return m_line.input; }
  void AddTypedChar(char c) override;
  // Trace output goes to the output pane.
  void Trace(const std::string& text) override;

  // The keys the frame gives the view wherever the focus is: Esc, Delete
  // (unless it edits typed text) and the function keys. False when the key
  // goes on to the focused window.
  bool FrameKey(int code, int modifiers);
  // The drop-down list of the undo (or redo) tool, filled with the steps'
  // command names as it opens, the next step first; at most `listedSteps`.
  wxMenu* FillStepList(bool undo);
  static constexpr int listedSteps = 50;

private:
  void ShowLine();
  void CreateMenus();
  void CreateEditTools();
  // The file name the user picks, empty when cancelled.
  std::string AskPath(const char* title, const char* wildcard, bool save);

  // A new empty drawing in place of the one shown.
  void NewDrawing();
  // What the drawing is compared with to tell a change.
  void MarkSaved();
  void CreateSnapMenu(wxMenuBar* bar);

  std::unique_ptr<TCadDocument> m_document;
  std::string m_path;
  int m_savedUndo = 0, m_savedRedo = 0;
  CNuboView* m_view = nullptr;
  wxTextCtrl* m_output = nullptr;
  wxStaticText* m_prompt = nullptr;
  wxTextCtrl* m_input = nullptr;
  TCommandLineState m_line;
  TOutputText m_outputText;
  Platform::TraceSink* m_previousTrace = nullptr;
  bool m_showing = false;
  bool m_ended = false;
};
