/*
 * Keeps a model's load cases, combinations and envelopes in three owned lists, stores and reads
 * them, and tracks which one is current. A case is addressed either by kind and index or by one
 * flat index that runs through the load cases, then the combinations, then the envelopes.
 * Envelopes refer to load cases by index in a file and by plain pointer in memory; PrepareEnvelope
 * turns the first into the second, so it has to run once the load cases are in place. From the
 * prepared pointers BuildCombinationLists derives the index lists, and the manager's owner is then
 * asked for the combination files.
 */
#include "femodel/CombiManager.h"

#include <cstdio>

#include "femodel/FemClassManager.h"
#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TCombiManager, CObject, 1)

namespace {

// Leaves by exception, so the reading code after a failed check does not run on with the bad
// value.
[[noreturn]] void Refuse(const char* what)
{
  throw CArchiveException(CArchiveException::badData, what);
}

std::int32_t ReadInt(CArchive& ar)
{
  std::int32_t v;
  ar >> v;
  return v;
}

// A count of records of at least `each` bytes that must fit in the bytes left.
int ReadCount(CArchive& ar, size_t each, const char* what)
{
  // The count is tested before the callers size a list by it, so a damaged number is met before
  // memory is taken for it.
  const std::int32_t n = ReadInt(ar);
  if (n < 0)
    Refuse(what);
  ar.CheckCount(n, each);
  return n;
}

// Nothing tells where a manager's record ends: a record of another layout
// (another version's fields) shows itself only by fields that the writer
// never makes. A case sits at its own index, with the active and increment
// flags alone.
void CheckCase(const TGenLoadCase& c, int position)
{
  // The manager looks cases up by position, while envelopes store m_index; the two have to agree
  // for a stored reference to find its case again.
  if (c.m_index != position)
    Refuse("a case record out of its place");
  // 5 is bits 1 and 4 together, so flags of 0, 1, 4 and 5 pass, while 2 or 8 is refused.
  if ((c.m_flags & ~5) != 0)
    Refuse("a case with flags no case has");
}

// One routine for both directions: a 32-bit count, then that many 32-bit values. Reading replaces
// what the list held.
void SerializeIntList(CArchive& ar, std::vector<std::int32_t>& list)
{
  if (ar.IsStoring()) {
    ar << std::int32_t(list.size());
    for (std::int32_t v : list)
      ar << v;
    return;
  }
  const int n = ReadCount(ar, 4, "a negative list length");
  list.resize(size_t(n));
  for (auto& v : list)
    ar >> v;
}

} // namespace

void TGenLoadCase::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << m_name << std::int32_t(m_index) << std::int32_t(m_resultIndex) << std::int32_t(m_flags)
       << std::int32_t(m_number);
    return;
  }
  ar >> m_name;
  m_index = ReadInt(ar);
  m_resultIndex = ReadInt(ar);
  m_flags = ReadInt(ar);
  // Files before the gate have no number field, so nothing may be read for it there. The -1 put in
  // its place, or a -1 stored in a newer file, then gives way to the result index.
  m_number = GetFemFileVersion() >= kCaseNumberFrom ? ReadInt(ar) : -1;
  if (m_number == -1)
    m_number = m_resultIndex;
}

void TGenLoadCase::CopyFrom(const TGenLoadCase& other, const TCombiManager*)
{
  m_name = other.m_name;
  m_number = other.m_number;
  m_index = other.m_index;
  m_resultIndex = other.m_resultIndex;
  m_flags = other.m_flags;
}

// The number is left off when it is negative or flag bit 4 is set. Number 3 with the name "Wind"
// gives "3: Wind".
std::string TGenLoadCase::GetCaseText(int withNumber) const
{
  if (!withNumber || m_number < 0 || (m_flags & 4))
    return m_name;
  return std::to_string(m_number) + ": " + m_name;
}

// The common fields come first, then the load case's own; reading has to follow the writing order
// exactly, since the record carries no field marks.
void TLoadCase::Serialize(CArchive& ar)
{
  TGenLoadCase::Serialize(ar);
  if (ar.IsStoring()) {
    ar << std::int32_t(m_tag) << std::int32_t(m_combination);
    for (const T3DPoint& v : m_vectors)
      ar << v.x << v.y << v.z;
    ar << m_value;
    return;
  }
  m_tag = ReadInt(ar);
  m_combination = ReadInt(ar);
  if (m_combination < 0)
    Refuse("a negative combination number");
  for (T3DPoint& v : m_vectors)
    ar >> v.x >> v.y >> v.z;
  ar >> m_value;
}

// A source of another kind gives only the common fields, and this case's tag, combination, vectors
// and value stay as they were.
void TLoadCase::CopyFrom(const TGenLoadCase& other, const TCombiManager* source)
{
  TGenLoadCase::CopyFrom(other, source);
  if (const auto* o = dynamic_cast<const TLoadCase*>(&other)) {
    m_tag = o->m_tag;
    m_combination = o->m_combination;
    for (int i = 0; i < 4; ++i)
      m_vectors[i] = o->m_vectors[i];
    m_value = o->m_value;
  }
}

// Writes load cases as indices taken from the pointers, with -1 for none. Reading fills only the
// indices; the pointers wait for PrepareEnvelope, which the manager calls after checking the
// indices against its load cases.
void TEnvelopeCase::Serialize(CArchive& ar)
{
  TGenLoadCase::Serialize(ar);
  if (ar.IsStoring()) {
    ar << std::int32_t(m_mode) << std::int32_t(m_groups.size());
    for (const auto& g : m_groups) {
      ar << g->name << std::int32_t(g->cases.size());
      for (const TLoadCase* c : g->cases)
        ar << std::int32_t(c ? c->m_index : -1);
    }
    SerializeIntList(ar, m_combinationList);
    SerializeIntList(ar, m_itemIndexList);
    ar << std::int32_t(m_items.size());
    for (const SEnvelopeItem& item : m_items)
      ar << std::int32_t(item.permanent) << item.factor << std::int32_t(item.loadCase ? item.loadCase->m_index : -1)
         << std::int32_t(item.group) << std::int32_t(item.combination) << item.secondFactor;
    return;
  }
  const int version = GetFemFileVersion();
  m_mode = ReadInt(ar);
  // A group takes at least 5 bytes: one for an empty name and four for its member count.
  const int groups = ReadCount(ar, 5, "a negative group count");
  m_groups.clear();
  for (int g = 0; g < groups; ++g) {
    auto group = std::make_unique<SLoadGroup>();
    ar >> group->name;
    const int members = ReadCount(ar, 4, "a negative group size");
    group->indices.resize(size_t(members));
    for (int& index : group->indices)
      index = ReadInt(ar);
    m_groups.push_back(std::move(group));
  }
  SerializeIntList(ar, m_combinationList);
  SerializeIntList(ar, m_itemIndexList);
  // 20 bytes is the least an item takes, without the combination and second factor that files up
  // to the gates below do not have.
  const int items = ReadCount(ar, 20, "a negative item count");
  m_items.assign(size_t(items), SEnvelopeItem{});
  for (SEnvelopeItem& item : m_items) {
    item.permanent = ReadInt(ar);
    if (item.permanent != 0 && item.permanent != 1)
      Refuse("an envelope item neither permanent nor variable");
    ar >> item.factor;
    item.caseIndex = ReadInt(ar);
    item.group = ReadInt(ar);
    // -1 stands for an item outside the groups; other values must be a position among the groups
    // just read.
    if (item.group < -1 || item.group >= groups)
      Refuse("an envelope item names a group the envelope does not have");
    // The two gates here exclude the version they name, unlike the case-number gate in
    // TGenLoadCase, which includes it. An older item gets combination 0 and second factor 0.
    item.combination = version > kItemCombinationAfter ? ReadInt(ar) : 0;
    if (item.combination < 0)
      Refuse("an envelope item of a negative combination");
    if (version > kItemSecondFactorAfter)
      ar >> item.secondFactor;
    else
      item.secondFactor = 0.0;
  }
}

// Copies the references as indices and leaves the pointers unset, because the source's pointers
// lead to load cases that belong to another manager. The caller has to run PrepareEnvelope with
// the new manager before the envelope is used.
void TEnvelopeCase::CopyFrom(const TGenLoadCase& other, const TCombiManager* source)
{
  TGenLoadCase::CopyFrom(other, source);
  const auto* o = dynamic_cast<const TEnvelopeCase*>(&other);
  if (!o)
    return;
  m_mode = o->m_mode;
  m_combinationList = o->m_combinationList;
  m_itemIndexList = o->m_itemIndexList;
  m_items = o->m_items;
  for (SEnvelopeItem& item : m_items) {
    // The index is taken anew from the pointer, so it follows a load case that was renumbered
    // since the envelope was prepared. An item without a pointer becomes -1.
    item.caseIndex = item.loadCase ? item.loadCase->m_index : -1;
    item.loadCase = nullptr;
  }
  m_groups.clear();
  for (const auto& g : o->m_groups) {
    auto group = std::make_unique<SLoadGroup>();
    group->name = g->name;
    for (const TLoadCase* c : g->cases)
      group->indices.push_back(c ? c->m_index : -1);
    m_groups.push_back(std::move(group));
  }
}

// Looks up the stored indices in the given manager and keeps plain pointers to its load cases,
// which must outlive their use here. An index outside the list gives a null pointer; in a group it
// still keeps its place.
void TEnvelopeCase::PrepareEnvelope(const TCombiManager& manager)
{
  for (auto& g : m_groups) {
    g->cases.clear();
    for (int index : g->indices)
      g->cases.push_back(manager.GetLoadCase(index));
  }
  for (SEnvelopeItem& item : m_items)
    item.loadCase = item.caseIndex >= 0 ? manager.GetLoadCase(item.caseIndex) : nullptr;
}

// Numbers the items that take part from 0 and lists those numbers in runs ended by -1;
// m_itemIndexList leads from such a number back to the item. In mode 0 take item 0 permanent,
// items 1 and 3 variable in group 0 with cases 1 and 3, and item 2 variable without a group,
// factors not zero. The item list is 1, 2, 3 and the combination list 0, 2, -1, 1, -1.
void TEnvelopeCase::BuildCombinationLists()
{
  m_combinationList.clear();
  m_itemIndexList.clear();
  std::vector<int> position(m_items.size(), -1);
  int next = 0;
  for (size_t j = 0; j < m_items.size(); ++j) {
    const SEnvelopeItem& item = m_items[j];
    // In mode 0 permanent items and zero factors stay out. In the other modes a load case is
    // enough, which is also what lets the loop below use the pointer without a test.
    const bool takesPart = m_mode == 0 ? (!item.permanent && item.factor != 0.0) : item.loadCase != nullptr;
    if (takesPart) {
      position[j] = next++;
      m_itemIndexList.push_back(std::int32_t(j));
    }
  }
  // Outside mode 0 there is a single run: the active load cases, then -1, which is written even
  // when none is active.
  if (m_mode != 0) {
    for (size_t j = 0; j < m_items.size(); ++j)
      if (position[j] >= 0 && m_items[j].loadCase->IsActive())
        m_combinationList.push_back(position[j]);
    m_combinationList.push_back(-1);
    return;
  }
  // Each group once, at its first taking-part item, whatever order the
  // items name the groups in.
  std::vector<bool> emitted(m_groups.size(), false);
  for (size_t j = 0; j < m_items.size(); ++j) {
    if (position[j] < 0)
      continue;
    const int group = m_items[j].group;
    // An item without a valid group forms a run of its own.
    if (group < 0 || group >= int(m_groups.size())) {
      m_combinationList.push_back(position[j]);
      m_combinationList.push_back(-1);
      continue;
    }
    if (emitted[size_t(group)])
      continue;
    emitted[size_t(group)] = true;
    for (const TLoadCase* member : m_groups[size_t(group)]->cases) {
      if (!member)
        continue;
      // The member's load-case index serves as an item index here, so in mode 0 item j has to
      // stand for load case j. Members whose item takes no part are skipped.
      const int k = member->m_index;
      if (k >= 0 && k < int(position.size()) && position[size_t(k)] >= 0)
        m_combinationList.push_back(position[size_t(k)]);
    }
    m_combinationList.push_back(-1);
  }
}

TCombiManager::TCombiManager() = default;

TCombiManager::TCombiManager(const TCombiManager& other) : CObject() { CopyFrom(other); }

TCombiManager::~TCombiManager() = default;

// Reads into a separate manager and takes over its contents only at the end, so an exception on
// the way leaves this one unchanged. The owner and m_envelope are not part of the record.
void TCombiManager::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << std::int32_t(m_kind) << std::int32_t(m_index);
    ar << std::int32_t(m_loadCases.size());
    for (const auto& c : m_loadCases)
      c->Serialize(ar);
    ar << std::int32_t(m_combinations.size());
    for (const auto& c : m_combinations)
      c->Serialize(ar);
    ar << std::int32_t(m_envelopes.size());
    for (const auto& c : m_envelopes)
      c->Serialize(ar);
    return;
  }
  TCombiManager read;
  read.m_kind = ReadInt(ar);
  read.m_index = ReadInt(ar);
  if (read.m_kind < 0 || read.m_kind > 2 || read.m_index < -1)
    Refuse("a current case of no kind");
  // Every case record holds at least a name byte and four ints.
  const int loadCases = ReadCount(ar, 17, "a negative load-case count");
  for (int i = 0; i < loadCases; ++i) {
    auto c = std::make_unique<TLoadCase>();
    c->Serialize(ar);
    CheckCase(*c, i);
    read.m_loadCases.push_back(std::move(c));
  }
  const int combinations = ReadCount(ar, 17, "a negative combination count");
  for (int i = 0; i < combinations; ++i) {
    auto c = std::make_unique<TCombiCase>();
    c->Serialize(ar);
    CheckCase(*c, i);
    read.m_combinations.push_back(std::move(c));
  }
  const int envelopes = ReadCount(ar, 17, "a negative envelope count");
  for (int i = 0; i < envelopes; ++i) {
    auto c = std::make_unique<TEnvelopeCase>();
    c->Serialize(ar);
    CheckCase(*c, i);
    // Envelopes may refer only to the load cases, which come first.
    for (const auto& g : c->m_groups)
      for (int index : g->indices)
        if (index < 0 || index >= loadCases)
          Refuse("an envelope group names a load case the file does not hold");
    // Only the upper end is tested, since a negative index is how an item says it has no load
    // case.
    for (const SEnvelopeItem& item : c->m_items)
      if (item.caseIndex >= loadCases)
        Refuse("an envelope item names a load case the file does not hold");
    c->PrepareEnvelope(read);
    read.m_envelopes.push_back(std::move(c));
  }
  m_kind = read.m_kind;
  m_index = read.m_index;
  // Swapping the lists moves ownership but not the case objects, so the pointers that the
  // envelopes got from the temporary manager stay valid.
  m_loadCases.swap(read.m_loadCases);
  m_combinations.swap(read.m_combinations);
  m_envelopes.swap(read.m_envelopes);
}

int TCombiManager::Clear()
{
  m_loadCases.clear();
  m_combinations.clear();
  m_envelopes.clear();
  return 1;
}

// Load cases are copied before the envelopes, because PrepareEnvelope looks them up in this
// manager; in the other order the envelopes would get null pointers.
void TCombiManager::CopyFrom(const TCombiManager& other)
{
  if (&other == this)
    return;
  Clear();
  m_kind = other.m_kind;
  m_index = other.m_index;
  m_envelope = other.m_envelope;
  for (const auto& c : other.m_loadCases) {
    auto copy = std::make_unique<TLoadCase>();
    copy->CopyFrom(*c, &other);
    m_loadCases.push_back(std::move(copy));
  }
  for (const auto& c : other.m_combinations) {
    auto copy = std::make_unique<TCombiCase>();
    copy->CopyFrom(*c, &other);
    m_combinations.push_back(std::move(copy));
  }
  for (const auto& c : other.m_envelopes) {
    auto copy = std::make_unique<TEnvelopeCase>();
    copy->CopyFrom(*c, &other);
    copy->PrepareEnvelope(*this);
    m_envelopes.push_back(std::move(copy));
  }
  // The copy refers to the same owner as the source, so its requests for files go there too.
  m_owner = other.m_owner;
}

// Compares the three counts, then index, result index and combination of the load cases pair by
// pair. Names, flags and values may differ, and of combinations and envelopes only the number
// counts.
int TCombiManager::HasSameLoadCases(const TCombiManager& other) const
{
  if (GetLoadCaseCount() != other.GetLoadCaseCount() || GetCombinationCount() != other.GetCombinationCount() ||
      GetEnvelopeCount() != other.GetEnvelopeCount())
    return 0;
  for (size_t i = 0; i < m_loadCases.size(); ++i) {
    const TLoadCase& a = *m_loadCases[i];
    const TLoadCase& b = *other.m_loadCases[i];
    if (a.m_index != b.m_index || a.m_resultIndex != b.m_resultIndex || a.m_combination != b.m_combination)
      return 0;
  }
  return 1;
}

// Takes over indices, flags, combination and tag by position; name, number, vectors and value
// stay. With differing counts it returns 0 before anything is changed.
int TCombiManager::TakeLoadCaseData(const TCombiManager& other)
{
  if (GetLoadCaseCount() != other.GetLoadCaseCount() || GetCombinationCount() != other.GetCombinationCount() ||
      GetEnvelopeCount() != other.GetEnvelopeCount())
    return 0;
  for (size_t i = 0; i < m_loadCases.size(); ++i) {
    TLoadCase& a = *m_loadCases[i];
    const TLoadCase& b = *other.m_loadCases[i];
    a.m_index = b.m_index;
    a.m_resultIndex = b.m_resultIndex;
    a.m_flags = b.m_flags;
    a.m_combination = b.m_combination;
    a.m_tag = b.m_tag;
  }
  return 1;
}

std::unique_ptr<TCombiManager> TCombiManager::Clone() const
{
  // Made through the runtime class, so that a derived manager yields an object of its own class
  // rather than a plain TCombiManager.
  std::unique_ptr<CObject> object(GetRuntimeClass()->CreateObject());
  auto* manager = dynamic_cast<TCombiManager*>(object.get());
  if (!manager)
    return nullptr;
  // Released only after the cast has succeeded; on the early return above, the holder still
  // deletes the object.
  object.release();
  manager->CopyFrom(*this);
  return std::unique_ptr<TCombiManager>(manager);
}

int TCombiManager::SetCurrentKind(int kind)
{
  const int old = m_kind;
  m_kind = kind;
  return old;
}

// The index is stored unchecked and the old one returned. Kind 2 also updates m_envelope, so the
// kind has to be set before the index.
int TCombiManager::SetCurrentIndex(int index)
{
  const int old = m_index;
  m_index = index;
  if (m_kind == 2)
    SetCurrentEnvelope(index);
  return old;
}

int TCombiManager::SetCurrentEnvelope(int index)
{
  // 0 is accepted even when there are no envelopes, as the resting value; other indices must
  // exist.
  if (index != 0 && (index < 0 || index >= GetEnvelopeCount()))
    return 0;
  m_envelope = index;
  return 1;
}

// With 5 load cases and 3 combinations, envelope 1 has the flat index 5 + 3 + 1 = 9.
int TCombiManager::GetCurrentFlatIndex() const
{
  switch (m_kind) {
  case 0:
    return m_index;
  case 1:
    return GetLoadCaseCount() + m_index;
  case 2:
    return GetLoadCaseCount() + GetCombinationCount() + m_index;
  default:
    return -1;
  }
}

TLoadCase* TCombiManager::GetLoadCase(int i) const
{
  return i >= 0 && i < GetLoadCaseCount() ? m_loadCases[size_t(i)].get() : nullptr;
}

TCombiCase* TCombiManager::GetCombination(int i) const
{
  return i >= 0 && i < GetCombinationCount() ? m_combinations[size_t(i)].get() : nullptr;
}

TEnvelopeCase* TCombiManager::GetEnvelope(int i) const
{
  return i >= 0 && i < GetEnvelopeCount() ? m_envelopes[size_t(i)].get() : nullptr;
}

// -1 asks for the current case; other negative values and those past the last envelope give null.
// With 5 load cases and 3 combinations, flat 6 is combination 6 - 5 = 1.
TGenLoadCase* TCombiManager::GetCase(int flat) const
{
  if (flat == -1) {
    switch (m_kind) {
    case 0:
      return GetLoadCase(m_index);
    case 1:
      return GetCombination(m_index);
    case 2:
      // When the current index names no envelope, the one last chosen through m_envelope is used
      // instead.
      return m_index >= 0 && m_index < GetEnvelopeCount() ? GetEnvelope(m_index) : GetEnvelope(m_envelope);
    default:
      return nullptr;
    }
  }
  if (flat < 0)
    return nullptr;
  if (flat < GetLoadCaseCount())
    return GetLoadCase(flat);
  flat -= GetLoadCaseCount();
  if (flat < GetCombinationCount())
    return GetCombination(flat);
  return GetEnvelope(flat - GetCombinationCount());
}

// Returns the previous flat index whether or not the change was made. An index outside the cases
// changes nothing, so -1 does not mean the current case here as it does in GetCase.
int TCombiManager::SetCurrentFlatIndex(int flat)
{
  const int old = GetCurrentFlatIndex();
  if (flat < 0 || flat >= GetCaseCount())
    return old;
  const int loads = GetLoadCaseCount();
  const int combinations = GetCombinationCount();
  if (flat < loads) {
    m_kind = 0;
    m_index = flat;
  } else if (flat - loads < combinations) {
    m_kind = 1;
    m_index = flat - loads;
  } else {
    m_kind = 2;
    m_index = m_envelope = flat - loads - combinations;
  }
  return old;
}

// A case passed in keeps its number and result index, while its name, index and flags are
// overwritten; one made here takes its position for both numbers.
int TCombiManager::AddLoadCase(const std::string& name, std::unique_ptr<TLoadCase> c)
{
  const int position = GetLoadCaseCount();
  if (!c) {
    c = std::make_unique<TLoadCase>();
    c->m_number = c->m_resultIndex = position;
  }
  c->m_name = name;
  c->m_index = position;
  c->m_flags = 1;
  m_loadCases.push_back(std::move(c));
  return 1;
}

int TCombiManager::AddCombination(const std::string& name, std::unique_ptr<TCombiCase> c)
{
  const int position = GetCombinationCount();
  if (!c) {
    c = std::make_unique<TCombiCase>();
    c->m_resultIndex = position;
  }
  c->m_name = name;
  c->m_index = position;
  c->m_flags = 1;
  m_combinations.push_back(std::move(c));
  return 1;
}

int TCombiManager::AddEnvelope(const std::string& name, std::unique_ptr<TEnvelopeCase> c)
{
  const int position = GetEnvelopeCount();
  if (!c) {
    c = std::make_unique<TEnvelopeCase>();
    c->m_resultIndex = position;
  }
  c->m_name = name;
  c->m_index = position;
  c->m_flags = 1;
  m_envelopes.push_back(std::move(c));
  return 1;
}

int TCombiManager::RemoveLoadCase(int i)
{
  if (i < 0 || i >= GetLoadCaseCount())
    return 0;
  m_loadCases.erase(m_loadCases.begin() + i);
  // The cases behind the gap are renumbered to keep index and position equal: after removing 1 of
  // 4, the former 2 and 3 become 1 and 2.
  for (size_t k = size_t(i); k < m_loadCases.size(); ++k)
    m_loadCases[k]->m_index = int(k);
  return 1;
}

// -1 removes the whole list. Otherwise the envelopes behind the given one are counted down by one
// before it is erased.
int TCombiManager::RemoveEnvelope(int i)
{
  if (i == -1) {
    m_envelopes.clear();
    return 1;
  }
  if (i < 0 || i >= GetEnvelopeCount())
    return 0;
  for (size_t k = size_t(i) + 1; k < m_envelopes.size(); ++k)
    --m_envelopes[k]->m_index;
  m_envelopes.erase(m_envelopes.begin() + i);
  return 1;
}

// A load case with a combination number other than 0 stands for a combination, as the display
// names also show it.
int TCombiManager::CountCombinationLoadCases() const
{
  int n = 0;
  for (const auto& c : m_loadCases)
    n += c->m_combination != 0;
  return n;
}

// The envelope's lists are rebuilt even when there is no owner; the result is then 0, as it is for
// an index without an envelope.
int TCombiManager::BuildEnvelopeFiles(int i)
{
  TEnvelopeCase* envelope = GetEnvelope(i);
  if (!envelope)
    return 0;
  envelope->BuildCombinationLists();
  return m_owner ? m_owner->BuildCombinationFiles(i) : 0;
}

int TCombiManager::WriteEnvelopeFile() { return m_owner ? m_owner->WriteEnvelopeFile() : 0; }

// A load case is named by its numbers, not its stored name: "Cmb 3" for combination 3, otherwise
// "LC 2" for number 2.
std::string TCombiManager::GetCaseDisplayName(const TGenLoadCase& c)
{
  if (c.GetKind() != 0)
    return c.m_name;
  const auto& load = static_cast<const TLoadCase&>(c);
  return load.m_combination ? "Cmb " + std::to_string(load.m_combination) : "LC " + std::to_string(load.m_number);
}

std::string TCombiManager::GetCaseShortName(int flat)
{
  const TModelFem* model = GetCurrentModelFem();
  const TCombiManager* manager = model ? model->GetLoadCaseManager(1) : nullptr;
  // Negative indices are kept away from GetCase, where -1 would answer with the current case.
  // Without a model, manager or case the text is a bracketed place counted from 1, so 3 gives
  // "[LC4]".
  const TGenLoadCase* c = manager && flat >= 0 ? manager->GetCase(flat) : nullptr;
  if (!c)
    return "[LC" + std::to_string(flat + 1) + "]";
  if (c->GetKind() != 0)
    return c->m_name;
  const auto& load = static_cast<const TLoadCase&>(*c);
  return load.m_combination ? "Cmb" + std::to_string(load.m_combination) : "LC" + std::to_string(load.m_number);
}
