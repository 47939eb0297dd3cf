/*
 * Proposes reinforcement for a project beam by running the design code over every load envelope
 * the beam data accepts, at a list of abscissas along the beam. The abscissas are computed first
 * and their index is also the index under which results are stored. At each one the moment rows go
 * through a section check whose bar layout is applied to the data, and then the shear rows give a
 * stirrup area and spacing for two directions. The combination manager is switched from envelope
 * to envelope meanwhile, so a scope object puts its selection back at the end.
 */
#include "detailing/Predimension.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "beams/ConcreteBeam.h"
#include "detailing/ProjectBeam.h"
#include "femodel/DesignComponentMap.h"
#include "femodel/FemViewSetting.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "platform/core/MessageSink.h"
#include "rcsection/ConcreteSection.h"
#include "femodel/CombiManager.h"
#include "femodel/ExtBeamData.h"
#include "foundation/Units.h"
#include "rcsection/ConcretePredim.h"

double GetPredimensionStep(double length, const TConcretePredim* settings)
{
  const double m = GetBaseUnitInverse(0);
  if (!settings)
    return 0.25 * m;
  // A spacing takes precedence over a division count, and a count of zero or less falls back to
  // the quarter metre instead of dividing by it. A length of 600 with a count of 4 gives 150.
  if (settings->flags & TConcretePredim::BY_SPACING)
    return settings->stationSpacing * m;
  return settings->stationCount > 0 ? length / settings->stationCount : 0.25 * m;
}

std::vector<double> ComputePredimensionAbscissas(double length, double step, bool pillar, double startOffset,
                                                 double endOffset)
{
  std::vector<double> x;
  if (pillar) {
    x.push_back(0);
    if (startOffset > 0)
      x.push_back(startOffset);
    if (endOffset > 0 && length - endOffset > 0)
      x.push_back(length - endOffset);
    x.push_back(length);
    return x;
  }
  // Written as a negation so that a NaN step is refused as well. The limit of a million steps
  // bounds the list and keeps the conversion to int below in range.
  if (!(step > 0) || !std::isfinite(length) || length < 0 || length / step > 1e6)
    return x;
  const int c = int(length / step);
  const double rest = length - c * step;
  // n is the number of abscissas, half of them laid from each end and an odd one put in the
  // middle. For length 10 and step 3, c is 3 and the rest 1 exceeds 0.75, so n is 5: 0, 3, 5, 7,
  // 10. For length 9 the rest is 0 and n is 4: 0, 3, 6, 9.
  const int n = c + (rest > step / 4 ? 2 : 1);
  const int h = n / 2;
  for (int k = 0; k < h; ++k)
    x.push_back(k * step);
  if (n % 2)
    x.push_back(length / 2);
  for (int k = h - 1; k >= 0; --k)
    x.push_back(length - k * step);
  // A length of at most a quarter step has no pairs, so the middle was the sole entry: length 1
  // with step 5 gives 0.5 and 1.
  if (n == 1)
    x.push_back(length);
  return x;
}

int ComputePredimensionAbscissas(const TConcreteBeam* beam, TExtConcreteBeamData* data)
{
  if (!beam || !data)
    return 0;
  const double length = beam->GetLength();
  const bool pillar = beam->IsPillar();
  data->GetPositions() =
      ComputePredimensionAbscissas(length, GetPredimensionStep(length, nullptr), pillar,
                                   beam->GetEndZone(0).SupportOffset, beam->GetEndZone(1).SupportOffset);
  return pillar || !data->GetPositions().empty() ? 1 : 0;
}

TCombiManagerScope::TCombiManagerScope(TCombiManager* manager) : m_manager(manager)
{
  if (!m_manager)
    return;
  m_kind = m_manager->GetCurrentKind();
  m_index = m_kind == 2 ? m_manager->GetCurrentEnvelope() : m_manager->GetCurrentIndex();
}

TCombiManagerScope::~TCombiManagerScope()
{
  if (!m_manager)
    return;
  // The kind goes back before the index, because the saved index was read under that kind.
  m_manager->SetCurrentKind(m_kind);
  m_manager->SetCurrentIndex(m_index);
}

const char* const kPredimensionWarning =
    "Problemi riscontrati nel predimensionamento: le aree proposte potrebbero essere insufficienti";

namespace {

constexpr int kMoment1 = 6;
constexpr int kMoment2 = 8;
constexpr int kNormalForce = 9;

// The four envelope rows of a registered component at x; 0 rows when the
// component is not registered or the filter has none.
int EnvelopeRows(const TConcreteBeam& beam, int component, double x, std::array<double, 6> rows[4])
{
  const TElementValue* value = GetRegisteredQuantity(component);
  return value && beam.GetCombinationValues(*value, x, rows) ? 4 : 0;
}

// How the current solver's moments stand to those the code reads (the
// in-house solver's): +1 the same, -1 opposite, 0 not known.
int DesignMomentSense()
{
  const TFilterFem* filter = GetCurrentFilterFem();
  return filter ? filter->GetDesignMomentSense() : 1;
}

TVector6 Record(const std::array<double, 6>& row)
{
  TVector6 r;
  std::copy(row.begin(), row.end(), r.v);
  return r;
}

} // namespace

int TProjectBeam::Predimension()
{
  auto* data = dynamic_cast<TExtConcreteBeamData*>(BeamData);
  if (!SourceBeam || !data)
    return 1;
  TConcreteBeam& beam = *SourceBeam;
  data->Reset();
  TDesignCodeScope code(dynamic_cast<TConcreteSection*>(beam.GetSection()), &beam, data);
  auto* design = dynamic_cast<IPredimensionDesign*>(code.GetChecker());
  TModelFem* model = GetCurrentModelFem();
  TCombiManager* cases = model ? model->GetLoadCaseManager(1) : nullptr;
  // Declared before the first change of kind, so that each way out below restores the manager.
  TCombiManagerScope keep(cases);
  const bool pillar = beam.IsPillar() != 0;

  SSectionSideMap map;
  map.Init(beam.GetRollAngle(), pillar, beam.GetAxisSign() > 0);
  int sideMap[9] = {};
  map.MapSideBack(0, sideMap);
  data->SetRebarMarkers(beam, pillar);
  ComputePredimensionAbscissas(&beam, data);
  data->ResizeResults();
  // By now the markers and abscissas are filled, so a beam without load cases or a predimensioning
  // code still gets those.
  if (!cases || !design)
    return 1;

  cases->SetCurrentKind(2);
  const int envelopes = cases->GetEnvelopeCount();
  const std::vector<double> positions = data->GetPositions();
  const int shear = MapComponentToLocal(beam, kVerticalShearId, nullptr);
  const int sense = DesignMomentSense();
  bool problem = false;
  for (int i = 0; i < envelopes; ++i) {
    if (!data->TakesLoadCase(i))
      continue;
    cases->SetCurrentIndex(i);
    for (size_t j = 0; j < positions.size(); ++j) {
      const double x = positions[j];
      std::vector<TVector6> rows;
      std::array<double, 6> found[4];
      // A pillar is checked for the extremes of the normal force and of both moments, up to twelve
      // rows, and duplicates are dropped to save repeated checks. A beam uses the four rows of its
      // vertical moment.
      if (pillar) {
        std::vector<TVector6> all;
        for (int component : {kNormalForce, kMoment1, kMoment2})
          for (int r = 0, n = EnvelopeRows(beam, component, x, found); r < n; ++r)
            all.push_back(Record(found[r]));
        RemoveDuplicateRecordsInto(all.data(), int(all.size()), rows);
      } else {
        for (int r = 0, n = EnvelopeRows(beam, kVerticalMomentId, x, found); r < n; ++r)
          rows.push_back(Record(found[r]));
      }
      for (const TVector6& row : rows) {
        double forces[6];
        int flags = 0;
        data->TransformForces(beam, row.v, forces, &flags);
        // The code reads the moments in the in-house solver's sense; where
        // the solver's cannot be told the bars are sized for both ways.
        for (const int turn : {1, -1}) {
          if (sense != 0 && turn != sense)
            continue;
          // The check must precede GetRebarLayout, which answers for the last check made. A failed
          // check still has its layout applied; it merely raises the warning shown after the
          // loops.
          if (!design->CheckSection(forces[4], turn * forces[1], turn * forces[3], 0))
            problem = true;
          data->ApplyRebarLayout(design->GetRebarLayout(), int(j), sideMap);
        }
      }

      const int n = EnvelopeRows(beam, shear, x, found);
      for (int k = 0; k < 2; ++k) {
        double area = 0;
        // Over the rows the area keeps its maximum while the spacing starts unlimited and can be
        // lowered by each call, so the pair stored may come from different rows.
        double spacing = DBL_MAX;
        for (int r = 0; r < n; ++r) {
          std::array<double, 6> forces;
          int flags = 0;
          data->TransformForces(beam, found[r].data(), forces.data(), &flags);
          // Bit 1 of the flags excludes a row from direction 0 and bit 4 from direction 1.
          if ((k == 0 && (flags & 1)) || (k == 1 && (flags & 4)))
            continue;
          area = std::max(area, design->GetTransverseArea(x, forces, k, spacing));
        }
        if (area != 0)
          data->RaiseTransverse(k, int(j), area, spacing);
      }
    }
  }
  if (problem)
    Platform::ShowMessage(kPredimensionWarning);
  return 1;
}
