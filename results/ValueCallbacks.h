// The standard value families of plate and beam components: read one
// element's results for the current case through the current solver filter,
// scale and sign them for display, and fill the shared buffers.
#pragma once

#include <functional>

#include "foundation/GeometryTypes.h"
#include "results/ResultComponents.h"

// Beam subdivisions: beams are read at this many + 1 stations.
extern int g_beamStationCount;

// Kind of the current load case: 0 case, 1 combination, 2 envelope.
int CurrentCaseKind();
// Reads the beam's stations and raw records into the shared buffers.
int ReadBeam(TBeam& beam, int* n);
// rfVerification when verification is on, else rfPlain.
int Verify(int flag);
// The component's sign flags, unless the view keeps the solver's signs.
double DisplaySign(const TBeamValue* c, const TBeam& beam, const CFemViewSetting& settings);

int PlateIdentityValue(TPlateValue* c, TPlate& plate, int* count, const CFemViewSetting& settings);
int PlatePlainValue(TPlateValue* c, TPlate& plate, int* count, const CFemViewSetting& settings);
int PlateDisplacementValue(TPlateValue* c, TPlate& plate, int* count, const CFemViewSetting& settings);
int PlateDisplacementRange(TPlateValue* c, TPlate& plate, double* max, double* min);
int PlateTemperatureValue(TPlateValue* c, TPlate& plate, int* count, const CFemViewSetting& settings);
int PlateTemperatureRange(TPlateValue* c, TPlate& plate, double* max, double* min);
// The field family of one result kind: 0 stresses, 1 strains, 2 forces,
// 3 moments, 4 curvatures, 7 flux, 8 temperature gradient, 9 Neumann.
TPlateValueFn PlateFieldValue(int kind);
TPlateRangeFn PlateFieldRange(int kind);

int BeamIdentityValue(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings);
int BeamIdentityVerification(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings);
int BeamPlainValue(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings);
int BeamForceValue(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings);
int BeamForceRange(TBeamValue* c, TBeam& beam, double* max, double* min);
// Marks each vertex of the beam's section solid with the force component at
// its abscissa (unscaled, in the upper buffer at the vertex's index).
int BeamForceVerification(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings);
// The section stresses (ids 11-19 and 39): the largest over the section at
// g_beamStationCount + 1 evenly spaced stations; the range spans the
// largest and the smallest.
int BeamStressValue(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings);
int BeamStressRange(TBeamValue* c, TBeam& beam, double* max, double* min);
// Marks each vertex of the section solid with the stress at its point.
int BeamStressVerification(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings);
// Writes each vertex's value (from its section point and relative abscissa
// z) into the upper buffer at the vertex's index: rfCheckPoints, or 0 when
// a value cannot be had or the buffer cannot hold the solid.
int MarkSolidVertices(TBeam& beam, const std::function<int(const T3DPoint& vertex, double& value)>& valueAt);
