// The entities, coordinate systems and tables that attributes and links
// reach through the process-wide bound model, by position; null when the
// position lies outside its table.
#pragma once

namespace Tarq {

class TFemBeam;
class TFemBrick;
class TFemCoordSys;
class TFemLoadSource;
class TFemNode;
class TFemPlate;
class TFemTimeSchema;
class TMatrix;
struct ValueTable;

TFemNode* BoundNode(int index);
TFemBeam* BoundBeam(int index);
TFemPlate* BoundPlate(int index);
TFemBrick* BoundBrick(int index);
const TFemCoordSys* BoundCoordSys(int index);
// The value table that scales a load case's loads.
const ValueTable* GetLoadCaseTimeTable(int loadCase);
// That table at the analysis time of a step; 1 without a table.
double LoadCaseTimeFactor(int loadCase, int step);
// Adds the three force components f to the DX, DY and DZ equations of a
// node at level 0 in one column: free equations of the right-hand sides
// gain them; with known values, every equation's row |e| loses them.
// Freedoms the node does not carry are skipped.
void ScatterNodeForce(int node, const double* f, int column, TMatrix& rhs, TMatrix* known);
// out becomes rows x cols of the values (row after row) times the factor;
// false, out untouched, when there are fewer values.
bool FillMatrix(TMatrix& out, const double* values, int count, int rows, int cols, double factor);
// The current time scheme, or a static one before any problem set one.
TFemTimeSchema& ActiveTimeScheme();
// The loads a source gives the current step of the active scheme: the
// Galerkin scheme spreads them over both ends of the step, a first-order
// field (transient heat) takes their integral over the step, a quasi-static
// step their change over it, any other analysis the loads at the step.
bool FormStepLoads(TFemLoadSource& source, TMatrix& out);
// The forces of a source for the current step: their change over it in a
// quasi-static step, else those at the step.
bool FormForceLoads(TFemLoadSource& source, TMatrix& out);
// A step of a quasi-static analysis: it balances the change of the loads.
bool QuasiStaticStep(const TFemTimeSchema& scheme);
// A source's loads at a step less those at the step before (all of them at
// the first step).
bool LoadChange(TFemLoadSource& source, int step, TMatrix& out);

} // namespace Tarq
