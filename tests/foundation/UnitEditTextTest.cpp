#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/UnitEditText.h"
#include "platform/core/MessageSink.h"

namespace {

using Platform::ScopedMessageRecorder;

// A force edit: internal unit N, shown in kN.
TUnitEditText ForceEdit()
{
  TUnitEditText edit;
  edit.GetNumString().SetUnits(TUnitsType("N"), TUnitsType("kN"));
  return edit;
}

TEST(UnitEditText, SetValueGivesTheBareNumberToEditAndTheUnitTextToShow)
{
  TUnitEditText edit = ForceEdit();
  edit.SetValue(12500);
  EXPECT_EQ(edit.GetText(), "12.5");
  EXPECT_EQ(edit.GetDisplayText(), "12.50 kN");
  EXPECT_DOUBLE_EQ(edit.GetValue(), 12500);
  EXPECT_FALSE(edit.IsUndefined());
}

struct TypedCase {
  const char* typed;
  bool taken;
  double value;      // afterwards, in N
  const char* text;  // the box's raw text afterwards
  const char* shown; // what the box shows afterwards
};

class UnitEditTyping : public testing::TestWithParam<TypedCase> {};

// Leaving the box after typing: values with units and arithmetic are
// taken; anything else gives way to the last valid text and keeps the value.
TEST_P(UnitEditTyping, LeavingTheBox)
{
  const TypedCase& c = GetParam();
  ScopedMessageRecorder messages; // the parser's and evaluator's complaints
  TUnitEditText edit = ForceEdit();
  edit.SetValue(12500);
  edit.SetFocus();
  EXPECT_EQ(edit.KillFocus(c.typed), c.taken);
  EXPECT_FALSE(edit.IsEditing());
  EXPECT_DOUBLE_EQ(edit.GetValue(), c.value);
  EXPECT_EQ(edit.GetText(), c.text);
  EXPECT_EQ(edit.GetDisplayText(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, UnitEditTyping,
                         testing::Values(TypedCase{"7", true, 7000, "7", "7.00 kN"},
                                         TypedCase{"500 N", true, 500, "500 N", "0.50 kN"},
                                         TypedCase{"2*3.5", true, 7000, "2*3.5", "7.00 kN"},
                                         TypedCase{"1 tf", true, 9806.65, "1 tf", "9.81 kN"},
                                         TypedCase{"abc", false, 12500, "12.5", "12.50 kN"},
                                         TypedCase{"3 furlongs", false, 12500, "12.5", "12.50 kN"},
                                         TypedCase{"*VARIE*", true, 12500, "*VARIE*", "*VARIE*"}));

TEST(UnitEditText, PlaceholderKeepsTheBoxUndefinedUntilAValueIsTaken)
{
  TUnitEditText edit = ForceEdit();
  edit.SetValue(2000);
  edit.KillFocus(kUndefinedValueText);
  EXPECT_TRUE(edit.IsUndefined());
  EXPECT_DOUBLE_EQ(edit.GetValue(), 2000);
  {
    ScopedMessageRecorder messages;
    edit.KillFocus("nonsense");
  }
  EXPECT_TRUE(edit.IsUndefined());
  EXPECT_EQ(edit.GetText(), kUndefinedValueText); // the last accepted text
  edit.KillFocus("3");
  EXPECT_FALSE(edit.IsUndefined());
  EXPECT_DOUBLE_EQ(edit.GetValue(), 3000);
}

TEST(UnitEditText, AnInvalidTextAfterSetValueFallsBackToThatValue)
{
  ScopedMessageRecorder messages;
  TUnitEditText edit = ForceEdit();
  edit.KillFocus("4");             // accepted once
  edit.SetValue(9000);             // then set by the program
  edit.KillFocus("x+");            // refused
  EXPECT_EQ(edit.GetText(), "9."); // the number string keeps the point
  EXPECT_DOUBLE_EQ(edit.GetValue(), 9000);
}

// Passing through the box without typing keeps the value to the last bit:
// the bare number it edits is rounded to 7 decimals.
TEST(UnitEditText, LeavingTheBoxUntouchedKeepsTheValueExactly)
{
  TUnitEditText edit = ForceEdit();
  const double third = 1000.0 / 3;
  edit.SetValue(third);
  ASSERT_EQ(edit.GetText(), "0.3333333");
  edit.SetFocus();
  EXPECT_TRUE(edit.KillFocus(edit.GetText()));
  EXPECT_EQ(edit.GetValue(), third);
  EXPECT_TRUE(edit.ApplyText(edit.GetText()));
  EXPECT_EQ(edit.GetValue(), third);
  EXPECT_TRUE(edit.KillFocus("0.3333333 kN")); // typed: taken as typed
  EXPECT_DOUBLE_EQ(edit.GetValue(), 333.3333);
}

// What the box shows, typed back with or without its unit, is the value
// it stands for, not that value rounded to the digits shown; any other
// text is read as typed.
TEST(UnitEditText, TheShownNumberTypedBackKeepsTheValue)
{
  TUnitEditText edit = ForceEdit();
  const double third = 1000.0 / 3;
  edit.SetValue(third);
  const std::string shown = edit.GetDisplayText();
  ASSERT_EQ(shown, "0.33 kN");
  for (const char* typed : {"0.33 kN", "0.33"}) {
    SCOPED_TRACE(typed);
    edit.SetValue(third);
    edit.SetFocus();
    EXPECT_TRUE(edit.KillFocus(typed));
    EXPECT_EQ(edit.GetValue(), third);
    EXPECT_EQ(edit.GetDisplayText(), shown);
  }
  for (const char* typed : {"0.330", " 0.33"}) {
    SCOPED_TRACE(typed);
    edit.SetValue(third);
    edit.SetFocus();
    edit.KillFocus(typed);
    EXPECT_NE(edit.GetValue(), third);
  }
}

// The owner's check sees what is typed, on leaving and on applying, and a
// refused text changes nothing; the box's own texts of its value pass
// without it.
TEST(UnitEditText, OwnersCheckDecidesOnTypedTexts)
{
  TUnitEditText edit = ForceEdit();
  edit.SetValue(12500);
  std::vector<std::string> seen;
  edit.SetTextCheck([&](const std::string& typed) {
    seen.push_back(typed);
    return typed != "0" && !typed.empty();
  });
  edit.SetFocus();
  EXPECT_FALSE(edit.KillFocus("0"));
  EXPECT_DOUBLE_EQ(edit.GetValue(), 12500);
  EXPECT_EQ(edit.GetText(), "12.5");
  EXPECT_FALSE(edit.ApplyText(""));
  EXPECT_DOUBLE_EQ(edit.GetValue(), 12500);
  EXPECT_TRUE(edit.ApplyText("12.5"));
  EXPECT_TRUE(edit.ApplyText(edit.GetDisplayText()));
  EXPECT_TRUE(edit.KillFocus("3"));
  EXPECT_DOUBLE_EQ(edit.GetValue(), 3000);
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "", "3"}));
}

TEST(UnitEditText, RotationCyclesTheGroupThenTheDisplayUnit)
{
  TUnitEditText edit = ForceEdit();
  edit.SetValue(12500);
  std::vector<std::string> shown;
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(edit.RotateUnit());
    shown.push_back(edit.GetText());
  }
  const std::vector<std::string> list = {"N", "gf", "daN", "tf", "lbf", "pf", "kN"};
  EXPECT_EQ(edit.GetRotationList(), list);
  EXPECT_EQ(shown.front(), "12500.00 N");
  EXPECT_EQ(shown[2], "1250.00 daN");
  EXPECT_EQ(shown[6], "12.50 kN");
  EXPECT_EQ(shown[7], "12500.00 N"); // and round again
  // The value does not change until the rotated text is read back.
  EXPECT_DOUBLE_EQ(edit.GetValue(), 12500);
  edit.KillFocus(shown[2]);
  EXPECT_DOUBLE_EQ(edit.GetValue(), 12500);
  EXPECT_EQ(edit.GetDisplayText(), "12.50 kN");
}

TEST(UnitEditText, NoRotationWithoutAUnitGroup)
{
  ScopedMessageRecorder messages;
  TUnitEditText edit; // no units
  EXPECT_FALSE(edit.RotateUnit());
  EXPECT_TRUE(edit.GetRotationList().empty());
  EXPECT_FALSE(edit.CanRotate());
  EXPECT_FALSE(edit.CanFormat());
}

TEST(UnitEditText, FunctionKeysFollowTheOptionsAndTheContextSwitch)
{
  TUnitEditText edit = ForceEdit();
  EXPECT_EQ(edit.KeyDown(2), TUnitEditText::keyUnitSettings);
  EXPECT_EQ(edit.KeyDown(3), TUnitEditText::keyFormat);
  EXPECT_EQ(edit.KeyDown(4), TUnitEditText::keyRotation);
  EXPECT_FALSE(edit.IsPending());
  EXPECT_EQ(edit.KeyDown(0), TUnitEditText::keyNone);
  EXPECT_TRUE(edit.IsPending());

  TUnitEditText off = ForceEdit();
  SetUnitEditContextSwitch(false);
  EXPECT_EQ(off.KeyDown(2), TUnitEditText::keyNone);
  EXPECT_EQ(off.KeyDown(3), TUnitEditText::keyNone);
  EXPECT_EQ(off.KeyDown(4), TUnitEditText::keyRotation); // F4 does not ask the switch
  SetUnitEditContextSwitch(true);
  EXPECT_TRUE(off.IsPending());

  TUnitEditText limited = ForceEdit();
  limited.SetOptions(TUnitEditText::optFormat);
  EXPECT_EQ(limited.KeyDown(4), TUnitEditText::keyNone);
  EXPECT_EQ(limited.KeyDown(2), TUnitEditText::keyNone);
  EXPECT_TRUE(limited.CanFormat());
  EXPECT_FALSE(limited.CanRotate());
  EXPECT_FALSE(limited.CanEditUnits());
}

TEST(UnitEditText, PendingTextIsAppliedBeforeTheFormatDialog)
{
  TUnitEditText edit = ForceEdit();
  edit.SetValue(1000);
  edit.SetTypedText("4 kN");
  edit.KeyDown(0);
  CNumString seen;
  EXPECT_TRUE(edit.EditFormat([&](CNumString& copy) {
    seen.Assign(copy);
    TNumFormat f = copy.GetFormat();
    f.decimals = 3;
    copy.SetFormat(f);
    copy.SetValue(copy.GetValue());
    return true;
  }));
  EXPECT_DOUBLE_EQ(seen.GetValue(), 4000); // the dialog saw the typed value
  EXPECT_FALSE(edit.IsPending());
  EXPECT_EQ(edit.GetText(), "4 kN");
  EXPECT_EQ(edit.GetDisplayText(), "4.000 kN");
  // Cancelled: nothing changes.
  EXPECT_FALSE(edit.EditFormat([](CNumString& copy) {
    copy.SetValue(1);
    return false;
  }));
  EXPECT_DOUBLE_EQ(edit.GetValue(), 4000);
}

} // namespace
