// The calculator's road into the program's model: a new TarqSolver filter
// given to the model and connected, and the library's model read through it.
#pragma once

#include <memory>
#include <string>

#include "femodel/ModelFem.h"
#include "filters/FilterTarq.h"

// The model's filter, or null when it could not connect or read.
inline TFilterTarq* ReadThroughTarq(TModelFem& model, const std::string& name)
{
  model.Init(name);
  auto owned = std::make_unique<TFilterTarq>();
  TFilterTarq* filter = owned.get();
  if (model.SetFilter(std::move(owned), 1) != 1 || filter->ReadModel() != 1)
    return nullptr;
  return filter;
}
