/*
 * Decides whether two post-beams can form one member and collects the beams that can be joined,
 * one after another, from a starting beam. ChainBeams walks through the end nodes and asks
 * CanJoinBeams about each unmarked neighbour. The mark in the entity flags keeps a beam from being
 * collected twice; it stays set on return, so the caller has to clear it before another walk.
 */
#include "femodel/SuperBeamChains.h"

#include <cmath>

#include "femodel/MemberGrouping.h"
#include "femodel/PostBeam.h"

namespace {

constexpr double kJoinAxisTolerance = 0.0001;
constexpr double kFloatEpsilon = 1.1920928955078125e-07;
constexpr int kStartReleases = 0xFC0;
constexpr int kEndReleases = 0x03F;

// The releases of the beam at the node: its start group, its end group,
// or none when the node is neither end.
int ReleasesAt(const TBeam& beam, const TNode* node)
{
  if (beam.GetEndNode(0) == node)
    return beam.m_releases & kStartReleases;
  if (beam.GetEndNode(1) == node)
    return beam.m_releases & kEndReleases;
  return 0;
}

bool IsMarked(const TEntity& e)
{
  return (e.GetFlags() & kChainVisitMark) != 0;
}

} // namespace

// A joint breaks on a release of either beam at the joint itself: the
// releases at a member's outer ends never break it.
int CanJoinBeams(const TPostBeam* a, const TPostBeam* b, unsigned flags)
{
  if (a == b)
    return 1;
  if (a->GetPropertyNumber() != b->GetPropertyNumber())
    return 0;
  const T3DPoint& ea = a->GetLocalAxis(2);
  const T3DPoint& eb = b->GetLocalAxis(2);
  if (!(std::fabs(ea.x - eb.x) <= kJoinAxisTolerance && std::fabs(ea.y - eb.y) <= kJoinAxisTolerance &&
        std::fabs(ea.z - eb.z) <= kJoinAxisTolerance))
    return 0;
  if (a->m_refNode != b->m_refNode || !(std::fabs(a->m_angle - b->m_angle) < kFloatEpsilon))
    return 0;
  const double dx = a->m_offsets.x - b->m_offsets.x, dy = a->m_offsets.y - b->m_offsets.y;
  if (!(dx * dx + dy * dy < kFloatEpsilon * kFloatEpsilon))
    return 0;
  // When both nodes are missing they compare equal, hence the null test below. The choice does not
  // prove that the beams touch; ChainBeams offers only beams linked at a shared node.
  TNode* node = a->GetEndNode(1) == b->GetEndNode(0) ? a->GetEndNode(1) : a->GetEndNode(0);
  if (!node)
    return 0;
  if ((flags & 1) && node->m_restraints != 0)
    return 0;
  if ((flags & 2) && (ReleasesAt(*a, node) || ReleasesAt(*b, node)))
    return 0;
  if (!(flags & 4) || !node->HasLinkList())
    return 1;
  for (TParameter* linked : node->GetLinks()) {
    auto* third = dynamic_cast<TBeam*>(linked);
    if (!third || third == a || third == b)
      continue;
    if (!(flags & 8))
      return 0;
    // A third beam that is no post-beam, or a pair without a near-vertical one, lets the search go
    // on to the next link.
    auto* post = dynamic_cast<TPostBeam*>(third);
    if (post && (IsNearVertical(*a) || IsNearVertical(*post)))
      return 0;
  }
  return 1;
}

// Beams are appended in the order found, not along the member: from a marked B in the chain A-B-C,
// out receives A, then C. A starting beam not yet marked can itself be appended when its node
// links it, as CanJoinBeams accepts a beam with itself.
int ChainBeams(std::vector<TPostBeam*>& out, TPostBeam* beam, TPostBeam* previous, unsigned flags)
{
  struct Frame {
    TPostBeam* beam;
    TPostBeam* previous;
    int end;
  };
  const size_t before = out.size();
  std::vector<Frame> stack{{beam, previous, 0}};
  std::vector<TPostBeam*> candidates;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.end > 1) {
      stack.pop_back();
      continue;
    }
    // The end counter advances before the node is examined, so on return to this frame the walk
    // goes on with the other end.
    TNode* node = top.beam->GetEndNode(top.end++);
    if (!node || !node->HasLinkList())
      continue;
    candidates.clear();
    bool cameFromHere = false;
    for (TParameter* linked : node->GetLinks()) {
      auto* post = dynamic_cast<TPostBeam*>(linked);
      if (!post)
        continue;
      if (!IsMarked(*post))
        candidates.push_back(post);
      else if (post == top.previous && post != top.beam)
        cameFromHere = true;
    }
    // The whole end is skipped, even if unmarked beams meet there, so the walk does not branch at
    // the joint it came through.
    if (cameFromHere)
      continue;
    for (TPostBeam* candidate : candidates) {
      if (!CanJoinBeams(top.beam, candidate, flags))
        continue;
      out.push_back(candidate);
      candidate->SetFlags(candidate->GetFlags() | kChainVisitMark);
      TPostBeam* from = top.beam;
      // Pushing may move the stack's storage and leave `top` dangling, so its beam is copied
      // first. The break then limits each end to one continuation; other candidates stay unmarked.
      stack.push_back({candidate, from, 0}); // `top` is not used past here
      break;
    }
  }
  return out.size() > before ? 1 : 0;
}
