#include <gtest/gtest.h>

#include "foundation/TraceOutput.h"
#include "platform/core/MessageSink.h"

namespace {

TEST(PrintMessage, FormatsPrintfStyleWithoutAddingALineEnd)
{
  Platform::ScopedTraceRecorder trace;
  PrintMessage("Nodi: %d, tempo %.2f s\r\n", 1200, 0.125);
  PrintMessage("%s", "fine");
  PrintMessage("%s", ""); // nothing to show
  ASSERT_EQ(trace.sink.lines.size(), 2u);
  EXPECT_EQ(trace.sink.lines[0], "Nodi: 1200, tempo 0.12 s\r\n");
  EXPECT_EQ(trace.sink.lines[1], "fine");
}

TEST(PrintMessage, LongTextIsNotCut)
{
  Platform::ScopedTraceRecorder trace;
  const std::string longText(5000, 'x');
  PrintMessage("[%s]", longText.c_str());
  ASSERT_EQ(trace.sink.lines.size(), 1u);
  EXPECT_EQ(trace.sink.lines[0], "[" + longText + "]");
}

struct AppendCase {
  const char* name;
  size_t limit;
  std::string current;
  std::string text;
  size_t dropped;
  std::string result;
};

void PrintTo(const AppendCase& c, std::ostream* os)
{
  *os << c.name;
}

class OutputAppend : public testing::TestWithParam<AppendCase> {};

TEST_P(OutputAppend, KeepsTheNewestTextWithinTheLimit)
{
  const AppendCase& c = GetParam();
  TOutputText out(1000);
  out.Append(c.current);
  out.SetLimit(c.limit);
  const std::string before = out.GetText() + c.text;
  std::string droppedText;
  EXPECT_EQ(out.Append(c.text, &droppedText), c.dropped);
  EXPECT_EQ(out.GetText(), c.result);
  EXPECT_EQ(droppedText + out.GetText(), before); // what went is exactly the front
  EXPECT_LE(out.GetText().size(), c.limit);
}

INSTANTIATE_TEST_SUITE_P(
    TraceOutput, OutputAppend,
    testing::Values(
        AppendCase{"FitsNothingDropped", 20, "ab\ncd\n", "ef\n", 0, "ab\ncd\nef\n"},
        AppendCase{"ExactlyAtTheLimit", 9, "ab\ncd\n", "ef\n", 0, "ab\ncd\nef\n"},
        // Lines start at 0, 5, 10, 15: the first one beyond 3 characters is at 5.
        AppendCase{"OldestLinesGo", 20, "1234\n5678\nabcd\nefgh\n", "xyz", 5, "5678\nabcd\nefgh\nxyz"},
        // Lines start beyond 6 only from 10 on: two lines go for a 6-character text.
        AppendCase{"AtLeastTheNewLength", 20, "1234\n5678\nabcd\nefgh\n", "uvwxyz", 10, "abcd\nefgh\nuvwxyz"},
        // A line that starts exactly at n is not beyond it.
        AppendCase{"LineStartingAtNStays", 12, "abcd\nefgh\n", "12345", 10, "12345"},
        // No line starts beyond the new text's length: nothing is removed before
        // appending, then the oldest characters give way to the new text.
        AppendCase{"NewTextLongerThanOld", 12, "ab\ncd\n", "0123456789", 6, "0123456789"},
        AppendCase{"NewTextOverTheLimit", 5, "ab\n", "0123456789", 8, "56789"},
        AppendCase{"NewLinesOverTheLimit", 8, "ab\n", "0123\n4567\n", 8, "4567\n"},
        AppendCase{"OneLongNewLine", 5, "ab\n", "0123456789\n", 9, "6789\n"},
        AppendCase{"NoLineEndsAtAll", 8, "abcdef", "ghi", 1, "bcdefghi"}),
    [](const testing::TestParamInfo<AppendCase>& info) { return info.param.name; });

TEST(TraceOutput, TrimmingNeverSplitsACharacter)
{
  TOutputText out(6);
  out.Append("é");     // two bytes
  out.Append("abcde"); // 7 bytes: the first character goes whole
  EXPECT_EQ(out.GetText(), "abcde");
}

TEST(CommandLine, PromptSetsTheCaret)
{
  TCommandLineState line;
  line.SetText("Punto iniziale: ");
  EXPECT_EQ(line.prompt, "Punto iniziale: ");
  EXPECT_EQ(line.caretColumn, 16);
}

TEST(CommandLine, EchoOfAcceptedAndCancelledCommands)
{
  TCommandLineState line;
  line.historyCapacity = 2;
  line.SetText("Comando: ");
  line.input = "LINEA";
  line.caretColumn = 14;
  EXPECT_EQ(line.Echo(false), "\r\nComando: LINEA");
  EXPECT_EQ(line.input, "");
  EXPECT_EQ(line.caretColumn, 9);
  EXPECT_EQ(line.historyIndex, 1);

  line.input = "CERCHIO";
  EXPECT_EQ(line.Echo(true), "\r\nComando: CERCHIO*Annulla*");
  EXPECT_EQ(line.historyIndex, 0); // wrapped at the capacity
}

TEST(CommandLine, HistoryWithoutCapacityStaysAtZero)
{
  TCommandLineState line;
  line.historyCapacity = 0;
  line.Echo(false);
  line.Echo(false);
  EXPECT_EQ(line.historyIndex, 0);
}

} // namespace
