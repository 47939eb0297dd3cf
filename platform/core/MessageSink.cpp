/*
 * Routes messages, traces and view notifications to installable receivers held in three pointers
 * that start null. Each setter returns the receiver it replaces, so a caller can restore it.
 * Without a receiver, messages go to stderr with a default answer; traces and notifications are
 * dropped.
 */
#include "platform/core/MessageSink.h"

#include <cstdio>

namespace Platform {

namespace {

// Not owned: replacing a sink deletes nothing, so it must outlive its installation.
MessageSink* g_messageSink = nullptr;
TraceSink* g_traceSink = nullptr;
ViewNotificationSink* g_viewSink = nullptr;

int FirstButton(unsigned type)
{
  // The mask drops higher flag bits: 0x24 is matched as 4.
  switch (type & 0x0F) {
  case MB_YESNO:
  case MB_YESNOCANCEL:
    return IDYES;
  default:
    return IDOK;
  }
}

} // namespace

MessageSink* SetMessageSink(MessageSink* sink)
{
  MessageSink* previous = g_messageSink;
  g_messageSink = sink;
  return previous;
}

TraceSink* SetTraceSink(TraceSink* sink)
{
  TraceSink* previous = g_traceSink;
  g_traceSink = sink;
  return previous;
}

int ShowMessage(const std::string& text, unsigned type, const std::string& caption)
{
  if (g_messageSink)
    return g_messageSink->Show(text, caption, type);
  std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
  return FirstButton(type);
}

void Trace(const std::string& text)
{
  if (g_traceSink)
    g_traceSink->Trace(text);
}

ELanguage GetTraceLanguage()
{
  // Italian applies when no trace sink is installed.
  return g_traceSink ? g_traceSink->GetLanguage() : ELanguage::Italian;
}

ViewNotificationSink* SetViewNotificationSink(ViewNotificationSink* sink)
{
  ViewNotificationSink* previous = g_viewSink;
  g_viewSink = sink;
  return previous;
}

void NotifyActiveView(unsigned message, void* object)
{
  if (g_viewSink)
    g_viewSink->NotifyActiveView(message, object);
}

int RecordingMessageSink::Show(const std::string& text, const std::string& caption, unsigned type)
{
  entries.push_back({text, caption, type});
  // Zero in `answer` means the default button.
  return answer ? answer : FirstButton(type);
}

} // namespace Platform
