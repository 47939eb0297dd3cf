#include "femodel/MemberGrouping.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "femodel/ModelFem.h"
#include "femodel/PostBeam.h"
#include "femodel/StructuralParts.h"
#include "foundation/CadDocumentInterface.h"

namespace {

const double kPi = 3 * std::acos(0.5);
// Beyond this cosine with X a direction counts as running along X.
const double kAlongX = std::sqrt(2.0) / 2;
// Entity flag: taken into a member by grouping.
constexpr int kVisitMark = 0x10000;

double Dot(const T3DPoint& a, const T3DPoint& b)
{
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

T3DPoint Scaled(const T3DPoint& p, double f)
{
  return {p.x * f, p.y * f, p.z * f};
}

T3DPoint Minus(const T3DPoint& a, const T3DPoint& b)
{
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double Clamped(double d)
{
  return std::fabs(d) > 1 ? (d > 0 ? 1 : -1) : d;
}

bool IsMarked(const TEntity& e)
{
  return (e.GetFlags() & kVisitMark) != 0;
}

void Mark(TEntity& e)
{
  e.SetFlags(e.GetFlags() | kVisitMark);
}

T3DPoint EndPoint(const TEntity& e, int which)
{
  T3DPoint p;
  e.GetEndPoint(p, which);
  return p;
}

T3DPoint MidPoint(const TEntity& e)
{
  const T3DPoint a = EndPoint(e, 0), b = EndPoint(e, 1);
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

// Whether a member running along m runs its positive way.
double ForwardValue(const T3DPoint& m, int pillar)
{
  if (pillar)
    return Dot(m, GetGlobalVertical());
  double d = Dot(m, T3DPoint(1, 0, 0));
  if (std::fabs(d) < kAlongX)
    d = Dot(m, GetHorizontalReference());
  return d;
}

int NextPartId()
{
  ICadDocument* document = GetGlobalDocument();
  return document ? document->AllocatePartId() : -1;
}

std::string Numbered(const char* format, int n)
{
  char text[64];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// The unmarked element at end i of `beam` that continues it with the
// smallest turn (the first in link order on a tie); none when the chain
// came in at that end.
TPostBeam* NextInChain(TPostBeam* beam, const TPostBeam* previous, int i)
{
  TNode* node = beam->GetEndNode(i);
  if (!node || !node->HasLinkList())
    return nullptr;
  TPostBeam* best = nullptr;
  double bestAngle = 0;
  for (TParameter* linked : node->GetLinks()) {
    // The beam and the one the chain came from are known without asking a
    // link's class, which is dear.
    TPostBeam* candidate = linked == beam       ? beam
                           : linked == previous ? const_cast<TPostBeam*>(previous)
                                                : dynamic_cast<TPostBeam*>(linked);
    if (!candidate)
      continue;
    if (IsMarked(*candidate)) {
      if (candidate == previous && candidate != beam)
        return nullptr;
      continue;
    }
    double angle;
    if (CanChainMember(beam, candidate, angle) && (!best || std::fabs(angle) < bestAngle)) {
      best = candidate;
      bestAngle = std::fabs(angle);
    }
  }
  return best;
}

// Whether every ordering a member's Rearrange could make of these beams,
// whichever of them leads, lies along one line: then moving them all and
// ordering once gives what ordering after every move gives. Holds when
// all axes are parallel within delta and the beams' extents along the
// first axis follow each other with gaps wider than the largest shift
// another axis could cause.
bool OrdersAlongOneLine(const std::vector<TPostBeam*>& beams, int pillar)
{
  if (beams.size() < 3)
    return true;
  const T3DPoint s = beams.front()->GetLocalAxis(2);
  const T3DPoint o = EndPoint(*beams.front(), 0);
  T3DBox box;
  box.Reset();
  double delta = 0;
  struct Extent {
    double lo, hi;
    const TPostBeam* beam;
  };
  std::vector<Extent> extents;
  extents.reserve(beams.size());
  for (const TPostBeam* b : beams) {
    const T3DPoint& a = b->GetLocalAxis(2);
    const T3DPoint p = Minus(a, s), q = {a.x + s.x, a.y + s.y, a.z + s.z};
    delta = std::max(delta, std::sqrt(std::min(Dot(p, p), Dot(q, q))));
    const T3DPoint p0 = EndPoint(*b, 0), p1 = EndPoint(*b, 1);
    box.Extend(p0);
    box.Extend(p1);
    const double k0 = Dot(Minus(p0, o), s), k1 = Dot(Minus(p1, o), s);
    extents.push_back({std::min(k0, k1), std::max(k0, k1), b});
  }
  const T3DPoint diagonal = Minus(box.max, box.min);
  const double size = std::sqrt(Dot(diagonal, diagonal));
  const double far = std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.min.z),
                               std::fabs(box.max.x), std::fabs(box.max.y), std::fabs(box.max.z)});
  const double gap = 2 * delta * size + 1e-9 * (size + far);
  std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.hi < b.hi; });
  for (size_t i = 1; i < extents.size(); ++i)
    if (!(extents[i].hi - extents[i - 1].hi > gap && extents[i].lo - extents[i - 1].lo > gap))
      return false;
  // The way the member runs must not hang on rounding.
  T3DPoint m = Minus(MidPoint(*extents.back().beam), MidPoint(*extents.front().beam));
  const double length = std::sqrt(Dot(m, m));
  if (length == 0)
    return false;
  m = Scaled(m, 1 / length);
  return std::fabs(ForwardValue(m, pillar)) > 1e-9;
}

} // namespace

SGroupingSettings& GetGroupingSettings()
{
  static SGroupingSettings settings;
  return settings;
}

double AngleFromVertical(const T3DPoint& direction)
{
  const double d = Clamped(Dot(direction, GetGlobalVertical()));
  return std::acos(std::fabs(d)) * 180 / kPi;
}

int IsNearVertical(const TPostBeam& beam)
{
  return AngleFromVertical(beam.GetLocalAxis(2)) < GetGroupingSettings().pillarAngle;
}

int ClassifyMemberType(TPostBeam& beam)
{
  beam.SetMemberType(IsNearVertical(beam) || beam.IsPillar() ? kMemberPillar : kMemberBeam);
  return 1;
}

int ClassifyDirection(const T3DPoint& direction)
{
  const double g = AngleFromVertical(direction);
  if (g < GetGroupingSettings().pillarAngle)
    return 2;
  return g > GetGroupingSettings().beamAngle ? 1 : 0;
}

T3DPoint GetHorizontalReference()
{
  const T3DPoint& v = GetGlobalVertical();
  if (v.x == 0 && v.y == 1 && v.z == 0)
    return {0, 0, -1};
  return {0, 1, 0};
}

int IsAxisAlongPositiveX(const T3DPoint& direction)
{
  double d = direction.x;
  if (std::fabs(d) < kAlongX - 1e-8)
    d = Dot(direction, GetHorizontalReference());
  return d > 0;
}

int CanChainMember(const TPostBeam* a, const TPostBeam* b, double& angle)
{
  angle = 0;
  const bool pillarA = a->IsPillar();
  const bool pillarB = IsNearVertical(*b) || b->IsPillar();
  if (pillarA != pillarB)
    return 0;
  // The common node, start with start and end with end reversing b.
  static const int kPairs[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  int pair = -1;
  for (int i = 0; i < 4 && pair < 0; ++i) {
    TNode* na = a->GetEndNode(kPairs[i][0]);
    if (na && na == b->GetEndNode(kPairs[i][1]))
      pair = i;
  }
  if (pair < 0)
    return 0;
  T3DPoint direction = b->GetLocalAxis(2);
  if (pair == 0 || pair == 3)
    direction = Scaled(direction, -1);
  angle = std::acos(Clamped(Dot(a->GetLocalAxis(2), direction))) * 180 / kPi;
  if (!pillarA) {
    // Both along X or both across it: a member does not turn from one to
    // the other.
    const double sa = a->GetAxisSign() * a->GetLocalAxis(2).x;
    const double sb = b->GetAxisSign() * b->GetLocalAxis(2).x;
    const bool along = sa >= kAlongX - 1e-8 && sb >= kAlongX - 1e-8;
    const bool across = sa < kAlongX && sb < kAlongX;
    if (!along && !across)
      return 0;
  }
  return std::fabs(angle) < GetGroupingSettings().chainDeviation;
}

namespace {

// Sorts two or more beams by how far they reach along the first one's
// axis; answers whether the member runs that way (else it runs the other).
bool SortAlongFirstAxis(std::vector<TPostBeam*>& beams, int pillar)
{
  const size_t n = beams.size();
  const T3DPoint s = beams.front()->GetLocalAxis(2);
  const T3DPoint o = EndPoint(*beams.front(), 0);
  std::vector<double> keys(n);
  for (size_t i = 0; i < n; ++i)
    keys[i] = std::max(Dot(Minus(EndPoint(*beams[i], 0), o), s), Dot(Minus(EndPoint(*beams[i], 1), o), s));
  // The order is that of a selection sort exchanging only strictly smaller
  // keys; with no two keys equal any sort gives it.
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t(0));
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  bool ties = false;
  for (size_t i = 1; i < n && !ties; ++i)
    ties = keys[order[i]] == keys[order[i - 1]];
  if (ties) {
    std::iota(order.begin(), order.end(), size_t(0));
    for (size_t d = 0; d + 1 < n; ++d)
      for (size_t h = d + 1; h < n; ++h)
        if (keys[order[h]] < keys[order[d]])
          std::swap(order[d], order[h]);
  }
  std::vector<TPostBeam*> sorted(n);
  for (size_t i = 0; i < n; ++i)
    sorted[i] = beams[order[i]];
  beams.swap(sorted);
  T3DPoint m = Minus(MidPoint(*beams.back()), MidPoint(*beams.front()));
  const double length = std::sqrt(Dot(m, m));
  if (length > 0)
    m = Scaled(m, 1 / length);
  return ForwardValue(m, pillar) > 0;
}

} // namespace

int OrderChain(std::list<TEntity*>& list, int pillar)
{
  std::vector<TPostBeam*> beams;
  for (TEntity* e : list)
    if (auto* b = dynamic_cast<TPostBeam*>(e))
      beams.push_back(b);
  if (beams.size() < 2)
    return 0;
  const bool forward = SortAlongFirstAxis(beams, pillar);
  list.remove_if([](TEntity* e) { return dynamic_cast<TPostBeam*>(e) != nullptr; });
  for (TPostBeam* b : beams) {
    if (forward)
      list.push_back(b);
    else
      list.push_front(b);
  }
  return 1;
}

// ------------------------------------------------------------ TMaterialFemPart

int TMaterialFemPart::ClassifyPartBeams()
{
  for (TEntity* e : GetEntities())
    if (auto* b = dynamic_cast<TPostBeam*>(e))
      ClassifyMemberType(*b);
  return 1;
}

int TMaterialFemPart::ChainMember(std::vector<TPostBeam*>& list, TPostBeam* beam, TPostBeam* previous,
                                  int pillar)
{
  // Walked with a stack of its own: a member of thousands of elements must
  // not need as many call frames.
  struct Frame {
    TPostBeam* beam;
    TPostBeam* previous;
    int end;
  };
  std::vector<Frame> stack{{beam, previous, 0}};
  int added = 0;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.end > 1) {
      stack.pop_back();
      continue;
    }
    TPostBeam* from = top.beam;
    TPostBeam* chosen = NextInChain(from, top.previous, top.end++);
    if (!chosen)
      continue;
    list.push_back(chosen);
    chosen->SetMemberType(pillar ? kMemberPillar : kMemberBeam);
    Mark(*chosen);
    added = 1;
    stack.push_back({chosen, from, 0});
  }
  return added;
}

int TMaterialFemPart::GroupMembers()
{
  const SGroupingSettings& settings = GetGroupingSettings();
  int pillarChains = 1, beamChains = 1;
  // Elements before the walk's position are all marked or no post-beams,
  // so walking on from there finds what a walk from the head would.
  const std::vector<TEntity*> walk(GetEntities().begin(), GetEntities().end());
  std::vector<TPostBeam*> chain;
  for (TEntity* e : walk) {
    auto* beam = dynamic_cast<TPostBeam*>(e);
    if (!beam || IsMarked(*beam))
      continue;
    Mark(*beam);
    const bool pillar = AngleFromVertical(beam->GetLocalAxis(2)) < settings.pillarAngle || beam->IsPillar();
    beam->SetMemberType(pillar ? kMemberPillar : kMemberBeam);
    if (!settings.buildMembers)
      continue;
    chain.clear();
    const bool chained = ChainMember(chain, beam, nullptr, pillar);
    chain.push_back(beam);
    int& counter = pillar ? pillarChains : beamChains;
    const std::string name = chained ? Numbered(pillar ? "Pilastrata %d" : "Travata %d", counter)
                                     : Numbered(pillar ? "Pilastro %d" : "Trave %d", beam->GetNumber() + 1);
    TLinearPart* member;
    if (pillar)
      member = new TPillarPart(GetMaterialKind(), name, NextPartId());
    else
      member = new TBeamPart(GetMaterialKind(), name, NextPartId());
    if (chained)
      member->SetLabel(Numbered("%d", counter++));
    AddSubPart(member);
    // In member order, as OrderChain leaves a list of them.
    std::vector<TPostBeam*> beams(chain);
    if (beams.size() > 1 && !SortAlongFirstAxis(beams, pillar))
      std::reverse(beams.begin(), beams.end());
    // Each move asks the member and lets it reorder; when the order cannot
    // depend on the order of the moves it is made once at the end.
    const bool once = OrdersAlongOneLine(beams, pillar);
    size_t moved = 0;
    for (TPostBeam* b : beams) {
      if (b->GetPart() != this || !member->CanAcceptEntity(b))
        continue;
      member->GetEntities().push_back(b);
      b->SetPart(member);
      ++moved;
      if (!once)
        member->OnEntityMoved(0);
    }
    // When the order cannot depend on the leading beam and every beam
    // moved, the member already holds the order its reordering gives.
    if (once && moved == beams.size())
      continue;
    if (once)
      member->OnEntityMoved(0);
    if (pillar)
      member->Rearrange(0);
  }
  // The moved elements leave the list in one pass.
  GetEntities().remove_if([this](TEntity* e) { return e->GetPart() != this; });
  GroupPillarLines();
  GroupStoreys();
  return 1;
}

int TMaterialFemPart::GroupPillarLines()
{
  std::vector<TPart*> pillars;
  for (TPart* sub : GetSubParts())
    if (dynamic_cast<TPillarPart*>(sub))
      pillars.push_back(sub);
  if (pillars.empty())
    return 1;
  auto* lines = new TPillarsPart(GetMaterialKind(), "Pilastrate", NextPartId());
  AddSubPart(lines);
  MoveSubParts(lines, pillars);
  return 1;
}

int TMaterialFemPart::GroupStoreys()
{
  const double t = GetLevelTolerance();
  struct Member {
    TBeamPart* part;
    bool ranged;
    double lowest, highest;
  };
  std::list<Member> pending;
  for (TPart* sub : GetSubParts())
    if (auto* member = dynamic_cast<TBeamPart*>(sub)) {
      Member m{member, false, 0, 0};
      m.ranged = member->GetLevelRange(m.lowest, m.highest) != 0;
      pending.push_back(m);
    }
  int counter = 1;
  std::vector<TFramePart*> created;
  while (!pending.empty()) {
    const Member head = pending.front();
    pending.pop_front();
    if (!head.ranged)
      continue;
    std::vector<TPart*> group;
    for (auto it = pending.begin(); it != pending.end();) {
      if (it->ranged && it->lowest <= head.highest && head.highest - it->lowest <= t) {
        group.push_back(it->part);
        it = pending.erase(it);
      } else {
        ++it;
      }
    }
    if (group.empty())
      continue;
    group.insert(group.begin(), head.part);
    auto* storey = new TFramePart(GetMaterialKind(), Numbered("Piano %d", counter++), NextPartId());
    AddSubPart(storey);
    MoveSubParts(storey, group);
    created.push_back(storey);
  }
  // Loose elements join the storey they lie in.
  const std::vector<TPart*> subParts(GetSubParts().begin(), GetSubParts().end());
  for (TPart* sub : subParts) {
    auto* storey = dynamic_cast<TFramePart*>(sub);
    if (!storey)
      continue;
    bool moved = false;
    for (TEntity* e : GetEntities()) {
      auto* beam = dynamic_cast<TPostBeam*>(e);
      if (!beam || beam->GetPart() != this)
        continue;
      const T3DPoint& v = GetGlobalVertical();
      double z1 = Dot(v, EndPoint(*beam, 0)), z2 = Dot(v, EndPoint(*beam, 1));
      if (z2 < z1)
        std::swap(z1, z2);
      const double h = storey->GetHighestLevel();
      if (!(z2 <= h || z2 - h <= t) || !storey->CanAcceptEntity(beam))
        continue;
      storey->GetEntities().push_back(beam);
      beam->SetPart(storey);
      storey->OnEntityMoved(0);
      moved = true;
    }
    if (moved)
      GetEntities().remove_if([this](TEntity* e) { return e->GetPart() != this; });
  }
  if (created.empty())
    return 1;
  // Numbered from the lowest, after the other sub-parts.
  for (TFramePart* storey : created) {
    storey->RecomputeLevels();
    GetSubParts().remove(storey);
  }
  std::stable_sort(created.begin(), created.end(), [](const TFramePart* a, const TFramePart* b) {
    return (a->GetLowestLevel() + a->GetHighestLevel()) / 2 <
           (b->GetLowestLevel() + b->GetHighestLevel()) / 2;
  });
  for (size_t i = 0; i < created.size(); ++i) {
    created[i]->SetName(Numbered("Piano %d", int(i) + 1));
    GetSubParts().push_back(created[i]);
  }
  return 1;
}
