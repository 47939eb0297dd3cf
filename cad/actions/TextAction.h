// "Testo": a text placed by its insertion point, typed height, typed angle
// and the text itself; and the angle and text inputs it asks them with.
#pragma once

#include "cad/Action.h"

// An angle about a vertex (the base point): a typed number in degrees or a
// second point reaches the owner as an input event with the angle in
// radians, marked as typed.
class TInputAngleAction : public TInputPointAction {
  DECLARE_DYNAMIC(TInputAngleAction)
public:
  explicit TInputAngleAction(const T3DPoint& vertex = {}) : m_vertex(vertex) {}
  static CObject* CreateObject() { return new TInputAngleAction; }
  int Complete(int code, const TInputValue& answer) override;
  int OnCommandText(const std::string& text) override;

private:
  T3DPoint m_vertex;
};

// A text: the whole typed line reaches the owner as an input event marked
// as typed.
class TInputTextAction : public TAction {
  DECLARE_DYNAMIC(TInputTextAction)
public:
  static CObject* CreateObject() { return new TInputTextAction; }
  void OnChar(char c) override;
  int OnCommandText(const std::string& text) override;
  void OnRButtonUp(int flags, int x, int y) override;
  const std::string& GetText() const { return m_text; }

private:
  std::string m_text;
};

class TTextAction : public TAction {
  DECLARE_COMMAND_CLASS(TTextAction)
public:
  int Execute(TCommandJournal* journal, std::intptr_t a, std::intptr_t b) override;
  int Replay(TCommandJournal* journal) override;
  std::string GetCommandName() const override { return "Testo"; }
  int Start(IActionView* view, const TInputValue& value1, const TInputValue& value2, int sub) override;
  std::string GetStatusText(int x, int y) const override;
  int OnPointInput(int flags, const TInputValue& value) override;
  int OnInputEvent(int flags, const TInputValue& value) override;
  int GetKind() const override { return kindDrawing; }

private:
  void OfferInsertionPoint();

  T3DPoint m_insertion;
  double m_height = 0.0;
  double m_angle = 0.0; // degrees
  std::string m_text;
};

void RegisterTextCommand();
