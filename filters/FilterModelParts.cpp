/*
 * Replaces a model's nodes, plates or bricks with new objects numbered from zero, and reads its
 * beam properties one by one. The two makers first call TakeOver, which empties the old array and
 * marks the model as owner, so an element array must be refilled before anything links to it.
 */
#include "filters/FilterModelParts.h"

#include "femodel/BeamProperty.h"
#include "femodel/FemEntity.h"
#include "femodel/Plate.h"

std::vector<TNode*>& MakeNodes(TModelFem& model, int count)
{
  auto& nodes = model.GetNodes();
  TakeOver(model, nodes, fmNodes);
  nodes.assign(size_t(count), nullptr);
  for (int i = 0; i < count; ++i) {
    nodes[size_t(i)] = new TNode();
    nodes[size_t(i)]->SetNumber(i);
  }
  return nodes;
}

std::vector<TFemElement*> MakeElements(TModelFem& model, int entity, int count)
{
  if (entity == 2)
    TakeOver(model, model.GetPlates(), fmPlates);
  else
    TakeOver(model, model.GetBricks(), fmBricks);
  std::vector<TFemElement*> made;
  made.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    TFemElement* element;
    if (entity == 2) {
      model.GetPlates().push_back(new TPlate());
      element = model.GetPlates().back();
    } else {
      model.GetBricks().push_back(new TBrick());
      element = model.GetBricks().back();
    }
    element->SetNumber(i);
    made.push_back(element);
  }
  return made;
}

// Stops at the first failure, so entries before it stay read. GetSection is called for its effect
// of building the section from the values just read.
int ReadBeamPropertyCatalogue(TModelFem& model, const std::function<int(TBeamProperty*)>& read)
{
  for (int i = 0; i < model.GetBeamPropertyCount(); ++i) {
    TBeamProperty* property = model.FindBeamProperty(i, 0);
    if (property == nullptr || !read(property))
      return 0;
    property->GetSection();
  }
  return 1;
}
