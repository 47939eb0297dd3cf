// What the calculator's fields take: typed texts read in the field's own
// unit, or refused with the field's name, what was typed and what it
// accepts.
#include <gtest/gtest.h>

#include "platform/core/MessageSink.h"
#include "slab/InputLimits.h"
#include "slab/SlabCatalogues.h"

namespace {

// Runs tables of typed texts through ReadTypedInput and compares the outcome flag and the whole
// refusal text. An empty expected refusal marks a text that must be taken, so one column settles
// both outcomes. The first test keeps to one length field and varies the text and display unit;
// the second varies the field and the standard, then tries loads in two units.
TEST(InputLimits, TypedTextsAreReadInTheFieldsUnitOrRefusedByName)
{
  // Declared ahead of the reads so that it records through all of them; the check after the loop
  // relies on that.
  Platform::ScopedMessageRecorder messages; // the expression parser must stay silent
  const TUnitsType metre("m"), millimetre("mm"), inch("in");
  // Shared by the millimetre rows only: the hint states the limits in the display unit, so the
  // inch rows spell out their own.
  const std::string mm = "\nEnter a length from 30 mm to 1000 mm.";
  const struct {
    const char* typed;
    // Refers to the units above rather than copying them, so they must outlive the table.
    const TUnitsType& display;
    // Refused rows hold 0 here, which is not compared. Near a limit the limit itself is expected:
    // 39.4 in is 1.00076 m but reads as 1.0, while 1.19 in, inside the range, stays 0.030226.
    double metres;       // when taken
    std::string refusal; // else
  } cases[] = {
      {"76.2", millimetre, 0.0762, {}},
      {"0.0762 m", millimetre, 0.0762, {}},
      {"3 in", millimetre, 0.0762, {}},
      {"2*38.1", millimetre, 0.0762, {}},
      {"3", inch, 0.0762, {}},
      // Metres typed where millimetres are asked: the field's unit said.
      {"0.0762", millimetre, 0,
       "Conc. Min. thickness (t): \"0.0762\" is not accepted. It is 0.0762 mm, outside the plausible range." +
           mm},
      {"12 m", millimetre, 0,
       "Conc. Min. thickness (t): \"12 m\" is not accepted. It is 12000 mm, outside the plausible range." +
           mm},
      {"0.0762", inch, 0,
       "Conc. Min. thickness (t): \"0.0762\" is not accepted. It is 0.0762 in, outside the plausible range."
       "\nEnter a length from 1.2 in to 38 in."},
      // 30 mm shows 1.18 in: typed back, the number stands for 30 mm.
      {"1.18", inch, 0.03, {}},
      {"1.18 in", millimetre, 0.03, {}},
      {"1.19", inch, 1.19 * 0.0254, {}},
      {"1.17", inch, 0,
       "Conc. Min. thickness (t): \"1.17\" is not accepted. It is 1.17 in, outside the plausible range."
       "\nEnter a length from 1.2 in to 38 in."},
      {"1", inch, 0,
       "Conc. Min. thickness (t): \"1\" is not accepted. It is 1 in, outside the plausible range."
       "\nEnter a length from 1.2 in to 38 in."},
      {"29.9", millimetre, 0,
       "Conc. Min. thickness (t): \"29.9\" is not accepted. It is 29.9 mm, outside the plausible range." +
           mm},
      {"39.4", inch, 1.0, {}},
      // A decimal comma where it can be nothing else.
      {"62,5", millimetre, 0.0625, {}},
      {"1,5 in", millimetre, 0.0381, {}},
      {"0,125 m", millimetre, 0.125, {}},
      {"1,250", millimetre, 0,
       "Conc. Min. thickness (t): \"1,250\" is not a number. The decimal sign is the point, as in 12.5." + mm},
      {"1,000.5", millimetre, 0,
       "Conc. Min. thickness (t): \"1,000.5\" is not a number. The decimal sign is the point, as in 12.5." +
           mm},
      {"10 kN", millimetre, 0, "Conc. Min. thickness (t): \"10 kN\" is a force, not a length." + mm},
      {"ABC", millimetre, 0, "Conc. Min. thickness (t): \"ABC\" is not a number." + mm},
      {"1/0", millimetre, 0, "Conc. Min. thickness (t): \"1/0\" is not a number." + mm},
      {"  ", millimetre, 0, "Conc. Min. thickness (t) is empty." + mm},
      {"0", millimetre, 0,
       "Conc. Min. thickness (t): \"0\" is not accepted. The value must be greater than zero." + mm},
      {"-50", millimetre, 0,
       "Conc. Min. thickness (t): \"-50\" is not accepted. The value must be greater than zero." + mm},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // The result comes back in metres; the display unit applies to bare numbers and to the
    // refusal's wording. So "3" shown in inches and "3 in" shown in millimetres both give 0.0762.
    const TOrvnTypedInput read =
        ReadTypedInput(EOrvnInput::TopThickness, kStandardEC2, c.typed, metre, c.display);
    EXPECT_EQ(read.ok, c.refusal.empty());
    EXPECT_EQ(read.refusal, c.refusal);
    if (read.ok) {
      // The tolerance is far below the 0.000028 m between 1.18 in and 30 mm, so a plain conversion
      // would fail that row.
      EXPECT_NEAR(read.value, c.metres, 1e-12);
    }
  }
  EXPECT_TRUE(messages.sink.entries.empty());
}

// Counts take whole numbers only; plain numbers no unit; loads refuse
// zero; a name follows the standard.
TEST(InputLimits, CountsNumbersAndNamesOfTheStandard)
{
  const TUnitsType none;
  const struct {
    EOrvnInput input;
    int standard;
    const char* typed;
    // The Greek letter's two UTF-8 bytes stand in a literal of their own: a "c" straight after
    // \xB3 would be read as another hex digit.
    std::string refusal; // empty when taken
  } cases[] = {
      {EOrvnInput::GridCols, kStandardEC2, "10", {}},
      {EOrvnInput::GridCols, kStandardEC2, "12",
       "Nx: \"12\" is not accepted. It is outside the plausible range.\nEnter a whole number from 1 to 10."},
      {EOrvnInput::GridRows, kStandardEC2, "2.5",
       "Ny: \"2.5\" is not a whole number.\nEnter a whole number from 1 to 10."},
      {EOrvnInput::ConcreteGamma, kStandardEC2, "1.5 m",
       "\xCE\xB3"
       "c: \"1.5 m\" is a length, not a number.\nEnter a number from 1 to 5."},
      {EOrvnInput::ConcreteGamma, kStandardCSA, "0.5",
       "F.S. flex.: \"0.5\" is not accepted. It is outside the plausible range.\nEnter a number from 1 to "
       "5."},
      {EOrvnInput::Friction, kStandardEC2, "0", {}},
      {EOrvnInput::Friction, kStandardEC2, "-1",
       "Subgrade friction: \"-1\" is not accepted. The value must not be negative.\nEnter a number from 0 to "
       "5."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // These quantities carry no unit, so the same empty unit serves for result and display.
    const TOrvnTypedInput read = ReadTypedInput(c.input, c.standard, c.typed, none, none);
    EXPECT_EQ(read.ok, c.refusal.empty());
    EXPECT_EQ(read.refusal, c.refusal);
  }
  // Unlike the friction above, which takes 0, a load must exceed it.
  const TOrvnTypedInput load =
      ReadTypedInput(EOrvnInput::LegLoad, kStandardEC2, "0", TUnitsType("N"), TUnitsType("kN"));
  EXPECT_EQ(load.refusal, "Leg load: \"0\" is not accepted. The value must be greater than zero."
                          "\nEnter a force greater than zero, at most 2000 kN.");
  const TOrvnTypedInput pounds =
      ReadTypedInput(EOrvnInput::LegLoad, kStandardCSA, "1000", TUnitsType("N"), TUnitsType("lbf"));
  // Stops here if the text was refused, as the value would then mean nothing.
  ASSERT_TRUE(pounds.ok);
  // A bare 1000 is taken as lbf and returned in N, at 4.44829644 N each. The tolerance tells this
  // from the usual 4.4482216, which would give 4448.2216.
  EXPECT_NEAR(pounds.value, 4448.29644, 1e-6); // the program's pound-force
}

} // namespace
