#include "cad/ObjectSnap.h"

#include <cfloat>

#include "foundation/Entity.h"
#include "foundation/Part.h"

TSnapState& GetSnapState()
{
  static TSnapState state;
  return state;
}

namespace {

void Gather(TPart* part, const std::vector<T2DPoint>& fence, const T2DRect& square, IViewMapping* view,
            std::vector<SSnapEntity>& candidates)
{
  for (TEntity* entity : part->GetEntities()) {
    if (!entity->IsVisible() || !dynamic_cast<ICadSnapEntity*>(entity))
      continue;
    SSnapEntity candidate;
    candidate.entity = entity;
    if (entity->IntersectsFence(fence, view, &candidate.point)) {
      candidates.push_back(candidate);
      continue;
    }
    T2DRect r;
    entity->GetBoundingRect(r, view);
    if (r.x1 >= square.x1 && r.x2 <= square.x2 && r.y1 >= square.y1 && r.y2 <= square.y2) {
      candidate.inside = 1;
      candidates.push_back(candidate);
    }
  }
  for (TPart* sub : part->GetSubParts())
    Gather(sub, fence, square, view, candidates);
}

} // namespace

int SnapPoint(TPart* scope, const T3DPoint& cursor, const T3DPoint& reference, double aperture,
              IViewMapping* view, T3DPoint& out, int& outKind)
{
  TSnapState& state = GetSnapState();
  out = cursor;
  outKind = 0;
  if (!scope || !state.enabled || (!state.standingModes && !state.oneShotModes))
    return 0;
  const int modes = state.oneShotModes ? state.oneShotModes : state.standingModes;
  const T2DRect square(cursor.x - aperture, cursor.y - aperture, cursor.x + aperture, cursor.y + aperture);
  const std::vector<T2DPoint> fence = {T2DPoint(square.x1, square.y1), T2DPoint(square.x2, square.y1),
                                       T2DPoint(square.x2, square.y2), T2DPoint(square.x1, square.y2)};
  std::vector<SSnapEntity> candidates;
  Gather(scope, fence, square, view, candidates);
  double best = DBL_MAX;
  // Each candidate is asked with those after it still listed.
  std::vector<SSnapEntity> others(candidates.size() > 0 ? candidates.begin() + 1 : candidates.end(),
                                  candidates.end());
  for (size_t i = 0; i < candidates.size(); ++i) {
    T3DPoint point;
    int kind = 0;
    auto* source = dynamic_cast<ICadSnapEntity*>(candidates[i].entity);
    const double d =
        source->FindSnapPoint(candidates[i], cursor, reference, view, modes, point, kind, others);
    if (d >= 0.0 && d < best) {
      best = d;
      out = point;
      outKind = kind;
    }
    if (!others.empty())
      others.erase(others.begin());
  }
  state.oneShotModes = 0;
  return best != DBL_MAX ? 1 : 0;
}
