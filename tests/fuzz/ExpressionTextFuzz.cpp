// Arithmetic expressions as users type them in numeric fields.
#include <cstdint>
#include <string_view>

#include "foundation/Expression.h"
#include "fuzz/QuietMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzCheck::QuietMessages quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TExpression expression;
  expression.AddVariable("L");
  double value = 0;
  if (expression.Parse(text) == 1)
    expression.EvaluateTree(value);
  // A second parse on the same object replaces the first tree.
  expression.Evaluate(text, value);
  return 0;
}
