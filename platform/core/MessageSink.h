// Message boxes and trace output of engine code go through one sink each.
// The window layer installs sinks that show real dialogs and the output
// pane; tests install recording sinks. Engine code never opens a window.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Files.h"

namespace Platform {

// Buttons, icons and answers of a message box, with the values the
// program's code passes around.
enum : unsigned {
  MB_OK = 0x00,
  MB_OKCANCEL = 0x01,
  MB_YESNOCANCEL = 0x03,
  MB_YESNO = 0x04,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  // Ours, beyond the system's bits: the buttons read "Sì", "No", "Annulla"
  // and "OK", the language of the window that asks, whatever the locale.
  MB_ITALIAN = 0x01000000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class MessageSink {
public:
  virtual ~MessageSink() = default;
  // Shows the text and answers the button pressed.
  virtual int Show(const std::string& text, const std::string& caption, unsigned type) = 0;
};

class TraceSink {
public:
  virtual ~TraceSink() = default;
  virtual void Trace(const std::string& text) = 0;
  // The language of the window that shows the output: the program's own
  // windows speak Italian unless they say otherwise.
  virtual ELanguage GetLanguage() const { return ELanguage::Italian; }
};

// Notices that engine code addresses to the active view of the main
// window: a message number and the object it concerns.
class ViewNotificationSink {
public:
  virtual ~ViewNotificationSink() = default;
  virtual void NotifyActiveView(unsigned message, void* object) = 0;
};

// Installs a sink (not owned) and answers the one it replaces; null goes
// back to the default, which writes to standard error and answers the
// first button (OK, or Yes). Without a view-notification sink notices are
// dropped.
MessageSink* SetMessageSink(MessageSink* sink);
TraceSink* SetTraceSink(TraceSink* sink);
ViewNotificationSink* SetViewNotificationSink(ViewNotificationSink* sink);

// A message box from engine code. Texts are UTF-8.
int ShowMessage(const std::string& text, unsigned type = MB_OK, const std::string& caption = {});
// A line of trace output; dropped when no trace sink is installed.
void Trace(const std::string& text);
// The language trace output is read in: the installed sink's, Italian
// without one.
ELanguage GetTraceLanguage();
void NotifyActiveView(unsigned message, void* object);

// Records every message; answers `answer` (or the first button when 0).
class RecordingMessageSink : public MessageSink {
public:
  struct Entry {
    std::string text;
    std::string caption;
    unsigned type;
  };
  int Show(const std::string& text, const std::string& caption, unsigned type) override;
  std::vector<Entry> entries;
  int answer = 0;
};

class RecordingTraceSink : public TraceSink {
public:
  void Trace(const std::string& text) override { lines.push_back(text); }
  ELanguage GetLanguage() const override { return language; }
  std::vector<std::string> lines;
  ELanguage language = ELanguage::Italian;
};

class RecordingViewNotificationSink : public ViewNotificationSink {
public:
  struct Entry {
    unsigned message;
    void* object;
  };
  void NotifyActiveView(unsigned message, void* object) override { entries.push_back({message, object}); }
  std::vector<Entry> entries;
};

// Install a recording sink for the lifetime of a scope (tests).
class ScopedMessageRecorder {
public:
  ScopedMessageRecorder() : m_previous(SetMessageSink(&sink)) {}
  ~ScopedMessageRecorder() { SetMessageSink(m_previous); }
  ScopedMessageRecorder(const ScopedMessageRecorder&) = delete;
  ScopedMessageRecorder& operator=(const ScopedMessageRecorder&) = delete;
  RecordingMessageSink sink;

private:
  MessageSink* m_previous;
};

class ScopedTraceRecorder {
public:
  ScopedTraceRecorder() : m_previous(SetTraceSink(&sink)) {}
  ~ScopedTraceRecorder() { SetTraceSink(m_previous); }
  ScopedTraceRecorder(const ScopedTraceRecorder&) = delete;
  ScopedTraceRecorder& operator=(const ScopedTraceRecorder&) = delete;
  RecordingTraceSink sink;

private:
  TraceSink* m_previous;
};

} // namespace Platform
