/*
 * Keeps one registered maker function and calls it for each default filter requested.
 */
#include "solver/elements/StreamFilter.h"

namespace Tarq {

namespace {

// Constant initialization ensures a maker registered during static initialization is not
// overwritten later.
constinit StreamFilterMaker g_defaultMaker = nullptr;

} // namespace

void SetDefaultStreamFilterMaker(StreamFilterMaker maker)
{
  g_defaultMaker = maker;
}

std::unique_ptr<TStreamFilter> MakeDefaultStreamFilter(TFemModel* model)
{
  return g_defaultMaker != nullptr ? g_defaultMaker(model) : nullptr;
}

} // namespace Tarq
