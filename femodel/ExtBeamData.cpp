/*
 * Keeps a beam's verification state and result records for one design code and, for concrete, the
 * areas required along the member. The state word holds the state in its low byte and condition
 * flags above it, and SetState and SetFlags each preserve the other part. Refresh drives a
 * concrete check: it decides whether one is due, asks CanVerify and then Verify, and remembers the
 * load case used. The required areas need an order of calls: Reset, positions and SetRebarMarkers,
 * then ResizeResults, and only then ApplyRebarLayout or RaiseTransverse.
 */
#include "femodel/ExtBeamData.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "femodel/BeamProperty.h"
#include "femodel/CombiManager.h"
#include "femodel/FemAttribute.h"
#include "femodel/ModelFem.h"
#include "femodel/PostBeam.h"
#include "foundation/ClassManager.h"
#include "graphics/DoubleDC.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"
#include "sections/Section.h"

IMPLEMENT_DYNAMIC(TVerData, CObject)
IMPLEMENT_SERIAL(TExtBeamData, TParameter, 1)

std::string GetVerificationStateText(int state)
{
  switch (state) {
  case kStateToVerify:
    return "Da verificare";
  case kStateNotVerifiable:
    return "Non attiva/analizzabile";
  case kStateFailed:
    return "Non verificato";
  case kStateVerified:
    return "Verificato";
  case kStateVerifiedWithWarnings:
    return "Verificato (*avvisi)";
  default:
    return "Verifica in corso";
  }
}

TExtBeamData::~TExtBeamData() = default;

// State and records go into the caller's variables, not the members. Serialize takes them over
// only after everything has been read, so an exception midway keeps the old state and results.
void TExtBeamData::ReadBase(CArchive& ar, int& state, std::vector<std::unique_ptr<TVerData>>& results)
{
  TParameter::Serialize(ar);
  std::int32_t word = 0, count = 0;
  ar >> word >> count;
  // Each record takes at least its class identifier.
  ar.CheckCount(count, 4);
  results.clear();
  results.reserve(size_t(count));
  for (std::int32_t i = 0; i < count; ++i)
    results.push_back(ReadObjectById<TVerData>(ar, RUNTIME_CLASS(TVerData)));
  state = word;
}

void TExtBeamData::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TParameter::Serialize(ar);
    ar << std::int32_t(m_state) << std::int32_t(m_results.size());
    for (const auto& record : m_results)
      WriteObjectById(ar, *record);
    return;
  }
  int state = 0;
  std::vector<std::unique_ptr<TVerData>> results;
  ReadBase(ar, state, results);
  m_state = state;
  m_results = std::move(results);
}

int TExtBeamData::DrawExtras(TPostBeam&, TDoubleDC*, int, const CFemViewSetting*)
{
  return 1;
}

TExtBeamData* TExtBeamData::Clone(TExtBeamData* target) const
{
  // A null target becomes a new object of this object's runtime class, so a derived record yields
  // its own kind without overriding this.
  if (!target) {
    CObject* made = GetRuntimeClass()->CreateObject();
    target = dynamic_cast<TExtBeamData*>(made);
    if (!target) {
      delete made;
      return nullptr;
    }
  }
  // Assigning the word directly clears the flags as well; SetState would keep them.
  target->m_state = 0;
  return target;
}

int TExtBeamData::VerifySectionAt(TPostBeam&, const std::string&, double, const T2DPoint&, double&)
{
  return kRecordUndecided;
}

int TExtBeamData::VerifySectionComponentAt(TPostBeam&, const std::string&, int, double, T2DPoint&, double&)
{
  return kRecordUndecided;
}

int TExtBeamData::Verify(TPostBeam&, TReferenceRule*)
{
  return 0;
}

int TExtBeamData::CanVerify(TPostBeam&, TReferenceRule*)
{
  return 1;
}

int TExtBeamData::ResetResults()
{
  // SetState is virtual: on a concrete record it also clears m_ownState, so the next Refresh does
  // not take the beam as already tried.
  SetState(kStateToVerify);
  for (const auto& record : m_results)
    record->Reset();
  return int(m_results.size());
}

void TExtBeamData::GetStateText(std::string& text) const
{
  text = GetVerificationStateText(GetState());
}

int TExtBeamData::Refresh(TPostBeam&)
{
  return 0;
}

int TExtBeamData::Prepare(TReferenceRule& rule)
{
  // The design code knows only the rule; the stored beam completes the call to the virtual
  // overload. Without a beam the answer is 0.
  return m_beam ? CanVerify(*m_beam, &rule) : 0;
}

int TExtBeamData::Verify(TReferenceRule& rule)
{
  return m_beam ? Verify(*m_beam, &rule) : 0;
}

// ------------------------------------------------------------ concrete record

IMPLEMENT_SERIAL(TExtSteelBeamData, TExtBeamData, 1)

namespace {

// The beam's free-buckling-length marks, drawn through a passing attribute.
int DrawFreeLengthMarks(TPostBeam& beam, TDoubleDC* dc, const CFemViewSetting* settings)
{
  // The mark lives only for this call and is given the beam as owner just to be drawn.
  TFemBeamInflexLength mark;
  mark.SetOwner(&beam);
  mark.Draw(dc, settings);
  return 1;
}

} // namespace

int TExtSteelBeamData::DrawExtras(TPostBeam& beam, TDoubleDC* dc, int, const CFemViewSetting* settings)
{
  return DrawFreeLengthMarks(beam, dc, settings);
}

IMPLEMENT_SERIAL(TExtConcreteBeamData, TExtBeamData, 1)

SConcreteDiagramStyle& GetConcreteDiagramStyle()
{
  static SConcreteDiagramStyle style;
  return style;
}

TExtConcreteBeamData::TExtConcreteBeamData()
{
  // The member initialisers leave zeros, but marker 0 means side 0 and a smallest spacing of 0
  // could not be lowered by a positive one. Reset puts the proper start values in.
  Reset();
}

void TExtConcreteBeamData::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    TExtBeamData::Serialize(ar);
    ar << m_referenceAngle;
    return;
  }
  int state = 0;
  std::vector<std::unique_ptr<TVerData>> results;
  ReadBase(ar, state, results);
  // A file older than the angle keeps the value the record already has.
  double angle = m_referenceAngle;
  if (GetClassFileVersion(kMaterialManagerNumber) >= kConcreteRecordAngleFrom)
    ar >> angle;
  // The word is split again: 0x403 gives state 3 and flag 0x400. SetState also clears m_ownState,
  // so a loaded result counts as set from outside, and a change of load case alone does not make
  // Refresh redo it.
  SetState(state & 0xFF);
  SetFlags(state & ~0xFF);
  GetResults() = std::move(results);
  m_referenceAngle = angle;
}

int TExtConcreteBeamData::DrawExtras(TPostBeam& beam, TDoubleDC* dc, int, const CFemViewSetting* settings)
{
  return DrawFreeLengthMarks(beam, dc, settings);
}

int TExtConcreteBeamData::CanVerify(TPostBeam& beam, TReferenceRule*)
{
  // A disabled beam is answered before its type is looked at, so this call adds only flag 0x100
  // for it.
  if (!beam.IsEnabled()) {
    SetFlags(GetFlags() | kRecordNotActive);
    return 0;
  }
  const TBeamProperty* property = beam.GetProperty();
  // A beam without a property gets -1, which matches none of the accepted types.
  const int type = property ? property->m_elementType : -1;
  // A section built from no shape has nothing to check.
  const TSection* section = beam.GetSection();
  if ((type == 3 || type == 4 || type == 6) && section && section->GetRegion())
    return 1;
  SetFlags(GetFlags() | kRecordTypeNotVerifiable);
  return 0;
}

TExtConcreteBeamData::SVerifiedUnder TExtConcreteBeamData::CurrentCase()
{
  // Taken as a snapshot to be compared later. Without a current model or load case manager, kind,
  // index and envelope stay -1; the model pointer serves only for comparison.
  SVerifiedUnder now;
  const TModelFem* model = GetCurrentModelFem();
  const TCombiManager* cases = model ? model->GetLoadCaseManager(1) : nullptr;
  now.model = model;
  if (cases) {
    now.kind = cases->GetCurrentKind();
    now.index = cases->GetCurrentIndex();
    now.envelope = cases->GetCurrentEnvelope();
  }
  now.results = GetResultsGeneration();
  return now;
}

int TExtConcreteBeamData::Verify(TPostBeam& beam, TReferenceRule*)
{
  double rating = 0;
  m_verifiedUnder = CurrentCase();
  const int rated = beam.GetDesignRating(rating);
  if (!rated) {
    // An unrated beam goes back to "to verify", yet its case is remembered. That is what lets
    // Refresh see that this case was already tried.
    m_rating = -1;
    SetState(kStateToVerify);
    m_ownState = true;
    return 0;
  }
  m_rating = rating;
  // A rating of 1 is the limit itself, whatever rounding left.
  const bool holds = rating <= 1 + 1e-9;
  // Failure goes before warnings: a rating of 1.2 with rated == 2 is failed, while 0.8 with rated
  // == 2 is verified with warnings.
  SetState(!holds ? kStateFailed : rated == 2 ? kStateVerifiedWithWarnings : kStateVerified);
  // This must follow SetState, which clears the mark.
  m_ownState = true;
  return holds ? 1 : 0;
}

int TExtConcreteBeamData::Refresh(TPostBeam& beam)
{
  TReferenceRule* code = beam.GetCurrentDesignCode();
  const int state = GetState();
  // A state set from outside, such as verified with m_ownState false, is not due. One set here
  // becomes due once the current case or the results generation differs from the snapshot.
  const bool due = state == kStateToVerify || state == kStateVerifying ||
                   (m_ownState && !(m_verifiedUnder == CurrentCase()));
  // Nothing could be rated under this case and these results: not again.
  const bool tried = m_ownState && state == kStateToVerify && m_verifiedUnder == CurrentCase();
  if (!code || beam.GetExtBeamData(code) != this || !due || tried)
    return 0;
  // This clears m_ownState, so both ways out below have to set it again.
  SetState(kStateVerifying);
  if (!CanVerify(beam, code)) {
    // Remembering the case keeps a beam that cannot be verified from being examined again until
    // the case or results change.
    m_verifiedUnder = CurrentCase();
    SetState(kStateNotVerifiable);
    m_ownState = true;
    return 1;
  }
  Verify(beam, code);
  return 1;
}

int TExtConcreteBeamData::SetRebarMarkers(const TPostBeam& beam, int pillar)
{
  // Slots not assigned below stay unused: 3 and 4 on a pillar, 4 otherwise. ResizeResults passes
  // over unused slots.
  m_markers.fill(kUnusedMarker);
  if (pillar || beam.IsPillar()) {
    for (int i = 0; i < 3; ++i)
      m_markers[size_t(i)] = 4 + i;
  } else {
    for (int i = 0; i < 4; ++i)
      m_markers[size_t(i)] = i;
  }
  return 1;
}

int TExtConcreteBeamData::TransformForces(const TPostBeam&, const double in[6], double out[6], int* flags)
{
  std::copy(in, in + 6, out);
  if (flags)
    *flags = 0;
  return 0;
}

void TExtConcreteBeamData::SetSolverReference(const TPostBeam* beam, const TReferenceDirectionSink& solver)
{
  // The direction is cleared first, so each early return below leaves the solver without one
  // instead of with that of an earlier beam.
  solver(false, T2DPoint(1.0, 0.0));
  if (beam && beam->IsPillar())
    return;
  if (GetConcreteDiagramStyle().flags & 3)
    return;
  if (beam) {
    solver(true, beam->GetSectionPlane());
    return;
  }
  // Without a beam the stored angle gives the direction, sine first: angle 0 is (0, 1). The base
  // settings answer 0, so here the direction stays cleared unless a derived record overrides them.
  int flags = 0;
  if (GetReferenceSettings(&flags))
    solver((flags & 0x10) != 0, T2DPoint(std::sin(m_referenceAngle), std::cos(m_referenceAngle)));
}

void TExtConcreteBeamData::Reset()
{
  m_positions.clear();
  for (auto& values : m_required)
    values.clear();
  for (auto& values : m_transverse)
    values.clear();
  m_markers.fill(kUnusedMarker);
  // The largest double lets the first spacing given to RaiseTransverse replace it.
  m_smallest.fill(DBL_MAX);
}

void TExtConcreteBeamData::ResizeResults()
{
  const size_t n = m_positions.size();
  // Existing values are kept and new positions start at 0. An unused slot stays empty after Reset,
  // so a layout that touches it is refused.
  for (size_t slot = 0; slot < m_required.size(); ++slot)
    if (m_markers[slot] != kUnusedMarker)
      m_required[slot].resize(n, 0.0);
  for (auto& values : m_transverse)
    values.resize(n, 0.0);
}

bool TExtConcreteBeamData::LayoutValues(const SRebarLayout& layout, std::span<const int> sideMap,
                                        double values[5], bool touched[5]) const
{
  std::fill(values, values + 5, 0.0);
  std::fill(touched, touched + 5, false);
  // An index outside the map gives INT_MIN, which equals no marker, not even the unused one,
  // INT_MAX.
  const auto side = [&](int i) {
    return i >= 0 && size_t(i) < sideMap.size() ? sideMap[size_t(i)] : INT_MIN;
  };
  const auto set = [&](int slot, double value) {
    values[slot] = value;
    touched[slot] = true;
  };
  const double* r = layout.area;
  if (m_markers[0] == 4 && m_markers[1] == 5) {
    // A pillar takes only the layouts of kind 4: the first area on the
    // first side, the other two on the sides the map names.
    if (layout.kind != 4)
      return false;
    // With pillar markers 4, 5, 6, a side1 mapped to 5 puts r[1] in slot 1 and r[2] in slot 2; any
    // other mapping exchanges them.
    const bool straight = side(layout.side1) == m_markers[1];
    set(0, r[0]);
    set(1, straight ? r[1] : r[2]);
    set(2, straight ? r[2] : r[1]);
    return true;
  }
  if (m_markers[0] != 0)
    return false;
  if (layout.kind == 0 && layout.side1 == 1) {
    // Here the map gives, for each slot, the index of the area it takes. A slot whose entry is not
    // 0, 1 or 2 stays untouched, so its position is not checked later.
    for (int i = 0; i < 4; ++i)
      if (const int k = side(i); k >= 0 && k < 3)
        set(i, r[k]);
    return true;
  }
  if (layout.kind != 4)
    return false;
  // Each area is split over two slots. Areas {4, 2, 10} with side1 mapped to 1 give h1 = 1, h2 = 5
  // and t = 3, so the slots get 3, 3, 5, 5. With the sides exchanged they get 7, 7, 1, 1; both add
  // up to 16.
  double h1 = r[1] / 2, h2 = r[2] / 2;
  if (side(layout.side1) != m_markers[1])
    std::swap(h1, h2);
  const double t = h1 + r[0] / 2;
  set(0, t);
  set(1, t);
  set(2, h2);
  set(3, h2);
  return true;
}

int TExtConcreteBeamData::ApplyRebarLayout(const SRebarLayout& layout, int a, std::span<const int> sideMap)
{
  double values[5];
  bool touched[5];
  // A layout that does not apply changes nothing and still counts as success; 0 is kept for a
  // position outside the arrays.
  if (!LayoutValues(layout, sideMap, values, touched))
    return 1;
  // All touched slots are checked before any is written, so a refused layout leaves no slot half
  // updated.
  for (size_t slot = 0; slot < 5; ++slot)
    if (touched[slot] && (a < 0 || size_t(a) >= m_required[slot].size()))
      return 0;
  for (size_t slot = 0; slot < 5; ++slot)
    if (touched[slot])
      m_required[slot][size_t(a)] = std::max(m_required[slot][size_t(a)], values[slot]);
  return 1;
}

int TExtConcreteBeamData::RaiseTransverse(int direction, int a, double area, double spacing)
{
  if (direction < 0 || direction > 1 || a < 0 || size_t(a) >= m_transverse[size_t(direction)].size())
    return 0;
  double& value = m_transverse[size_t(direction)][size_t(a)];
  // Area and spacing move in opposite directions, so the stricter demand wins: the larger area at
  // this position, the smaller spacing for the whole direction.
  value = std::max(value, area);
  m_smallest[size_t(direction)] = std::min(m_smallest[size_t(direction)], spacing);
  return 1;
}

int TExtConcreteBeamData::GetRebarLayoutValues(const SRebarLayout& layout, std::span<const int> sideMap,
                                               double out[5]) const
{
  bool touched[5];
  // The answer is ignored because the values are cleared first: a layout that does not apply
  // yields five zeros.
  LayoutValues(layout, sideMap, out, touched);
  return 1;
}
