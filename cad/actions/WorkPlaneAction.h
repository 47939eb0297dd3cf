// "PianoLavoro": records a work plane in the drawing and makes it the
// view's work plane, as one journal step.
#pragma once

#include "cad/Action.h"
#include "graphics/TrfMatrix.h"

class TWorkPlaneAction : public TAction {
  DECLARE_COMMAND_CLASS(TWorkPlaneAction)
public:
  TWorkPlaneAction();
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override;
  int Replay(TCommandJournal* journal) override;
  std::string GetCommandName() const override { return "PianoLavoro"; }
  // value1 a non-zero number: the plane of the action's frame is created
  // at once and the action ends (deleting itself); value2 a pointer: the
  // run-time class of the entity to create (a work plane's kind).
  int Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub) override;
  int GetKind() const override { return kindDrawing; }

  void SetFrame(const TTrfMatrix& frame) { m_frame.CopyFrom(frame); }
  const TTrfMatrix& GetFrame() const { return m_frame; }

private:
  void Commit();

  const CRuntimeClass* m_entityClass;
  TTrfMatrix m_frame;
  int m_create = 0;
};

void RegisterWorkPlaneCommand();
