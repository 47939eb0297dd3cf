// A face's record in the command journal: written while a command records,
// read back when the step is undone, and refused when the bytes cannot be a
// face.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/CadDocumentInterface.h"
#include "foundation/CommandJournal.h"
#include "foundation/Part.h"
#include "sections/WEdgeSolid.h"

namespace {

// The face a replay fills is local to Replay, so its corners reach the test through this list. The
// test empties it before Undo, so a replay that did not run would show as an empty list.
std::vector<int> g_replayedCorners;

// Records the face given as a; its replay reads the record into a new face.
class TCommandRecordFace : public TCommand {
  DECLARE_COMMAND_CLASS(TCommandRecordFace)
public:
  // a is a TFace* carried as an integer, so the face has to outlive the call. EndRecord runs even
  // when the save gives 0: the record is closed either way.
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t) override
  {
    journal->BeginRecord(this);
    const int ok = reinterpret_cast<TFace*>(a)->SaveToJournal(journal);
    journal->EndRecord();
    return ok;
  }
  int Replay(TCommandJournal* journal) override
  {
    // The face starts without corners, and the same SaveToJournal that wrote the record now fills
    // it: the direction comes from the journal, not from the method's name.
    TFace face;
    const int ok = face.SaveToJournal(journal);
    g_replayedCorners = face.GetJournalCorners();
    return ok;
  }
};
IMPLEMENT_COMMAND_CLASS(TCommandRecordFace)

class NoDocument : public ICadDocument {
public:
  TPartMap* GetPartMap() override { return nullptr; }
  TPart* GetRootPart() override { return nullptr; }
  int GetActivePartId() const override { return 1; }
  void ActivatePart(TPart*) override {}
  void ActivatePartById(int, int, int) override {}
  ISelectionSet* FindSelectionSet(int) override { return nullptr; }
  void UpdateAllViews(ICommandView*) override {}
};

TEST(FaceJournal, RecordedFaceComesBackOnUndo)
{
  // A negative id is caught first, so GetCommandClass is not asked about one. The registrar is a
  // temporary, wanted for what its constructor does.
  if (TCommandRecordFace::s_classId < 0 || !GetCommandClass(TCommandRecordFace::s_classId))
    TCommandRegistrar("RecordFace", RUNTIME_CLASS(TCommandRecordFace));
  TWEdgeSolid solid;
  for (const T3DPoint& p : {T3DPoint(0, 0, 0), T3DPoint(1, 0, 0), T3DPoint(0, 1, 0), T3DPoint(5, 5, 5)})
    solid.FindOrAddVertex(p, 0);
  // Starting at the highest index makes the order count: a record that sorted its corners would
  // give 1, 2, 3.
  const int corners[3] = {3, 1, 2};
  ASSERT_EQ(solid.AddFace(solid.NewFace(), corners, 3), 1);

  NoDocument document;
  auto stream = std::make_unique<TMemoryJournalStream>();
  // The journal takes over the stream, so this pointer is good only while the journal lives.
  TMemoryJournalStream* bytes = stream.get();
  TCommandJournal journal(std::move(stream));
  journal.SetDocument(&document);
  TCommandRecordFace command;
  const std::size_t before = bytes->Bytes().size();
  ASSERT_EQ(journal.ExecuteAndRecord(&command, 0, reinterpret_cast<std::intptr_t>(solid.GetFace(0))), 1);
  EXPECT_GE(bytes->Bytes().size() - before, 13u) << "count byte and three indices";

  g_replayedCorners.clear();
  ASSERT_EQ(journal.Undo(&document, nullptr), 1);
  EXPECT_EQ(g_replayedCorners, (std::vector<int>{3, 1, 2}));
  // Rebuilt from the record, the face has the same corners.
  TWEdgeSolid copy;
  // Added without merging, the vertices keep their numbers, so the replayed indices mean the same
  // points.
  for (int i = 0; i < solid.GetVertexCount(); ++i)
    copy.FindOrAddVertex(solid.GetVertex(i)->point, 0);
  ASSERT_EQ(copy.AddFace(copy.NewFace(), g_replayedCorners.data(), int(g_replayedCorners.size())), 1);
  EXPECT_EQ(copy.GetFace(0)->GetCorner(0), 3);
}

// Records read straight from bytes: good ones, ones that cannot be a face,
// short ones. A refused record leaves the face's corners as they were.
TEST(FaceJournal, DamagedRecordsLeaveTheFace)
{
  // The count is given apart from the values, so the two can disagree. Indices go lowest byte
  // first: -2 becomes FE FF FF FF.
  auto record = [](std::uint8_t count, std::vector<std::int32_t> values) {
    std::vector<std::uint8_t> b{count};
    for (std::int32_t v : values)
      for (int k = 0; k < 4; ++k)
        b.push_back(std::uint8_t(std::uint32_t(v) >> (8 * k)));
    return b;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int result; // -1: the stream error
    std::vector<int> corners;
  };
  const std::vector<int> kept = {7, 8, 9};
  std::vector<std::uint8_t> shortRecord = record(3, {1, 2, 3});
  // Twelve of the 13 bytes are left, while the count still promises three indices.
  shortRecord.pop_back();
  const Case cases[] = {
      {"triangle", record(3, {4, 5, 6}), 1, {4, 5, 6}},
      {"quadrilateral", record(4, {0, 1, 2, 3}), 1, {0, 1, 2, 3}},
      {"two corners", record(2, {1, 2}), 0, kept},
      {"no corners", record(0, {}), 0, kept},
      {"negative index", record(3, {1, -2, 3}), 0, kept},
      {"short", shortRecord, -1, kept},
      {"empty", {}, -1, kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = std::make_unique<TMemoryJournalStream>();
    // A good record goes first, so the face has corners to lose. The first load must use exactly
    // its 13 bytes for the second to start at the case's own.
    stream->Bytes() = record(3, {7, 8, 9});
    stream->Bytes().insert(stream->Bytes().end(), c.bytes.begin(), c.bytes.end());
    TCommandJournal journal(std::move(stream));
    TFace face;
    ASSERT_EQ(face.LoadFromJournal(&journal), 1);
    if (c.result < 0) {
      EXPECT_THROW(face.LoadFromJournal(&journal), TJournalStreamError);
    } else {
      EXPECT_EQ(face.LoadFromJournal(&journal), c.result);
    }
    EXPECT_EQ(face.GetJournalCorners(), c.corners);
  }
  TFace face;
  // Without a journal there is nothing to write or read, and both calls count that as success.
  EXPECT_EQ(face.SaveToJournal(nullptr), 1);
  EXPECT_EQ(face.LoadFromJournal(nullptr), 1);
}

} // namespace
