/*
 * Pins the data that the CAD registrations put into process-wide tables: the order and names of
 * the command classes, and the captions and values of the general properties. The command test
 * looks classes up by index and by typed name, then types names into a running action to see which
 * of them start something. Along the way it gives one reserved place a new class and expects index
 * and name to lead there. The property test compares the Italian texts literally, so a changed
 * wording or order fails.
 */
#include <gtest/gtest.h>
#include <string>

#include "cad/Action.h"
#include "cad/ActionTestSupport.h"
#include "cad/CadRegistrations.h"
#include "cad/ViewActions.h"
#include "foundation/CommandJournal.h"
#include "foundation/VarRegistry.h"
#include "platform/core/MessageSink.h"

namespace {

// A class of a later drawing command.
class LaterArc : public TAction {
  DECLARE_COMMAND_CLASS(LaterArc)
public:
  int GetKind() const override { return kindView; }
};
// The class id starts at -1 and is filled in when the class takes a registered place.
IMPLEMENT_RUNTIMECLASS_(LaterArc, TAction, 0xFFFF, LaterArc::CreateObject)
int LaterArc::s_classId = -1;

// A plain action that stays current while nothing else is started, used to receive the typed
// command names.
class Bottom : public TAction {
public:
  int GetKind() const override { return kindSelection; }
};

TEST(CadRegistrations, CommandIndicesAreJournalData)
{
  RegisterCadCommands();
  RegisterCadCommands(); // once only
  // The second registration must not add anything, so the 18 classes keep the indices 0 to 17.
  ASSERT_EQ(GetCommandClassCount(), 18);
  struct Place {
    int index;
    const char* typed;
    const char* className;
  };
  for (const Place& p :
       {Place{0, "setactivepart", "TCommandSetActivePart"},
        Place{1, "DELETESELECTION", "TCommandDeleteSelection"}, Place{3, "policurva", "TPolycurveAction"},
        Place{5, "CerchioCostr", "TBuildCircleAction"}, Place{7, "linea", "TLineAction"},
        Place{8, "CERCHIO", "TCircle2Action"}, Place{14, "zoom", "TZoomAction"},
        Place{15, "DeleteClothoid", "TCommandDeleteClothoid"},
        Place{16, "changeclothoid", "TCommandChangeClothoid"}, Place{17, "CLOTOIDE", "TClothoidAction"}}) {
    // Stops the test on an empty place, because the next line dereferences the class.
    ASSERT_NE(GetCommandClass(p.index), nullptr) << p.index;
    EXPECT_STREQ(GetCommandClass(p.index)->m_lpszClassName, p.className);
    // Typed in any case, the name finds the class of its index.
    EXPECT_EQ(FindCommandName(p.typed), GetCommandClass(p.index)) << p.typed;
  }

  // A class that is not built yet starts nothing when typed, and says
  // nothing.
  TestActionView view;
  Platform::ScopedTraceRecorder trace;
  auto* bottom = new Bottom;
  // The trace recorder is already in place here, so a message from starting the action or from the
  // name typed next would be caught.
  ASSERT_EQ(StartAction(&view, bottom), 1);
  EXPECT_EQ(bottom->OnCommandText("linea"), 1);
  EXPECT_EQ(view.current, bottom);
  EXPECT_TRUE(trace.sink.lines.empty());

  // The class takes its place: same index, the name now starts it.
  ASSERT_EQ(TakeCadCommandPlace("TArcAction", RUNTIME_CLASS(LaterArc)), 1);
  EXPECT_EQ(GetCommandClass(12), RUNTIME_CLASS(LaterArc));
  EXPECT_EQ(LaterArc::s_classId, 12);
  EXPECT_EQ(FindCommandName("ARCO"), RUNTIME_CLASS(LaterArc));
  EXPECT_EQ(TakeCadCommandPlace("TNotOurs", RUNTIME_CLASS(LaterArc)), 0);
  EXPECT_EQ(bottom->OnCommandText("arco"), 1);
  EXPECT_EQ(view.current->GetRuntimeClass(), RUNTIME_CLASS(LaterArc));
  // The arc is cancelled before "ZOOM" is typed into the bottom action, so it is no longer running
  // when the zoom starts.
  view.current->Cancel(27);
  // The zoom is built: its name starts it.
  EXPECT_EQ(GetCommandClass(14), RUNTIME_CLASS(TZoomAction));
  EXPECT_EQ(bottom->OnCommandText("ZOOM"), 1);
  EXPECT_EQ(view.current->GetRuntimeClass(), RUNTIME_CLASS(TZoomAction));
}

TEST(CadRegistrations, GeneralPropertyDescriptors)
{
  const TCadPropertyDescriptors& d = GetCadPropertyDescriptors();
  // Repeated calls return the same object, so callers may compare descriptors by address.
  EXPECT_EQ(&GetCadPropertyDescriptors(), &d);
  ASSERT_NE(d.colour, nullptr);
  EXPECT_EQ(d.colour->caption, "Colore");
  EXPECT_EQ(d.colour->description, "Colore dell'entità");
  EXPECT_EQ(d.colour->flag, 0);
  ASSERT_EQ(d.colour->options.GetSize(), 3);
  const struct {
    const char* caption;
    std::uint32_t value;
  } colours[] = {{"Rosso", 0x0000FF}, {"Blue", 0xFF0000}, {"Verde", 0x00FF00}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d.colour->options.GetAt(i)->caption, colours[i].caption);
    EXPECT_EQ(d.colour->options.GetAt(i)->value.GetType(), 12);
    EXPECT_EQ(std::uint32_t(d.colour->options.GetAt(i)->value.GetInt()), colours[i].value);
  }
  EXPECT_EQ(d.group->caption, "Gruppo");
  EXPECT_EQ(d.group->flag, 1);
  EXPECT_EQ(d.group->options.GetSize(), 0);
  EXPECT_EQ(d.lineType->caption, "Tipo linea");
  EXPECT_EQ(d.lineType->description, "Tipo linea dell'entità");
  EXPECT_EQ(d.lineType->options.GetSize(), 0);
  EXPECT_EQ(d.colour->category, d.lineType->category);

  EXPECT_STREQ(variousValuesText, "*VARIE*");
  // The position in the list is what matters: "Numero" stands for five different indices, so the
  // names can't be turned back into a type.
  const char* names[] = {"Stringa", "Numero", "Intero",   "Lista",  "Numero",
                         "Utente",  "Numero", "Booleano", "Numero", "Numero"};
  for (int i = 0; i < 10; ++i)
    EXPECT_STREQ(variableTypeNames[i], names[i]);
}

} // namespace
