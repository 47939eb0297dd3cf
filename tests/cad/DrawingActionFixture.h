// A drawing with its commands registered and a view whose current action
// is an idle selection: the actions under test start from there.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "cad/ActionTestSupport.h"
#include "cad/CadDocument.h"
#include "cad/CadRegistrations.h"
#include "cad/actions/CurveActions.h"
#include "foundation/Part.h"
#include "platform/core/MessageSink.h"

class DocumentActionView : public TestActionView, public ICommandView {
public:
  ICadDocument* GetActionDocument() override { return &document; }
  // The journal's commands find the document's selection through the view.
  ICommandView* GetCommandView() override { return this; }
  ISelectionSet* GetCurrentSelection() override { return &document.GetSelection(); }
  TCadDocument document;
};

template <class View = DocumentActionView> class DrawingActionTest : public ::testing::Test {
protected:
  class IdleSelection : public TAction {
  public:
    int GetKind() const override { return kindSelection; }
  };

  void SetUp() override
  {
    RegisterCurveCommands();
    RegisterCadCommands();
    SetGlobalDocument(&view.document);
    ASSERT_EQ(StartAction(&view, new IdleSelection), 1);
  }
  void TearDown() override { SetGlobalDocument(nullptr); }

  // Each text typed on the command line of the current action.
  void Type(std::initializer_list<const char*> texts)
  {
    for (const char* text : texts)
      view.current->OnCommandText(text);
  }
  // The entities of that class in the active part, in their order.
  template <class T> std::vector<T*> Placed()
  {
    std::vector<T*> found;
    for (TEntity* e : view.document.GetActivePart()->GetEntities())
      if (auto* t = dynamic_cast<T*>(e))
        found.push_back(t);
    return found;
  }
  TCommandJournal& Journal() { return view.document.GetJournal(); }
  std::vector<std::string> UndoNames()
  {
    std::vector<std::string> names;
    Journal().ListCommandNames(names, 1);
    return names;
  }

  Platform::ScopedTraceRecorder trace;
  View view;
};
