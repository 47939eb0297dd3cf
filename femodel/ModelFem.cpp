/*
 * Holds the finite element model: nodes, elements, properties, coordinate systems, load cases and
 * the solver filter that reads and writes the solver's files. Properties are reached by index or
 * by number through a map that has to agree with the list, and deleted nodes and beams leave null
 * slots, so walks over those arrays test for null. The current model and current filter are
 * program-wide pointers that Init, SetFilter, Serialize and the destructor keep in step with
 * ownership. Loading reads the record into locals, opens the solver files, and then moves the
 * result into the model.
 */
#include "femodel/ModelFem.h"

#include <algorithm>
#include <cfloat>
#include <fstream>

#include "femodel/Beam.h"
#include "femodel/CombiManager.h"
#include "femodel/FemAttribute.h"
#include "femodel/FemClassManager.h"
#include "femodel/FemEntity.h"
#include "femodel/FilterFem.h"
#include "femodel/Force.h"
#include "femodel/Plate.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "foundation/Units.h"
#include "platform/core/Archive.h"
#include "sections/Region.h"
#include "sections/Section.h"

IMPLEMENT_SERIAL(TModelFem, CObject, 1)
IMPLEMENT_DYNAMIC(TFilterFem, CObject)

int TFilterFem::GetBeamValueAt(const TBeam& beam, const TElementValue& component, double x, double& value)
{
  // Component ids 5 to 10 select record entries 0 to 5, so id 7 reads record[2]; other ids are
  // answered with 0 and value is left alone.
  const int k = component.m_id - 5;
  double record[6] = {};
  if (k < 0 || k > 5 || !ReadBeamValuesAt(beam, x, record))
    return 0;
  value = record[k];
  return 1;
}

std::unique_ptr<TRegion> TFilterFem::CreateSectionRegion(TBeamProperty& property, const double* values,
                                                         int option)
{
  const int type = property.m_sectionType;
  // Also keeps the type inside the 19 rows of the dimension table below.
  if (type <= 0 || type > 18)
    return nullptr;
  if (type == 14)
    return ReadSectionLoops(property, 1);
  std::unique_ptr<TRegion> region = property.CreateSectionRegion();
  if (!region || values == nullptr)
    return region;
  // Reads values up to index 18, so a non-null array must hold at least 19 doubles.
  region->SetComposition(option, values[17], values[18]);
  // Which of D1..D6 (values 11-16) each of the region's six dimensions
  // takes, by section type; 0 leaves the dimension 0.
  static const int kDimensionSource[19][6] = {
      {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {1, 0, 4, 0, 0, 0}, {2, 1, 0, 0, 0, 0}, {2, 1, 4, 5, 0, 0},
      {2, 1, 4, 5, 0, 0}, {2, 1, 4, 5, 0, 0}, {2, 1, 4, 5, 0, 0}, {2, 1, 4, 5, 6, 3}, {2, 1, 4, 5, 6, 3},
      {3, 1, 4, 5, 6, 2}, {2, 1, 4, 5, 6, 3}, {3, 1, 4, 5, 6, 2}, {2, 1, 4, 5, 0, 0}, {0, 0, 0, 0, 0, 0},
      {3, 1, 0, 0, 0, 2}, {3, 1, 4, 5, 0, 2}, {2, 1, 0, 0, 0, 0}, {2, 1, 4, 5, 0, 0},
  };
  double p[6] = {};
  for (int i = 0; i < 6; ++i)
    if (const int d = kDimensionSource[type][i])
      p[i] = values[10 + d];
  // For type 3 the row {2, 1, 0, 0, 0, 0} gives p[0] = values[12] and p[1] = values[11], with the
  // other four dimensions 0.
  region->SetDimensions(p[0], p[1], p[2], p[3], p[4], p[5]);
  return region;
}

TUnitsType TFilterFem::GetStressUnit()
{
  return GetAppUnitTables().display[5];
}

std::unique_ptr<TRegion> TFilterFem::ReadSectionLoops(TBeamProperty& property, int option)
{
  (void)property, (void)option;
  return nullptr;
}

int TFilterFem::OpenModelStream(std::fstream& file, const std::string& suffix, int forReading)
{
  const std::string name = GetModelName() + suffix;
  // Opening for writing empties an existing file. Binary mode keeps the bytes from being changed
  // by newline translation.
  file.open(name, forReading ? std::ios::in | std::ios::binary
                             : std::ios::out | std::ios::trunc | std::ios::binary);
  return file.is_open() ? 1 : 0;
}

std::string TFilterFem::GetModelName() const
{
  return m_model != nullptr ? m_model->GetName() : std::string();
}

void TFilterFem::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    for (int i = 0; i < 4; ++i)
      ar << std::int32_t(m_totals[i]);
    ar << std::int32_t(m_analysisType);
  } else {
    // All five numbers are read before a member changes, so an archive that ends early leaves the
    // totals and analysis type as they were.
    std::int32_t v[5];
    for (auto& x : v)
      ar >> x;
    std::copy(v, v + 4, m_totals);
    m_analysisType = v[4];
  }
}

namespace {

TModelFem* g_currentModel = nullptr;
TFilterFem* g_currentFilter = nullptr;
TMaxMinFactory g_maxMinFactory = nullptr;

template <class T> void DeleteAll(std::vector<T*>& entities)
{
  for (T*& e : entities) {
    delete e;
    // The slot is cleared at once, so the destructor of a later entity that looks through the
    // array meets null and not a deleted object.
    e = nullptr;
  }
  entities.clear();
}

[[noreturn]] void FailLoad(const char* what)
{
  throw CArchiveException(CArchiveException::generic, what);
}

std::int32_t ReadInt(CArchive& ar)
{
  std::int32_t v;
  ar >> v;
  return v;
}

// Entities of the current document by identifier; null for a missing one,
// or one that is not of the expected class.
template <class T> std::vector<T*> ReadEntityIds(CArchive& ar)
{
  const std::int32_t n = ReadInt(ar);
  if (n < 0)
    throw CArchiveException(CArchiveException::badData, "a negative entity count");
  // Each identifier takes 4 bytes; the count is checked against that before it sizes the vector.
  ar.CheckCount(n, 4);
  ICadDocument* document = GetGlobalDocument();
  TPart* root = document ? document->GetRootPart() : nullptr;
  const TEntityMap* map = root ? root->GetEntityMap() : nullptr;
  std::vector<T*> entities(size_t(n), nullptr);
  for (T*& e : entities) {
    // Read even when there is no entity map, because the archive must advance past every
    // identifier for the data after the list to be read correctly.
    const std::int32_t id = ReadInt(ar);
    if (!map)
      continue;
    const auto it = map->find(id);
    if (it != map->end())
      e = dynamic_cast<T*>(it->second);
  }
  return entities;
}

// A null slot is written as -1 and keeps its place, so the entities after it return to the same
// positions on reading.
template <class T> void WriteEntityIds(CArchive& ar, const std::vector<T*>& entities)
{
  ar << std::int32_t(entities.size());
  for (const T* e : entities)
    ar << std::int32_t(e ? e->GetId() : -1);
}

} // namespace

TModelFem* GetCurrentModelFem()
{
  return g_currentModel;
}
void SetCurrentModelFem(TModelFem* model)
{
  g_currentModel = model;
}
TFilterFem* GetCurrentFilterFem()
{
  return g_currentFilter;
}
void SetCurrentFilterFem(TFilterFem* filter)
{
  g_currentFilter = filter;
}
void SetMaxMinFactory(TMaxMinFactory factory)
{
  g_maxMinFactory = factory;
}
TMaxMinFactory GetMaxMinFactory()
{
  return g_maxMinFactory;
}

TModelFem::TModelFem() = default;

TModelFem::~TModelFem()
{
  // SetFilter gives m_cases the filter as its owner, so the cases go before the filter does.
  m_cases.reset();
  m_secondaryCases.reset();
  // Compared while m_filter still holds the pointer; afterwards the global would be left pointing
  // at a deleted filter.
  if (g_currentFilter && g_currentFilter == m_filter.get())
    g_currentFilter = nullptr;
  m_filter.reset();
  // Another model may have become current since, and its pointer must stay.
  if (g_currentModel == this)
    g_currentModel = nullptr;
  ClearModel();
}

void TModelFem::Clear()
{
  ClearModel();
}

void TModelFem::ClearModel()
{
  m_beamProperties.RemoveAll();
  // The mask says which kinds of entity this model deletes. For a kind whose bit is off, the array
  // keeps its pointers and the entities stay alive. Regions and geometric vertices do not depend
  // on the mask.
  if (m_mask & fmNodes)
    DeleteAll(m_nodes);
  if (m_mask & fmBeams)
    DeleteAll(m_beams);
  if (m_mask & fmPlates)
    DeleteAll(m_plates);
  if (m_mask & fmBricks)
    DeleteAll(m_bricks);
  if (m_mask & fmLinks)
    DeleteAll(m_links);
  DeleteAll(m_geoRegions);
  DeleteAll(m_geoVertices);
  m_systems.clear();
  for (auto& manager : m_resultManagers)
    manager.reset();
  m_beamProperties.ResetColours();
  m_beamPropertyMap.clear();
  m_maxBeamLength = 0;
}

// Unlike ClearModel this ignores the mask, and it leaves properties, systems and result managers
// in place.
void TModelFem::DeleteAllEntities()
{
  DeleteAll(m_beams);
  DeleteAll(m_plates);
  DeleteAll(m_bricks);
  DeleteAll(m_links);
  DeleteAll(m_nodes);
  DeleteAll(m_geoRegions);
  DeleteAll(m_geoVertices);
}

int TModelFem::Update()
{
  auto refresh = [](auto& entities) {
    for (auto* e : entities)
      if (e)
        e->Update();
  };
  if (m_mask & fmNodes)
    refresh(m_nodes);
  if (m_mask & fmBeams)
    refresh(m_beams);
  if (m_mask & fmPlates)
    refresh(m_plates);
  if (m_mask & fmBricks)
    refresh(m_bricks);
  // Comes after the entities are refreshed, so the result managers update from their new state.
  ResultsChanged();
  for (int i = 0; i < m_beamProperties.GetItemCount(); ++i)
    m_beamProperties.GetAt(i)->Update();
  return m_cases ? m_cases->Refresh() : 0;
}

namespace {
unsigned g_resultsGeneration = 0;
}

unsigned GetResultsGeneration()
{
  return g_resultsGeneration;
}

void NoteResultsChanged()
{
  // Unsigned, so it wraps to 0 instead of overflowing; a holder of derived values should compare
  // generations for equality, not order.
  ++g_resultsGeneration;
}

void TModelFem::ResultsChanged()
{
  NoteResultsChanged();
  for (auto& manager : m_resultManagers)
    if (manager)
      manager->Update();
}

void TModelFem::MakeResultManagers()
{
  // Without a registered factory the slots stay as they are, which is why ResultsChanged tests
  // each manager for null.
  if (!g_maxMinFactory)
    return;
  m_resultManagers[1] = g_maxMinFactory(0);
  m_resultManagers[2] = g_maxMinFactory(1);
}

int TModelFem::Init(const std::string& name)
{
  Clear();
  m_name = name;
  // Made current before the case and result managers are built, so code they run through
  // GetCurrentModelFem sees this model.
  g_currentModel = this;
  m_maxBeamLength = 0;
  m_cases = std::make_unique<TCombiManager>();
  if (!m_cases->Clear())
    return 0;
  m_secondaryCases = std::make_unique<TCombiManager>();
  m_secondaryCases->Clear();
  MakeResultManagers();
  return 1;
}

std::unique_ptr<TSection> TModelFem::CreateSection(int, std::unique_ptr<TRegion> region, double, int)
{
  return std::make_unique<TSection>(std::move(region));
}

TCombiManager* TModelFem::GetLoadCaseManager(int primary) const
{
  return primary ? m_cases.get() : m_secondaryCases.get();
}

int TModelFem::SetFilter(std::unique_ptr<TFilterFem> filter, int connect)
{
  if (!filter) {
    if (g_currentFilter == m_filter.get())
      g_currentFilter = nullptr;
    m_filter.reset();
    if (m_cases)
      m_cases->SetOwner(nullptr);
    return 1;
  }
  // Kept so that a failed connection can put the former filter back. If that filter is this
  // model's own, the assignment below destroys it, so it must not be restored and null is kept
  // instead.
  TFilterFem* previous = g_currentFilter;
  if (m_filter && previous == m_filter.get())
    previous = nullptr;
  // The model owns a filter once given it, connected or not.
  m_filter = std::move(filter);
  g_currentFilter = m_filter.get();
  // The model and the global are set before Connect, so the filter can reach both while
  // connecting.
  m_filter->SetModel(this);
  if (connect && !m_filter->Connect()) {
    m_filter->SetModel(nullptr);
    g_currentFilter = previous;
    return 0;
  }
  if (m_cases)
    m_cases->SetOwner(m_filter.get());
  return 1;
}

int TModelFem::SetPathName(const std::string& path)
{
  m_name = path;
  if (m_filter)
    m_filter->OpenModel(m_name, 1);
  return 1;
}

int TModelFem::LoadModel(const std::string& path, int options)
{
  if (!m_filter || !m_filter->LoadModel(path, options))
    return 0;
  // The filter may have brought new beams, so the kept maximum is measured again.
  ComputeMaxBeamLength();
  return 1;
}

int TModelFem::ExportModel(const std::string& path, int options)
{
  return m_filter ? m_filter->ExportModel(path, options) : 0;
}

int TModelFem::HasResultFile() const
{
  return m_filter && m_filter->OpenResultFile() != -1;
}

int TModelFem::AddBeamProperty(int number)
{
  if (number == kNewPropertyNumber) {
    // After the largest number, so that a new property never takes over
    // another one's values.
    int largest = 0;
    for (const auto& [n, index] : m_beamPropertyMap)
      largest = std::max(largest, n);
    // Numbers 2 and 7 give 8, and an empty map gives 1; gaps are not filled.
    number = largest + 1;
  }
  // Asking for a known number returns its index and adds nothing, so callers may repeat the
  // request.
  if (const auto it = m_beamPropertyMap.find(number); it != m_beamPropertyMap.end())
    return it->second;
  auto property = std::make_unique<TBeamProperty>();
  property->m_number = number;
  // Taken before ownership moves into the list, because the index to store in the property is
  // known only after Add.
  TBeamProperty* raw = property.get();
  const int index = m_beamProperties.Add(std::move(property));
  raw->SetIndex(index);
  m_beamPropertyMap[number] = index;
  return index;
}

TBeamProperty* TModelFem::FindBeamProperty(int key, int byNumber) const
{
  // With byNumber the key is the property's own number, otherwise its index in the list; an
  // unknown number gives null.
  if (byNumber) {
    const auto it = m_beamPropertyMap.find(key);
    return it == m_beamPropertyMap.end() ? nullptr : m_beamProperties.GetAt(it->second);
  }
  return m_beamProperties.GetAt(key);
}

int TModelFem::GetBeamPropertyIndex(int number) const
{
  const auto it = m_beamPropertyMap.find(number);
  return it == m_beamPropertyMap.end() ? -1 : it->second;
}

int TModelFem::RemoveBeamProperty(int key, int byNumber)
{
  int index = key;
  if (byNumber) {
    index = GetBeamPropertyIndex(key);
    if (index < 0)
      return 0;
  }
  TBeamProperty* property = m_beamProperties.GetAt(index);
  if (!property)
    return 0;
  // Properties behind the removed one move down a place, so their stored index is lowered first.
  // Removing index 1 of three gives the property at index 2 the index 1.
  for (int i = index + 1; i < m_beamProperties.GetItemCount(); ++i)
    m_beamProperties.GetAt(i)->SetIndex(i - 1);
  m_beamPropertyMap.erase(property->m_number);
  m_beamProperties.RemoveAt(index);
  m_beamPropertyMap.clear();
  // The map still held the old indices of the properties that moved, so it is filled again from
  // the indices corrected above.
  for (int i = 0; i < m_beamProperties.GetItemCount(); ++i) {
    const TBeamProperty* p = m_beamProperties.GetAt(i);
    m_beamPropertyMap[p->m_number] = p->GetIndex();
  }
  return 1;
}

void TModelFem::RebuildSectionSolids()
{
  for (int i = 0; i < m_beamProperties.GetItemCount(); ++i)
    m_beamProperties.GetAt(i)->RebuildSectionSolids();
}

int TModelFem::AddPlateProperty(int number)
{
  if (number == kNewPropertyNumber) {
    int largest = 0;
    for (const auto& [n, index] : m_platePropertyMap)
      largest = std::max(largest, n);
    number = largest + 1;
  }
  if (const auto it = m_platePropertyMap.find(number); it != m_platePropertyMap.end())
    return it->second;
  auto property = std::make_unique<TPlateProperty>(-1);
  property->m_number = number;
  TPlateProperty* raw = property.get();
  const int index = m_plateProperties.Add(std::move(property));
  raw->SetIndex(index);
  m_platePropertyMap[number] = index;
  return index;
}

TPlateProperty* TModelFem::FindPlateProperty(int key, int byNumber) const
{
  if (byNumber) {
    const auto it = m_platePropertyMap.find(key);
    return it == m_platePropertyMap.end() ? nullptr : m_plateProperties.GetAt(it->second);
  }
  return m_plateProperties.GetAt(key);
}

int TModelFem::AddBeam(TBeam* beam)
{
  m_beams.push_back(beam);
  return 1;
}

int TModelFem::RemoveBeam(TBeam* beam)
{
  if (!beam)
    return 0;
  // The beam is taken out of its part, its end nodes and the model's array before it is deleted,
  // so that none of them keeps a pointer to it.
  if (TPart* part = beam->GetPart())
    part->RemoveEntity(beam, 0);
  for (int i = 0; i < 2; ++i)
    if (TNode* node = beam->GetEndNode(i))
      node->RemoveLink(beam);
  const int number = beam->GetNumber();
  // A beam's number is normally its position. The slot is set to null, not erased, so later beams
  // keep theirs; when the number does not lead to this beam the whole array is searched.
  if (number >= 0 && number < int(m_beams.size()) && m_beams[size_t(number)] == beam)
    m_beams[size_t(number)] = nullptr;
  else
    std::replace(m_beams.begin(), m_beams.end(), beam, static_cast<TBeam*>(nullptr));
  delete beam;
  return 1;
}

int TModelFem::RemoveNode(TNode* node)
{
  if (!node)
    return 0;
  if (TPart* part = node->GetPart())
    part->RemoveEntity(node, 0);
  if (!node->HasLinkList())
    return 1;
  // RemoveBeam edits the node's links: walk a copy.
  const TParameterList links = node->GetLinks();
  // Beams cannot stay without their end node, so they are removed first, while the node still
  // exists for RemoveBeam to unlink them from.
  for (TParameter* linked : links)
    if (auto* beam = dynamic_cast<TBeam*>(linked))
      RemoveBeam(beam);
  const int number = node->GetNumber();
  if (number >= 0 && number < int(m_nodes.size()) && m_nodes[size_t(number)] == node)
    m_nodes[size_t(number)] = nullptr;
  else
    std::replace(m_nodes.begin(), m_nodes.end(), node, static_cast<TNode*>(nullptr));
  delete node;
  return 1;
}

T3DBox TModelFem::GetExtents() const
{
  T3DBox box;
  // Starts inside out so that the first node sets both corners. With no visible node the box is
  // returned this way, min above max, and callers should test for it.
  box.min = T3DPoint(DBL_MAX, DBL_MAX, DBL_MAX);
  box.max = T3DPoint(-DBL_MAX, -DBL_MAX, -DBL_MAX);
  const double factor = GetDisplayUnitFactor(0);
  for (const TNode* node : m_nodes) {
    if (!node || !node->IsVisible())
      continue;
    const T3DPoint p = ScaleVector3D(factor, node->GetPosition());
    box.min = T3DPoint(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
    box.max = T3DPoint(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
  }
  return box;
}

double TModelFem::ComputeMaxBeamLength()
{
  m_maxBeamLength = 0;
  for (const TBeam* beam : m_beams)
    if (beam)
      m_maxBeamLength = std::max(m_maxBeamLength, beam->GetLength());
  return m_maxBeamLength;
}

double TModelFem::GetMaxBeamLength()
{
  // Zero stands for not yet measured, so a model without beams measures again on each call.
  return m_maxBeamLength == 0 ? ComputeMaxBeamLength() : m_maxBeamLength;
}

double TModelFem::GetForceScale(int kind)
{
  if (kind == -1)
    return 1.0;
  double m = 1.0;
  if (kind >= 1 && kind <= 3) {
    bool found = false;
    double largest = 0;
    for (const TBeam* beam : m_beams) {
      if (!beam)
        continue;
      for (const TForce* f = beam->GetForces(); f; f = f->m_next)
        if (f->GetKind() == kind && (!found || f->GetMagnitude() > largest)) {
          // Kinds 1 to 3 are scaled by the largest magnitude of that kind on any beam; other
          // kinds, or a kind with no force, keep m at 1.
          largest = f->GetMagnitude();
          found = true;
        }
    }
    if (found)
      m = largest;
  }
  // Forces that are all zero would otherwise divide by zero below.
  if (m == 0)
    return 1.0;
  // The largest force is drawn a quarter as long as the longest beam: with factor 1, length 8 and
  // largest force 100 the scale is 0.02, and 100 draws as 2.
  return GetDisplayUnitFactor(0) * GetMaxBeamLength() / m / 4;
}

void TModelFem::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    // Refused before anything is written: a file without its case manager
    // or with a filter no manager knows could not be read back.
    if (!m_cases)
      throw CArchiveException(CArchiveException::generic, "the model has no load-case manager");
    if (!m_filter || FindClassManagerFor(m_filter->GetRuntimeClass()) == -1)
      throw CArchiveException(CArchiveException::badClass, "the model's solver filter cannot be stored");
    const T3DPoint& v = GetGlobalVertical();
    // The order of these writes is the file format; the reading half below takes the same fields
    // in the same order, so a change here needs the matching one there.
    ar << v.x << v.y << v.z << m_name;
    WriteEntityIds(ar, m_beams);
    WriteEntityIds(ar, m_nodes);
    ar << std::int32_t(m_beamProperties.GetItemCount());
    for (int i = 0; i < m_beamProperties.GetItemCount(); ++i)
      WriteObjectById(ar, *m_beamProperties.GetAt(i));
    ar << std::int32_t(m_systems.size());
    for (const auto& system : m_systems) {
      // A missing system is written as -1 in place of a class id, so that the positions of the
      // other systems hold.
      if (system)
        WriteObjectById(ar, *system);
      else
        ar << std::int32_t(-1);
    }
    ar << m_maxBeamLength << std::int32_t(1);
    WriteObjectById(ar, *m_cases);
    WriteObjectById(ar, *m_filter);
    return;
  }

  // Everything is read aside first; the model and the globals change only
  // when the whole record is sound.
  T3DPoint vertical;
  ar >> vertical.x >> vertical.y >> vertical.z;
  std::string name;
  ar >> name;
  // The name follows the path the file was read from, less its last four characters: "tower.abc"
  // becomes "tower". A shorter path leaves the stored name.
  if (m_readPath.size() >= 4)
    name = m_readPath.substr(0, m_readPath.size() - 4);
  std::vector<TBeam*> beams = ReadEntityIds<TBeam>(ar);
  std::vector<TNode*> nodes = ReadEntityIds<TNode>(ar);
  const std::int32_t propertyCount = ReadInt(ar);
  if (propertyCount < 0)
    throw CArchiveException(CArchiveException::badData, "a negative property count");
  ar.CheckCount(propertyCount, 4);
  std::vector<std::unique_ptr<TBeamProperty>> properties;
  for (std::int32_t i = 0; i < propertyCount; ++i)
    properties.push_back(ReadObjectById<TBeamProperty>(ar, RUNTIME_CLASS(TBeamProperty)));
  const std::int32_t systemCount = ReadInt(ar);
  if (systemCount < 0)
    throw CArchiveException(CArchiveException::badData, "a negative coordinate-system count");
  ar.CheckCount(systemCount, 4);
  std::vector<std::unique_ptr<TCoordSystem>> systems;
  for (std::int32_t i = 0; i < systemCount; ++i) {
    std::int32_t id;
    ar >> id;
    if (id == -1) {
      systems.emplace_back();
      continue;
    }
    // The class comes from the file, so it must be known and derive from TCoordSystem before an
    // object of it is made.
    const CRuntimeClass* cls = ClassFromId(id);
    if (!cls || !cls->IsDerivedFrom(RUNTIME_CLASS(TCoordSystem)))
      throw CArchiveException(CArchiveException::badClass, "a coordinate system of an unknown class");
    std::unique_ptr<CObject> object(cls->CreateObject());
    auto* system = dynamic_cast<TCoordSystem*>(object.get());
    if (!system)
      throw CArchiveException(CArchiveException::badClass, "a coordinate system of an unknown class");
    system->Serialize(ar);
    // Until here the local pointer owns the system, so an exception from Serialize frees it; now
    // the vector takes over.
    object.release();
    systems.emplace_back(system);
  }
  double maxLength;
  ar >> maxLength;
  // Takes the 1 written after the maximum length. The value is not used, but skipping the read
  // would shift everything after it.
  ReadInt(ar);
  std::unique_ptr<TCombiManager> cases = ReadObjectById<TCombiManager>(ar, RUNTIME_CLASS(TCombiManager));
  // The filter is made, connected and given the model before it reads
  // its own data.
  std::int32_t filterId;
  ar >> filterId;
  const CRuntimeClass* filterClass = ClassFromId(filterId);
  if (!filterClass || !filterClass->IsDerivedFrom(RUNTIME_CLASS(TFilterFem)))
    throw CArchiveException(CArchiveException::badClass, "the model's solver filter is of an unknown class");
  std::unique_ptr<CObject> filterObject(filterClass->CreateObject());
  std::unique_ptr<TFilterFem> filter(dynamic_cast<TFilterFem*>(filterObject.get()));
  if (!filter)
    throw CArchiveException(CArchiveException::badClass, "the model's solver filter cannot be made");
  // For a moment two pointers own the same filter. Releasing the first leaves one owner; without
  // this the object would be deleted twice.
  filterObject.release();
  if (!filter->Connect())
    FailLoad("the model's solver filter cannot connect");
  filter->SetModel(this);
  filter->Serialize(ar);
  ReadExtension(ar);
  // The filter opens its files with this model, itself and the stored vertical in force, so the
  // globals are switched early and their old values kept for a failure.
  TModelFem* const savedModel = g_currentModel;
  TFilterFem* const savedFilter = g_currentFilter;
  const T3DPoint savedVertical = GetGlobalVertical();
  g_currentModel = this;
  g_currentFilter = filter.get();
  GetGlobalVertical() = vertical;
  if (!filter->OpenModel(std::string(), 0) || filter->OpenResultFile() == -1) {
    // FailLoad throws and the new filter is destroyed on the way out, so the global must already
    // have left it. AbortExtension comes first too, because nothing after the throw runs here.
    g_currentModel = savedModel;
    g_currentFilter = savedFilter;
    GetGlobalVertical() = savedVertical;
    AbortExtension();
    FailLoad("the model's solver files cannot be opened");
  }

  // The solver files are open and the archive has been read, so the model now takes over what was
  // read aside.
  m_name = std::move(name);
  m_beams = std::move(beams);
  m_nodes = std::move(nodes);
  m_beamProperties.RemoveAll();
  m_beamProperties.ResetColours();
  m_beamPropertyMap.clear();
  for (auto& property : properties) {
    TBeamProperty* raw = property.get();
    const int index = m_beamProperties.Add(std::move(property));
    // Indices are not taken from the file but follow the order of adding, and the number map is
    // rebuilt with them.
    raw->SetIndex(index);
    m_beamPropertyMap[raw->m_number] = index;
  }
  m_systems = std::move(systems);
  m_maxBeamLength = maxLength;
  m_filter = std::move(filter);
  m_cases = std::move(cases);
  // The cases read from the file must point at the filter the model now owns, since the previous
  // one was destroyed by the assignment above.
  m_cases->SetOwner(m_filter.get());
  // Waits until the new beams and nodes are both in the model, as it ties them to each other and
  // then derives each beam's axes and rotation matrix.
  for (TBeam* beam : m_beams) {
    if (!beam)
      continue;
    beam->LinkNodes();
    beam->ComputeLocalAxes();
    beam->ComputeRotationMatrix();
  }
  MakeResultManagers();
  // The property objects are new, so each beam is linked again to the one it uses; a beam without
  // a property is passed over.
  for (TBeam* beam : m_beams)
    if (beam)
      if (TBeamProperty* property = beam->GetProperty())
        property->AddLink(beam, 1);
  CommitExtension();
}
