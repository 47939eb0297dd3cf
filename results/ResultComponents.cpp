/*
 * Keeps one registry of result components per element kind and evaluates a component on an
 * element. A component enters its registry from its own constructor, then gets its group, names,
 * colour and flags from CreateIn or Describe, and its callbacks from outside. EvaluateElement and
 * EvaluateStations cast the element to their kind, pick the value or the verification callback,
 * and let it fill the buffers that all components share. One evaluation's results must therefore
 * be used before the next one starts.
 */
#include "results/ResultComponents.h"

#include <algorithm>
#include <sstream>

#include "femodel/Beam.h"
#include "femodel/FemViewSetting.h"
#include "femodel/Plate.h"

namespace {

template <class T>
struct Registry {
  std::vector<std::unique_ptr<T>> slots;
  // Components pushed out of their slot by a later one under the same id:
  // others may still point at them, so they live until the registry goes.
  std::vector<std::unique_ptr<T>> retired;
};

template <class T>
std::unique_ptr<Registry<T>>& RegistryOf()
{
  static std::unique_ptr<Registry<T>> registry;
  return registry;
}

template <class T> T* Lookup(int id);

// Takes ownership of the component when id is zero or more. Ids may come in any order, since the
// slot list grows to fit: after ids 0 to 4, id 9 makes ten slots and leaves 5 to 8 empty.
template <class T>
void Register(T* component, int id)
{
  auto& registry = RegistryOf<T>();
  if (!registry) {
    registry = std::make_unique<Registry<T>>();
    // The view settings store their components by index.
    SResultRegistryAccess access;
    access.beamAt = [](int index) -> TElementValue* { return Lookup<TBeamValue>(index); };
    access.plateAt = [](int index) -> TElementValue* { return Lookup<TPlateValue>(index); };
    SetResultRegistryAccess(access);
  }
  if (id < 0)
    return; // unregistered: the caller keeps it
  auto& slots = registry->slots;
  if (size_t(id) >= slots.size())
    slots.resize(size_t(id) + 1);
  // The old component must move out before the reset below, which would delete it.
  if (slots[size_t(id)])
    registry->retired.push_back(std::move(slots[size_t(id)]));
  slots[size_t(id)].reset(component);
}

template <class T>
T* Lookup(int id)
{
  auto& registry = RegistryOf<T>();
  if (!registry || id < 0 || size_t(id) >= registry->slots.size())
    return nullptr;
  return registry->slots[size_t(id)].get();
}

// The highest id so far plus one, not a number of components. Empty slots count too, so a loop up
// to it must skip null results of Lookup.
template <class T>
int SizeOf()
{
  auto& registry = RegistryOf<T>();
  return registry ? int(registry->slots.size()) : 0;
}

template <class T>
T* CreateIn(int group, const char* names, int id, int colour, int unit, int flags)
{
  // The colouring component is the kind's "Globale" as it stands now.
  T* globale = Lookup<T>(1);
  // The constructor registers the object at once, so "Globale" has to be looked up before this
  // line: the first id 1 then gets null, and not itself, as its colouring component.
  auto* component = new T(id);
  // The registry does not take a negative id, so the object is still ours to delete.
  if (id < 0) {
    delete component;
    return nullptr;
  }
  component->m_parent = group;
  component->m_name = names ? names : "";
  component->m_colour = colour;
  component->m_unitKind = unit;
  component->m_flags |= flags;
  component->m_colouring = globale;
  return component;
}


} // namespace

SResultBuffers& GetResultBuffers()
{
  static SResultBuffers buffers{};
  return buffers;
}

TPlateValue::TPlateValue(int id)
{
  m_id = id;
  m_colour = 0xFF;
  Register<TPlateValue>(this, id);
}

// Values at a natural point come from the drawing's interpolation of the
// buffers, not from the component.
int TPlateValue::Evaluate(const TFemEntity&, const double*, double&) const { return 0; }

int TPlateValue::GetElementExtremes(TFemEntity& element, double* max, double* min)
{
  auto* plate = dynamic_cast<TPlate*>(&element);
  // Without a callback or a plate the extremes are zeroed. Otherwise the callback gets the
  // caller's max and min as they stand, and those in ValueCallbacks.cpp only widen them, so the
  // caller has to seed them.
  if (!m_rangeFn || !plate) {
    *max = *min = 0.0;
    return 0;
  }
  return m_rangeFn(this, *plate, max, min);
}

TPlateValue* TPlateValue::Create(int group, const char* names, int id, int colour, int unit, int flags)
{
  return CreateIn<TPlateValue>(group, names, id, colour, unit, flags);
}

TPlateValue* TPlateValue::Get(int id) { return Lookup<TPlateValue>(id); }
int TPlateValue::GetRegistrySize() { return SizeOf<TPlateValue>(); }
void TPlateValue::FreeAll() { RegistryOf<TPlateValue>().reset(); }

int TPlateValue::Evaluate(TPlate& plate, int* count, const CFemViewSetting& settings)
{
  const auto& style = settings.PlateResultStyle;
  TPlateValueFn fn = (style.PlateDisplayMode == 0 && style.verification == 1) ? m_verificationFn : m_valueFn;
  return fn ? fn(this, plate, count, settings) : 0;
}

int TPlateValue::EvaluateElement(TFemEntity& element, const CFemViewSetting& settings, const double** values,
                                 int* count)
{
  *values = GetResultBuffers().values;
  *count = 0;
  auto* plate = dynamic_cast<TPlate*>(&element);
  const int mode = plate ? Evaluate(*plate, count, settings) : 0;
  *count = std::clamp(*count, 0, SResultBuffers::kValues);
  return mode;
}

void TPlateValue::SetLinkedComponent(TElementValue* component)
{
  auto* linked = dynamic_cast<TPlateValue*>(component);
  // Null, a beam component and the component itself all clear the link, so a component never
  // colours itself through this call.
  m_colouring = linked != this ? linked : nullptr;
}

// With the names "xx,XX,XX,11" a reference mode of 3 gives "11"; with "zz,ZZ,ZZ" the items run out
// first and the name is empty.
std::string TPlateValue::GetComponentName() const
{
  if (m_referenceMode < 0)
    return {};
  std::stringstream names(m_name);
  std::string item;
  for (int k = 0; std::getline(names, item, ','); ++k)
    if (k == m_referenceMode)
      return item;
  return {};
}

void TPlateValue::GetGroupSiblings(std::vector<TElementValue*>& list) const
{
  list.clear();
  if (m_parent == -1)
    return;
  // The component itself is in the list too, which is ordered by id.
  for (int id = 0; id < GetRegistrySize(); ++id)
    if (TPlateValue* c = Get(id); c && c->m_parent == m_parent)
      list.push_back(c);
}

TBeamValue::TBeamValue(int id)
{
  m_id = id;
  m_colour = 0xFF;
  Register<TBeamValue>(this, id);
}

int TBeamValue::Evaluate(const TFemEntity&, const double*, double&) const { return 0; }

int TBeamValue::GetElementExtremes(TFemEntity& element, double* max, double* min)
{
  auto* beam = dynamic_cast<TBeam*>(&element);
  if (!m_rangeFn || !beam) {
    *max = *min = 0.0;
    return 0;
  }
  return m_rangeFn(this, *beam, max, min);
}

TBeamValue* TBeamValue::Create(int group, const char* names, int id, int colour, int unit, int flags)
{
  return CreateIn<TBeamValue>(group, names, id, colour, unit, flags);
}

void TBeamValue::Describe(int group, const char* names, int colour, int unit, int flags)
{
  m_parent = group;
  m_name = names ? names : "";
  m_colour = colour;
  m_unitKind = unit;
  m_flags |= flags;
  TBeamValue* globale = Get(1);
  // By now the constructor has registered this object, so for id 1 the lookup finds the component
  // itself; hence the test.
  m_colouring = globale != this ? globale : nullptr;
}

TBeamValue* TBeamValue::Get(int id) { return Lookup<TBeamValue>(id); }
int TBeamValue::GetRegistrySize() { return SizeOf<TBeamValue>(); }
void TBeamValue::FreeAll() { RegistryOf<TBeamValue>().reset(); }

int TBeamValue::EvaluateStations(TFemEntity& element, const CFemViewSetting& settings, SStationValues& out)
{
  out = SStationValues();
  auto* beam = dynamic_cast<TBeam*>(&element);
  if (!beam)
    return 0;
  auto& b = GetResultBuffers();
  // Cleared first, since a callback that sets no colours would otherwise hand out those of the
  // component evaluated before.
  b.colourCount = 0;
  int count = 0;
  const int flags = Evaluate(*beam, &count, settings);
  out.count = std::clamp(count, 0, SResultBuffers::kStations);
  out.stations = b.stations;
  out.upper = b.upper;
  out.lower = b.lower;
  out.colours = b.colours;
  out.colourCount = std::clamp(b.colourCount, 0, 2);
  return flags;
}

int TBeamValue::Evaluate(TBeam& beam, int* count, const CFemViewSetting& settings)
{
  const auto& style = settings.BeamResultStyle;
  TBeamValueFn fn = (style.BeamDisplayMode == 1 && style.verification == 1) ? m_verificationFn : m_valueFn;
  return fn ? fn(this, beam, count, settings) : 0;
}

