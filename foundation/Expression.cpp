/*
 * Turns an arithmetic text into a tree of nodes and computes its value, as often as wanted for one
 * parse. Parse prepares the text and runs the parser, whose Next reads and checks one token at a
 * time while a chain of methods, one per level of precedence, builds the nodes. Errors are thrown
 * as codes, caught in Parse and reported through Fail. EvaluateTree then runs the tree and reads
 * the floating-point status flags to detect failed arithmetic. Variable nodes point into the
 * records of the expression, so the tree must go before the records do.
 */
#include "foundation/Expression.h"

#include <cfenv>
#include <cmath>
#include <cstring>

#include "foundation/NumberText.h"
#include "platform/core/MessageSink.h"

// Evaluation nodes of a parsed expression.
class TEvalNode {
public:
  virtual ~TEvalNode() = default;
  virtual double Evaluate() = 0;
};

namespace {

// The arc cosine of 0.5 is pi/3.
const double kPi = std::acos(0.5) * 3;

double DegToRad(double x)
{
  return x / 180 * kPi;
}
double RadToDeg(double x)
{
  return x * 180 / kPi;
}

using TFunction1 = double (*)(double);
using TFunction2 = double (*)(double, double);

struct TNamedFunction {
  const char* name;
  TFunction1 f;
};

// The functions that may be called by name; angles in degrees.
const TNamedFunction kFunctions[] = {
    {"ABS", [](double x) { return std::fabs(x); }},
    {"SQRT", [](double x) { return std::sqrt(x); }},
    {"SQR", [](double x) { return x * x; }},
    {"SIN", [](double x) { return std::sin(DegToRad(x)); }},
    {"COS", [](double x) { return std::cos(DegToRad(x)); }},
    {"TAN", [](double x) { return std::tan(DegToRad(x)); }},
    {"ASIN", [](double x) { return RadToDeg(std::asin(x)); }},
    {"ACOS", [](double x) { return RadToDeg(std::acos(x)); }},
    {"ATAN", [](double x) { return RadToDeg(std::atan(x)); }},
    {"LN", [](double x) { return std::log(x); }},
    {"LOG", [](double x) { return std::log10(x); }},
    {"EXP", [](double x) { return std::exp(x); }},
    {"HSIN", [](double x) { return std::sinh(DegToRad(x)); }},
    {"HCOS", [](double x) { return std::cosh(DegToRad(x)); }},
    {"HTAN", [](double x) { return std::tanh(DegToRad(x)); }},
    {"HASIN", [](double x) { return RadToDeg(std::log(x + std::sqrt(x * x + 1))); }},
    {"HACOS", [](double x) { return RadToDeg(std::log(x + std::sqrt(x * x - 1))); }},
    {"HATAN", [](double x) { return RadToDeg(0.5 * std::log((1 + x) / (1 - x))); }},
};

TFunction1 FindFunction(const std::string& name)
{
  for (const auto& f : kFunctions)
    if (name == f.name)
      return f.f;
  return nullptr;
}

class TConstNode : public TEvalNode {
public:
  explicit TConstNode(double v) : m_value(v) {}
  double Evaluate() override { return m_value; }

private:
  double m_value;
};

// Reads the record on every evaluation, so a changed value takes effect without parsing again. The
// callback is used only when a context is set too; otherwise the stored value counts.
class TVariableNode : public TEvalNode {
public:
  explicit TVariableNode(TExpression::TVariable* v) : m_var(v) {}
  double Evaluate() override
  {
    if (!m_var)
      return 0.0;
    if (m_var->context && m_var->callback)
      return m_var->callback(m_var->context, m_var->name, &m_var->flag);
    return m_var->value;
  }

private:
  TExpression::TVariable* m_var; // not owned
};

class TUniNode : public TEvalNode {
public:
  TUniNode(TFunction1 f, std::unique_ptr<TEvalNode> operand) : m_f(f), m_operand(std::move(operand)) {}
  double Evaluate() override { return m_f(m_operand->Evaluate()); }

private:
  TFunction1 m_f;
  std::unique_ptr<TEvalNode> m_operand;
};

class TBinNode : public TEvalNode {
public:
  TBinNode(TFunction2 f, std::unique_ptr<TEvalNode> left, std::unique_ptr<TEvalNode> right)
      : m_f(f), m_left(std::move(left)), m_right(std::move(right))
  {
  }
  double Evaluate() override
  {
    // The right operand runs first, which matters to variable callbacks with side effects.
    const double r = m_right->Evaluate();
    const double l = m_left->Evaluate();
    return m_f(l, r);
  }

private:
  TFunction2 m_f;
  std::unique_ptr<TEvalNode> m_left, m_right;
};

double Add(double a, double b)
{
  return a + b;
}
double Subtract(double a, double b)
{
  return a - b;
}
double Multiply(double a, double b)
{
  return a * b;
}
double Divide(double a, double b)
{
  return a / b;
}
double Power(double a, double b)
{
  // An exponent of zero or less goes through the reciprocal: 2 to the power -2 is 1 / 4, and an
  // exponent of 0 gives 1.
  return b > 0 ? std::pow(a, b) : 1.0 / std::pow(a, -b);
}
double Negate(double a)
{
  return -a;
}

// Makes the key for a variable: blanks at both ends go and a-z is raised, so " x " and "X" name
// the same record.
std::string Normalised(std::string_view name)
{
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  const size_t last = name.find_last_not_of(' ');
  std::string out(name.substr(first, last - first + 1));
  for (char& c : out)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool IsOneOf(char c, const char* set)
{
  // strchr also finds the terminator of the set, so a zero char has to be ruled out first.
  return c != '\0' && std::strchr(set, c) != nullptr;
}

// Parentheses nested deeper than this are refused, so that a hostile text
// cannot exhaust the stack.
constexpr int kMaxNesting = 256;

// Token types.
enum {
  ttOther = 0,
  ttOperator = 1,
  // A first guess from the initial letter; Next turns it into variable, pi or word.
  ttName = 2,
  ttVariable = 3,
  ttPi = 4,
  ttWord = 5,
  ttNumber = 6,
  ttDotNumber = 7,
  ttEnd = 8
};

} // namespace

// Recursive-descent parser over the prepared text (no blanks, upper case,
// "$" as end mark). Errors are raised as EParsingError values.
class TExpression::TParser {
public:
  TParser(TExpression& owner, std::string text) : m_owner(owner), m_text(std::move(text)) {}

  std::unique_ptr<TEvalNode> Run()
  {
    // The parsing methods expect their first token to be loaded already, and leave the one after
    // their part loaded in turn.
    Next();
    auto tree = Sum();
    // Whatever follows a complete expression ("PI(2)") is an error too.
    if (m_type != ttEnd || m_pos != m_text.size())
      throw peSyntax;
    return tree;
  }
  const std::string& Token() const { return m_token; }

private:
  void Next()
  {
    if (m_pos >= m_text.size()) {
      m_token.assign(1, '$');
      m_type = ttEnd;
      return;
    }
    const size_t start = m_pos;
    const char c = m_text[m_pos++];
    if (c == '$')
      m_type = ttEnd;
    else if (IsOneOf(c, "()*+-/^"))
      m_type = ttOperator;
    else if (c == '.')
      m_type = ttDotNumber;
    else if (c >= '0' && c <= '9')
      m_type = ttNumber;
    else if (c >= 'A' && c <= 'Z')
      m_type = ttName;
    else
      m_type = ttOther;

    if (m_type == ttName) {
      // A name runs to the next operator, digits and dots included: SIN30 is a single word, so a
      // function needs its parentheses. The loop has no bound of its own and relies on the final
      // "$" to stop.
      while (!IsOneOf(m_text[m_pos], "+-*/^()$"))
        ++m_pos;
      m_token = m_text.substr(start, m_pos - start);
      // Variables are looked up first, so one named PI or SIN hides the constant or the function.
      const auto it = m_owner.m_variables.find(m_token);
      if (it != m_owner.m_variables.end()) {
        m_type = ttVariable;
        m_variable = it->second.get();
      } else if (m_token == "PI") {
        m_type = ttPi;
      } else {
        m_type = ttWord;
      }
    } else if (m_type == ttNumber || m_type == ttDotNumber) {
      // "(" does not end a number; a sign right after "E" belongs to it.
      while (!IsOneOf(m_text[m_pos], "+-*/^)$") || (IsOneOf(m_text[m_pos], "+-") && m_text[m_pos - 1] == 'E'))
        ++m_pos;
      // As "(" does not stop the scan, 2(3) yields the token "2(3", which Atom then refuses as a
      // number.
      m_token = m_text.substr(start, m_pos - start);
      m_type = ttNumber;
    } else {
      m_token = std::string(1, c);
    }
    Check(c);
    m_previous = c;
  }

  // Compares the first character of a token with that of the token before, so that misplaced
  // operators get a precise error. A sign may follow the start or "(", but not an operator: 2*-3
  // raises peOperand, while 2*(-3) passes.
  void Check(char c)
  {
    if (c == '(' && ++m_depth > kMaxNesting)
      throw peSyntax;
    if (c == ')' && --m_depth < 0)
      throw peNoLeftParen;
    switch (m_previous) {
    case '$':
      if (c == '$')
        throw peEmpty;
      if (IsOneOf(c, ")*/^"))
        throw peOperand;
      break;
    case '(':
      if (IsOneOf(c, "$*/^"))
        throw peOperand;
      if (c == ')')
        throw peEmpty;
      break;
    case ')':
      if (!IsOneOf(c, "+-*/^)$"))
        throw peOperator;
      break;
    case '*':
    case '+':
    case '-':
    case '/':
    case '^':
      if (IsOneOf(c, "+-*/^)$"))
        throw peOperand;
      break;
    default:
      break;
    }
  }

  bool Is(char op) const { return m_type == ttOperator && m_token[0] == op; }

  using TLevel = std::unique_ptr<TEvalNode> (TParser::*)();

  // One left-associative level: operand { op operand }, with up to two
  // operators (a zero char for none).
  std::unique_ptr<TEvalNode> Chain(TLevel operand, char op1, TFunction2 f1, char op2, TFunction2 f2)
  {
    // What has been built so far becomes the left operand of the next node, so 8/4/2 is (8/4)/2 =
    // 1.
    auto node = (this->*operand)();
    while (Is(op1) || (op2 && Is(op2))) {
      const TFunction2 f = Is(op1) ? f1 : f2;
      Next();
      node = std::make_unique<TBinNode>(f, std::move(node), (this->*operand)());
    }
    return node;
  }

  std::unique_ptr<TEvalNode> Sum() { return Chain(&TParser::SignedTerm, '+', Add, '-', Subtract); }

  // A leading "-" negates the whole product: -2^2 is -4.
  std::unique_ptr<TEvalNode> SignedTerm()
  {
    if (Is('+')) {
      Next();
      return Product();
    }
    if (Is('-')) {
      Next();
      return std::make_unique<TUniNode>(Negate, Product());
    }
    return Product();
  }

  std::unique_ptr<TEvalNode> Product() { return Chain(&TParser::PowerTerm, '*', Multiply, '/', Divide); }

  // Left-associative too: 2^3^2 is (2^3)^2.
  std::unique_ptr<TEvalNode> PowerTerm() { return Chain(&TParser::Application, '^', Power, 0, nullptr); }

  std::unique_ptr<TEvalNode> Application()
  {
    if (m_type != ttWord)
      return Primary();
    // A function binds tighter than "^": SIN(30)^2 squares the sine and gives 0.25.
    const TFunction1 f = FindFunction(m_token);
    if (!f)
      throw peKeyword;
    Next();
    return std::make_unique<TUniNode>(f, Primary());
  }

  std::unique_ptr<TEvalNode> Primary()
  {
    if (!Is('('))
      return Atom();
    Next();
    auto node = Sum();
    if (!Is(')'))
      throw peNoRightParen;
    Next();
    return node;
  }

  std::unique_ptr<TEvalNode> Atom()
  {
    std::unique_ptr<TEvalNode> node;
    switch (m_type) {
    case ttVariable:
      node = std::make_unique<TVariableNode>(m_variable);
      break;
    case ttPi:
      node = std::make_unique<TConstNode>(kPi);
      break;
    case ttNumber: {
      // As "%lf%s": exactly one finite number and nothing after it.
      const char* end = nullptr;
      const double v = ReadCDouble(m_token.c_str(), &end);
      if (end == m_token.c_str() || *end != '\0' || !std::isfinite(v))
        throw peNumber;
      node = std::make_unique<TConstNode>(v);
      break;
    }
    case ttOperator:
      // A ")" arrives here when a function name has no argument, as in "(SIN)".
      throw Is(')') ? peNoArgument : peOperator;
    default:
      throw peSyntax;
    }
    Next();
    return node;
  }

  TExpression& m_owner;
  std::string m_text;
  size_t m_pos = 0;
  int m_depth = 0;
  std::string m_token;
  int m_type = ttOther;
  // Starting with the end mark lets Check treat the beginning of the text as a boundary, so "*2"
  // raises peOperand.
  char m_previous = '$';
  // Set by Next together with ttVariable and meaningful only for that token.
  TVariable* m_variable = nullptr;
};

TExpression::TExpression()
{
  AddVariable("X");
}

TExpression::~TExpression() = default;

int TExpression::AddVariable(std::string_view name, void* context, TVariableCallback callback)
{
  std::string key = Normalised(name);
  if (m_variables.count(key))
    return 0;
  // The map holds a pointer, so the record keeps its address while variables are added and parsed
  // trees can refer to it. A name already present keeps its record.
  auto var = std::make_unique<TVariable>();
  var->name = key;
  var->context = context;
  var->callback = callback;
  m_variables.emplace(std::move(key), std::move(var));
  return 1;
}

// Runs the callback under the same condition as a variable node does; an unknown name leaves value
// and flag as they were.
int TExpression::GetVariableValue(std::string_view name, double& value, int& flag)
{
  const auto it = m_variables.find(Normalised(name));
  if (it == m_variables.end())
    return 0;
  TVariable& var = *it->second;
  if (var.context && var.callback)
    value = var.callback(var.context, var.name, &var.flag);
  else
    value = var.value;
  flag = var.flag;
  return 1;
}

// X goes as well and must be added again before a text can use it.
void TExpression::RemoveAllVariables()
{
  m_tree.reset(); // its variable nodes refer to the records
  m_variables.clear();
}

std::string TExpression::ParsingErrorText(int code, const std::string& token)
{
  static const char* const kTexts[] = {
      "",
      "Espressione vuota",
      "Errore di sintassi",
      "Numero [%s] non valido",
      "Parola chiave [%s] non valida",
      "Argomento non presente tra parentesi",
      "Operatore non corretto",
      "Operando non corretto",
      "Manca parentesi destra",
      "Manca parentesi sinistra",
  };
  // The code is the index into kTexts, so the order of the texts must follow the error codes; a
  // code outside 1 to 9 reads as a syntax error.
  std::string text = code >= 1 && code <= 9 ? kTexts[code] : kTexts[peSyntax];
  const size_t at = text.find("%s");
  if (at != std::string::npos)
    text.replace(at, 2, token);
  return text;
}

// Silent mode suppresses only the message box; m_lastError is set either way.
void TExpression::Fail(const std::string& text)
{
  m_lastError = text;
  if (!m_silent)
    Platform::ShowMessage(text, Platform::MB_OK);
}

// Drops the old tree before parsing, so a refused text cannot be evaluated as its predecessor. " 2
// * sin( x )" is parsed as "2*SIN(X)$"; a text of blanks returns 0 with no error text.
int TExpression::Parse(std::string_view text)
{
  m_lastError.clear();
  std::string prepared;
  prepared.reserve(text.size() + 1);
  for (char c : text)
    if (c != ' ')
      prepared += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  m_tree.reset();
  if (prepared.empty())
    return 0;
  prepared += '$';

  // Declared outside the try block because the handler still asks it for the token that failed.
  TParser parser(*this, std::move(prepared));
  try {
    m_tree = parser.Run();
  } catch (EParsingError error) {
    m_tree.reset();
    Fail(ParsingErrorText(error, parser.Token()));
    return 0;
  }
  return m_tree ? 1 : 0;
}

int TExpression::EvaluateTree(double& value)
{
  value = 0.0;
  m_lastError.clear();
  if (!m_tree)
    return 0;
  // A flag left by earlier work elsewhere must not be taken for this one's.
  std::feclearexcept(FE_ALL_EXCEPT);
  const double result = m_tree->Evaluate();
  const int raised = std::fetestexcept(FE_ALL_EXCEPT);
  // The status word in the bits the messages are keyed to.
  const int status = (raised & FE_INEXACT ? 1 : 0) | (raised & FE_UNDERFLOW ? 2 : 0) |
                     (raised & FE_OVERFLOW ? 4 : 0) | (raised & FE_DIVBYZERO ? 8 : 0) |
                     (raised & FE_INVALID ? 16 : 0);
  const char* message = nullptr;
  // A text is tied to one flag raised alone; for other states only the result counts. 1/3 raises
  // just inexact, status 1, and passes as finite, while 1/(1/0) ends in a finite 0 but has status
  // 8 and fails.
  switch (status) {
  case 2:
    message = "Errore di underflow";
    break;
  case 4:
    message = "Errore di overflow";
    break;
  case 8:
    message = "Divisione per zero";
    break;
  case 16:
    message = "Numero non valido";
    break;
  default:
    if (!std::isfinite(result))
      message = "Numero non valido";
    break;
  }
  if (message) {
    std::feclearexcept(FE_ALL_EXCEPT);
    Fail(message);
    return 0;
  }
  value = result;
  return 1;
}

int TExpression::Evaluate(std::string_view text, double& value)
{
  // A failed parse leaves value as it was, whereas a failed evaluation sets it to 0.
  if (!Parse(text))
    return 0;
  return EvaluateTree(value);
}
