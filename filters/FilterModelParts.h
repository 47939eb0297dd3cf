// What the solver filters share when they fill the program's model: the
// model taking over its entity arrays, new nodes and elements numbered by
// position, and the beam-property catalogue read entry by entry.
#pragma once

#include <functional>
#include <vector>

#include "femodel/ModelFem.h"

class TBeamProperty;
class TFemElement;

// The model owns what the filter reads; entities it did not own are only
// let go. Last first: each leaves the end of the link lists it is in (the
// property's list of its beams), not their front.
template <class T> void TakeOver(TModelFem& model, std::vector<T*>& entities, unsigned bit)
{
  if (model.GetOwnershipMask() & bit)
    for (auto e = entities.rbegin(); e != entities.rend(); ++e)
      delete *e;
  entities.clear();
  model.SetOwnershipMask(model.GetOwnershipMask() | bit);
}

// The model's nodes replaced by count new ones, each numbered by position.
std::vector<TNode*>& MakeNodes(TModelFem& model, int count);
// The model's plates (entity 2) or bricks (3) replaced by count new ones,
// numbered by position; the elements in order.
std::vector<TFemElement*> MakeElements(TModelFem& model, int entity, int count);
// Each beam property of the catalogue read by read, then its section
// built; 0 at the first entry missing or not read.
int ReadBeamPropertyCatalogue(TModelFem& model, const std::function<int(TBeamProperty*)>& read);
