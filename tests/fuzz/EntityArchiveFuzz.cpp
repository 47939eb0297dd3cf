// Entity records read from an archive, in both owner modes, then resolved:
// the bare entity and the curves, which read their links and geometry after
// the entity part (a polycurve its members, by class identifier).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cad/entities/Arc.h"
#include "cad/entities/BSpline.h"
#include "cad/entities/Circle.h"
#include "cad/entities/Clothoid.h"
#include "cad/entities/Construction.h"
#include "cad/entities/Ellipse.h"
#include "cad/entities/Line.h"
#include "cad/entities/Polycurve.h"
#include "cad/entities/WorkPlane.h"
#include "foundation/Entity.h"
#include "foundation/Part.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"

namespace {
// The smallest document the reads can resolve against: a single part, filed under id 3, which is
// also the root and the active part. The part map and the entity map hold or are reached by
// addresses of members, so the object must stay where it was built.
class FuzzDocument : public ICadDocument {
public:
  TPartMap parts;
  TPart root{"P", 3, 0, 0};
  TEntityMap entities;
  FuzzDocument()
  {
    parts[3] = &root;
    root.SetEntityMap(&entities, 1);
  }
  TPartMap* GetPartMap() override { return &parts; }
  TPart* GetRootPart() override { return &root; }
  int GetActivePartId() const override { return 3; }
  void ActivatePart(TPart*) override {}
  void ActivatePartById(int, int, int) override {}
  ISelectionSet* FindSelectionSet(int) override { return nullptr; }
  void UpdateAllViews(ICommandView*) override {}
};

// Each call opens its own archive, so every type starts at the first byte of the same input. Only
// an archive exception counts as a refusal; any other exception leaves the harness.
template <class T> void ReadAs(const std::vector<std::uint8_t>& bytes)
{
  T entity;
  try {
    CArchive ar(bytes);
    entity.Serialize(ar);
    // Reached only when the whole record was read, since a refusal jumps past it.
    entity.Notify(5, 0, 0);
  } catch (const CArchiveException&) {
  }
}
// A spline that reads is measured and sampled as the view would.
void ReadSpline(const std::vector<std::uint8_t>& bytes)
{
  TBSpline spline;
  try {
    CArchive ar(bytes);
    spline.Serialize(ar);
  } catch (const CArchiveException&) {
    // A refused spline is not measured; the queries below run on fully read ones alone.
    return;
  }
  T2DRect rect;
  spline.GetBoundingRect(rect, nullptr);
  const double length = spline.GetLength();
  T3DPoint p;
  double s = 0;
  spline.GetPointAtDistance(length / 3, p);
  // Projects the point the call before it gave, so for a length of 9 it is the one at distance 3.
  // The answers are not checked.
  spline.ProjectPoint(p, s);
  spline.GetTangentAtDistance(length / 2, p);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  // Built once and kept for all inputs of the process.
  static FuzzDocument document;
  // A polycurve's members are read by their class identifiers.
  static const bool classes = [] {
    EnsureGeometryClassManager();
    SetGeometryClass(GEOMETRY_POS_LINE, RUNTIME_CLASS(TLine));
    SetGeometryClass(GEOMETRY_POS_ARC, RUNTIME_CLASS(TArc));
    SetGeometryClass(GEOMETRY_POS_CIRCLE, RUNTIME_CLASS(TCircle));
    SetGeometryClass(GEOMETRY_POS_ELLIPSE, RUNTIME_CLASS(TEllipse));
    SetGeometryClass(GEOMETRY_POS_POLYCURVE, RUNTIME_CLASS(TPolycurve));
    return true;
  }();
  (void)classes;
  // Set before any read and cleared at the end, so no document stays global between inputs.
  SetGlobalDocument(&document);
  const std::vector<std::uint8_t> bytes(data, data + size);
  for (bool byName : {false, true}) {
    // The owner mode is static state shared by all entities, so it is set before the reads of each
    // pass.
    TEntity::SetOwnerByName(byName);
    ReadAs<TEntity>(bytes);
    ReadAs<TLine>(bytes);
    ReadAs<TCircle>(bytes);
    ReadAs<TArc>(bytes);
    ReadAs<TEllipse>(bytes);
    ReadAs<TArc>(bytes);
    ReadAs<TEllipse>(bytes);
    ReadAs<TBuildLine>(bytes);
    ReadAs<TBuildCircle>(bytes);
    ReadAs<TBuildPoint>(bytes);
    ReadAs<TWorkPlane>(bytes);
    ReadAs<TClothoid>(bytes);
    ReadAs<TPolycurve>(bytes);
    ReadAs<TBSpline>(bytes);
  }
  // Runs after the loop and so in the mode of its last pass, owners by name.
  ReadSpline(bytes);
  TEntity::SetOwnerByName(false);
  SetGlobalDocument(nullptr);
  return 0;
}
