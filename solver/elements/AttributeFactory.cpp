#include "solver/elements/AttributeFactory.h"

#include "solver/core/ApiState.h"
#include "solver/core/FemModel.h"
#include "solver/elements/Attribute.h"
#include "solver/elements/BeamAttributes.h"
#include "solver/elements/BrickAttributes.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/PlateAttributes.h"

namespace Tarq {

namespace {

template <class T> CreatedAttribute Make(int index)
{
  CreatedAttribute created;
  created.owned = std::make_unique<T>();
  created.owned->entityIndex = index;
  created.attribute = created.owned.get();
  return created;
}

CreatedAttribute View(TFemAttribute& view, int index)
{
  view.entityIndex = index;
  CreatedAttribute created;
  created.attribute = &view;
  return created;
}

} // namespace

CreatedAttribute CreateNodeAttribute(int index, int kind)
{
  switch (kind) {
  case 0:
    return Make<TFemNodeFreedom>(index);
  case 1:
  case 2:
    return Make<TFemNodeStiffness>(index);
  case 3:
  case 4:
    return Make<TFemNodeMass>(index);
  case 5:
    return Make<TFemNodeForce>(index);
  case 6:
    return Make<TFemNodeTemp>(index);
  default:
    return {};
  }
}

CreatedAttribute CreateBeamAttribute(int index, int kind)
{
  // The factory's own views, apart from those of GetStaticBeamAttribute.
  static TFemBeamAngle angle;
  static TFemBeamOffset offset;
  switch (kind) {
  case 0:
    return View(angle, index);
  case 1:
    return View(offset, index);
  case 2:
    return Make<TFemBeamSupport>(index);
  case 3:
    return Make<TFemBeamEndRelease>(index);
  case 4:
    return Make<TFemBeamPreTension>(index);
  case 5:
    return Make<TFemBeamPointForce>(index);
  case 6:
    return Make<TFemBeamDistForce>(index);
  case 7:
    return Make<TFemBeamTempGrad>(index);
  default:
    return {};
  }
}

CreatedAttribute CreatePlateAttribute(int index, int kind)
{
  static TFemPlateAngle angle;
  static TFemPlateOffset offset;
  switch (kind) {
  case 0:
    return View(angle, index);
  case 1:
    return View(offset, index);
  case 2:
    return Make<TFemEdgeSupport>(index);
  case 3:
    return Make<TFemPlateSupport>(index);
  case 4:
    return Make<TFemPlateEdgeForce>(index);
  case 5:
    return Make<TFemPlateFaceForce>(index);
  case 6:
    return Make<TFemPlatePointForce>(index);
  case 7:
    return Make<TFemPlateTempGrad>(index);
  case 8:
    return Make<TFemPlatePreStress>(index);
  case 9:
    return Make<TFemPlEdgeConvection>(index);
  case 10:
    return Make<TFemPlEdgeRadiation>(index);
  case 11:
    return Make<TFemPlEdgeHeatFlux>(index);
  case 12:
    return Make<TFemPlateHeatSource>(index);
  default:
    return {};
  }
}

CreatedAttribute CreateBrickAttribute(int index, int kind)
{
  switch (kind) {
  case 0:
    return Make<TFemBrickSupport>(index);
  case 1:
    return Make<TFemBrickFaceForce>(index);
  default:
    return {};
  }
}

CreatedAttribute CreateAttribute(int entityType, int index, int kind)
{
  switch (entityType) {
  case kNodeEntity:
    return CreateNodeAttribute(index, kind);
  case kBeamEntity:
    return CreateBeamAttribute(index, kind);
  case kPlateEntity:
    return CreatePlateAttribute(index, kind);
  case kBrickEntity:
    return CreateBrickAttribute(index, kind);
  default:
    return {};
  }
}

bool GetStaticBeamAttribute(int kind, int beam, TFemAttribute*& out)
{
  static TFemBeamAngle angle;
  static TFemBeamOffset offset;
  if (kind != 0 && kind != 1)
    return false;
  out = kind == 0 ? static_cast<TFemAttribute*>(&angle) : &offset;
  out->entityIndex = beam;
  return true;
}

TFemAttribute* FindAttribute(TFemModel& model, int entityType, int index, int kind, int sub, int kase,
                             int& position)
{
  if (entityType == kBeamEntity && (kind == 0 || kind == 1)) {
    TFemAttribute* view = nullptr;
    position = index;
    // A beam the model does not have is not looked up.
    if (index < 0 || index >= static_cast<int>(model.beams.size()))
      return nullptr;
    GetStaticBeamAttribute(kind, index, view);
    return view;
  }
  if (entityType == kPlateEntity && (kind == 0 || kind == 1)) {
    position = index;
    return nullptr;
  }
  const int table = ApiState::Instance().GetKindTable(entityType, kind);
  AttributeTableArray& tables = model.GetAttributeTables(entityType);
  if (table < 0 || table >= static_cast<int>(tables.size())) {
    position = -1;
    return nullptr;
  }
  AttributeTable& attributes = *tables[table];
  TFemAttribute* attribute = attributes.FindFirst(index, position);
  if (attribute == nullptr) {
    position = -1;
    return nullptr;
  }
  for (; position < attributes.Count() && attributes.At(position)->entityIndex == index; ++position)
    if (attributes.At(position)->Matches(sub, kase))
      return attributes.At(position);
  position = -1;
  return nullptr;
}

} // namespace Tarq
