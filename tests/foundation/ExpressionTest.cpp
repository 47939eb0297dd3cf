/*
 * Checks the arithmetic evaluator TExpression from text to number, along with the Italian messages
 * it gives on failure. Two parameterised suites run tables of good and bad texts, and single tests
 * cover blank input, floating-point flags, callback variables and nesting depth. A
 * ScopedMessageRecorder in each test collects the messages shown, so a test can tell a silent
 * failure from a reported one. Evaluate returns 1 or 0 and delivers the number through its second
 * argument; Parse and EvaluateTree split that work into two steps.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

#include "foundation/Expression.h"
#include "platform/core/MessageSink.h"

namespace {

using Platform::ScopedMessageRecorder;

const double kPi = 3.14159265358979323846;

struct ValueCase {
  const char* text;
  double value;
};

class ExpressionValue : public testing::TestWithParam<ValueCase> {};

// The table also fixes the grammar. Powers group from the left, so 2^3^2 is 8^2 = 64, and a
// leading sign applies after the power, so -2^2 is -4. The name x is known without being added and
// counts as 0. A number too small for a double, 1E-400, is accepted as 0, while 1E400 is an error
// in the other table.
TEST_P(ExpressionValue, EvaluatesWithoutMessage)
{
  const ValueCase& c = GetParam();
  ScopedMessageRecorder messages;
  TExpression e;
  double value = -1;
  ASSERT_EQ(e.Evaluate(c.text, value), 1) << c.text;
  // The tolerance is relative above 1 and absolute below it: 2.5e-10 for an expected 250, 1e-12
  // for an expected 0.5.
  EXPECT_NEAR(value, c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << c.text;
  EXPECT_TRUE(messages.sink.entries.empty()) << c.text;
}

// Trigonometry is in degrees; the hyperbolic functions take degrees too and
// their inverses answer degrees.
INSTANTIATE_TEST_SUITE_P(
    Expression, ExpressionValue,
    testing::Values(ValueCase{"SIN(30)", 0.5}, ValueCase{"cos(60)", 0.5}, ValueCase{"TAN(45)", 1},
                    ValueCase{"ATAN(1)", 45}, ValueCase{"ASIN(1)", 90}, ValueCase{"ACOS(0)", 90},
                    ValueCase{"2*PI", 2 * kPi}, ValueCase{"x^2", 0}, ValueCase{"1+2*3", 7},
                    ValueCase{"(1+2)*3", 9}, ValueCase{"2^3^2", 64}, ValueCase{"-2^2", -4},
                    ValueCase{"-2*3", -6}, ValueCase{"+4/2", 2}, ValueCase{"8/2/2", 2},
                    ValueCase{"10-4-3", 3}, ValueCase{"2^(-1)", 0.5}, ValueCase{"4^0.5", 2},
                    ValueCase{"2^0", 1}, ValueCase{"1E-3*1000", 1}, ValueCase{"2.5e+2", 250},
                    ValueCase{".5*4", 2}, ValueCase{"SQRT(3^2+4^2)", 5}, ValueCase{"SQR(3)", 9},
                    ValueCase{"ABS(-2.5)", 2.5}, ValueCase{"LN(EXP(2))", 2}, ValueCase{"LOG(1000)", 3},
                    ValueCase{"SQRT(16)^2", 16}, ValueCase{"HSIN(180/PI)", std::sinh(1.0)},
                    ValueCase{"HCOS(0)", 1}, ValueCase{"HTAN(180/PI)", std::tanh(1.0)},
                    ValueCase{"HASIN(1)", std::asinh(1.0) * 180 / kPi},
                    ValueCase{"HACOS(2)", std::acosh(2.0) * 180 / kPi},
                    ValueCase{"HATAN(0.5)", std::atanh(0.5) * 180 / kPi}, ValueCase{"  1 + 1  ", 2},
                    ValueCase{"((((2))))", 2}, ValueCase{"1E-400", 0}),
    [](const testing::TestParamInfo<ValueCase>& info) { return "case" + std::to_string(info.index); });

struct ErrorCase {
  const char* text;
  const char* message;
};

class ExpressionError : public testing::TestWithParam<ErrorCase> {};

// Each bad text goes through two evaluators that share one recorder: the first must show exactly
// one message, the silent one must add none.
TEST_P(ExpressionError, ShowsTheItalianMessage)
{
  const ErrorCase& c = GetParam();
  ScopedMessageRecorder messages;
  TExpression e;
  double value = -1;
  EXPECT_EQ(e.Evaluate(c.text, value), 0) << c.text;
  // Stops the test when the count is wrong, because the next lines index entries[0].
  ASSERT_EQ(messages.sink.entries.size(), 1u) << c.text;
  EXPECT_EQ(messages.sink.entries[0].text, c.message) << c.text;
  EXPECT_EQ(messages.sink.entries[0].type, Platform::MB_OK);

  // Silent: the same failure, kept for the caller instead of shown; a
  // success afterwards clears it.
  TExpression quiet;
  quiet.SetSilent(true);
  value = -1;
  EXPECT_EQ(quiet.Evaluate(c.text, value), 0) << c.text;
  EXPECT_EQ(quiet.LastError(), c.message) << c.text;
  // Still the one entry left by the first evaluator.
  EXPECT_EQ(messages.sink.entries.size(), 1u) << c.text;
  EXPECT_EQ(quiet.Evaluate("1+1", value), 1);
  EXPECT_TRUE(quiet.LastError().empty());
}

// A sign is accepted at the start of a text or after an opening parenthesis, but not after an
// operator: 2^(-1) gives 0.5 and 2^-1 is a wrong operand. A number token runs on over characters
// that do not belong to it, so 2&3 is reported whole. 0/0 and an overflow such as 1E300*1E300 give
// the invalid number message, not the division one.
INSTANTIATE_TEST_SUITE_P(
    Expression, ExpressionError,
    testing::Values(ErrorCase{"()", "Espressione vuota"}, ErrorCase{"2^-1", "Operando non corretto"},
                    ErrorCase{"*2", "Operando non corretto"}, ErrorCase{"2+*3", "Operando non corretto"},
                    ErrorCase{"(*2)", "Operando non corretto"},
                    ErrorCase{"FOO(2)", "Parola chiave [FOO] non valida"},
                    ErrorCase{"(1+2", "Manca parentesi destra"},
                    ErrorCase{"1+2)", "Manca parentesi sinistra"}, ErrorCase{")", "Manca parentesi sinistra"},
                    ErrorCase{"1.2.3", "Numero [1.2.3] non valido"},
                    ErrorCase{"1E400", "Numero [1E400] non valido"},
                    ErrorCase{"(1)2", "Operatore non corretto"}, ErrorCase{"&3", "Errore di sintassi"},
                    ErrorCase{"2&3", "Numero [2&3] non valido"}, ErrorCase{"PI(2)", "Errore di sintassi"},
                    ErrorCase{"1/0", "Divisione per zero"}, ErrorCase{"0/0", "Numero non valido"},
                    ErrorCase{"SQRT(-1)", "Numero non valido"}, ErrorCase{"LN(-1)", "Numero non valido"},
                    ErrorCase{"1E300*1E300", "Numero non valido"}, ErrorCase{"SIN", "Errore di sintassi"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return "case" + std::to_string(info.index); });

// A blank text returns 0 just as an error does, so the return value alone does not tell the two
// apart; only the missing message does.
TEST(Expression, BlankTextsAnswerZeroSilently)
{
  ScopedMessageRecorder messages;
  TExpression e;
  double value = 7;
  EXPECT_EQ(e.Evaluate("", value), 0);
  EXPECT_EQ(e.Evaluate("   ", value), 0);
  EXPECT_TRUE(messages.sink.entries.empty());
  // With no expression to work on, EvaluateTree also returns 0, and value ends at 0 rather than
  // keeping its 7.
  EXPECT_EQ(e.EvaluateTree(value), 0);
  EXPECT_EQ(value, 0);
}

TEST(Expression, EvaluationErrorGivesZero)
{
  ScopedMessageRecorder messages;
  TExpression e;
  double value = 7;
  EXPECT_EQ(e.Evaluate("1/0", value), 0);
  EXPECT_EQ(value, 0);
}

// Floating-point exception flags are sticky: they stay raised until someone clears them. An
// evaluator that tested them without clearing them first would blame the plain text 2 for a
// division done elsewhere.
TEST(Expression, StaleFloatingPointFlagsAreNotReported)
{
  // A division by zero done elsewhere before the evaluation.
  volatile double zero = 0.0;
  // The volatile operands force the division to happen at run time; folded by the compiler, it
  // might raise no flag.
  volatile double inf = 1.0 / zero;
  (void)inf;
  std::feraiseexcept(FE_INVALID | FE_OVERFLOW);
  ASSERT_TRUE(std::fetestexcept(FE_DIVBYZERO));

  ScopedMessageRecorder messages;
  TExpression e;
  double value = 0;
  EXPECT_EQ(e.Evaluate("2", value), 1);
  EXPECT_EQ(value, 2);
  EXPECT_TRUE(messages.sink.entries.empty());

  // And after a reported error the next evaluation starts clean as well.
  EXPECT_EQ(e.Evaluate("1/0", value), 0);
  EXPECT_EQ(e.Evaluate("SIN(30)", value), 1);
  EXPECT_NEAR(value, 0.5, 1e-15);
  // The only message comes from 1/0; SIN(30) after it added none.
  EXPECT_EQ(messages.sink.entries.size(), 1u);
}

struct Radius {
  double value;
  int calls = 0;
};

// The evaluator hands back the context given to AddVariable and passes the name in its normalised
// form, so comparing with the capital R is enough even when the text says r.
double RadiusValue(void* context, const std::string& name, int* flag)
{
  // Valid only because the variable was registered with the address of a Radius.
  auto* r = static_cast<Radius*>(context);
  ++r->calls;
  *flag = name == "R" ? 1 : 0;
  return r->value;
}

TEST(Expression, VariablesByCallback)
{
  ScopedMessageRecorder messages;
  // Registered by address below, so it must outlive the evaluations that use it, and later changes
  // to its value are seen.
  Radius radius{3};
  TExpression e;
  EXPECT_EQ(e.AddVariable(" r ", &radius, RadiusValue), 1);
  EXPECT_EQ(e.AddVariable("R"), 0); // found under its normalised name
  double value = 0;
  EXPECT_EQ(e.Evaluate("R^2", value), 1);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(e.Evaluate("-R^2", value), 1);
  EXPECT_EQ(value, -9);
  EXPECT_EQ(e.Evaluate("2*PI*r", value), 1);
  EXPECT_NEAR(value, 6 * kPi, 1e-12);

  // Starts at a value that neither lookup gives, so the 1 and the -1 below must really have been
  // written.
  int flag = -5;
  EXPECT_EQ(e.GetVariableValue("r", value, flag), 1);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(flag, 1);
  // A name without a callback is still found: the call returns 1 with value 0 and flag -1. An
  // unknown name such as Q returns 0.
  EXPECT_EQ(e.GetVariableValue("x", value, flag), 1);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(e.GetVariableValue("Q", value, flag), 0);

  // A parsed tree follows the callback's current value.
  ASSERT_EQ(e.Parse("R+1"), 1);
  radius.value = 10;
  EXPECT_EQ(e.EvaluateTree(value), 1);
  EXPECT_EQ(value, 11);

  // Without variables the names are keywords no more.
  e.RemoveAllVariables();
  EXPECT_EQ(e.EvaluateTree(value), 0); // the tree went with them
  EXPECT_EQ(e.Evaluate("R", value), 0);
  EXPECT_EQ(messages.sink.entries.back().text, "Parola chiave [R] non valida");
}

// Parentheses nested 100000 deep must end in one ordinary syntax error instead of exhausting the
// stack, while 200 levels must still work. A change to the depth limit has to stay between these
// two.
TEST(Expression, DeepNestingIsRefusedNotRecursedWithoutEnd)
{
  ScopedMessageRecorder messages;
  TExpression e;
  double value;
  const std::string text = std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_EQ(e.Evaluate(text, value), 0);
  ASSERT_EQ(messages.sink.entries.size(), 1u);
  EXPECT_EQ(messages.sink.entries[0].text, "Errore di sintassi");
  const std::string ok = std::string(200, '(') + "1" + std::string(200, ')');
  EXPECT_EQ(e.Evaluate(ok, value), 1);
  EXPECT_EQ(value, 1);
}

} // namespace
