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
  // false with the user told, the drawing or file unchanged.
  bool OpenDrawing(const std::string& path);
  bool SaveDrawing(const std::string& path);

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

  std::unique_ptr<TCadDocument> m_document;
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
