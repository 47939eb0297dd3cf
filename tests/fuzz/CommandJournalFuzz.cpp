// A journal whose stream bytes are replaced after three steps were
// recorded: undo, redo and the name lists over whatever the bytes hold;
// then the same bytes read as a run of solid face records; then the same
// bytes as the journal of a drawing whose transition curve was inserted,
// changed and deleted and where a polycurve with a spline member was
// drawn, undone and redone.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/SelectAction.h"
#include "cad/actions/ClothoidCommands.h"
#include "cad/actions/CurveActions.h"
#include "cad/actions/PolycurveAction.h"
#include "cad/entities/Arc.h"
#include "cad/entities/Clothoid.h"
#include "cad/entities/Line.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/CommandJournal.h"
#include "foundation/Part.h"
#include "platform/core/Archive.h"
#include "sections/WEdgeSolid.h"

namespace {
class FuzzDocument : public ICadDocument {
public:
  int active = 1;
  TPartMap* GetPartMap() override { return nullptr; }
  TPart* GetRootPart() override { return nullptr; }
  int GetActivePartId() const override { return active; }
  void ActivatePart(TPart* part) override { active = part ? part->GetId() : -1; }
  void ActivatePartById(int id, int, int) override { active = id; }
  ISelectionSet* FindSelectionSet(int) override { return nullptr; }
  void UpdateAllViews(ICommandView*) override {}
};

template <class F> void Guarded(F&& step)
{
  try {
    step();
  } catch (const TJournalStreamError&) {
  } catch (const CArchiveException&) {
  }
}

// What a drawing action needs of a view, with no window.
class QuietView : public IActionView {
public:
  explicit QuietView(TCadDocument& document) : m_document(document) {}
  ~QuietView() override
  {
    while (TAction* action = m_current) {
      delete action;
      if (m_current == action)
        m_current = nullptr;
    }
  }
  TAction* GetCurrentAction() const override { return m_current; }
  void SetCurrentAction(TAction* action) override { m_current = action; }
  ICommandLine* GetCommandLine() override { return nullptr; }
  ICadDocument* GetActionDocument() override { return &m_document; }
  T3DPoint WindowToPlane(int x, int y) override { return T3DPoint(x, -y, 0); }
  T3DPoint PlaneToWorld(const T3DPoint& p) override { return p; }
  T3DPoint WorldToPlane(const T3DPoint& p) override { return p; }
  void GetCursorPixel(int& x, int& y) const override { x = y = 0; }

private:
  TCadDocument& m_document;
  TAction* m_current = nullptr;
};

// A polycurve of a line and a spline member, typed.
void RecordPolycurve(TCadDocument& document)
{
  QuietView view(document);
  if (StartAction(&view, new TSelectAction) != 1 || StartAction(&view, new TPolycurveAction) != 1)
    return;
  for (const char* typed : {"0,20", "10,20"})
    view.GetCurrentAction()->OnCommandText(typed);
  view.GetCurrentAction()->OnKeyDown(TPolycurveAction::kKeySegmentKind);
  view.GetCurrentAction()->OnKeyDown(TPolycurveAction::kKeySegmentKind);
  for (const char* typed : {"20,25", "30,20", "40,25"})
    view.GetCurrentAction()->OnCommandText(typed);
  view.GetCurrentAction()->OnInputEvent(0, TInputValue());
}

// Line (-10, 0)-(0, 0) into the arc about (0, 5) to (5, 5), a transition
// between them inserted, refitted and deleted, then a polycurve with a
// spline member, each one journal step.
void TransitionJournal(const std::uint8_t* data, size_t size)
{
  RegisterCurveCommands();
  RegisterCadCommands();
  TCadDocument document;
  auto* line = new TLine(T3DPoint(-10, 0, 0), T3DPoint(0, 0, 0), -1);
  auto* arc = new TArc(T3DPoint(0, 5, 0), T3DPoint(0, 0, 0), T3DPoint(5, 5, 0), 1, -1);
  document.AddEntity(line);
  document.AddEntity(arc);
  line->Connect(arc, 0);
  TClothoid* clothoid = InsertClothoid(document, line, arc, 2.0);
  if (!clothoid)
    return;
  SClothoidChange change;
  change.oldK = 2;
  change.oldRadius = arc->GetRadius();
  change.newK = 1.5;
  ChangeClothoid(document, *clothoid, change);
  DeleteClothoid(document, clothoid);
  RecordPolycurve(document);

  TCommandJournal& journal = document.GetJournal();
  IJournalStream& stream = journal.GetStream();
  stream.SetLength(0);
  stream.Seek(0, IJournalStream::begin);
  stream.Write(data, size);
  std::vector<std::string> names;
  for (int round = 0; round < 4; ++round) {
    Guarded([&] { journal.Undo(&document, nullptr); });
    Guarded([&] { journal.ListCommandNames(names, round & 1); });
    Guarded([&] { journal.Redo(&document, nullptr); });
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  FuzzDocument document;
  auto stream = std::make_unique<TMemoryJournalStream>();
  TMemoryJournalStream* bytes = stream.get();
  TCommandJournal journal(std::move(stream));
  journal.SetDocument(&document);
  TPart p2("A", 2, 0, 0), p3("B", 3, 0, 0);
  TCommandSetActivePart set;
  TCommandOpenFile open;
  journal.ExecuteAndRecord(&set, 0, reinterpret_cast<std::intptr_t>(&p2));
  journal.ExecuteAndRecord(&open, 0);
  journal.ExecuteAndRecord(&set, 0, reinterpret_cast<std::intptr_t>(&p3));
  journal.Undo(&document, nullptr);

  bytes->Bytes().assign(data, data + size);
  std::vector<std::string> names;
  for (int round = 0; round < 4; ++round) {
    try {
      journal.Undo(&document, nullptr);
    } catch (const TJournalStreamError&) {
    }
    try {
      journal.ListCommandNames(names, round & 1);
    } catch (const TJournalStreamError&) {
    }
    try {
      journal.Redo(&document, nullptr);
    } catch (const TJournalStreamError&) {
    }
  }

  auto faceBytes = std::make_unique<TMemoryJournalStream>();
  faceBytes->Bytes().assign(data, data + size);
  TCommandJournal faces(std::move(faceBytes));
  TFace face;
  try {
    // Each record takes at least its count byte: the bytes run out.
    for (;;)
      face.LoadFromJournal(&faces);
  } catch (const TJournalStreamError&) {
  }
  TransitionJournal(data, size);
  return 0;
}
