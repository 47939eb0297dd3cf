// The plate and brick result queries turn the point values of the element
// records into what a caller asks for (global axes, principal values and
// strength invariants; at the points, as the element mean, at the nodes),
// and TSmoothResult averages plate results over all plates at the nodes.
//
// A symmetric tensor is carried as six doubles xx, yy, zz, xy, xz, yz.
#pragma once

#include <cstddef>
#include <vector>

namespace Tarq {

class TFemElement;
class TFemModel;
class TFemResultsManager;
class TMatrix;
class TPlateResult;

constexpr int kPrincipalQuantities = 7;
// The most points and values a valid record of a plate or brick holds,
// and so the most rows and values a query writes per row.
constexpr int kMaxResultPoints = 27;
constexpr int kMaxResultValues = 8;

// T = A S Aᵀ: a tensor given in local axes into global axes, A being the
// 3 x 3 rotation (row-major) whose columns are the local axes in global
// components.
void RotateTensorToGlobal(const double* axes, const double* local, double* global);
// The rotation part of a plate's frame (columns: its local axes), from the
// shape its element type uses or, when it has not been prepared, from the
// shape of its node count; identity when neither gives one.
void GetPlateAxes(TFemElement& plate, double* axes);

// (first and second in-plane principal values, angle of the first
// principal direction from x in degrees, von Mises, Tresca, Mohr-Coulomb,
// Drucker-Prager) of a plate tensor.
void PlatePrincipalQuantities(const double* tensor, double frictionDegrees, double cohesion, double* out);
// (the three principal values, largest first, von Mises, Tresca,
// Mohr-Coulomb, Drucker-Prager) of a solid tensor.
void BrickPrincipalQuantities(const double* tensor, double frictionDegrees, double cohesion, double* out);

// Nodal smoothing of plate results: every plate's values extrapolated to
// its nodes, summed and averaged at each node over the plates that share
// it. The selection (case, type, sub-type, surface, component) of the
// last computation is remembered.
// Sums of `width` values a node over `counts` plates each into averages;
// then each node tied to a plate's side takes the values of the side there
// (between its ends'). Nodes of no plate keep their sums.
void AverageAtNodes(const TFemModel* model, double* sums, const int* counts, std::size_t nodes,
                    std::size_t width);

class TSmoothResult {
public:
  TSmoothResult(TFemResultsManager* manager, int mode);
  virtual ~TSmoothResult();
  TSmoothResult(const TSmoothResult&) = delete;
  TSmoothResult& operator=(const TSmoothResult&) = delete;

  // Component -1 smooths whole rows, any other one that value alone.
  bool Compute(int kase, int type, int component, int subType, int surface);
  // The smoothed rows of the plate's nodes, in its node order.
  void GetPlateValues(int plate, int kase, int type, int component, int subType, int surface, int& nodes,
                      int& valuesPerNode, double* values);
  // Smooths point values computed elsewhere: one matrix (points x values)
  // for every plate of the model.
  bool SmoothMatrices(const std::vector<TMatrix>& matrices, int kase, int type, int component, int subType,
                      int surface);

  int ValuesPerNode() const { return m_valuesPerNode; }
  // The plate's mean (kind 1) as the last whole-row smoothing of this
  // selection on this block evaluated it; false when none holds it.
  bool GetPlateMean(const TPlateResult* block, int plate, int kase, int type, int subType, int surface,
                    int& points, int& valuesPerPoint, int* codes, double* values) const;

private:
  bool IsSelected(int kase, int type, int component, int subType, int surface) const;
  // Whole rows of this selection, whatever its component, are held.
  bool HoldsRowsOf(int kase, int type, int subType, int surface) const;
  void Remember(int kase, int type, int component, int subType, int surface);
  void Reset(int nodes);
  void AddPlateRows(const TFemElement& plate, int rows, int valuesPerRow, const double* values,
                    int component);
  void Average();

  TFemResultsManager* m_manager;
  int m_mode;
  int m_spare = 0;
  int m_case = -1;
  int m_type = -1;
  int m_subType = -1;
  int m_surface = -1;
  int m_component = -1;
  int m_valuesPerNode = 0;
  // m_sums holds rows of m_rowWidth values (Compute), not m_valuesPerNode.
  bool m_wholeRows = false;
  int m_rowWidth = 0;
  std::vector<int> m_counts;
  std::vector<double> m_sums;
  // Every plate's mean of that case: its width, values and codes.
  bool m_holdsMeans = false;
  const TPlateResult* m_meanBlock = nullptr;
  std::vector<int> m_meanWidths;
  std::vector<double> m_means;
  std::vector<int> m_meanCodes;
};

} // namespace Tarq
