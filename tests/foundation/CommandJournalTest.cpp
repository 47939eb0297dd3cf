/*
 * Checks that commands run through ExecuteAndRecord leave framed steps in a byte stream, and that
 * Undo and Redo replay those steps against a test document. Small commands defined here supply the
 * awkward cases: nested recording, a replay that throws, one that reads too little, and a refusal.
 * The fixture joins a document, a journal over a memory stream and two parts. It fills the shared
 * command registry first, because a replay finds a command by the class index recorded in its
 * entry. Several tests compare raw bytes and fixed offsets, so they depend on the exact step
 * format.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "foundation/ClassManagerFixture.h"
#include "foundation/CommandJournal.h"
#include "tests/foundation/PartTreeFixture.h"

namespace {

// Executes SetActivePart twice, nested: one step of three entries with
// OpenFile's nothing in between.
class TCommandTwoParts : public TCommand {
  DECLARE_COMMAND_CLASS(TCommandTwoParts)
public:
  // The 1 makes each inner command join the step already open for this command instead of starting
  // its own. The part pointers arrive as integers in a and b.
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override
  {
    TCommandSetActivePart first, second;
    journal->ExecuteAndRecord(&first, 1, a, 0);
    BeginAndEnd(journal);
    journal->ExecuteAndRecord(&second, 1, b, 0);
    return 1;
  }
  // Writes an entry of this command's own, framed by a class index in front and the entry's start
  // offset behind. The text takes 7 bytes, so the entry has 4 + 7 + 4 = 15.
  void BeginAndEnd(TCommandJournal* journal)
  {
    journal->BeginRecord(this);
    journal->WriteString("due");
    journal->EndRecord();
  }
  // Has to read back what BeginAndEnd wrote, since the journal refuses a step whose replay reads
  // something else. It serves undo and redo alike and returns 0 on a different text.
  int Replay(TCommandJournal* journal) override
  {
    std::string text;
    journal->ReadString(text);
    return text == "due";
  }
  std::string GetCommandName() const override { return "DueParti"; }
};
IMPLEMENT_COMMAND_CLASS(TCommandTwoParts)

// Throws from its replay.
class TCommandFailing : public TCommand {
  DECLARE_COMMAND_CLASS(TCommandFailing)
public:
  int Execute(TCommandJournal* journal, std::intptr_t, std::intptr_t) override
  {
    journal->BeginRecord(this);
    journal->EndRecord();
    return 1;
  }
  int Replay(TCommandJournal*) override { throw std::runtime_error("replay failed"); }
};
IMPLEMENT_COMMAND_CLASS(TCommandFailing)

// Writes a number its replay does not read back.
class TCommandUnread : public TCommand {
  DECLARE_COMMAND_CLASS(TCommandUnread)
public:
  int Execute(TCommandJournal* journal, std::intptr_t, std::intptr_t) override
  {
    journal->BeginRecord(this);
    // Replay below reports success without reading this number, so only the journal itself can
    // notice the mismatch.
    journal->WriteInt(7);
    journal->EndRecord();
    return 1;
  }
  int Replay(TCommandJournal*) override { return 1; }
};
IMPLEMENT_COMMAND_CLASS(TCommandUnread)

// Refuses before it records anything.
class TCommandRefusing : public TCommand {
  DECLARE_COMMAND_CLASS(TCommandRefusing)
public:
  int Execute(TCommandJournal*, std::intptr_t, std::intptr_t) override { return 0; }
};
IMPLEMENT_COMMAND_CLASS(TCommandRefusing)

class CommandJournalTest : public testing::Test {
protected:
  CommandJournalTest()
  {
    // A class id alone does not prove that the class is still registered:
    // RegistrationNamesAndClassIndices empties the registry while it runs. The lookup is therefore
    // checked too; without it, tests that run later in the same process could not replay.
    if (TCommandSetActivePart::s_classId < 0 || !GetCommandClass(TCommandSetActivePart::s_classId))
      RegisterFrameworkCommands();
    if (TCommandTwoParts::s_classId < 0 || !GetCommandClass(TCommandTwoParts::s_classId)) {
      // Each temporary registers its class and is gone at the end of the statement.
      // TCommandRefusing is left out, because it records no entry that a replay would have to
      // find.
      TCommandRegistrar("TwoParts", RUNTIME_CLASS(TCommandTwoParts));
      TCommandRegistrar("Failing", RUNTIME_CLASS(TCommandFailing));
      TCommandRegistrar("Unread", RUNTIME_CLASS(TCommandUnread));
    }
    doc.activeId = 2;
    journal.SetDocument(&doc);
  }
  TMemoryJournalStream& Stream() { return static_cast<TMemoryJournalStream&>(journal.GetStream()); }
  void SetActive(TPart& part)
  {
    TCommandSetActivePart command;
    // The 0 makes this a step of its own. The pointer is only an argument; the entry stores the
    // previous and the new part id.
    EXPECT_EQ(journal.ExecuteAndRecord(&command, 0, reinterpret_cast<std::intptr_t>(&part)), 1);
  }

  TestDocument doc;
  TCommandJournal journal{std::make_unique<TMemoryJournalStream>()};
  TPart p5{"P5", 5, 0, 0};
  TPart p7{"P7", 7, 0, 0};
};

// Gives an int32 as its bytes stand in the stream, lowest first: 28 becomes "1C000000". The class
// index needs this because it is known only at run time.
std::string Hex32(int v)
{
  char text[9];
  const auto u = std::uint32_t(v);
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF, u >> 24);
  return text;
}

TEST_F(CommandJournalTest, StepsHaveTheirFramedLayout)
{
  SetActive(p5);
  EXPECT_EQ(doc.activeId, 5);
  const std::string ci = Hex32(TCommandSetActivePart::s_classId);
  // The step takes 28 bytes: entry count 1, next step at 28, then the entry (class index, old id
  // 2, new id 5, its own start 8), and last the start of the step, 0.
  EXPECT_EQ(Stream().Bytes(), HexBytes("01000000 1C000000 " + ci + " 02000000 05000000 08000000 00000000"));
  TCommandOpenFile open;
  EXPECT_EQ(journal.ExecuteAndRecord(&open, 0), 1);
  // OpenFile records no entry, yet its step is kept and counted. It takes 12 bytes: count 0, next
  // step at 40, step start 28.
  EXPECT_EQ(Stream().Bytes(), HexBytes("01000000 1C000000 " + ci + " 02000000 05000000 08000000 00000000 "
                                       "00000000 28000000 1C000000"));
  EXPECT_EQ(journal.GetHead(), 40);
  EXPECT_EQ(journal.GetUndoCount(), 2);
  EXPECT_EQ(journal.GetState(), TCommandJournal::idle);
}

TEST_F(CommandJournalTest, UndoAndRedoReplayInBothDirections)
{
  SetActive(p5);
  SetActive(p7);
  EXPECT_EQ(journal.Undo(&doc, nullptr), 1);
  EXPECT_EQ(doc.activeId, 5);
  EXPECT_EQ(journal.Undo(&doc, nullptr), 1);
  EXPECT_EQ(doc.activeId, 2);
  EXPECT_EQ(journal.Undo(&doc, nullptr), 0);
  EXPECT_EQ(journal.GetRedoCount(), 2);
  EXPECT_EQ(journal.Redo(&doc, nullptr), 1);
  EXPECT_EQ(doc.activeId, 5);
  EXPECT_EQ(journal.Redo(&doc, nullptr), 1);
  EXPECT_EQ(doc.activeId, 7);
  EXPECT_EQ(journal.Redo(&doc, nullptr), 0);
  EXPECT_EQ(journal.GetUndoCount(), 2);
  EXPECT_EQ(journal.GetHead(), 56);
  EXPECT_EQ(journal.GetState(), TCommandJournal::idle);
}

TEST_F(CommandJournalTest, NameListsAndTruncationByANewStep)
{
  TCommandTwoParts two;
  // One step takes the document from 2 to 5 and on to 7. Its undo has to run the entries last to
  // first, or the document would end at 5 instead of 2.
  journal.ExecuteAndRecord(&two, 0, reinterpret_cast<std::intptr_t>(&p5), reinterpret_cast<std::intptr_t>(&p7));
  TCommandOpenFile open;
  journal.ExecuteAndRecord(&open, 0);
  std::vector<std::string> names;
  // 1 asks for the names on the undo side, 0 for those on the redo side. The empty OpenFile step
  // adds no name, and the call replaces what the vector held.
  journal.ListCommandNames(names, 1);
  EXPECT_EQ(names, (std::vector<std::string>{"AttivaParte", "DueParti", "AttivaParte"}));
  ASSERT_EQ(journal.Undo(&doc, nullptr), 1); // the empty step
  ASSERT_EQ(journal.Undo(&doc, nullptr), 1);
  EXPECT_EQ(doc.activeId, 2);
  journal.ListCommandNames(names, 0);
  EXPECT_EQ(names, (std::vector<std::string>{"AttivaParte", "DueParti", "AttivaParte"}));
  journal.ListCommandNames(names, 1);
  EXPECT_TRUE(names.empty());
  ASSERT_EQ(journal.Redo(&doc, nullptr), 1);
  EXPECT_EQ(doc.activeId, 7);
  // A new step drops the redoable one.
  SetActive(p5);
  journal.ListCommandNames(names, 0);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(journal.GetRedoCount(), 0);
  EXPECT_EQ(Stream().GetLength(), journal.GetHead());
  EXPECT_EQ(journal.Redo(&doc, nullptr), 0);
}

// A command that refuses leaves no step, whether the journal is empty,
// at its end, or holds steps to redo (which stay redoable).
TEST_F(CommandJournalTest, ACommandThatRefusesLeavesNoStep)
{
  TCommandRefusing refusing;
  EXPECT_EQ(journal.ExecuteAndRecord(&refusing, 0), 0);
  EXPECT_EQ(journal.GetUndoCount(), 0);
  EXPECT_TRUE(Stream().Bytes().empty());
  SetActive(p5);
  SetActive(p7);
  ASSERT_EQ(journal.Undo(&doc, nullptr), 1);
  // A copy, not a reference, so the comparison below would show a change. The undone second step
  // has to survive byte for byte.
  const std::vector<std::uint8_t> before = Stream().Bytes();
  const std::int64_t head = journal.GetHead();
  EXPECT_EQ(journal.ExecuteAndRecord(&refusing, 0), 0);
  EXPECT_EQ(Stream().Bytes(), before);
  EXPECT_EQ(journal.GetHead(), head);
  EXPECT_EQ(journal.GetUndoCount(), 1);
  EXPECT_EQ(journal.GetRedoCount(), 1);
  EXPECT_EQ(journal.GetState(), TCommandJournal::idle);
  ASSERT_EQ(journal.Redo(&doc, nullptr), 1);
  EXPECT_EQ(doc.activeId, 7);
  EXPECT_EQ(journal.ExecuteAndRecord(&refusing, 0), 0);
  EXPECT_EQ(journal.GetUndoCount(), 2);
  EXPECT_EQ(Stream().GetLength(), journal.GetHead());
  // The next step goes where the refused one would have.
  SetActive(p5);
  ASSERT_EQ(journal.Undo(&doc, nullptr), 1);
  EXPECT_EQ(doc.activeId, 7);
}

// The header fills bytes 0 to 7, the entries start at 8, 24 and 39, and the step start is at 55.
// Each entry ends with its own start, so offsets 35 and 51 should hold 24 and 39. Each row breaks
// one int32. The whole step has to be checked before the first replay, because an entry replayed
// before the damage is found would already have changed the document.
TEST_F(CommandJournalTest, ADamagedStepIsRefusedBeforeAnythingIsReplayed)
{
  struct Case {
    const char* what;
    size_t offset; // of the int32 to overwrite in the three-entry step
    std::int32_t value;
  } cases[] = {
      {"step count too large", 0, 4},
      {"negative count", 0, -1},
      {"next step past the end", 4, 1000},
      {"class index of the last entry", 39, 999},
      {"class index of the first entry", 8, -3},
      {"trailer of the last entry", 51, 8},
      {"trailer of the middle entry", 35, 9},
      {"step start", 55, 4},
  };
  for (const Case& c : cases) {
    for (bool undo : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (undo ? ", undo" : ", redo"));
      TestDocument d;
      d.activeId = 2;
      TCommandJournal j(std::make_unique<TMemoryJournalStream>());
      j.SetDocument(&d);
      TCommandTwoParts two;
      j.ExecuteAndRecord(&two, 0, reinterpret_cast<std::intptr_t>(&p5), reinterpret_cast<std::intptr_t>(&p7));
      // 8 header, 16 + 15 + 16 entries, 4 trailer.
      ASSERT_EQ(j.GetHead(), 59);
      if (!undo) {
        ASSERT_EQ(j.Undo(&d, nullptr), 1);
      }
      auto& bytes = static_cast<TMemoryJournalStream&>(j.GetStream()).Bytes();
      std::memcpy(bytes.data() + c.offset, &c.value, 4);
      d.activated.clear();
      // A second document is passed in, to show that a refused replay leaves it untouched and that
      // the journal still holds its own document afterwards.
      TestDocument other;
      const int undoCount = j.GetUndoCount(), redoCount = j.GetRedoCount();
      const std::int64_t head = j.GetHead();
      EXPECT_EQ(undo ? j.Undo(&other, nullptr) : j.Redo(&other, nullptr), 0);
      EXPECT_TRUE(d.activated.empty());
      EXPECT_TRUE(other.activated.empty());
      EXPECT_EQ(j.GetUndoCount(), undoCount);
      EXPECT_EQ(j.GetRedoCount(), redoCount);
      EXPECT_EQ(j.GetHead(), head);
      EXPECT_EQ(j.GetDocument(), &d);
      EXPECT_EQ(j.GetState(), TCommandJournal::idle);
    }
  }
}

// A refused undo leaves the head at 56, so the new step follows the damaged one: 84 bytes, three
// steps. A refused redo leaves it at 28, so the new step replaces the damaged one: 56 bytes, two
// steps.
TEST_F(CommandJournalTest, AStepAfterARefusedReplayIsWrittenAtTheHead)
{
  // Steps of one SetActivePart entry take 28 bytes; the second one's
  // trailing entry start is at 28 + 20.
  struct Case {
    const char* what;
    bool undoFirst; // the damaged step is refused on redo, else on undo
    std::int64_t length;
    int undoable;
  } cases[] = {
      {"refused redo", true, 56, 2},
      {"refused undo", false, 84, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDocument d;
    d.activeId = 2;
    TCommandJournal j(std::make_unique<TMemoryJournalStream>());
    j.SetDocument(&d);
    TPart p9{"P9", 9, 0, 0};
    auto record = [&](TPart& part) {
      TCommandSetActivePart command;
      ASSERT_EQ(j.ExecuteAndRecord(&command, 0, reinterpret_cast<std::intptr_t>(&part)), 1);
    };
    record(p5);
    record(p7);
    if (c.undoFirst) {
      ASSERT_EQ(j.Undo(&d, nullptr), 1);
    }
    auto& bytes = static_cast<TMemoryJournalStream&>(j.GetStream()).Bytes();
    // The right value is 36: the second step starts at 28 and its entry 8 bytes later.
    const std::int32_t wrong = 12;
    std::memcpy(bytes.data() + 48, &wrong, 4);
    EXPECT_EQ(c.undoFirst ? j.Redo(&d, nullptr) : j.Undo(&d, nullptr), 0);
    record(p9);
    EXPECT_EQ(j.GetStream().GetLength(), c.length);
    EXPECT_EQ(j.GetHead(), c.length);
    EXPECT_EQ(j.GetUndoCount(), c.undoable);
    // The last step and the first one are sound and come undone in turn.
    EXPECT_EQ(j.Undo(&d, nullptr), 1);
    EXPECT_EQ(d.activeId, c.undoFirst ? 5 : 7);
    // In the other case the damaged step is the next to undo, so the check ends here.
    if (c.undoFirst) {
      EXPECT_EQ(j.Undo(&d, nullptr), 1);
      EXPECT_EQ(d.activeId, 2);
    }
  }
}

// Undo returns 0 here although the command's Replay returns 1, and the step stays on the undo
// side.
TEST_F(CommandJournalTest, AnUndoThatReadsOtherThanWasWrittenIsRefused)
{
  SetActive(p5);
  TCommandUnread unread;
  ASSERT_EQ(journal.ExecuteAndRecord(&unread, 0), 1);
  EXPECT_EQ(journal.Undo(&doc, nullptr), 0);
  EXPECT_EQ(journal.GetUndoCount(), 1);
  EXPECT_EQ(journal.GetRedoCount(), 0);
  EXPECT_EQ(journal.GetState(), TCommandJournal::idle);
  // The stream is back at the head: a new step follows the refused one.
  const std::int64_t head = journal.GetHead();
  SetActive(p7);
  EXPECT_EQ(journal.GetHead(), head + 28);
  EXPECT_EQ(journal.Undo(&doc, nullptr), 1);
  EXPECT_EQ(doc.activeId, 5);
}

// The exception passes through Undo to the caller, so the idle state has to be restored on that
// path as well as on a normal return.
TEST_F(CommandJournalTest, TheJournalIsIdleAfterACommandThrows)
{
  TCommandFailing failing;
  journal.ExecuteAndRecord(&failing, 0);
  EXPECT_THROW(journal.Undo(&doc, nullptr), std::runtime_error);
  EXPECT_EQ(journal.GetState(), TCommandJournal::idle);
}

class RecordingSelection : public ISelectionSet {
public:
  std::vector<std::string> calls;
  int GetId() const override { return 42; }
  void WriteJournalRecord(TCommandJournal* journal) override
  {
    calls.push_back("record");
    journal->WriteInt(99);
  }
  void ExchangeJournal(TCommandJournal* journal) override
  {
    calls.push_back("exchange");
    // Deleting calls this once during execution too, when there is nothing to read back. In a
    // replay the number has to be consumed, or the step would be refused.
    if (journal->GetState() != TCommandJournal::recording && journal->GetState() != TCommandJournal::idle) {
      EXPECT_EQ(journal->ReadInt(), 99);
    }
  }
  void DeleteEntities(int restore) override { calls.push_back(restore ? "restore" : "delete"); }
};

class SelectionView : public ICommandView {
public:
  ISelectionSet* selection = nullptr;
  ISelectionSet* GetCurrentSelection() override { return selection; }
};

TEST_F(CommandJournalTest, DeletingTheSelectionRecordsAndReplaysTheSet)
{
  RecordingSelection selection;
  SelectionView view;
  view.selection = &selection;
  doc.selections[42] = &selection;
  // The command gets no selection as an argument; it comes from the view that the journal holds as
  // its context.
  journal.SetContext(&view);
  TCommandDeleteSelection command;
  EXPECT_EQ(journal.ExecuteAndRecord(&command, 0), 1);
  EXPECT_EQ(selection.calls, (std::vector<std::string>{"record", "delete", "exchange"}));
  selection.calls.clear();
  EXPECT_EQ(journal.Undo(&doc, &view), 1);
  EXPECT_EQ(journal.Redo(&doc, &view), 1);
  EXPECT_EQ(selection.calls, (std::vector<std::string>{"exchange", "restore", "exchange", "delete"}));
  EXPECT_EQ(doc.updates, 2);
}

TEST_F(CommandJournalTest, RegistrationNamesAndClassIndices)
{
  EXPECT_EQ(FindCommandName("setactivepart"), RUNTIME_CLASS(TCommandSetActivePart));
  EXPECT_EQ(FindCommandName("OPENFILE"), RUNTIME_CLASS(TCommandOpenFile));
  EXPECT_EQ(GetCommandClass(TCommandDeleteSelection::s_classId), RUNTIME_CLASS(TCommandDeleteSelection));
  EXPECT_EQ(TCommand().GetClassId(), -1);
  // Empties the registry that all tests share; the fixture's constructor fills it again for the
  // next test.
  FreeCommandClasses();
  FreeCommandMaps();
  EXPECT_EQ(GetCommandClassCount(), 0);
  EXPECT_EQ(FindCommandName("OpenFile"), nullptr);
  // Nothing can be undone against an empty registry.
  SetActive(p5);
  // Executing works without a registry because the command object is at hand. Undo has only the
  // class index from the stream, and no class answers to it.
  EXPECT_EQ(journal.Undo(&doc, nullptr), 0);
}

TEST_F(CommandJournalTest, TheFileStreamIsPrivateAndGoesWithTheJournal)
{
  std::string path;
  {
    auto file = std::make_unique<TFileJournalStream>();
    path = file->GetPath();
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    TCommandJournal j(std::move(file));
    j.SetDocument(&doc);
    TCommandSetActivePart command;
    j.ExecuteAndRecord(&command, 0, reinterpret_cast<std::intptr_t>(&p5));
    EXPECT_EQ(j.GetStream().GetLength(), 28);
    std::vector<std::uint8_t> bytes(28);
    j.GetStream().Seek(0, IJournalStream::begin);
    j.GetStream().Read(bytes.data(), bytes.size());
    const std::string ci = Hex32(TCommandSetActivePart::s_classId);
    EXPECT_EQ(bytes, HexBytes("01000000 1C000000 " + ci + " 02000000 05000000 08000000 00000000"));
    // Reading moved the stream's position. It goes back to the end, which is also the head here,
    // before the journal uses the stream again.
    j.GetStream().Seek(0, IJournalStream::end);
    EXPECT_EQ(j.Undo(&doc, nullptr), 1);
    EXPECT_EQ(j.Redo(&doc, nullptr), 1);
  }
  // The journal took ownership of the stream, so leaving the block destroyed both, and the file
  // must be gone with them.
  struct stat st;
  EXPECT_NE(stat(path.c_str(), &st), 0);
}

} // namespace
