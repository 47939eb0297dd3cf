#include "solver/core/SubspaceIteration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "solver/core/Callbacks.h"
#include "solver/core/DiagnosticFiles.h"
#include "solver/core/SolMatrix.h"
#include "solver/core/SolSparseMatrix.h"
#include "solver/core/SparseSegments.h"
#include "solver/core/Trace.h"

namespace Tarq {

namespace {

// Position of (i, j) in the upper triangle stored row by row.
inline int Packed(int i, int j, int n)
{
  if (i > j)
    std::swap(i, j);
  return i * n - i * (i - 1) / 2 + (j - i);
}

void WritePacked(std::ostream& out, const std::vector<double>& m, int n)
{
  char item[32];
  for (int i = 0; i < n; ++i) {
    out << '\n';
    for (int j = 0; j < n; ++j) {
      std::snprintf(item, sizeof item, "%15.7e ", m[Packed(i, j, n)]);
      out << item;
    }
  }
  out << '\n';
}

bool Tracing()
{
  return GetOutputFunction() != nullptr;
}

void NotPositiveDefinite()
{
  PrintOut("\r\nMatrice non definita positiva");
}

// The packed upper triangle of xᵀ y, both n × q: one pass over the rows
// rather than a pass over both matrices per entry, which on a large model
// read them from memory q (q + 1) / 2 times. Each entry still sums its rows
// in order, so the values are those of the column dots.
void ProjectPacked(const TMatrix& x, const TMatrix& y, int q, std::vector<double>& packed)
{
  std::fill(packed.begin(), packed.end(), 0.0);
  for (int r = 0; r < x.Rows(); ++r) {
    const double* xr = x[r];
    const double* yr = y[r];
    for (int i = 0; i < q; ++i) {
      double* row = &packed[Packed(i, i, q)];
      const double xi = xr[i];
      for (int j = i; j < q; ++j)
        row[j - i] += xi * yr[j];
    }
  }
}

// Column c of x into v and back.
void TakeColumn(const TMatrix& x, int c, TVector& v)
{
  for (int r = 0; r < x.Rows(); ++r)
    v[r] = x(r, c);
}

void PutColumn(const TVector& v, TMatrix& x, int c)
{
  for (int r = 0; r < x.Rows(); ++r)
    x(r, c) = v[r];
}

TVector Sized(int n)
{
  TVector v;
  v.Resize(n);
  return v;
}

double Norm(const TVector& v)
{
  double sum = 0.0;
  for (int i = 0; i < v.Length(); ++i)
    sum += v[i] * v[i];
  return std::sqrt(sum);
}

// Ascending order of the eigenvalues, the columns of q following them; the
// diagonal of b (packed, may be null) follows too.
void SortAscending(TVector& lambda, TMatrix& q, std::vector<double>* b)
{
  const int n = lambda.Length();
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < n; ++i) {
      if (!(lambda[i] > lambda[i + 1]))
        continue;
      std::swap(lambda[i], lambda[i + 1]);
      if (b != nullptr)
        std::swap((*b)[Packed(i, i, n)], (*b)[Packed(i + 1, i + 1, n)]);
      for (int r = 0; r < q.Rows(); ++r)
        std::swap(q(r, i), q(r, i + 1));
      swapped = true;
    }
  }
}

// Both coupling ratios of the pair (j, k).
void Couplings(const std::vector<double>& a, const std::vector<double>& b, int n, int j, int k, double& ra,
               double& rb)
{
  const double ajk = a[Packed(j, k, n)], bjk = b[Packed(j, k, n)];
  ra = (ajk / a[Packed(j, j, n)]) * (ajk / a[Packed(k, k, n)]);
  rb = (bjk / b[Packed(j, j, n)]) * (bjk / b[Packed(k, k, n)]);
}

bool DiagonalRatios(const std::vector<double>& a, const std::vector<double>& b, int n, TVector& lambda)
{
  for (int i = 0; i < n; ++i) {
    const double aii = a[Packed(i, i, n)], bii = b[Packed(i, i, n)];
    if (!(aii > 0.0) || !(bii > 0.0)) {
      NotPositiveDefinite();
      return false;
    }
    lambda[i] = aii / bii;
  }
  return true;
}

} // namespace

bool GeneralizedJacobi(std::vector<double>& a, std::vector<double>& b, int n, TVector& lambda, TMatrix& q,
                       double tolerance, int sweepLimit, bool traceSweeps, std::ostream* dump)
{
  if (dump != nullptr) {
    WritePacked(*dump, a, n);
    WritePacked(*dump, b, n);
  }
  lambda.Resize(n);
  q.Resize(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      q(i, j) = i == j ? 1.0 : 0.0;
  if (!DiagonalRatios(a, b, n, lambda))
    return false;
  if (n == 1)
    return true;
  TVector previous(lambda);
  auto A = [&](int i, int j) -> double& { return a[Packed(i, j, n)]; };
  auto B = [&](int i, int j) -> double& { return b[Packed(i, j, n)]; };
  for (int sweep = 1;; ++sweep) {
    if (traceSweeps)
      PrintOut("\r\nIterazione di pulizia N.%d", sweep);
    const double threshold = std::pow(0.01, 2.0 * sweep);
    for (int j = 0; j + 1 < n; ++j)
      for (int k = j + 1; k < n; ++k) {
        double ra = 0.0, rb = 0.0;
        Couplings(a, b, n, j, k, ra, rb);
        if (!(ra > threshold) && !(rb > threshold))
          continue;
        const double akk = A(k, k) * B(j, k) - B(k, k) * A(j, k);
        const double ajj = A(j, j) * B(j, k) - B(j, j) * A(j, k);
        const double ab = A(j, j) * B(k, k) - A(k, k) * B(j, j);
        const double scale = A(k, k) * B(k, k);
        const double check = ((ab / scale) * (ab / scale) + 4.0 * (akk / scale) * (ajj / scale)) / 4.0;
        if (check < 0.0) {
          NotPositiveDefinite();
          return false;
        }
        const double root = scale * std::sqrt(check);
        const double d1 = ab / 2.0 + root, d2 = ab / 2.0 - root;
        const double den = std::fabs(d2) > std::fabs(d1) ? d2 : d1;
        double ca = 0.0, cg = 0.0;
        if (den == 0.0) {
          cg = -A(j, k) / A(k, k);
        } else {
          ca = akk / den;
          cg = -ajj / den;
        }
        for (int i = 0; i < n; ++i) {
          if (i == j || i == k)
            continue;
          const double aj = A(i, j), bj = B(i, j), ak = A(i, k), bk = B(i, k);
          A(i, j) = aj + cg * ak;
          B(i, j) = bj + cg * bk;
          A(i, k) = ak + ca * aj;
          B(i, k) = bk + ca * bj;
        }
        const double ak = A(k, k), bk = B(k, k);
        A(k, k) = ak + 2.0 * ca * A(j, k) + ca * ca * A(j, j);
        B(k, k) = bk + 2.0 * ca * B(j, k) + ca * ca * B(j, j);
        A(j, j) = A(j, j) + 2.0 * cg * A(j, k) + cg * cg * ak;
        B(j, j) = B(j, j) + 2.0 * cg * B(j, k) + cg * cg * bk;
        A(j, k) = 0.0;
        B(j, k) = 0.0;
        for (int i = 0; i < n; ++i) {
          const double xj = q(i, j), xk = q(i, k);
          q(i, j) = xj + cg * xk;
          q(i, k) = xk + ca * xj;
        }
      }
    if (!DiagonalRatios(a, b, n, lambda))
      return false;
    if (traceSweeps && Tracing()) {
      PrintOut("\r\nAutovalori\r\n");
      lambda.Print();
    }
    bool converged = true;
    for (int i = 0; i < n && converged; ++i)
      converged = std::fabs(lambda[i] - previous[i]) <= tolerance * previous[i];
    const double offTolerance = tolerance * tolerance;
    for (int j = 0; j + 1 < n && converged; ++j)
      for (int k = j + 1; k < n && converged; ++k) {
        double ra = 0.0, rb = 0.0;
        Couplings(a, b, n, j, k, ra, rb);
        converged = ra <= offTolerance && rb <= offTolerance;
      }
    if (converged) {
      for (int i = 0; i < n; ++i) {
        const double s = 1.0 / std::sqrt(B(i, i));
        for (int r = 0; r < n; ++r)
          q(r, i) *= s;
      }
      if (dump != nullptr) {
        *dump << "Autovalori\n";
        lambda.Write(*dump);
        *dump << "Autovettori\n";
        q.Write(*dump);
      }
      return true;
    }
    previous = lambda;
    if (sweep >= sweepLimit) {
      if (Tracing()) {
        PrintOut("\r\nRisultato finale:\r\n");
        lambda.Print();
        q.Print();
      }
      return false;
    }
  }
}

bool SubspaceIteration::Init(TSolMatrix* stiffness, TSolMatrix* mass, int wanted)
{
  m_stiffness = stiffness;
  m_mass = mass;
  m_wanted = wanted;
  m_order = stiffness != nullptr ? stiffness->GetOrder() : 0;
  m_subspace = std::min(2 * wanted, wanted + 8);
  m_iterations = 0;
  return true;
}

bool SubspaceIteration::Solve()
{
  if (m_stiffness == nullptr || m_mass == nullptr || m_wanted <= 0 || m_order == 0)
    return false;
  return m_subspace > m_order ? SolveSmall() : SolveSubspace();
}

bool SubspaceIteration::SolveSmall()
{
  const int n = m_order;
  std::vector<double> a(static_cast<size_t>(n * (n + 1) / 2)), b(a.size());
  // Symmetric matrices may keep either triangle.
  auto entry = [](const TSolMatrix& m, int i, int j) {
    double v = 0.0;
    return m.GetEntry(j, i, v) || m.GetEntry(i, j, v) ? v : 0.0;
  };
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      a[Packed(i, j, n)] = entry(*m_stiffness, i, j);
      b[Packed(i, j, n)] = entry(*m_mass, i, j);
    }
  TDiagnosticFile dump;
  dump.Open("matrix2.txt");
  if (!GeneralizedJacobi(a, b, n, m_eigenvalues, m_vectors, 1e-12, 12, false,
                         dump.is_open() ? &dump : nullptr))
    return false;
  SortAscending(m_eigenvalues, m_vectors, nullptr);
  if (Tracing()) {
    PrintOut("\r\n Autovalori");
    m_eigenvalues.Print();
    PrintOut("\r\n Autovettori");
    m_vectors.Print();
  }
  return true;
}

bool SubspaceIteration::StartingVectors()
{
  const int n = m_order, q = m_subspace;
  if (m_mass->IsDiagonal()) {
    int positive = 0;
    for (int i = 0; i < n; ++i) {
      double v = 0.0;
      if (m_mass->GetEntry(i, i, v) && v > 0.0)
        ++positive;
    }
    if (q >= positive) {
      PrintOut("\r\nSTOP: m_nIV > g.d.l. della massa");
      return false;
    }
  }
  m_vectors.Resize(n, q);
  std::vector<double> ratio(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    double m = 0.0, k = 0.0;
    m_mass->GetEntry(i, i, m);
    m_stiffness->GetEntry(i, i, k);
    m_vectors(i, 0) = m;
    // Multiplier rows have no stiffness of their own: never a start.
    ratio[i] = k != 0.0 ? m / k : 0.0;
    for (int c = 1; c < q; ++c)
      m_vectors(i, c) = 0.0;
  }
  if (!m_stiffness->Factorize())
    return false;
  // Unit vectors at the freedoms of largest mass over stiffness, one per
  // column, searched in a window that moves up by n/q each time.
  const int step = n / q;
  for (int t = 1; t < q; ++t) {
    const int limit = n - t * step;
    double best = 0.0;
    int row = 0;
    for (int i = 0; i < limit; ++i)
      if (ratio[i] >= best) {
        best = ratio[i];
        row = i;
      }
    for (int i = std::max(limit, 0); i < n; ++i)
      if (ratio[i] > best) {
        best = ratio[i];
        row = i;
      }
    m_vectors(row, t) = 1.0;
    ratio[row] = 0.0;
  }
  // A pseudo-random part in the last column reaches what the others miss.
  const double pi = 3.0 * std::acos(0.5);
  double rho = 0.5;
  for (int i = 0; i < n; ++i) {
    rho = std::pow(pi + rho, 7.0);
    rho -= std::trunc(rho);
    m_vectors(i, q - 1) += rho;
  }
  return true;
}

bool SubspaceIteration::SolveSubspace()
{
  const int n = m_order, q = m_subspace, p = m_wanted;
  m_dump.Open("matrix3.txt");
  std::ostream* dump = m_dump.is_open() ? &m_dump : nullptr;
  m_eigenvalues.Resize(q);
  if (!StartingVectors())
    return false;
  const bool tracing = Tracing();
  std::vector<double> ar(static_cast<size_t>(q * (q + 1) / 2)), br(ar.size());
  TMatrix solved(n, q), projected, moved(n, q);
  TVector column = Sized(n), product = Sized(n), errors = Sized(q);
  bool finalPass = false, converged = false;
  for (int k = 1; k <= m_limit || finalPass; ++k) {
    m_iterations = k;
    PrintOut("\r\nIterazione %d", k);
    if (dump != nullptr) {
      *dump << "\r\nIterazione " << k << "\nSpazio R\n";
      m_vectors.Write(*dump);
    }
    // Projection of K: x̄ = K⁻¹ x, AR = x̄ᵀ x (= x̄ᵀ K x̄); all columns in
    // one solve with the factors.
    solved.Assign(m_vectors);
    if (!m_stiffness->SolveMatrix(solved))
      return false;
    ProjectPacked(solved, m_vectors, q, ar);
    // Projection of M: BR = x̄ᵀ M x̄; the products are the next vectors,
    // except in the final pass, which keeps x̄ for the eigenvectors.
    for (int i = 0; i < q; ++i) {
      TakeColumn(solved, i, column);
      m_mass->MultiplyVector(column, product);
      PutColumn(product, moved, i);
    }
    ProjectPacked(moved, solved, q, br);
    if (dump != nullptr) {
      *dump << "A-prj";
      WritePacked(*dump, ar, q);
      *dump << "B-prj";
      WritePacked(*dump, br, q);
    }
    if (m_printProjections) {
      PrintOut("\r\nProiezione di A (Matrice AR)");
      PrintOut("\r\nProiezione di B (Matrice BR)");
    }
    {
      TDiagnosticFile jacobiDump;
      jacobiDump.Open("matrix.txt");
      // A Jacobi run that does not converge leaves a usable rotation: the
      // iteration goes on with it.
      GeneralizedJacobi(ar, br, q, m_eigenvalues, projected, 1e-8, 12, tracing,
                        jacobiDump.is_open() ? &jacobiDump : nullptr);
    }
    SortAscending(m_eigenvalues, projected, &br);
    PrintOut("\r\n Autovalori di AR - LAMBDA*BR");
    if (dump != nullptr) {
      *dump << "Autovalori prj\n";
      m_eigenvalues.Write(*dump);
      *dump << "Autovettori prj\n";
      projected.Write(*dump);
    }
    // X := X Q, from the products or, in the final pass, from x̄.
    const TMatrix& basis = finalPass ? solved : moved;
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < q; ++c) {
        double sum = 0.0;
        for (int s = 0; s < q; ++s)
          sum += basis(r, s) * projected(s, c);
        m_vectors(r, c) = sum;
      }
    for (int j = 0; j < q; ++j) {
      double sum = 0.0;
      for (int c = 0; c < q; ++c)
        sum += projected(j, c) * projected(j, c);
      const double l2 = m_eigenvalues[j] * m_eigenvalues[j];
      errors[j] = std::sqrt(std::max(sum - l2, 1e-24 * l2) / l2);
    }
    if (finalPass) {
      converged = true;
      break;
    }
    PrintOut("\r\nErrore degli autovalori");
    if (dump != nullptr) {
      *dump << "Errore degli autovalori\n";
      errors.Write(*dump);
    }
    bool within = true;
    for (int j = 0; j < p && within; ++j)
      within = errors[j] <= m_tolerance;
    // Convergence met in the last allowed iteration still gets its final
    // pass, which turns the iteration vectors into eigenvectors.
    finalPass = within;
  }
  if (!converged) {
    PrintOut("** Raggiunto il numero massimo di iterazioni");
    return false;
  }
  if (tracing) {
    PrintOut("\r\nAutovalori finali");
    m_eigenvalues.Print();
    PrintOut("\r\n\r\nAutovettori finali");
    m_vectors.Print();
  }
  if (dump != nullptr) {
    *dump << "Autovalori finali\n";
    m_eigenvalues.Write(*dump);
    *dump << "Autovettori finali\n";
    m_vectors.Write(*dump);
  }
  ComputeErrorMeasures();
  if (tracing) {
    PrintOut("\r\nMisura dell'errore negli autovalori");
    m_measures.Print();
  }
  m_dump.Finish();
  m_errors = errors;
  return !m_sturmCheck || CheckSturmSequence();
}

int SubspaceIteration::CountEigenvaluesBelow(double shift) const
{
  const auto* stiffness = dynamic_cast<const TSolSparseMatrix*>(m_stiffness);
  if (stiffness == nullptr || m_mass == nullptr || m_mass->GetOrder() != m_order)
    return -1;
  // A mass entry outside the stiffness's pattern would be lost.
  if (const auto* mass = dynamic_cast<const TSolSparseMatrix*>(m_mass)) {
    const SparseSegments& m = mass->GetSegments();
    for (int e = 0; e < m.Order(); ++e)
      for (int p = m.Start(e); p < m.End(e); ++p) {
        double stored = 0.0;
        if (m.Value(p) != 0.0 && !stiffness->GetEntry(m.Index(p), e, stored))
          return -1;
      }
  }
  TSolSparseMatrix shifted;
  shifted.CopyPatternFrom(stiffness);
  const SparseSegments& k = stiffness->GetSegments();
  for (int e = 0; e < k.Order(); ++e)
    for (int p = k.Start(e); p < k.End(e); ++p) {
      const int row = k.Index(p);
      double m = 0.0;
      if (!m_mass->GetEntry(row, e, m))
        m_mass->GetEntry(e, row, m);
      if (double* entry = shifted.GetEntryPointer(row, e))
        *entry = k.Value(p) - shift * m;
    }
  // By Sylvester's law the factors of K − σ M have as many negative pivots
  // as the pair has eigenvalues below σ.
  return shifted.Factorize() ? shifted.GetNegativePivotCount() : -1;
}

bool SubspaceIteration::CheckSturmSequence()
{
  const int q = m_subspace;
  m_sturmShift = 0.0;
  m_sturmExpected = m_sturmCount = -1;
  // Every eigenvalue is bracketed within 1 %; those whose brackets overlap
  // form a cluster, which a shift must not cut.
  std::vector<double> upper(static_cast<size_t>(q)), lower(static_cast<size_t>(q));
  for (int i = 0; i < q; ++i) {
    upper[i] = 1.01 * m_eigenvalues[i];
    lower[i] = 0.99 * m_eigenvalues[i];
  }
  int converged = 0;
  for (int i = 0; i < q && i < m_errors.Length(); ++i)
    if (m_errors[i] < m_tolerance)
      ++converged;
  if (converged == 0) {
    PrintOut("\r\n**Errore: nessun autovalore trovato");
    return false;
  }
  std::vector<double> bounds;
  std::vector<int> members;
  for (int i = 0; i < converged; ++i) {
    if (i == 0 || !(upper[i - 1] > lower[i])) {
      bounds.push_back(upper[i]);
      members.push_back(1);
    } else {
      bounds.back() = upper[i];
      ++members.back();
    }
  }
  // The eigenvalues past the converged ones that still overlap the last
  // cluster lie below its bound too.
  for (int i = converged; i < q && upper[i - 1] > lower[i]; ++i) {
    bounds.back() = upper[i];
    ++members.back();
  }
  const int clusters = static_cast<int>(bounds.size());
  TVector boundValues = Sized(clusters), memberCounts = Sized(clusters), below = Sized(clusters);
  int accumulated = 0;
  for (int c = 0; c < clusters; ++c) {
    accumulated += members[c];
    boundValues[c] = bounds[c];
    memberCounts[c] = members[c];
    below[c] = accumulated;
  }
  if (Tracing()) {
    PrintOut("\r\nLimiti superiori degli autovalori");
    boundValues.Print();
    PrintOut("\r\nNumero di autovalori in ogni gruppo");
    memberCounts.Print();
    PrintOut("\r\nNumero di autovalori minore dei limiti");
    below.Print();
  }
  // The shift closes the cluster that brings the count to the converged
  // eigenvalues: the last one.
  m_sturmShift = bounds.back();
  m_sturmExpected = accumulated;
  PrintOut("\r\nControllo applicato allo Shift della matrice %.6e", m_sturmShift);
  m_sturmCount = CountEigenvaluesBelow(m_sturmShift);
  if (m_sturmCount < 0) {
    PrintOut("\r\nMatrice traslata non fattorizzabile");
    return false;
  }
  if (m_sturmCount == m_sturmExpected) {
    PrintOut("\r\nTrovati i %d autovalori minori", m_sturmCount);
    return true;
  }
  PrintOut("\r\nMancano %d autovalori", m_sturmCount - m_sturmExpected);
  return false;
}

void SubspaceIteration::ComputeErrorMeasures()
{
  const int n = m_order, q = m_subspace;
  m_measures.Resize(q);
  TVector phi = Sized(n), a = Sized(n), b = Sized(n);
  for (int i = 0; i < q; ++i) {
    m_measures[i] = 0.0;
    if (i >= m_wanted)
      continue;
    TakeColumn(m_vectors, i, phi);
    m_stiffness->MultiplyVector(phi, a);
    m_mass->MultiplyVector(phi, b);
    const double norm = Norm(a);
    for (int r = 0; r < n; ++r)
      b[r] = a[r] - m_eigenvalues[i] * b[r];
    m_measures[i] = norm > 0.0 ? Norm(b) / norm : 0.0;
  }
}

} // namespace Tarq
