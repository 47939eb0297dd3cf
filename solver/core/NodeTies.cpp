#include "solver/core/NodeTies.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "solver/core/ApiErrors.h"
#include "solver/core/Callbacks.h"
#include "solver/core/ElementGraph.h"
#include "solver/core/Failures.h"
#include "solver/core/FemModel.h"
#include "solver/core/ProblemSteps.h"
#include "solver/core/SolSparseMatrix.h"
#include "solver/core/Trace.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeAttributes.h"

namespace Tarq {

namespace {

// How far off its side, or off level, a point may stand, against the
// side's length: coordinates computed as the side's midpoint are off by
// round-off only.
constexpr double kOffSide = 1e-7;

bool Position(const TFemModel& model, int node, double (&p)[3])
{
  if (node < 0 || node >= static_cast<int>(model.nodes.size()) || !model.nodes[node])
    return false;
  const TFemNode& n = *model.nodes[node];
  p[0] = n.x;
  p[1] = n.y;
  p[2] = n.z;
  return true;
}

bool NodeTieHolds(const TFemModel& model, const TFemNodeTie& tie, double& t, double (&a)[3], double (&b)[3])
{
  double p[3];
  return Position(model, tie.first, a) && Position(model, tie.second, b) && Position(model, tie.node, p) &&
         FindTieParameter(a, b, p, t);
}

} // namespace

bool FindTieParameter(const double* a, const double* b, const double* p, double& t)
{
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (!(length2 > 0) || !std::isfinite(length2))
    return false;
  const double length = std::sqrt(length2);
  if (!(std::fabs(d[2]) <= kOffSide * length))
    return false;
  const double q[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  t = (q[0] * d[0] + q[1] * d[1] + q[2] * d[2]) / length2;
  double off2 = 0;
  for (int k = 0; k < 3; ++k) {
    const double r = q[k] - t * d[k];
    off2 += r * r;
  }
  return std::sqrt(off2) <= kOffSide * length && t > kOffSide && t < 1 - kOffSide;
}

void TieCoefficients(const double* a, const double* b, double t, double (&c)[6][12])
{
  for (auto& row : c)
    std::fill(std::begin(row), std::end(row), 0.0);
  const double dx = b[0] - a[0], dy = b[1] - a[1];
  const double length = std::hypot(dx, dy);
  const double sx = dx / length, sy = dy / length;
  // Hermite cubic along the side and its derivative (over t).
  const double t2 = t * t, t3 = t2 * t;
  const double h[4] = {1 - 3 * t2 + 2 * t3, t - 2 * t2 + t3, 3 * t2 - 2 * t3, t3 - t2};
  const double dh[4] = {6 * t2 - 6 * t, 1 - 4 * t + 3 * t2, 6 * t - 6 * t2, 3 * t2 - 2 * t};
  const double linear[2] = {1 - t, t};
  for (int end = 0; end < 2; ++end) {
    const int o = 6 * end;
    for (int f : {kDX, kDY, kRZ})
      c[f][o + f] = linear[end];
    // The slope along the side of an end: g = dw/ds = sy·RX - sx·RY.
    const double value = h[2 * end], slope = h[2 * end + 1] * length;
    c[kDZ][o + kDZ] = value;
    c[kDZ][o + kRX] = slope * sy;
    c[kDZ][o + kRY] = -slope * sx;
    // The slope along the side at t, and the turn about the side (the slope
    // across it), linear.
    const double g[3] = {dh[2 * end] / length, dh[2 * end + 1] * sy, -dh[2 * end + 1] * sx};
    const double across[3] = {0, linear[end] * sx, linear[end] * sy};
    // RX = across·sx + g·sy, RY = across·sy - g·sx.
    for (int k = 0; k < 3; ++k) {
      const int column = o + (k == 0 ? kDZ : k == 1 ? kRX : kRY);
      c[kRX][column] = across[k] * sx + g[k] * sy;
      c[kRY][column] = across[k] * sy - g[k] * sx;
    }
  }
}

bool FindTieParameter(const TFemModel& model, const TFemNodeTie& tie, double& t)
{
  double a[3], b[3];
  return NodeTieHolds(model, tie, t, a, b);
}

// The corners of a plate: the first three of three or six nodes, the first
// four of four, eight or nine.
int CornerCount(const TFemElement& plate)
{
  const size_t n = plate.nodes.size();
  return n == 3 || n == 6 ? 3 : n == 4 || n == 8 || n == 9 ? 4 : 0;
}

void TTieIndex::Build(const TFemModel& model)
{
  const size_t count = model.nodes.size();
  m_firstPlate.assign(count + 1, 0);
  auto eachNode = [&](auto&& visit) {
    for (int p = 0; p < static_cast<int>(model.plates.size()); ++p)
      if (const TFemPlate* plate = model.plates[p].get())
        for (int n : plate->nodes)
          if (n >= 0 && n < static_cast<int>(count))
            visit(n, p);
  };
  eachNode([&](int n, int) { ++m_firstPlate[static_cast<size_t>(n) + 1]; });
  for (size_t v = 0; v < count; ++v)
    m_firstPlate[v + 1] += m_firstPlate[v];
  m_plates.assign(static_cast<size_t>(m_firstPlate[count]), -1);
  std::vector<int> next(m_firstPlate.begin(), m_firstPlate.end() - 1);
  // A plate naming a node twice lists itself twice: harmless.
  eachNode([&](int n, int p) { m_plates[static_cast<size_t>(next[n]++)] = p; });
  m_role.assign(count, kNone);
  auto mark = [&](int n, char role) {
    if (n >= 0 && n < static_cast<int>(count))
      m_role[n] = static_cast<char>(m_role[n] | role);
  };
  for (const TFemNodeTie& tie : model.ties) {
    mark(tie.node, kTied);
    mark(tie.first, kEnd);
    mark(tie.second, kEnd);
  }
  for (const auto& link : model.links) {
    if (const auto* ms = dynamic_cast<const TFemMasterSlave*>(link.get())) {
      mark(ms->masterNode, kLinked);
      mark(ms->slaveNode, kLinked);
    } else if (const auto* pinned = dynamic_cast<const TFemPinnedLink*>(link.get())) {
      mark(pinned->firstNode, kLinked);
      mark(pinned->secondNode, kLinked);
    } else if (link) {
      for (const ConstraintEquation& e : link->equations) {
        mark(e.primaryNode, kLinked);
        for (const ConstraintTerm& term : e.terms)
          mark(term.node, kLinked);
      }
    }
  }
  m_valid = true;
}

bool TTieIndex::OnPlateSide(const TFemModel& model, const TFemNodeTie& tie)
{
  if (!m_valid)
    Build(model);
  const int count = static_cast<int>(m_role.size());
  if (tie.node < 0 || tie.node >= count || tie.first < 0 || tie.first >= count)
    return false;
  auto plateAt = [&](int p) -> const TFemPlate* {
    return p >= 0 && p < static_cast<int>(model.plates.size()) ? model.plates[p].get() : nullptr;
  };
  bool side = false;
  for (int k = m_firstPlate[tie.first]; k < m_firstPlate[tie.first + 1]; ++k) {
    const TFemPlate* plate = plateAt(m_plates[k]);
    if (plate == nullptr)
      continue;
    const int corners = CornerCount(*plate);
    bool hasSide = false;
    for (int c = 0; c < corners; ++c) {
      const int a = plate->nodes[c], b = plate->nodes[(c + 1) % corners];
      hasSide = hasSide || (a == tie.first && b == tie.second) || (a == tie.second && b == tie.first);
    }
    if (!hasSide)
      continue;
    side = true;
    // The plate across: the node must stand free of it.
    if (std::find(plate->nodes.begin(), plate->nodes.end(), tie.node) != plate->nodes.end())
      return false;
  }
  if (!side)
    return false;
  // The plates beside: the node is one of their corners.
  bool beside = false;
  for (int k = m_firstPlate[tie.node]; k < m_firstPlate[tie.node + 1]; ++k) {
    const TFemPlate* plate = plateAt(m_plates[k]);
    if (plate == nullptr)
      continue;
    const auto corners = plate->nodes.begin() + CornerCount(*plate);
    if (std::find(plate->nodes.begin(), corners, tie.node) == corners)
      return false;
    beside = true;
  }
  return beside;
}

int TTieIndex::CheckNewTie(const TFemModel& model, int node, int first, int second)
{
  const int count = static_cast<int>(model.nodes.size());
  for (int n : {node, first, second})
    if (n < 0 || n >= count)
      return kErrEntityIndex;
  if (node == first || node == second || first == second)
    return kErrNodeTie;
  double t = 0, a[3], b[3];
  if (!NodeTieHolds(model, {node, first, second}, t, a, b))
    return kErrNodeTie;
  if (!m_valid || static_cast<int>(m_role.size()) != count)
    Build(model);
  // One level: a tied node is nobody's end, an end is tied to nothing. A
  // link naming the node would bind freedoms the tie takes.
  if (RoleOf(node) != kNone || (RoleOf(first) & kTied) != 0 || (RoleOf(second) & kTied) != 0)
    return kErrNodeTie;
  if (!OnPlateSide(model, {node, first, second}))
    return kErrNodeTie;
  return kOk;
}

void TTieIndex::Added(const TFemNodeTie& tie)
{
  const int count = static_cast<int>(m_role.size());
  if (!m_valid || tie.node >= count || tie.first >= count || tie.second >= count)
    return Invalidate();
  m_role[tie.node] = static_cast<char>(m_role[tie.node] | kTied);
  m_role[tie.first] = static_cast<char>(m_role[tie.first] | kEnd);
  m_role[tie.second] = static_cast<char>(m_role[tie.second] | kEnd);
}

bool TTieIndex::IsTied(const TFemModel& model, int node)
{
  if (!m_valid || m_role.size() != model.nodes.size())
    Build(model);
  return (RoleOf(node) & kTied) != 0;
}

namespace {

void ReportTie(int reason, const char* text, const TFemNodeTie& tie)
{
  STarqFailure data = EntityFailure(reason, kNodeEntity, tie.node);
  data.ends[0] = tie.first;
  data.ends[1] = tie.second;
  std::string line;
  FormatString(line, text, tie.node + 1, tie.first + 1, tie.second + 1);
  ReportFailure(data, {}, "%s", line.c_str());
}

// Whether a constraint row (an enforced value, a restraint in axes of its
// own) names a freedom of the node.
bool HasConstraintRow(int node)
{
  return !ForAttributesOf(kNodeEntity, node, kConstraintPass, [](TFemAttribute* a) {
    const auto* freedom = dynamic_cast<const TFemNodeFreedom*>(a);
    return freedom == nullptr || freedom->Constraint() == nullptr;
  });
}

} // namespace

bool TTieElimination::Build(const TFemModel& model, int freeCount, const TFemTimeSchema* scheme,
                            const TGraphLink* links)
{
  m_tied.clear();
  m_firstTerm.assign(1, 0);
  m_terms.clear();
  m_slot.clear();
  m_own = Rows();
  m_heldReaction.clear();
  m_heldEnds = Rows();
  m_pivots.clear();
  m_reduced = Rows();
  m_combines = Rows();
  if (model.ties.empty())
    return true;
  m_slot.assign(static_cast<size_t>(freeCount), -1);
  auto free = [&](int e) { return e >= 0 && e < freeCount; };
  std::vector<char> tiedNode(model.nodes.size(), 0);
  for (const TFemNodeTie& tie : model.ties)
    if (tie.node >= 0 && tie.node < static_cast<int>(tiedNode.size()))
      tiedNode[tie.node] = 1;
  auto tied = [&](int n) { return n >= 0 && n < static_cast<int>(tiedNode.size()) && tiedNode[n]; };
  // A link's equations name the tied node's own freedoms, which the
  // elimination takes away.
  for (const auto& link : model.links)
    for (size_t k = 0; link && k < link->equations.size(); ++k) {
      const ConstraintEquation& e = link->equations[k];
      bool named = tied(e.primaryNode);
      for (const ConstraintTerm& term : e.terms)
        named = named || tied(term.node);
      if (named) {
        ReportFailure(EntityFailure(ModelAPI_FailureLinkOnTie, kLinkFailureEntity, link->index), {},
                      "\r\nLink %d su un nodo legato.", link->index + 1);
        return false;
      }
    }
  TTieIndex index;
  // Held freedoms of tied nodes whose sides move: each holds a combination
  // of its ends' free freedoms at nought.
  std::vector<std::vector<Term>> held;
  std::vector<TFemNodeTie> heldTies;
  std::vector<std::vector<Term>> expressions;
  std::vector<int> owners;
  for (const TFemNodeTie& tie : model.ties) {
    double t = 0, a[3], b[3];
    if (!NodeTieHolds(model, tie, t, a, b)) {
      ReportTie(ModelAPI_FailureTieOffSide, "\r\nNodo %d non sul lato dei nodi %d e %d.", tie);
      return false;
    }
    if (!index.OnPlateSide(model, tie)) {
      ReportTie(ModelAPI_FailureTieNoSide,
                "\r\nNodo %d legato ai nodi %d e %d, che non sono gli estremi del lato di una piastra.", tie);
      return false;
    }
    if (HasConstraintRow(tie.node)) {
      ReportTie(ModelAPI_FailureTieConstrained,
                "\r\nNodo %d legato al lato dei nodi %d e %d con uno spostamento imposto o un vincolo in "
                "assi propri.",
                tie);
      return false;
    }
    double c[6][12];
    TieCoefficients(a, b, t, c);
    const TFemNode* ends[2] = {model.nodes[tie.first].get(), model.nodes[tie.second].get()};
    const TFemNode& node = *model.nodes[tie.node];
    for (int f = kDX; f <= kRZ; ++f) {
      const int e = node.GetEquation(f, 0, scheme);
      if (e == kNoEquation || (free(e) && m_slot[e] >= 0))
        continue;
      // The side's value over its free end freedoms, and over the held
      // ones (by their node-force rows) for the reactions.
      std::vector<Term> terms, heldEnds;
      for (int column = 0; column < 12; ++column) {
        const int q = ends[column / 6]->GetEquation(column % 6, 0, scheme);
        if (c[f][column] == 0.0 || q == kNoEquation)
          continue;
        // A held end freedom stands still.
        if (free(q))
          terms.push_back({q, c[f][column]});
        else
          heldEnds.push_back({std::abs(q), c[f][column]});
      }
      if (!free(e)) {
        // A held freedom whose side holds still too holds by itself.
        if (!terms.empty()) {
          held.push_back(std::move(terms));
          heldTies.push_back(tie);
          m_heldReaction.push_back(std::abs(e));
          m_heldEnds.Add(heldEnds);
        }
        continue;
      }
      m_slot[e] = static_cast<int>(m_tied.size());
      m_tied.push_back(e);
      std::vector<Term> all = terms;
      all.insert(all.end(), heldEnds.begin(), heldEnds.end());
      m_own.Add(all);
      expressions.push_back(std::move(terms));
      owners.push_back(tie.node);
    }
  }
  if (!EliminateHeld(model, scheme, links, held, heldTies, expressions, owners))
    return false;
  for (const std::vector<Term>& terms : expressions) {
    m_terms.insert(m_terms.end(), terms.begin(), terms.end());
    m_firstTerm.push_back(static_cast<int>(m_terms.size()));
  }
  return true;
}

namespace {

using Term = TTieElimination::Term;

// a += factor b, terms of one equation merged, those that cancel dropped.
void Merge(std::vector<Term>& a, double factor, const std::vector<Term>& b)
{
  for (const Term& t : b) {
    auto same = std::find_if(a.begin(), a.end(), [&](const Term& o) { return o.equation == t.equation; });
    if (same == a.end())
      a.push_back({t.equation, factor * t.coefficient});
    else
      same->coefficient += factor * t.coefficient;
  }
  a.erase(std::remove_if(a.begin(), a.end(), [](const Term& t) { return t.coefficient == 0.0; }), a.end());
}

// a with its terms in the equation replaced by b's, scaled: terms of one
// equation merged, those that cancel dropped.
void Substitute(std::vector<Term>& a, int equation, const std::vector<Term>& b)
{
  double factor = 0.0;
  std::vector<Term> out;
  for (const Term& t : a)
    if (t.equation == equation)
      factor += t.coefficient;
    else
      out.push_back(t);
  if (factor == 0.0)
    return;
  Merge(out, factor, b);
  a = std::move(out);
}

} // namespace

bool TTieElimination::EliminateHeld(const TFemModel& model, const TFemTimeSchema* scheme,
                                    const TGraphLink* links, std::vector<std::vector<Term>>& held,
                                    const std::vector<TFemNodeTie>& heldTies,
                                    std::vector<std::vector<Term>>& expressions, std::vector<int>& owners)
{
  m_named.clear();
  if (held.empty())
    return true;
  // Where each free equation is named: the expressions (as -1 - slot) and
  // the held rows (as their index).
  std::vector<std::vector<int>> namedIn(m_slot.size());
  for (size_t s = 0; s < expressions.size(); ++s)
    for (const Term& t : expressions[s])
      namedIn[size_t(t.equation)].push_back(-1 - static_cast<int>(s));
  for (size_t r = 0; r < held.size(); ++r)
    for (const Term& t : held[r])
      namedIn[size_t(t.equation)].push_back(static_cast<int>(r));
  // The node of each free freedom of the tied nodes' ends.
  std::vector<std::pair<int, int>> nodeOf;
  for (const TFemNodeTie& tie : model.ties)
    for (int n : {tie.first, tie.second})
      for (int f = kDX; f <= kRZ; ++f) {
        const int q = model.nodes[n]->GetEquation(f, 0, scheme);
        if (q >= 0 && q < static_cast<int>(m_slot.size()))
          nodeOf.emplace_back(q, n);
      }
  std::sort(nodeOf.begin(), nodeOf.end());
  auto nodeOfEquation = [&](int q) {
    auto at = std::lower_bound(nodeOf.begin(), nodeOf.end(), std::make_pair(q, -1));
    return at != nodeOf.end() && at->first == q ? at->second : -1;
  };
  // Whether a multiplier row (a link's, an enforced value's) names the
  // equation: taken away, it would leave that row outside its pattern.
  auto inMultiplierRow = [&](int q) {
    const int n = nodeOfEquation(q);
    const auto* sets = links != nullptr && n >= 0 && n < links->Count() ? links->List(n) : nullptr;
    for (size_t k = 0; sets != nullptr && k < sets->size(); ++k)
      for (int i = 0; i < (*sets)[k]->GetCount(); ++i)
        if ((*sets)[k]->GetLinkedEquation(i, q) >= 0)
          return true;
    return false;
  };
  // Which held rows each row has become a combination of.
  std::vector<std::vector<Term>> combines(held.size());
  for (size_t r = 0; r < held.size(); ++r)
    combines[r] = {{static_cast<int>(r), 1.0}};
  // Gaussian elimination over the held rows: each takes away the equation
  // of its largest term that no multiplier row names, which becomes a tied
  // equation of the others, and every expression and later row naming it
  // names those instead.
  for (size_t r = 0; r < held.size(); ++r) {
    std::vector<Term>& row = held[r];
    double largest = 0.0;
    for (const Term& t : row)
      largest = std::max(largest, std::fabs(t.coefficient));
    row.erase(std::remove_if(row.begin(), row.end(),
                             [&](const Term& t) { return std::fabs(t.coefficient) <= 1e-12 * largest; }),
              row.end());
    // A row the earlier ones hold already asks nothing more.
    if (row.empty())
      continue;
    const Term* pivotAt = nullptr;
    for (const Term& t : row) {
      if (inMultiplierRow(t.equation))
        continue;
      const double ft = std::fabs(t.coefficient),
                   fp = pivotAt != nullptr ? std::fabs(pivotAt->coefficient) : -1;
      if (ft > fp || (ft == fp && t.equation < pivotAt->equation))
        pivotAt = &t;
    }
    if (pivotAt == nullptr) {
      ReportTie(ModelAPI_FailureTieHeld,
                "\r\nNodo %d vincolato sul lato dei nodi %d e %d: ogni grado di libert\xE0 libero del lato "
                "\xE8 in un link o ha uno spostamento imposto.",
                heldTies[r]);
      return false;
    }
    const Term pivot = *pivotAt;
    m_pivots.push_back(pivot);
    m_reduced.Add(row);
    m_combines.Add(combines[r]);
    const int slot = static_cast<int>(expressions.size());
    std::vector<Term> expression;
    for (const Term& t : row)
      if (t.equation != pivot.equation) {
        expression.push_back({t.equation, -t.coefficient / pivot.coefficient});
        namedIn[size_t(t.equation)].push_back(-1 - slot);
      }
    const std::vector<int> users = std::move(namedIn[size_t(pivot.equation)]);
    for (int user : users) {
      if (user >= 0 && static_cast<size_t>(user) <= r)
        continue;
      if (user >= 0) {
        double factor = 0.0;
        for (const Term& t : held[size_t(user)])
          if (t.equation == pivot.equation)
            factor += t.coefficient;
        Merge(combines[size_t(user)], -factor / pivot.coefficient, combines[r]);
      }
      Substitute(user < 0 ? expressions[size_t(-1 - user)] : held[size_t(user)], pivot.equation, expression);
      for (const Term& t : expression)
        namedIn[size_t(t.equation)].push_back(user);
    }
    m_slot[size_t(pivot.equation)] = slot;
    m_tied.push_back(pivot.equation);
    expressions.push_back(std::move(expression));
    owners.push_back(nodeOfEquation(pivot.equation));
  }
  // The nodes each node's taken equations are expressed in.
  for (size_t s = 0; s < expressions.size(); ++s) {
    std::vector<int>& named = m_named[owners[s]];
    for (const Term& t : expressions[s])
      named.push_back(nodeOfEquation(t.equation));
  }
  for (auto& [owner, named] : m_named) {
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
  }
  return true;
}

void TTieElimination::JoinHeldEnds(TGraphElement& graph) const
{
  if (m_named.empty())
    return;
  const int count = graph.Count();
  auto mapped = [&](int n) {
    std::vector<int> nodes{n};
    if (auto found = m_named.find(n); found != m_named.end())
      nodes.insert(nodes.end(), found->second.begin(), found->second.end());
    return nodes;
  };
  // Every entry between two nodes lands between the nodes they are
  // expressed in.
  std::vector<std::pair<int, int>> pairs;
  for (const auto& [owner, named] : m_named) {
    if (owner < 0 || owner >= count)
      continue;
    const std::vector<int> own = mapped(owner);
    std::vector<int> around{owner};
    if (const NeighbourList* list = graph.List(owner))
      for (int k = 0; k < list->Count(); ++k)
        around.push_back(list->Item(k));
    for (int v : around)
      for (int b : mapped(v))
        for (int a : own)
          pairs.emplace_back(a, b);
  }
  graph.JoinNodes(pairs);
}

void TTieElimination::JoinTiedNodes(const TFemModel& model, TGraphElement& graph)
{
  if (model.ties.empty())
    return;
  const int count = graph.Count();
  std::vector<std::vector<int>> ends(static_cast<size_t>(count));
  for (const TFemNodeTie& tie : model.ties)
    if (tie.node >= 0 && tie.node < count && tie.first >= 0 && tie.first < count && tie.second >= 0 &&
        tie.second < count)
      ends[tie.node] = {tie.first, tie.second};
  auto mapped = [&](int n) { return ends[n].empty() ? std::vector<int>{n} : ends[n]; };
  std::vector<std::pair<int, int>> pairs;
  for (int h = 0; h < count; ++h) {
    if (ends[h].empty())
      continue;
    const std::vector<int> own = ends[h];
    pairs.emplace_back(own[0], own[1]);
    const NeighbourList* list = graph.List(h);
    for (int k = 0; list != nullptr && k < list->Count(); ++k) {
      const int v = list->Item(k);
      if (v < 0 || v >= count)
        continue;
      for (int a : own)
        for (int b : mapped(v))
          pairs.emplace_back(a, b);
    }
  }
  graph.JoinNodes(pairs);
}

bool TTieElimination::Fold(TSolSparseMatrix& system, TMatrix& loads) const
{
  if (m_tied.empty())
    return true;
  const int freeCount = static_cast<int>(m_slot.size());
  auto tied = [&](int e) { return e < freeCount && m_slot[e] >= 0; };
  struct Entry {
    int row, column;
    double value;
  };
  std::vector<Entry> added;
  std::vector<std::pair<int, int>> cleared;
  const SparseSegments& segments = system.GetSegments();
  for (int column = 0; column < segments.Order(); ++column) {
    if ((column & 4095) == 4095)
      KeepCallerAlive();
    for (int p = segments.Start(column); p < segments.End(column); ++p) {
      const int row = segments.Index(p);
      if (!tied(row) && !tied(column))
        continue;
      cleared.emplace_back(row, column);
      const double v = segments.Value(p);
      if (v == 0.0)
        continue;
      // The terms of each side: a tied equation's, or the equation itself.
      const Term self[2] = {{row, 1.0}, {column, 1.0}};
      const Term* rb = tied(row) ? m_terms.data() + m_firstTerm[m_slot[row]] : &self[0];
      const Term* re = tied(row) ? m_terms.data() + m_firstTerm[m_slot[row] + 1] : &self[0] + 1;
      const Term* cb = tied(column) ? m_terms.data() + m_firstTerm[m_slot[column]] : &self[1];
      const Term* ce = tied(column) ? m_terms.data() + m_firstTerm[m_slot[column] + 1] : &self[1] + 1;
      for (const Term* i = rb; i != re; ++i)
        for (const Term* j = row == column ? i : cb; j != ce; ++j) {
          double w = v * i->coefficient * j->coefficient;
          // The stored entry stands for its mirror too: an entry off the
          // diagonal that lands on it counts twice.
          if (row != column && i->equation == j->equation)
            w *= 2;
          added.push_back({std::max(i->equation, j->equation), std::min(i->equation, j->equation), w});
        }
    }
  }
  for (const auto& [row, column] : cleared)
    if (double* entry = system.GetEntryPointer(row, column))
      *entry = 0.0;
  for (const Entry& e : added) {
    double* entry = system.GetEntryPointer(e.row, e.column);
    if (entry == nullptr)
      return false;
    *entry += e.value;
  }
  for (int h : m_tied) {
    double* diagonal = system.GetEntryPointer(h, h);
    if (diagonal == nullptr)
      return false;
    *diagonal = 1.0;
  }
  FoldLoads(loads);
  return true;
}

void TTieElimination::FoldLoads(TMatrix& loads) const
{
  for (size_t s = 0; s < m_tied.size(); ++s) {
    const int h = m_tied[s];
    if (h >= loads.Rows())
      continue;
    for (int c = 0; c < loads.Cols(); ++c) {
      const double f = loads(h, c);
      loads(h, c) = 0.0;
      if (f != 0.0)
        for (int k = m_firstTerm[s]; k < m_firstTerm[s + 1]; ++k)
          loads(m_terms[size_t(k)].equation, c) += m_terms[size_t(k)].coefficient * f;
    }
  }
}

void TTieElimination::Expand(TMatrix& solution) const
{
  for (size_t s = 0; s < m_tied.size(); ++s) {
    const int h = m_tied[s];
    if (h >= solution.Rows())
      continue;
    for (int c = 0; c < solution.Cols(); ++c) {
      double u = 0.0;
      for (int k = m_firstTerm[s]; k < m_firstTerm[s + 1]; ++k)
        u += m_terms[size_t(k)].coefficient * solution(m_terms[size_t(k)].equation, c);
      solution(h, c) = u;
    }
  }
}

void TTieElimination::GatherReactions(TMatrix& forces, int column) const
{
  if (m_tied.empty() || column < 0 || column >= forces.Cols())
    return;
  const int rows = forces.Rows();
  auto at = [&](int row) -> double* { return row >= 0 && row < rows ? &forces(row, column) : nullptr; };
  auto add = [&](const Term* begin, const Term* end, double factor) {
    for (const Term* t = begin; t != end; ++t)
      if (double* f = at(t->equation))
        *f += factor * t->coefficient;
  };
  // What the tied node's free freedoms take goes to the ends.
  for (size_t s = 0; s + 1 < m_own.first.size(); ++s)
    if (double* f = at(m_tied[s])) {
      const double v = *f;
      *f = 0.0;
      add(m_own.Begin(s), m_own.End(s), v);
    }
  // The ends' free freedoms are left with what the held rows hold the side
  // with: each reduced row's share from its pivot, in the order taken.
  std::vector<double> holding(m_heldReaction.size(), 0.0);
  for (size_t r = 0; r < m_pivots.size(); ++r) {
    const double* f = at(m_pivots[r].equation);
    const double share = f != nullptr ? *f / m_pivots[r].coefficient : 0.0;
    add(m_reduced.Begin(r), m_reduced.End(r), -share);
    for (const Term* t = m_combines.Begin(r); t != m_combines.End(r); ++t)
      holding[size_t(t->equation)] += share * t->coefficient;
  }
  // The held freedom carries it, less what its held ends carry of it.
  for (size_t k = 0; k < holding.size(); ++k) {
    if (double* f = at(m_heldReaction[k]))
      *f += holding[k];
    add(m_heldEnds.Begin(k), m_heldEnds.End(k), -holding[k]);
  }
}

} // namespace Tarq
