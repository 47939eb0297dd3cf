// The concrete beam's reinforcement at an abscissa and its stirrup-group
// editing.
#include <algorithm>
#include <cmath>

#include "beams/ConcreteBeam.h"
#include "beams/HangerGroup.h"
#include "beams/SteelRod.h"
#include "foundation/Part.h"
#include "femodel/ExtBeamData.h"
#include "rcsection/ConcreteSection.h"

namespace {

// Finds the stirrup groups at a distance along the beam, hands them to the concrete section, and
// removes or resizes them. Groups live in the lists of m_lists, where neighbours share a boundary,
// so resizing one group also moves the edge of the next. Absolute abscissas serve the lookups,
// while resizing works in fractions of the beam's length. Removal also covers the longitudinal
// rods and marks the beam's records for a new check.
constexpr double kTolerance = 1.1920928955078125e-7;
// Stations either side of a group's end.
constexpr double kStationGap = 0.00001;

} // namespace

// Searches every list. A boundary belongs to the group that starts there, and only the last group
// of a list includes its own end: for 0 to 2 and 2 to 5, both x = 2 and x = 5 give the second.
bool TConcreteBeam::FindHangerGroupsAt(double x, std::vector<THangerGroup*>& out) const
{
  out.clear();
  for (const auto& list : m_lists)
    for (size_t i = 0; i < list->size(); ++i) {
      THangerGroup* g = (*list)[i];
      if (!g)
        continue;
      const double start = g->GetStartAbscissa(), end = g->GetEndAbscissa();
      if ((start <= x && x < end) || (x == end && i + 1 == list->size()))
        out.push_back(g);
    }
  return !out.empty();
}

// Only the first list is read. With split set, each inner boundary gives a station on either side:
// groups 0 to 2 and 2 to 5 give 0, 1.99999, 2.00001, 5.
int TConcreteBeam::GetHangerGroupBounds(std::vector<double>& out, bool split) const
{
  out.clear();
  if (m_lists.empty() || m_lists.front()->empty())
    return 1;
  const THangerGroupList& list = *m_lists.front();
  out.push_back(list.front()->GetStartAbscissa());
  for (size_t i = 0; i < list.size(); ++i) {
    const double end = list[i]->GetEndAbscissa();
    if (split && i + 1 < list.size()) {
      out.push_back(end - kStationGap);
      out.push_back(end + kStationGap);
    } else {
      out.push_back(end);
    }
  }
  return 1;
}

// The section is rebuilt even when no group is found, so stirrups of an earlier abscissa do not
// stay behind; the result tells whether there were any.
bool TConcreteBeam::PrepareSectionStirrupsAt(double x)
{
  auto* section = dynamic_cast<TConcreteSection*>(GetSection());
  if (!section)
    return false;
  m_sectionAbscissa = x;
  std::vector<THangerGroup*> groups;
  const bool found = FindHangerGroupsAt(x, groups);
  section->BuildTransverseReinforcement(std::vector<IStirrupGroup*>(groups.begin(), groups.end()));
  section->GetTransverseReinforcement().DeleteOwned();
  return found;
}

// Bit 1 of flags removes the longitudinal rods, bit 2 the stirrup groups. The records are marked
// for verification whatever the flags, and their count is returned.
int TConcreteBeam::RemoveReinforcement(int flags, TCommandJournal* journal)
{
  if ((flags & 1) && HasLinkList()) {
    // The rods are gathered first because SaveLinks takes each one out of the beam's links, which
    // would disturb a loop over the links themselves.
    std::vector<TSteelRod*> rods;
    CollectRods(rods);
    for (TSteelRod* rod : rods) {
      rod->SaveLinks(journal);
      if (TPart* part = rod->GetPart())
        part->RemoveEntity(rod, 1);
    }
  }
  if (flags & 2) {
    for (auto& list : m_lists)
      for (THangerGroup* group : *list)
        if (group)
          group->SaveLinks(journal);
    // Nothing refers to the emptied groups any more: they go.
    DeleteGroups();
  }
  for (int i = 0; i < GetRecordCount(); ++i)
    if (TExtBeamData* record = GetRecord(i))
      record->SetState(kStateToVerify);
  return GetRecordCount();
}

// The selected indices must be in ascending order: the last is taken as the largest, and
// membership is tested by binary search.
bool TConcreteBeam::SetHangerGroupLength(int k, double length, const std::vector<unsigned>& selected)
{
  if (selected.empty() || k < 0 || k >= int(m_lists.size()))
    return false;
  THangerGroupList& list = *m_lists[size_t(k)];
  if (selected.back() >= list.size() || list.size() == 1)
    return false;
  const double L = GetLength();
  if (!(L > 0))
    return false;
  auto isSelected = [&selected](size_t i) {
    return std::binary_search(selected.begin(), selected.end(), unsigned(i));
  };
  // The list as it would be, with unselected groups at their present length, must fit into the
  // beam; the tolerance lets a sum equal to L pass despite rounding.
  double total = 0;
  for (size_t i = 0; i < list.size(); ++i)
    total += isSelected(i) ? length : (list[i]->GetEndAbscissa() - list[i]->GetStartAbscissa());
  if (total > L && std::fabs(total - L) > kTolerance)
    return false;
  const double r = length / L;
  for (unsigned u : selected) {
    THangerGroup* g = list[u];
    THangerGroup* p = u > 0 ? list[u - 1] : nullptr;
    THangerGroup* n = u + 1 < list.size() ? list[u + 1] : nullptr;
    // Ranges are read afresh on each turn, since the turn before may have moved this group's
    // start.
    const double start = g->GetRelativeStart(), end = g->GetRelativeEnd();
    const double delta = r - (end - start);
    if (p && n) {
      if (isSelected(u - 1) || isSelected(u + 1)) {
        g->SetRange(start, end + delta);
      } else {
        // The change is shared between both ends. A middle group from 0.3 to 0.7 with r = 0.2 has
        // delta -0.2 and becomes 0.4 to 0.6; its neighbours then stretch to meet it.
        g->SetRange(start - delta / 2, end + delta / 2);
        p->SetRange(p->GetRelativeStart(), g->GetRelativeStart());
      }
      n->SetRange(g->GetRelativeEnd(), n->GetRelativeEnd());
    } else if (p) {
      if (!isSelected(u - 1)) {
        g->SetRange(end - r, end);
        p->SetRange(p->GetRelativeStart(), end - r);
      }
    } else if (n && !isSelected(u + 1)) {
      g->SetRange(start, start + r);
      n->SetRange(start + r, n->GetRelativeEnd());
    }
  }
  return true;
}
