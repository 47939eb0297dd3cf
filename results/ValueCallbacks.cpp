/*
 * Holds the callbacks that read solver results or section stresses for one element. Value
 * callbacks fill the shared buffers for drawing and return result flags; range callbacks widen the
 * caller's max and min with raw values, without display scale or sign. Both return 0 on failure.
 * Plate field and beam force callbacks go through the current filter: raw data lands in scratch or
 * record arrays, is checked against their size and is then picked out by component. Beam stresses
 * are asked of the section at evenly spaced points instead.
 */
#include "results/ValueCallbacks.h"

#include <cmath>
#include <functional>

#include "femodel/Beam.h"
#include "femodel/CombiManager.h"
#include "femodel/FemViewSetting.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "foundation/Part.h"
#include "foundation/Units.h"
#include "results/BeamStationLaw.h"
#include "sections/Section.h"

// The number of intervals, not of stations: 8 gives 9 stations, both ends included.
int g_beamStationCount = 8;

int Verify(int flag) { return flag == 1 ? rfVerification : rfPlain; }

namespace {

struct FieldRange {
  int kind, first, last;
};
// The id range of each field kind's group.
constexpr FieldRange kFields[] = {
  {0, 11, 16}, {1, 18, 23}, {2, 24, 29}, {3, 30, 35}, {4, 36, 41}, {7, 43, 49}, {8, 50, 55}, {9, 56, 63},
};

// Kinds 5 and 6 are not listed, because displacements and temperature have their own callbacks
// below. An unlisted kind gives null, which FieldValue and FieldRangeFn do not test, so they may
// be instantiated only for kinds in the table.
const FieldRange* FieldOf(int kind)
{
  for (const auto& f : kFields)
    if (f.kind == kind)
      return &f;
  return nullptr;
}

// One plate read into the scratch buffer; 0 when it failed or reported
// more values than the buffer holds.
int ReadPlate(TPlate& plate, int kind, int component, int mode, int where, int option, int* n, int* stride)
{
  TFilterFem* filter = GetCurrentFilterFem();
  if (!filter)
    return 0;
  auto& b = GetResultBuffers();
  *n = 0;
  *stride = 1;
  if (!filter->ReadPlateResults(&plate, kind, component, mode, where, option, n, stride, b.plateScratch))
    return 0;
  // Multiplied in 64 bits so that large counts cannot overflow past the test. Nine nodes with a
  // stride of 6 use 54 values; a stride of zero or less counts as 1.
  const long long used = (long long)*n * (*stride > 0 ? *stride : 1);
  return *n >= 0 && used <= SResultBuffers::kScratch;
}

// Lays out one leading value and then the list from the first read: 4 values read give a count of
// 5, with slot 0 filled last from a second read.
template <int Kind>
int FieldValue(TPlateValue* c, TPlate& plate, int* count, const CFemViewSetting& settings)
{
  const FieldRange* f = FieldOf(Kind);
  if (c->m_id < f->first || c->m_id > f->last)
    return 0;
  const int offset = c->m_id - f->first;
  int n, stride;
  if (!ReadPlate(plate, Kind, offset, c->m_referenceMode, 3, c->m_resultOption, &n, &stride))
    return 0;
  auto& b = GetResultBuffers();
  if (n + 1 > SResultBuffers::kValues)
    return 0;
  for (int i = 0; i < n; ++i)
    b.values[i + 1] = b.plateScratch[i];
  *count = n + 1;
  // The second read reuses the scratch buffer, so the copy above has to be finished first. Its
  // length m must reach past the component's offset: id 14 of kind 0 takes entry 3.
  int m;
  if (!ReadPlate(plate, Kind, offset, c->m_referenceMode, 1, c->m_resultOption, &m, &stride) || offset >= m)
    return 0;
  b.values[0] = b.plateScratch[offset];
  return Verify(settings.PlateResultStyle.verification) | rfColours;
}

template <int Kind>
int FieldRangeFn(TPlateValue* c, TPlate& plate, double* max, double* min)
{
  const FieldRange* f = FieldOf(Kind);
  if (c->m_id < f->first || c->m_id > f->last)
    return 0;
  int n, stride;
  if (!ReadPlate(plate, Kind, c->m_id - f->first, c->m_referenceMode, 3, c->m_resultOption, &n, &stride))
    return 0;
  const auto& b = GetResultBuffers();
  // Covers only the values that fill slots 1 onwards in FieldValue, not the leading one. An empty
  // read leaves max and min alone and still returns 1.
  for (int i = 0; i < n; ++i) {
    *max = std::max(*max, b.plateScratch[i]);
    *min = std::min(*min, b.plateScratch[i]);
  }
  return 1;
}

} // namespace

// Reads N + 1 stations of a beam into the station buffer and raw records.
int ReadBeam(TBeam& beam, int* n)
{
  TFilterFem* filter = GetCurrentFilterFem();
  if (!filter)
    return 0;
  auto& b = GetResultBuffers();
  *n = 0;
  if (!filter->ReadBeamResults(&beam, g_beamStationCount + 1, n, b.stations, b.upperRecords, b.lowerRecords))
    return 0;
  // A record is six values, so the 3072 places hold at most 512 stations.
  return *n >= 0 && *n * 6 <= SResultBuffers::kStations;
}

int CurrentCaseKind()
{
  TModelFem* model = GetCurrentModelFem();
  TCombiManager* cases = model ? model->GetLoadCaseManager(1) : nullptr;
  // Without a model or a manager the answer is 0, which BeamForceRange treats as a single load
  // case; 2 is an envelope.
  return cases ? cases->GetCurrentKind() : 0;
}

// Hands over colours and not results, so rfColours stays unset. The count is one more than the
// number of colours written: 2 for a single colour, 3 for the two of orientation.
int PlateIdentityValue(TPlateValue* c, TPlate& plate, int* count, const CFemViewSetting& settings)
{
  auto& b = GetResultBuffers();
  const auto& style = settings.PlateResultStyle;
  *count = 2;
  switch (c->m_id) {
  case 3: {
    TPart* part = plate.GetPart();
    b.values[0] = part ? part->GetColor() : style.colour;
    break;
  }
  case 4:
    b.values[0] = style.orientationColours[0];
    b.values[1] = style.orientationColours[1];
    *count = 3;
    break;
  default:
    b.values[0] = style.colour;
  }
  return Verify(style.verification);
}

int PlatePlainValue(TPlateValue*, TPlate&, int*, const CFemViewSetting& settings)
{
  return Verify(settings.PlateResultStyle.verification);
}

int PlateDisplacementValue(TPlateValue* c, TPlate& plate, int* count, const CFemViewSetting& settings)
{
  if (c->m_id < 5 || c->m_id > 10)
    return 0;
  const int offset = c->m_id - 5;
  int n, stride;
  // Each node has a record of several components, so the stride must exceed the offset, or the
  // index would run into the next node. Id 7 has offset 2; with a stride of 6, node 3 is read at 3
  // * 6 + 2 = 20.
  if (!ReadPlate(plate, 5, -1, 1, 2, 0, &n, &stride) || stride <= offset)
    return 0;
  auto& b = GetResultBuffers();
  // The values start at slot 0 here, without the leading value of FieldValue.
  for (int i = 0; i < n; ++i)
    b.values[i] = b.plateScratch[i * stride + offset];
  *count = n;
  return Verify(settings.PlateResultStyle.verification) | rfColours;
}

int PlateDisplacementRange(TPlateValue* c, TPlate& plate, double* max, double* min)
{
  if (c->m_id < 5 || c->m_id > 10)
    return 0;
  const int offset = c->m_id - 5;
  int n, stride;
  if (!ReadPlate(plate, 5, -1, 1, 2, 0, &n, &stride) || stride <= offset)
    return 0;
  const auto& b = GetResultBuffers();
  for (int i = 0; i < n; ++i) {
    *max = std::max(*max, b.plateScratch[i * stride + offset]);
    *min = std::min(*min, b.plateScratch[i * stride + offset]);
  }
  return 1;
}

// The temperature records hold the filter's stride per node (six for the
// in-house solver).
int PlateTemperatureValue(TPlateValue* c, TPlate& plate, int* count, const CFemViewSetting& settings)
{
  if (c->m_id != 42)
    return 0;
  int n, stride;
  // ReadPlate lets a stride below 1 pass, but here the index would then not step forward from node
  // to node.
  if (!ReadPlate(plate, 6, 0, c->m_referenceMode, 2, c->m_resultOption, &n, &stride) || stride < 1)
    return 0;
  auto& b = GetResultBuffers();
  for (int i = 0; i < n; ++i)
    b.values[i] = b.plateScratch[i * stride];
  *count = n;
  return Verify(settings.PlateResultStyle.verification) | rfColours;
}

int PlateTemperatureRange(TPlateValue* c, TPlate& plate, double* max, double* min)
{
  if (c->m_id != 42)
    return 0;
  int n, stride;
  if (!ReadPlate(plate, 6, 0, c->m_referenceMode, 2, c->m_resultOption, &n, &stride) || stride < 1)
    return 0;
  const auto& b = GetResultBuffers();
  for (int i = 0; i < n; ++i) {
    *max = std::max(*max, b.plateScratch[i * stride]);
    *min = std::min(*min, b.plateScratch[i * stride]);
  }
  return 1;
}

namespace {

// Kind is a template argument, fixed at compile time; this table turns a kind given at run time
// into the matching pair of functions.
struct FieldReaders {
  int kind;
  TPlateValueFn value;
  TPlateRangeFn range;
};
constexpr FieldReaders kFieldReaders[] = {
  {0, FieldValue<0>, FieldRangeFn<0>}, {1, FieldValue<1>, FieldRangeFn<1>}, {2, FieldValue<2>, FieldRangeFn<2>},
  {3, FieldValue<3>, FieldRangeFn<3>}, {4, FieldValue<4>, FieldRangeFn<4>}, {7, FieldValue<7>, FieldRangeFn<7>},
  {8, FieldValue<8>, FieldRangeFn<8>}, {9, FieldValue<9>, FieldRangeFn<9>},
};

const FieldReaders* ReadersOf(int kind)
{
  for (const auto& r : kFieldReaders)
    if (r.kind == kind)
      return &r;
  return nullptr;
}

} // namespace

TPlateValueFn PlateFieldValue(int kind)
{
  const FieldReaders* r = ReadersOf(kind);
  return r ? r->value : nullptr;
}

TPlateRangeFn PlateFieldRange(int kind)
{
  const FieldReaders* r = ReadersOf(kind);
  return r ? r->range : nullptr;
}

namespace {

// Writes the colours into the shared buffer and leaves the flags to the caller. A beam with no
// property or part falls back on the style's colour, and ids outside 1 to 4 get otherColour.
int BeamColours(TBeamValue* c, TBeam& beam, const CFemViewSetting& settings, int otherColour)
{
  auto& b = GetResultBuffers();
  const auto& style = settings.BeamResultStyle;
  b.colourCount = 1;
  switch (c->m_id) {
  case 1:
    b.colours[0] = int(style.colour);
    break;
  case 2: {
    const TBeamProperty* property = beam.GetProperty();
    b.colours[0] = property ? property->m_colour : int(style.colour);
    break;
  }
  case 3: {
    TPart* part = beam.GetPart();
    b.colours[0] = part ? part->GetColor() : int(style.colour);
    break;
  }
  case 4:
    b.colours[0] = int(style.orientationColours[0]);
    b.colours[1] = int(style.orientationColours[1]);
    b.colourCount = 2;
    break;
  default:
    b.colours[0] = otherColour;
  }
  return 0;
}

} // namespace

int BeamIdentityValue(TBeamValue* c, TBeam& beam, int*, const CFemViewSetting& settings)
{
  BeamColours(c, beam, settings, int(0xFF000000u));
  return Verify(settings.BeamResultStyle.verification);
}

int BeamIdentityVerification(TBeamValue* c, TBeam& beam, int*, const CFemViewSetting& settings)
{
  BeamColours(c, beam, settings, int(settings.BeamResultStyle.colour));
  return rfCheckPoints;
}

int BeamPlainValue(TBeamValue*, TBeam&, int*, const CFemViewSetting& settings)
{
  return Verify(settings.BeamResultStyle.verification);
}

// The two flags multiply: 0x70000 on a beam with orientation sign -1 reverses twice and gives 1.
// When EvaluationFlag is set both are ignored and the sign is 1.
double DisplaySign(const TBeamValue* c, const TBeam& beam, const CFemViewSetting& settings)
{
  double sign = 1.0;
  if (!settings.EvaluationFlag) {
    if (c->m_flags & cfReverseSign)
      sign = -sign;
    if (c->m_flags & cfOrientationSign)
      sign *= beam.GetOrientationSign();
  }
  return sign;
}

int BeamForceValue(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings)
{
  // Registered on the six forces only; anything else has no column.
  if (c->m_id < 5 || c->m_id > 10)
    return 0;
  int n;
  if (!ReadBeam(beam, &n))
    return 0;
  *count = n;
  const auto& style = settings.BeamResultStyle;
  // The filter decides which record column holds each force. Anything outside 0 to 5 is refused,
  // since it would index beyond the six values of a record.
  const int column = GetCurrentFilterFem()->MapResultType(c->m_id - 5);
  if (column < 0 || column > 5)
    return 0;
  const double sign = DisplaySign(c, beam, settings);
  // The absolute value keeps a negative diagram scale from turning the curve over; direction comes
  // from sign alone. A scale of -2 with a unit factor of 0.5 gives 1.
  const double scale = std::fabs(style.DiagramScale * GetDisplayUnitFactor(c->m_unitKind));
  const double lengthFactor = GetDisplayUnitFactor(0);
  auto& b = GetResultBuffers();
  for (int i = 0; i < n; ++i) {
    b.upper[i] = scale * b.upperRecords[6 * i + column] * sign;
    b.lower[i] = scale * b.lowerRecords[6 * i + column] * sign;
    // Scaling in place does not build up, because ReadBeam fetches the stations anew for each
    // evaluation.
    b.stations[i] *= lengthFactor;
  }
  return (style.BeamDisplayMode == 1 ? rfGradedLine : rfDiagram) |
         (settings.RangeFlags[0] == 2 ? rfBothCurves : 0) | c->m_flags | Verify(style.verification);
}

int BeamForceRange(TBeamValue* c, TBeam& beam, double* max, double* min)
{
  if (c->m_id < 5 || c->m_id > 10)
    return 0;
  int n;
  if (!ReadBeam(beam, &n))
    return 0;
  const int column = GetCurrentFilterFem()->MapResultType(c->m_id - 5);
  if (column < 0 || column > 5)
    return 0;
  const auto& b = GetResultBuffers();
  const int kind = CurrentCaseKind();
  // The lower records are searched only for an envelope; otherwise the upper ones serve for both
  // extremes.
  const double* lows = kind == 2 ? b.lowerRecords : b.upperRecords;
  for (int i = 0; i < n; ++i) {
    *max = std::max(*max, b.upperRecords[6 * i + column]);
    *min = std::min(*min, lows[6 * i + column]);
  }
  // A moment may peak between the stations: a load case's by the law of
  // its shear, an envelope's as the envelope manager finds it.
  const int k = c->m_id - 5;
  if (k != 1 && k != 3)
    return 1;
  double largest = 0, smallest = 0, at = 0;
  if (kind == 0) {
    // The shear stands one position before its moment: V1 at 0 for M1 at 1, V2 at 2 for M2 at 3.
    const int shear = GetCurrentFilterFem()->MapResultType(k - 1);
    auto momentAt = [&](double x, double& moment) {
      double values[6] = {};
      if (!GetCurrentFilterFem()->ReadBeamValuesAt(beam, x, values))
        return false;
      moment = values[k];
      return true;
    };
    const int sense = GetCurrentFilterFem()->GetMomentSense();
    // The search runs with 1 for the largest and with 0 for the smallest. If either fails, the
    // extremes found at the stations still stand, so the result is 1 and not 0.
    if (shear < 0 || shear > 5 ||
        !FindMomentExtreme(b.stations, b.upperRecords, n, column, shear, sense, 1, largest, at, momentAt) ||
        !FindMomentExtreme(b.stations, b.upperRecords, n, column, shear, sense, 0, smallest, at, momentAt))
      return 1;
  } else if (kind != 2 || !GetCurrentFilterFem()->GetBeamComponentValues(beam, *c, 1, largest, at) ||
             !GetCurrentFilterFem()->GetBeamComponentValues(beam, *c, 0, smallest, at)) {
    return 1;
  }
  *max = std::max(*max, largest);
  *min = std::min(*min, smallest);
  return 1;
}

int BeamStressValue(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings)
{
  const int n = g_beamStationCount;
  // n divides the length and n + 1 stations are written, hence at least 1 and at most 3071
  // intervals.
  if (n < 1 || n >= SResultBuffers::kStations)
    return 0;
  const auto& style = settings.BeamResultStyle;
  const double sign = DisplaySign(c, beam, settings);
  const double scale = std::fabs(style.DiagramScale * GetDisplayUnitFactor(c->m_unitKind));
  const double lengthFactor = GetDisplayUnitFactor(0);
  // A beam 4 long with 8 intervals has a step of 0.5, so station 3 is at 1.5.
  const double step = beam.GetLength() / n;
  auto& b = GetResultBuffers();
  // An envelope's stresses range over its records: the largest and the
  // smallest both.
  const bool range = CurrentCaseKind() == 2;
  for (int i = 0; i <= n; ++i) {
    const double x = i * step;
    T2DPoint point;
    double value = 0, smallest = 0;
    // Here 0 means success, unlike the filter's reads. One failing station drops the whole curve.
    if (beam.VerifySectionComponentAt(c->m_name, 1, x, point, value) != 0 ||
        (range && beam.VerifySectionComponentAt(c->m_name, 0, x, point, smallest) != 0))
      return 0;
    b.upper[i] = scale * value * sign;
    // One curve: the lower copy keeps an earlier component's values out.
    b.lower[i] = range ? scale * smallest * sign : b.upper[i];
    b.stations[i] = x * lengthFactor;
  }
  *count = n + 1;
  return (style.BeamDisplayMode == 1 ? rfGradedLine : rfDiagram) | (range ? rfBothCurves : 0) |
         Verify(style.verification);
}

int BeamStressRange(TBeamValue* c, TBeam& beam, double* max, double* min)
{
  const int n = g_beamStationCount;
  if (n < 1)
    return 0;
  const double step = beam.GetLength() / n;
  for (int i = 0; i <= n; ++i) {
    const double x = i * step;
    T2DPoint point;
    double largest = 0, smallest = 0;
    // Asks for both extremes whatever the case kind, while BeamStressValue asks for the smallest
    // only in an envelope.
    if (beam.VerifySectionComponentAt(c->m_name, 1, x, point, largest) != 0 ||
        beam.VerifySectionComponentAt(c->m_name, 0, x, point, smallest) != 0)
      return 0;
    *max = std::max(*max, largest);
    *min = std::min(*min, smallest);
  }
  return 1;
}

// Puts the value at vertex i into upper[i], so for a check the buffer is indexed by vertices and
// not by stations. valueAt returns non-zero on success, and a single failure gives up. Without a
// section region there are no vertices and the result is still rfCheckPoints.
int MarkSolidVertices(TBeam& beam, const std::function<int(const T3DPoint& vertex, double& value)>& valueAt)
{
  const IBeamSolidVertices* solid = beam.GetSectionRegion();
  const int n = solid ? solid->GetVertexCount() : 0;
  if (n > SResultBuffers::kStations)
    return 0;
  auto& b = GetResultBuffers();
  for (int i = 0; i < n; ++i)
    if (!valueAt(solid->GetVertex(i), b.upper[i]))
      return 0;
  return rfCheckPoints;
}

int BeamForceVerification(TBeamValue* c, TBeam& beam, int*, const CFemViewSetting&)
{
  return MarkSolidVertices(beam, [&](const T3DPoint& v, double& value) {
    // The call fills a second value that is not used here. v.z is a fraction of the length: 0.5 on
    // a beam 6 long asks at 3.
    double second = 0;
    return beam.GetComponentAt(*c, v.z * beam.GetLength(), value, second);
  });
}

int BeamStressVerification(TBeamValue* c, TBeam& beam, int*, const CFemViewSetting&)
{
  return MarkSolidVertices(beam, [&](const T3DPoint& v, double& value) {
    // VerifySectionAt returns 0 on success, the reverse of what MarkSolidVertices expects, so the
    // comparison turns it round.
    return int(beam.VerifySectionAt(c->m_name, v.z * beam.GetLength(), T2DPoint(v.x, v.y), value) == 0);
  });
}
