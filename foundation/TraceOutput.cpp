#include "foundation/TraceOutput.h"

#include <cstdarg>
#include <cstdio>

#include "platform/core/MessageSink.h"

const char* const commandCancelledText = "Annulla";

void PrintMessage(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<size_t>(length));
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  }
  va_end(args);
  if (!text.empty())
    Platform::Trace(text);
}

size_t TOutputText::Append(const std::string& text, std::string* droppedText)
{
  if (droppedText)
    droppedText->clear();
  const size_t n = text.size();
  size_t dropped = 0;
  if (m_limit < m_text.size() + n) {
    // The first line that starts beyond n characters: everything before it
    // goes. When no line starts that far the old text stays (below).
    for (size_t pos = m_text.find('\n'); pos != std::string::npos; pos = m_text.find('\n', pos + 1)) {
      if (pos + 1 > n) {
        dropped = pos + 1;
        break;
      }
    }
    if (droppedText)
      droppedText->assign(m_text, 0, dropped);
    m_text.erase(0, dropped);
  }
  m_text += text;
  if (m_text.size() > m_limit) {
    // The new text is at least as long as the old one: keep the newest
    // characters rather than cutting the new text short.
    size_t cut = m_text.size() - m_limit;
    // Rather at a line start, when one is left to show.
    const size_t lineEnd = m_text.find('\n', cut - 1);
    if (lineEnd != std::string::npos && lineEnd + 1 < m_text.size())
      cut = lineEnd + 1;
    while (cut < m_text.size() && (static_cast<unsigned char>(m_text[cut]) & 0xC0) == 0x80)
      ++cut; // not inside a UTF-8 sequence
    if (droppedText)
      droppedText->append(m_text, 0, cut);
    m_text.erase(0, cut);
    dropped += cut;
  }
  return dropped;
}

void TCommandLineState::SetText(const std::string& text)
{
  prompt = text;
  caretColumn = static_cast<int>(prompt.size());
}

std::string TCommandLineState::Echo(bool cancelled)
{
  const std::string mark = cancelled ? std::string("*") + commandCancelledText + "*" : std::string();
  ++historyIndex;
  if (historyIndex >= historyCapacity)
    historyIndex = 0;
  caretColumn = static_cast<int>(prompt.size());
  std::string echo = "\r\n" + prompt + input + mark;
  input.clear();
  return echo;
}
