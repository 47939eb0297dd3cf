// The output pane of the main window: a read-only multi-line text that
// keeps the most recent output within its limit, with the command line
// of the drawing under it. The main window answers UM_GETOUTPUTPANE with
// it, so that trace output (PrintMessage) lands here.
#pragma once

#include <wx/panel.h>

#include "foundation/TraceOutput.h"
#include "platform/core/MessageSink.h"

class wxTextCtrl;
class CCommandLineWnd;

class COutputPane : public wxPanel, public Platform::TraceSink {
public:
  explicit COutputPane(wxWindow* parent, wxWindowID id = wxID_ANY);

  // Trace output appends to the pane.
  void Trace(const std::string& text) override;
  // The language of the window the pane belongs to (Italian unless set).
  Platform::ELanguage GetLanguage() const override { return m_language; }
  void SetLanguage(Platform::ELanguage language) { m_language = language; }

  wxTextCtrl* GetEditCtrl() const { return m_edit; }
  CCommandLineWnd* GetCommandLine() const { return m_commandLine; }
  const TOutputText& GetOutputText() const { return m_text; }
  void SetTextLimit(size_t limit) { m_text.SetLimit(limit); }

private:
  friend void AppendOutputText(COutputPane* pane, const std::string& text);

  wxTextCtrl* m_edit;
  CCommandLineWnd* m_commandLine;
  TOutputText m_text;
  Platform::ELanguage m_language = Platform::ELanguage::Italian;
};

// Appends to the pane, dropping its oldest lines when the text would pass
// the limit, and scrolls to the end. Nothing without a pane.
void AppendOutputText(COutputPane* pane, const std::string& text);

// The command line: the prompt and the typed input on one line.
class CCommandLineWnd : public wxWindow {
public:
  explicit CCommandLineWnd(COutputPane* pane);

  TCommandLineState& GetState() { return m_state; }
  const TCommandLineState& GetState() const { return m_state; }
  // What the line shows.
  wxString GetDisplayText() const;

private:
  COutputPane* m_pane;
  TCommandLineState m_state;
  friend void EchoCommandLine(CCommandLineWnd* line, int cancelled);
};

// A new prompt; the line is redrawn.
void SetCommandLineText(CCommandLineWnd* line, const std::string& text);
// Ends the typed command and echoes it into the pane ("*Annulla*" after
// it when cancelled).
void EchoCommandLine(CCommandLineWnd* line, int cancelled);
