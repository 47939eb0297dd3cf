// Trace output of the framework: printf-style messages to the main
// window's output pane, the pane's text kept within its limit, and the
// echo of the command line into the pane.
#pragma once

#include <cstddef>
#include <string>

// Formats and hands the text to the output pane of the main window
// (through the trace sink); dropped when there is none. No line end is
// added: callers put "\n" or "\r\n" into their formats.
void PrintMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text of an output pane. It never grows beyond its limit: when an
// append would pass it, whole lines are dropped from the front, at least
// as many characters as the new text has.
class TOutputText {
public:
  // The default of a multi-line edit control.
  static constexpr size_t defaultLimit = 32767;

  explicit TOutputText(size_t limit = defaultLimit) : m_limit(limit) {}

  size_t GetLimit() const { return m_limit; }
  void SetLimit(size_t limit) { m_limit = limit; }
  const std::string& GetText() const { return m_text; }

  // Appends `text`; answers how many bytes were dropped from the front
  // (and gives them in `droppedText` when asked).
  size_t Append(const std::string& text, std::string* droppedText = nullptr);
  void Clear() { m_text.clear(); }

private:
  size_t m_limit;
  std::string m_text;
};

// String resource of the mark that a cancelled command's echo ends with.
enum : int { IDS_COMMAND_CANCELLED = 34013 };
extern const char* const commandCancelledText; // "Annulla"

// What the command line holds: the prompt, the typed input, the caret and
// the place in the history of typed commands.
struct TCommandLineState {
  std::string prompt;
  std::string input;
  int caretColumn = 0;
  int historyIndex = 0;
  int historyCapacity = 32;

  // A new prompt; the caret goes after it.
  void SetText(const std::string& text);
  // Ends the typed command: answers the echo for the output pane
  // ("\r\n" + prompt + input, then "*Annulla*" when cancelled), moves
  // the history on and empties the input.
  std::string Echo(bool cancelled);
};
