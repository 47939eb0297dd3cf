// Helpers shared by the solver's white-box tests.
#pragma once

#include <map>
#include <string>

#include "solver/elements/DenseMatrix.h"

namespace TarqTest {

// Blocks "name rows cols" followed by their rows, as written by the
// scripts in tests/data/solver.
std::map<std::string, Tarq::TMatrix> LoadMatrixFixtures(const std::string& fileName);

Tarq::TMatrix MakeMatrix(int rows, int cols, std::initializer_list<double> values);

// Largest absolute difference; infinity when the shapes differ.
double MaxDifference(const Tarq::TMatrix& a, const Tarq::TMatrix& b);
double MaxAbs(const Tarq::TMatrix& a);

} // namespace TarqTest
