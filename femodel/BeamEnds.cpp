/*
 * Works out how each end of a beam is held in a bending plane, sorts its moment diagram by shape
 * and draws its end releases as marked lines. End states combine the node's links and restraints
 * with the beam's own releases, and ClassifyBeamEnd folds the two states into one code. The
 * diagram is sampled at the ends, the middle and the extremes, and chords between such points are
 * compared with the sampled moments to tell straight from curved. ClassifyMomentDiagramEx can also
 * fill a samples record, from which ClassifyMomentSamples sorts a diagram without a beam.
 */
#include "femodel/BeamEnds.h"

#include <algorithm>
#include <cmath>

#include "femodel/Beam.h"
#include "femodel/BeamProperty.h"
#include "femodel/FemAttribute.h"
#include "femodel/FemEntity.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawHelpers.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"

// `out` and `v` must be different arrays, since out[0] is written before v[0] is read again for
// out[1] and out[2].
void TransformVector(double out[3], const double m[9], const double v[3])
{
  for (int j = 0; j < 3; ++j)
    out[j] = m[j] * v[0] + m[3 + j] * v[1] + m[6 + j] * v[2];
}

// The index is not checked: it must be 0 to 4, the quarter points from start to end.
double TMomentSamples::GetSample(int i, bool absolute) const
{
  return absolute ? std::fabs(m_samples[i]) : m_samples[i];
}

double TMomentSamples::GetLargest(bool absolute) const
{
  return absolute ? std::fabs(m_largest) : m_largest;
}

namespace {

// Moment of 1 Nm-equivalent numbers in internal units.
double MomentTolerance(double value)
{
  return value * GetBaseUnitInverse(4);
}

// Rotation releases of each end's own freedoms: start rotations sit in
// bits 8-6, end rotations in bits 2-0 (about local axes 1, 2, 3 from the
// high bit down).
int ReleaseBit(int end, int plane)
{
  // Plane 0 turns about local axis 2 and plane 1 about local axis 1, so the start gives bit 7
  // (0x80) for plane 0 and bit 8 (0x100) for plane 1.
  if (end == 0)
    return plane == 0 ? 0x80 : 0x100;
  return plane == 0 ? 0x2 : 0x4;
}

// The smaller end moment over the larger; `larger` keeps the larger one.
double EndRatio(double m0, double mL, double& larger)
{
  // The ratio keeps its sign: m0 = 10 and mL = -5 give larger = 10 and ratio -0.5. On equal
  // magnitudes mL counts as the larger. The two moments must not both be zero, which the callers
  // ensure by testing them against their tolerance first.
  if (std::fabs(mL) < std::fabs(m0)) {
    larger = m0;
    return mL / m0;
  }
  larger = mL;
  return m0 / mL;
}

// Divides the smaller magnitude by the larger, the flag telling that the middle is the larger: end
// 4 and mid -8 give -0.5 with flag 1. Two zeros give 0 with flag 0 instead of a division by zero.
void MidRatio(double end, double mid, double& midRatio, int& midFlag)
{
  if (std::fabs(end) < std::fabs(mid)) {
    midRatio = end / mid;
    midFlag = 1;
  } else {
    midRatio = end != 0 ? mid / end : 0.0;
    midFlag = 0;
  }
}

// Shape 0 straight, 1 curved, 2 two straight pieces, with end moments
// above t or not, to the extended code.
int ExtendedCode(int shape, double ratio, double m0, double mL, double t)
{
  // A ratio within float precision of 1 counts as equal end moments.
  if (shape == 0)
    return std::fabs(ratio - 1) < 1.1920928955078125e-07 ? 0 : 1;
  // For example, shape 2 with m0 above t and mL zero has one end moment and gives 5 + 2 = 7; with
  // both above t it gives 6.
  const int ends = (std::fabs(m0) > t) + (std::fabs(mL) > t);
  const int base = shape == 1 ? 2 : 5;
  return ends == 2 ? base + 1 : ends == 1 ? base + 2 : base;
}

// True when the chord is more than a tenth away from the value: 50 against 55 passes (0.09), 50
// against 56 deviates (0.107). The value is the divisor, so callers first check that it exceeds
// 0.01 in magnitude.
bool Deviates(double chord, double value)
{
  return std::fabs(chord / value - 1) > 0.1;
}

// `extreme` and `at` mean something only when `interior` is set; otherwise both stay 0, and the
// near-zero tests on the extreme then pass by themselves.
struct SDiagram {
  double length = 0, m0 = 0, mL = 0, mid = 0;
  double largest = 0, smallest = 0;
  bool interior = false;
  double extreme = 0, at = 0;
};

// A component that cannot be had counts as zero. Under a combination or an envelope only the
// largest value is used; the second is dropped.
double ValueAt(const TBeam& beam, const TElementValue& component, double x)
{
  double value = 0, second = 0;
  return beam.GetComponentAt(component, x, value, second) ? value : 0.0;
}

SDiagram SampleDiagram(const TBeam& beam, const TElementValue& component)
{
  SDiagram d;
  d.length = beam.GetLength();
  d.m0 = ValueAt(beam, component, 0);
  d.mL = ValueAt(beam, component, d.length);
  d.mid = ValueAt(beam, component, d.length / 2);
  double largestAt = 0, smallestAt = 0;
  // A failed query puts the abscissa at 0, which the test below rejects as an end, so the diagram
  // goes on as one without an interior extreme.
  if (!beam.GetComponentExtremes(component, 1, d.largest, largestAt))
    d.largest = largestAt = 0;
  if (!beam.GetComponentExtremes(component, 0, d.smallest, smallestAt))
    d.smallest = smallestAt = 0;
  // Extremes within 1e-5 of either end belong to the end moments. The largest value is tried
  // first, so an interior smallest value counts only when the largest lies at an end.
  const auto inside = [&](double x) { return x > 1e-5 && x < d.length - 1e-5; };
  if (inside(largestAt)) {
    d.interior = true;
    d.extreme = d.largest;
    d.at = largestAt;
  } else if (inside(smallestAt)) {
    d.interior = true;
    d.extreme = d.smallest;
    d.at = smallestAt;
  }
  return d;
}

// 1 curved, 2 two straight pieces: the chords from each end to the
// interior extreme against the diagram half-way along them.
int InteriorShape(const TBeam& beam, const TElementValue& component, const SDiagram& d)
{
  // With zero ends and 100 at mid-span, the chord gives 50 at the quarter point. A parabola has 75
  // there, a deviation of 0.33, so it is curved; a diagram rising in a straight line has 50 and
  // goes on to the second half.
  const double ma = ValueAt(beam, component, d.at / 2);
  if (std::fabs(ma) > 0.01 && Deviates((d.m0 + d.extreme) / 2, ma))
    return 1;
  const double mb = ValueAt(beam, component, (d.at + d.length) / 2);
  if (std::fabs(mb) > 0.01 && Deviates((d.extreme + d.mL) / 2, mb))
    return 1;
  return 2;
}

// Null until a lookup has been installed; the classifiers then report code 0 with ratio 1.
const TElementValue* PlaneMoment(int plane)
{
  // Positions of "Momento M1" and "Momento M2" among the beam forces.
  const TBeamQuantityLookup lookup = GetBeamQuantityLookup();
  return lookup ? lookup(plane == 1 ? 3 : 1) : nullptr;
}

} // namespace

// The order of the tests decides the answer: a free end stays free even if it is released, and a
// release outranks both connected members and supports.
int TBeamEndHelper::GetEndState(int end, int plane) const
{
  const TNode* node = m_beam->GetEndNode(end);
  if (!node)
    return 0;
  int others = 0;
  if (node->HasLinkList())
    for (TParameter* linked : const_cast<TNode*>(node)->GetLinks()) {
      // The node's links can hold other things than entities, and they can hold this beam itself;
      // neither may count as a neighbour holding the end.
      const auto* entity = dynamic_cast<const TEntity*>(linked);
      if (!entity || entity == m_beam)
        continue;
      if (m_isMember ? m_isMember(*entity) : dynamic_cast<const TBeam*>(entity) != nullptr)
        ++others;
    }
  if (node->m_restraints == 0 && others == 0)
    return 0;
  // Element type 3 counts as pinned at both ends whatever its release bits say.
  const TBeamProperty* property = m_beam->GetProperty();
  if ((property && property->m_elementType == 3) || (m_beam->m_releases & ReleaseBit(end, plane)))
    return 1;
  if (others > 0)
    return 2;
  // On a support only: its rotational restraints about the plane's axis in
  // the beam's frame. Local components are the cosine rows times v.
  double m[9];
  m_beam->GetRotationMatrix(m);
  // Row 0 is local axis 1 for plane 1, row 1 is local axis 2 for plane 0. Each restrained rotation
  // is tested alone: with its axis at 60 degrees to the local one the cosine is 0.5 and the end is
  // fixed, at 80 degrees it is 0.17 and does not hold.
  const int row = plane == 1 ? 0 : 1;
  for (int bit = 3; bit < 6; ++bit) {
    const double v = (node->m_restraints >> bit) & 1;
    if (std::fabs(m[3 * row + (bit - 3)] * v) >= 0.25)
      return 2;
  }
  return 1;
}

int TBeamEndHelper::ClassifyBeamEnd(int plane, int& code) const
{
  if (!m_beam) {
    code = -1;
    return 0;
  }
  // A free end outranks the other state, so 0 with 2 gives code 3, while 1 with 2 gives code 2
  // whichever end is the pinned one.
  const int s1 = GetEndState(0, plane), s2 = GetEndState(1, plane);
  if (s1 == 0 || s2 == 0)
    code = 3;
  else if (s1 == 1 && s2 == 1)
    code = 0;
  else if (s1 == 2 && s2 == 2)
    code = 1;
  else
    code = 2;
  return 1;
}

int TBeamEndHelper::ClassifyMomentDiagram(int plane, int& code, double& ratio) const
{
  const TElementValue* component = PlaneMoment(plane);
  if (!component) {
    code = 0;
    ratio = 1;
    return 1;
  }
  return ClassifyMomentDiagramFor(*component, code, ratio);
}

int TBeamEndHelper::ClassifyMomentDiagramFor(const TElementValue& component, int& code, double& ratio) const
{
  code = 0;
  ratio = 1;
  if (!m_beam)
    return 1;
  const SDiagram d = SampleDiagram(*m_beam, component);
  const double t = MomentTolerance(1e-6);
  // A diagram that vanishes at the ends and at the interior extreme keeps the defaults set above,
  // a uniform moment.
  if (std::fabs(d.m0) < t && std::fabs(d.mL) < t && std::fabs(d.extreme) < t)
    return 1;
  if (d.interior)
    code = InteriorShape(*m_beam, component, d);
  else {
    // On a straight diagram the middle equals the mean of the ends: ends 10 and 20 give 15, and a
    // middle of 18 deviates by 0.2 and makes it curved. When the ends nearly cancel there is no
    // usable mean and the diagram counts as straight.
    const double mm = (d.m0 + d.mL) / 2;
    code = std::fabs(mm) > 0.01 && Deviates(d.mid, mm) ? 1 : 0;
  }
  // Only a straight diagram gets here with code 0. It has no interior extreme, so one end moment
  // has passed the tolerance and EndRatio does not divide by zero.
  if (code == 0) {
    double larger = 0;
    ratio = EndRatio(d.m0, d.mL, larger);
  }
  return 1;
}

int TBeamEndHelper::ClassifyMomentDiagramEx(int plane, int& code, double& ratio, double& midRatio,
                                            int& midFlag, TMomentSamples* samples) const
{
  code = 0;
  ratio = 1;
  midRatio = 0;
  midFlag = 0;
  const TElementValue* component = PlaneMoment(plane);
  if (!m_beam || !component)
    return 1;
  const SDiagram d = SampleDiagram(*m_beam, *component);
  const double t = MomentTolerance(0.01);
  if (std::fabs(d.m0) < t && std::fabs(d.mL) < t && std::fabs(d.extreme) < t)
    return 1;
  double end = 0;
  // With neither end above the tolerance `end` stays 0, so MidRatio below gives ratio 0 and flag 1
  // for any non-zero middle.
  if (std::fabs(d.m0) > t || std::fabs(d.mL) > t)
    ratio = EndRatio(d.m0, d.mL, end);
  else
    ratio = 0;
  int shape = 0;
  if (d.interior)
    shape = InteriorShape(*m_beam, *component, d);
  else {
    const double mm = (d.m0 + d.mL) / 2;
    shape = std::fabs(mm) > 0.01 && Deviates(d.mid, mm) ? 1 : 0;
  }
  if (shape != 0)
    MidRatio(end, d.mid, midRatio, midFlag);
  code = ExtendedCode(shape, ratio, d.m0, d.mL, t);
  // For codes 0 and 1 the caller's record is left untouched, so the code must be looked at before
  // the samples are used.
  if (samples && code > 1) {
    samples->SetLargest(std::max(std::fabs(d.largest), std::fabs(d.smallest)));
    const double l = d.length;
    const double at[5] = {0, l / 4, l / 2, 3 * l / 4, l};
    for (int i = 0; i < 5; ++i)
      samples->SetSample(i, ValueAt(*m_beam, *component, at[i]));
  }
  return 1;
}

int TBeamEndHelper::ClassifyMomentSamples(double length, const TMomentSamples& samples, double b, int& code,
                                          double& ratio, double& midRatio, int& midFlag)
{
  code = 0;
  ratio = 1;
  midRatio = 0;
  midFlag = 0;
  const double t = MomentTolerance(1e-6);
  const double q = length / 4;
  const double m0 = samples.GetSample(0), mL = samples.GetSample(4), mm = samples.GetSample(2);
  double h = 0;
  // Within 1e-5 of an end, b means no interior extreme. Setting it to 0 sends such members, and
  // those of zero length, to the branch that does not divide by q or b.
  if (b > 1e-5 && b < length - 1e-5)
    h = samples.GetLargest();
  else
    b = 0;
  if (std::fabs(m0) < t && std::fabs(mL) < t && std::fabs(h) < t)
    return 1;
  double end = 0;
  if (std::fabs(m0) > t || std::fabs(mL) > t)
    ratio = EndRatio(m0, mL, end);
  else
    ratio = 0;
  int shape = 0;
  if (h != 0 || b != 0) {
    // The sample nearest half-way to the extreme from each end.
    const auto nearest = [q](double x) {
      // Rounds to a quarter point, at most 4. With length 8 and b = 3, q is 2: 1.5 rounds up to
      // sample 1 and 5.5 to sample 3.
      int n = int(x / q);
      if (x - q * n > q / 2)
        n = n >= 3 ? 4 : n + 1;
      return std::min(n, 4);
    };
    const int j = nearest(b / 2), k = nearest((length + b) / 2);
    const double a = samples.GetSample(j, true), bb = samples.GetSample(k, true);
    // The chords run from each end to the interior extreme.
    const bool curved = (a > 0.01 && Deviates(m0 + (h - m0) * q * j / b, a)) ||
                        (bb > 0.01 && Deviates(h + (mL - h) * (q * k - b) / (length - b), bb));
    if (curved)
      shape = 1;
    else {
      shape = 2;
      const double largest = samples.GetLargest(true);
      if (largest != 0) {
        // A constant moment may come with an interior abscissa and would pass as two straight
        // pieces. Five samples equal to the largest, to one part in a million, put it back to
        // straight.
        bool flat = true;
        for (int i = 0; i < 5; ++i)
          flat = flat && std::fabs(samples.GetSample(i, true) / largest - 1) <= 1e-6;
        if (flat)
          shape = 0;
      }
    }
  } else {
    const double chord = (m0 + mL) / 2;
    shape = std::fabs(chord) > 0.01 && Deviates(mm, chord) ? 1 : 0;
  }
  if (shape != 0)
    MidRatio(end, mm, midRatio, midFlag);
  code = ExtendedCode(shape, ratio, m0, mL, t);
  return 1;
}

TFemBeamEndRel::TFemBeamEndRel(TBeam* beam)
{
  SetOwner(beam);
}

TFemAttrManager* TFemBeamEndRel::GetAttrManager() const
{
  return GetFemAttrManager(1, 0);
}

void DrawEndReleases(IDoubleDC* target, TFemEntity* owner, TFemAttrManager* type,
                     const CFemViewSetting* settings)
{
  auto* dc = dynamic_cast<TDoubleDC*>(target);
  auto* beam = dynamic_cast<TBeam*>(owner);
  TViewState* view = dc ? dc->GetViewState() : nullptr;
  // Leaving before PushMatrix keeps the matrix stack balanced.
  if (!beam || !view)
    return;
  int fixed[12];
  beam->GetFixityFlags(fixed);
  const SFemAttrView& record = type->GetModelData(settings);
  const double s = view->GetScaleX() * record.size;
  const T3DPoint axes[3] = {{s, 0, 0}, {0, s, 0}, {0, 0, s}};
  if (record.lineWidth != 1)
    dc->SetLineWidth(record.lineWidth);
  const double length = GetDisplayUnitFactor(0) * beam->GetLength();
  view->PushMatrix();
  for (int end = 0; end < 2; ++end) {
    // The second shift adds to the first, hence 0.8 for a place at 0.9: on a drawn length of 10
    // the symbols stand at 1 and then at 9.
    view->GetCurrentMatrix().Translate(0, 0, (end == 0 ? 0.1 : 0.8) * length);
    for (int j = 0; j < 6; ++j) {
      // Flags 0-2 of each end are the displacements and 3-5 the rotations, along local axes 1 to 3
      // in both groups.
      if (fixed[6 * end + j])
        continue;
      const bool rotation = j >= 3;
      // Pointing the rotations backwards keeps them apart from a released displacement along the
      // same axis.
      const T3DPoint tip = rotation ? ScaleVector3D(-1, axes[j % 3]) : axes[j % 3];
      dc->SetColor(1, std::uint32_t(record.colours[rotation ? 1 : 0]));
      dc->DrawLine(T3DPoint(0, 0, 0), tip);
      DrawPointMarker(dc, tip, 4);
    }
  }
  view->PopMatrix();
  if (record.lineWidth != 1)
    dc->SetLineWidth(1);
}
