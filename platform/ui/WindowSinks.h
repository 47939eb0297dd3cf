// The sinks that connect engine code to the screen: message boxes as wx
// message dialogs, trace text into the main window's output pane, the
// wait cursor and the status bar's progress pane. The application object
// installs them for as long as it runs.
#pragma once

#include "platform/core/BusySink.h"
#include "platform/core/MessageSink.h"

namespace Platform {

// wx style of a message box of the given MB_* type.
long MessageBoxStyle(unsigned type);
// The ID* answer for the wx answer of a message box of the given type.
int MessageBoxAnswer(unsigned type, int wxAnswer);

class WxMessageSink : public MessageSink {
public:
  // Shows a modal message dialog over the active window. An empty caption
  // takes the application's name.
  int Show(const std::string& text, const std::string& caption, unsigned type) override;
};

class WindowTraceSink : public TraceSink {
public:
  // To the output pane that the main window answers; dropped without one.
  void Trace(const std::string& text) override;
  // The pane's language.
  ELanguage GetLanguage() const override;
};

class WxBusySink : public BusySink {
public:
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void RestoreWaitCursor() override;
  // On the main window's status bar; nothing without one.
  void SetStatusProgress(int total, bool displayText) override;
  int SetStatusBarProgress(int position, bool redraw) override;
};

class WxViewNotificationSink : public ViewNotificationSink {
public:
  // Posted to the view the main window answers as active; dropped without one.
  void NotifyActiveView(unsigned message, void* object) override;
};

// Installs the four sinks; the destructor puts the previous ones back.
class WindowSinks {
public:
  WindowSinks();
  ~WindowSinks();
  WindowSinks(const WindowSinks&) = delete;
  WindowSinks& operator=(const WindowSinks&) = delete;

private:
  WxMessageSink m_message;
  WindowTraceSink m_trace;
  WxBusySink m_busy;
  WxViewNotificationSink m_views;
  MessageSink* m_previousMessage;
  TraceSink* m_previousTrace;
  BusySink* m_previousBusy;
  ViewNotificationSink* m_previousViews;
};

} // namespace Platform
