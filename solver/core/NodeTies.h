// Nodes tied to the side of a plate they stand on: a corner of smaller
// plates in the middle of a larger plate's side (a hanging node) follows
// that side as the larger plate moves, so that a locally refined mesh stays
// whole. The linear static problem eliminates a tied node's freedoms as it
// assembles the system: the equations stay positive definite and no
// multiplier row is added.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace Tarq {

class TFemModel;
class TFemTimeSchema;
class TGraphElement;
class TGraphLink;
class TMatrix;
class TSolSparseMatrix;

// `node` follows the straight side from `first` to `second`.
struct TFemNodeTie {
  int node = -1;
  int first = -1;
  int second = -1;
};

// Where a point stands along the side from a to b (0 at a, 1 at b); false
// unless it lies on the side strictly between its ends, the side is level
// (the plates bend out of the XY plane) and has a length.
bool FindTieParameter(const double* a, const double* b, const double* p, double& t);

// Where a tie's node stands along its side in the model (as
// FindTieParameter); false when a node is missing or the tie no longer holds.
bool FindTieParameter(const TFemModel& model, const TFemNodeTie& tie, double& t);

// The six freedoms (DX, DY, DZ, RX, RY, RZ) of a point at t along the
// side, in terms of the twelve of its ends (a's six, then b's): the plate
// side's own shape. Translations in the plane and the turn about Z vary
// linearly; the deflection is the cubic that the ends' deflections and
// slopes along the side fix, the slope across the side varies linearly.
void TieCoefficients(const double* a, const double* b, double t, double (&c)[6][12]);

// What a new tie is judged against: the plates at each node, each node's
// part in the ties and the nodes that links name. Built when first asked
// after the nodes, plates or links change (Invalidate), and kept up to date
// as ties are added, so that judging a tie takes a time that does not grow
// with the number of ties.
class TTieIndex {
public:
  void Invalidate() { m_valid = false; }
  // The answer of the tie export for a new tie: 0, 7 for a node the model
  // does not hold, 25 for a tie that cannot hold (an end repeated, a node
  // not on the side, a side no plate has, a node that is not a corner of
  // the plates it belongs to or belongs to a plate with the side, a node
  // tied already, an end tied, a tied node used as an end, a node a link
  // names).
  int CheckNewTie(const TFemModel& model, int node, int first, int second);
  // Records a tie the model has taken.
  void Added(const TFemNodeTie& tie);
  // Whether a tie's node is the node.
  bool IsTied(const TFemModel& model, int node);
  // The plate rules of a tie alone: the side is a plate's, between two of
  // its corners; the node belongs to no plate with that side and is a
  // corner of every plate it belongs to, one at least.
  bool OnPlateSide(const TFemModel& model, const TFemNodeTie& tie);

private:
  enum Role : char { kNone = 0, kTied = 1, kEnd = 2, kLinked = 4 };
  void Build(const TFemModel& model);
  char RoleOf(int node) const
  {
    return node < static_cast<int>(m_role.size()) ? m_role[node] : static_cast<char>(kNone);
  }

  bool m_valid = false;
  // The plates at node v: m_plates[m_firstPlate[v] .. m_firstPlate[v + 1]).
  std::vector<int> m_firstPlate;
  std::vector<int> m_plates;
  std::vector<char> m_role;
};

// The ties of a numbered model as equations: each free equation of a tied
// node is a combination of free equations of its side's ends.
class TTieElimination {
public:
  // False (with the solver's error report) when a tie no longer holds: a
  // node gone, moved off its side since it was tied, or its side no longer
  // a plate's; or when a link names a tied node. A held freedom whose
  // side's expression names only held freedoms of the ends holds as its
  // side does; one whose side moves holds the side there: its expression
  // is kept at nought by taking one more free freedom of the ends away:
  // never one that a multiplier row (a link, an enforced value) names, as
  // that row would then name freedoms outside its pattern. False when every
  // such freedom is named by one.
  bool Build(const TFemModel& model, int freeCount, const TFemTimeSchema* scheme,
             const TGraphLink* links = nullptr);
  bool Empty() const { return m_tied.empty(); }
  // Every node a tied node shares an element with, and the tied node's
  // ends, become neighbours of the ends: the entries the elimination
  // writes are then in the pattern.
  static void JoinTiedNodes(const TFemModel& model, TGraphElement& graph);
  // After Build, the same for the ends' freedoms taken away by held
  // freedoms of tied nodes: nothing when there is none.
  void JoinHeldEnds(TGraphElement& graph) const;
  // K := Tᵀ K T and f := Tᵀ f, with each tied equation left holding 1 on
  // its diagonal and nought elsewhere. False when an entry the elimination
  // needs is not in the pattern.
  bool Fold(TSolSparseMatrix& system, TMatrix& loads) const;
  // f := Tᵀ f alone, for loads formed after the matrix was folded.
  void FoldLoads(TMatrix& loads) const;
  // The tied equations' values from their ends' in every column.
  void Expand(TMatrix& solution) const;
  // The node forces of a column (every equation's row, held ones at their
  // number's magnitude) as the supports meet them: what a tied node's free
  // freedoms take is passed to its side's ends, and what a held freedom of
  // a tied node holds its side with is added to that freedom's reaction
  // (and taken from the held ends its side's value names). Free freedoms
  // of the ends are then in balance, as in a mesh without ties.
  void GatherReactions(TMatrix& forces, int column) const;

  struct Term {
    int equation;
    double coefficient;
  };

private:
  // Takes away an end freedom for each held row (kept at nought), written
  // into the expressions (with the node each belongs to) and into m_named.
  bool EliminateHeld(const TFemModel& model, const TFemTimeSchema* scheme, const TGraphLink* links,
                     std::vector<std::vector<Term>>& held, const std::vector<TFemNodeTie>& heldTies,
                     std::vector<std::vector<Term>>& expressions, std::vector<int>& owners);

  // Rows of terms (equation or node-force row, coefficient) stored together.
  struct Rows {
    std::vector<int> first{0};
    std::vector<Term> terms;
    void Add(const std::vector<Term>& row)
    {
      terms.insert(terms.end(), row.begin(), row.end());
      first.push_back(static_cast<int>(terms.size()));
    }
    const Term* Begin(std::size_t r) const { return terms.data() + first[r]; }
    const Term* End(std::size_t r) const { return terms.data() + first[r + 1]; }
  };

  // Tied equations, and for each the range of its terms.
  std::vector<int> m_tied;
  std::vector<int> m_firstTerm;
  std::vector<Term> m_terms;
  // For every free equation, its position in m_tied or -1.
  std::vector<int> m_slot;
  // With freedoms taken away for held ones: each node with tied equations
  // and the nodes those are expressed in.
  std::unordered_map<int, std::vector<int>> m_named;

  // For the reactions. The first m_own.first.size() - 1 tied equations'
  // side values over every end freedom with a row (held ones too).
  Rows m_own;
  // Each held row: its freedom's node-force row, the terms of its held end
  // freedoms; and, in the order taken, each row as it was reduced (free
  // equations only) with its pivot, and which held rows it combines.
  std::vector<int> m_heldReaction;
  Rows m_heldEnds;
  std::vector<Term> m_pivots;
  Rows m_reduced;
  Rows m_combines;
};

} // namespace Tarq
