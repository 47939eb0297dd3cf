// Arithmetic expressions typed in place of numbers: "2*PI*R",
// "SQRT(A^2+B^2)", "SIN(30)". Angles are in degrees. Named variables take
// their values from a callback of the caller. Syntax and evaluation errors
// are shown to the user (Italian message boxes) and make the call answer 0.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

class TEvalNode;

class TExpression {
public:
  // Value of a variable: called with the caller's context, the variable's
  // name and its flag (which the callback may update).
  using TVariableCallback = double (*)(void* context, const std::string& name, int* flag);

  // Syntax errors of Parse.
  enum EParsingError {
    peEmpty = 1,        // "Espressione vuota"
    peSyntax = 2,       // "Errore di sintassi"
    peNumber = 3,       // "Numero [%s] non valido"
    peKeyword = 4,      // "Parola chiave [%s] non valida"
    peNoArgument = 5,   // "Argomento non presente tra parentesi"
    peOperator = 6,     // "Operatore non corretto"
    peOperand = 7,      // "Operando non corretto"
    peNoRightParen = 8, // "Manca parentesi destra"
    peNoLeftParen = 9,  // "Manca parentesi sinistra"
  };

  // Every expression knows the variable "X" (value 0, no callback).
  TExpression();
  virtual ~TExpression();
  TExpression(const TExpression&) = delete;
  TExpression& operator=(const TExpression&) = delete;

  // Adds a variable; the name is trimmed and upper-cased. 0 when a variable
  // of that name exists.
  int AddVariable(std::string_view name, void* context = nullptr, TVariableCallback callback = nullptr);
  // The value and flag of a variable (through its callback when it has a
  // context and a callback); 0 for an unknown name.
  int GetVariableValue(std::string_view name, double& value, int& flag);
  // Deletes every variable (and the parsed tree, which refers to them).
  void RemoveAllVariables();

  // Parses the text into a tree; 1 on success. A text of blanks answers 0
  // without a message; a syntax error is shown and answers 0.
  int Parse(std::string_view text);
  // Evaluates the tree; 0 (value 0) without a tree or on an evaluation
  // error ("Divisione per zero", "Numero non valido", ...), which is shown.
  int EvaluateTree(double& value);
  // Parse, then EvaluateTree.
  int Evaluate(std::string_view text, double& value);

  // Silent: errors are kept (LastError) instead of shown, so that a caller
  // evaluating many formulas can report a failure once.
  void SetSilent(bool silent) { m_silent = silent; }
  // The text of the last syntax or evaluation error; empty after a success.
  const std::string& LastError() const { return m_lastError; }

  // The text of a syntax error, with [%s] replaced by `token`.
  static std::string ParsingErrorText(int code, const std::string& token);

  struct TVariable {
    std::string name;
    double value = 0.0;
    TVariableCallback callback = nullptr;
    void* context = nullptr;
    int flag = -1;
  };

private:
  class TParser;
  friend class TParser;

  std::map<std::string, std::unique_ptr<TVariable>> m_variables;
  std::unique_ptr<TEvalNode> m_tree;
  bool m_silent = false;
  std::string m_lastError;

  void Fail(const std::string& text);
};
