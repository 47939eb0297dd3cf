#include "solver/elements/FemEntities.h"

#include "solver/core/FemModel.h"
#include "solver/elements/Property.h"

namespace Tarq {

namespace {

TFemProperty* PropertyAt(std::vector<std::unique_ptr<TFemProperty>> TFemModel::*table, int index)
{
  const TFemModel* model = BoundModel();
  if (model == nullptr || index < 0 || index >= static_cast<int>((model->*table).size()))
    return nullptr;
  return (model->*table)[index].get();
}

} // namespace

bool TFemElement::SetNodes(const int* positions, int count)
{
  if (positions == nullptr || count < 2)
    return false;
  nodes.assign(positions, positions + count);
  return true;
}

TFemProperty* TFemBeam::GetProperty() const
{
  return PropertyAt(&TFemModel::beamProperties, propertyIndex);
}

TFemProperty* TFemPlate::GetProperty() const
{
  return PropertyAt(&TFemModel::plateProperties, propertyIndex);
}

TFemProperty* TFemBrick::GetProperty() const
{
  return PropertyAt(&TFemModel::brickProperties, propertyIndex);
}

} // namespace Tarq
