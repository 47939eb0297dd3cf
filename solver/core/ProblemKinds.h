// The analysis problems a caller attaches by kind number.
#pragma once

#include <memory>

namespace Tarq {

class TStaticProblem;

// 0 linear static, 1 steady field, 2 natural frequencies, 3 linear
// dynamics, 4 quasi-static, 5 transient heat; null for any other kind.
std::unique_ptr<TStaticProblem> CreateProblemOfKind(int kind);

} // namespace Tarq
