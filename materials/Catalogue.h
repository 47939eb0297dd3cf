// Typed catalogues of elements (materials, bar layouts, stirrup properties)
// and the interface of the objects that select one element per catalogue.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/BaseCatalogue.h"
#include "foundation/CatElement.h"
#include "foundation/ClassManager.h"
#include "platform/core/Archive.h"

// The colour of the k-th element of a catalogue (0x00BBGGRR): six base
// colours, then the same darkened by a cycle of nine factors.
int CatalogueColour(int k);

// The run-time class of a catalogue's elements: each element class that
// has a catalogue gives one (CATALOGUE_ELEMENT_CLASS).
template <class T> const CRuntimeClass* CatalogueElementClass();
#define CATALOGUE_ELEMENT_CLASS(T)                                                                           \
  template <> inline const CRuntimeClass* CatalogueElementClass<T>()                                         \
  {                                                                                                          \
    return RUNTIME_CLASS(T);                                                                                 \
  }

// Geometry-manager dates of the catalogue record: name and id from the
// first, and an id of 0 meant "none" before the second.
constexpr int kCatalogueNameFrom = 0x031128;
constexpr int kCatalogueIdZeroIsNoneBefore = 0x050825;

// What holders of selections need of a catalogue whatever its element class.
class CElementCatalogue : public CBaseCatalogue {
public:
  virtual int GetItemCount() const = 0;
  virtual TCatElement* GetElementAt(int index) const = 0;
  virtual const CRuntimeClass* GetElementClass() const = 0;
  // The typed operations for callers that know only the element base:
  // an element of another class is refused (-1, nothing added).
  virtual int AddElement(std::unique_ptr<TCatElement> element) = 0;
  virtual int RemoveElementAt(int index) = 0;
  virtual TCatElement* FindElementByName(const std::string& name) const = 0;
  // A new element with the values of element `index` (not added); null
  // for an index out of range.
  virtual std::unique_ptr<TCatElement> DuplicateElement(int index, int withLinks) const = 0;
  // 0 for an empty name or one that another element holds.
  virtual int RenameElement(int index, const std::string& name) = 0;
  // Takes the elements of `edited`, a working copy of this catalogue, in its
  // order. An element whose original (`originOf`) is one of ours of the same
  // class takes the values in place and keeps its own links, so that
  // whatever points at it stays valid; the others are made anew (with the
  // copy's links), and ours that have no copy left are deleted.
  virtual void WriteBack(const CElementCatalogue& edited,
                         const std::function<const TCatElement*(const TCatElement&)>& originOf) = 0;
  void SetName(const std::string& name) { m_name = name; }
  const std::string& GetName() const { return m_name; }

  // The index of this catalogue among its holders' catalogues; -1 for none.
  int m_catalogueId = -1;
  std::string m_name;
};

// An owning catalogue of T. With Unique = 0 names are unique and indexed;
// with 1 they may repeat. Each instantiation has one colour sequence.
template <class T, int Repeating = 0> class CCatalogue : public CElementCatalogue {
public:
  CCatalogue() = default;
  ~CCatalogue() override = default;
  CCatalogue(const CCatalogue&) = delete;
  CCatalogue& operator=(const CCatalogue&) = delete;

  void ResetColours() { s_colourCounter = -1; }
  int NextColour() { return CatalogueColour(++s_colourCounter); }

  // Appends the element (renamed "%s-%d" until its name is free) with the
  // next colour; its index, or -1 for none.
  int Add(std::unique_ptr<T> element)
  {
    if (!element)
      return -1;
    if (!Repeating && m_index.count(element->m_name)) {
      const std::string base = element->m_name;
      for (int n = 1;; ++n) {
        std::string candidate = base + "-" + std::to_string(n);
        if (!m_index.count(candidate)) {
          element->m_name = std::move(candidate);
          break;
        }
      }
    }
    if (!Repeating)
      m_index[element->m_name] = element.get();
    element->m_colour = NextColour();
    m_elements.push_back(std::move(element));
    return static_cast<int>(m_elements.size()) - 1;
  }

  // A new element of the same class as element `index` with its values;
  // not added.
  std::unique_ptr<T> Duplicate(int index, int withLinks) const
  {
    const T* source = GetAt(index);
    if (!source)
      return nullptr;
    std::unique_ptr<T> copy = CreateLike(*source);
    if (copy)
      copy->CopyValues(*source, withLinks);
    return copy;
  }
  // The post-processing model's name for Duplicate.
  std::unique_ptr<T> CreateCopy(int index, int withLinks) const { return Duplicate(index, withLinks); }

  std::unique_ptr<CBaseCatalogue> Clone(int withElements) const override
  {
    auto clone = std::make_unique<CCatalogue>();
    if (withElements)
      clone->CopyFrom(*this);
    clone->m_position = m_position;
    clone->m_imageIndex = m_imageIndex;
    clone->m_catalogueId = m_catalogueId;
    clone->m_name = m_name;
    return clone;
  }

  void CopyFrom(const CBaseCatalogue& other) override
  {
    const auto* source = dynamic_cast<const CCatalogue*>(&other);
    if (!source || source == this)
      return;
    RemoveAll();
    m_elements.reserve(source->m_elements.size());
    for (const auto& element : source->m_elements) {
      std::unique_ptr<T> copy = CreateLike(*element);
      if (!copy)
        continue;
      copy->CopyValues(*element, 1);
      if (!Repeating)
        m_index[copy->m_name] = copy.get();
      m_elements.push_back(std::move(copy));
    }
  }

  void WriteBack(const CElementCatalogue& edited,
                 const std::function<const TCatElement*(const TCatElement&)>& originOf) override
  {
    const auto* source = dynamic_cast<const CCatalogue*>(&edited);
    if (!source || source == this)
      return;
    std::vector<std::unique_ptr<T>> elements;
    elements.reserve(source->m_elements.size());
    for (const auto& element : source->m_elements) {
      const TCatElement* origin = originOf(*element);
      auto mine = m_elements.end();
      if (origin)
        mine = std::find_if(m_elements.begin(), m_elements.end(),
                            [origin](const std::unique_ptr<T>& e) { return e.get() == origin; });
      if (mine != m_elements.end() && (*mine)->GetRuntimeClass() == element->GetRuntimeClass()) {
        (*mine)->CopyValues(*element, 0);
        elements.push_back(std::move(*mine));
        continue;
      }
      std::unique_ptr<T> copy = CreateLike(*element);
      if (!copy)
        continue;
      copy->CopyValues(*element, 1);
      elements.push_back(std::move(copy));
    }
    m_index.clear();
    m_elements.swap(elements); // ours left without a copy go with `elements`
    if (!Repeating)
      for (const auto& element : m_elements)
        m_index[element->m_name] = element.get();
  }

  T* FindByName(const std::string& name) const
  {
    if (!Repeating) {
      const auto it = m_index.find(name);
      return it == m_index.end() ? nullptr : it->second;
    }
    for (const auto& element : m_elements)
      if (element->m_name == name)
        return element.get();
    return nullptr;
  }

  T* FindById(int number) const
  {
    for (const auto& element : m_elements)
      if (element->m_number == number)
        return element.get();
    return nullptr;
  }
  // The post-processing model's name for FindById.
  T* FindByNumber(int number) const { return FindById(number); }

  // Tells the element's users that it goes (code 1) and the users of the
  // later elements their new index (4 by class, 7 by catalogue id), then
  // deletes it. 0 for an index out of range.
  int RemoveAt(int index)
  {
    if (index < 0 || index >= GetItemCount())
      return 0;
    T* element = m_elements[index].get();
    element->Notify(1, m_catalogueId, reinterpret_cast<std::intptr_t>(element));
    for (int c = index + 1; c < GetItemCount(); ++c) {
      T* later = m_elements[c].get();
      if (m_catalogueId == -1)
        later->Notify(4, c - 1, reinterpret_cast<std::intptr_t>(later->GetRuntimeClass()));
      else
        later->Notify(7, c - 1, m_catalogueId);
    }
    if (!Repeating) {
      const auto it = m_index.find(element->m_name);
      if (it != m_index.end() && it->second == element)
        m_index.erase(it);
    }
    m_elements.erase(m_elements.begin() + index);
    return 1;
  }

  // Puts `element` at `index` in place of the element there, which is
  // answered (null, and nothing changes, for an index out of range or no
  // element). The name index follows.
  std::unique_ptr<T> ReplaceAt(int index, std::unique_ptr<T> element)
  {
    if (!element || index < 0 || index >= GetItemCount())
      return nullptr;
    if (!Repeating) {
      const auto it = m_index.find(m_elements[index]->m_name);
      if (it != m_index.end() && it->second == m_elements[index].get())
        m_index.erase(it);
      m_index[element->m_name] = element.get();
    }
    m_elements[index].swap(element);
    return element;
  }

  // 0 for an empty name or one that another element holds.
  int Rename(int index, const std::string& name)
  {
    T* element = GetAt(index);
    if (!element || name.empty())
      return 0;
    if (!Repeating) {
      T* holder = FindByName(name);
      if (holder && holder != element)
        return 0;
    }
    if (!Repeating) {
      m_index.erase(element->m_name);
      m_index[name] = element;
    }
    element->m_name = name;
    return 1;
  }

  int GetItemCount() const override { return static_cast<int>(m_elements.size()); }
  T* GetAt(int index) const
  {
    return index >= 0 && index < GetItemCount() ? m_elements[index].get() : nullptr;
  }
  TCatElement* GetElementAt(int index) const override { return GetAt(index); }
  const CRuntimeClass* GetElementClass() const override { return CatalogueElementClass<T>(); }
  int AddElement(std::unique_ptr<TCatElement> element) override
  {
    T* typed = dynamic_cast<T*>(element.get());
    if (!typed)
      return -1;
    element.release();
    return Add(std::unique_ptr<T>(typed));
  }
  int RemoveElementAt(int index) override { return RemoveAt(index); }
  TCatElement* FindElementByName(const std::string& name) const override { return FindByName(name); }
  std::unique_ptr<TCatElement> DuplicateElement(int index, int withLinks) const override
  {
    return Duplicate(index, withLinks);
  }
  int RenameElement(int index, const std::string& name) override { return Rename(index, name); }

  void RemoveAll() override
  {
    m_index.clear();
    m_elements.clear();
  }

  // Exchanges elements, name and id with the other catalogue: a reader can
  // set the held elements aside and put them back, the same objects.
  void Swap(CCatalogue& other)
  {
    m_elements.swap(other.m_elements);
    m_index.swap(other.m_index);
    m_name.swap(other.m_name);
    std::swap(m_catalogueId, other.m_catalogueId);
  }

  // Name, id, count, then each element by class identifier. Loading reads
  // into a fresh catalogue and takes its elements only when all were read.
  void Serialize(CArchive& ar) override
  {
    if (ar.IsStoring()) {
      ar << m_name << static_cast<std::int32_t>(m_catalogueId) << static_cast<std::int32_t>(GetItemCount());
      for (const auto& element : m_elements)
        WriteObjectById(ar, *element);
      return;
    }
    CCatalogue read;
    read.m_name = m_name;
    read.m_catalogueId = m_catalogueId;
    const int geometryVersion = GetClassFileVersion(2);
    if (geometryVersion >= kCatalogueNameFrom) {
      std::int32_t id;
      ar >> read.m_name >> id;
      read.m_catalogueId = id;
    }
    if (geometryVersion < kCatalogueIdZeroIsNoneBefore && read.m_catalogueId == 0)
      read.m_catalogueId = -1;
    std::int32_t count;
    ar >> count;
    if (count < 0)
      throw CArchiveException(CArchiveException::badData, "catalogue with a negative element count");
    ar.CheckCount(count, sizeof(std::int32_t));
    const int savedCounter = s_colourCounter;
    read.ResetColours();
    try {
      for (std::int32_t i = 0; i < count; ++i)
        read.Add(ReadObjectById<T>(ar, CatalogueElementClass<T>()));
    } catch (...) {
      s_colourCounter = savedCounter;
      throw;
    }
    m_name = std::move(read.m_name);
    m_catalogueId = read.m_catalogueId;
    m_elements.swap(read.m_elements);
    m_index.swap(read.m_index);
  }

private:
  static std::unique_ptr<T> CreateLike(const T& element)
  {
    std::unique_ptr<CObject> object(element.GetRuntimeClass()->CreateObject());
    T* typed = dynamic_cast<T*>(object.get());
    if (!typed)
      return nullptr;
    object.release();
    return std::unique_ptr<T>(typed);
  }

  std::vector<std::unique_ptr<T>> m_elements;
  std::unordered_map<std::string, T*> m_index;
  static inline int s_colourCounter = -1;
};

// Objects that hold one selected element per catalogue and link themselves
// to it, so that edits and removals of elements reach them.
class TCatalogueManager {
public:
  virtual ~TCatalogueManager() = default;

  // Selects `element` of catalogue `catalogue` and moves the link to it:
  // 0 for an index outside the catalogue.
  virtual int SetSelection(int catalogue, int element, int force);
  virtual int& GetSelectionRef(int catalogue) = 0;
  virtual const std::vector<CElementCatalogue*>& GetCatalogues() const = 0;
  // Throws std::invalid_argument for an index outside the holder's
  // catalogues.
  virtual CElementCatalogue* GetCatalogue(int i) const;
  virtual TCatElement* GetSelectedElement(int catalogue);
  // Codes 1 (removed), 4 and 7 (moved), 5 (re-link); answers 1. A removed
  // object of no class the holder knows changes nothing.
  virtual int OnCatalogueChange(int code, int value, std::intptr_t object);
  virtual int OnSelectionChanged(int /*catalogue*/) { return 1; }
  virtual const std::vector<const CRuntimeClass*>& GetElementClasses() const = 0;
  virtual TParameter* GetLinkOwner() = 0;
};

// What GetSelectionRef hands out for a catalogue number the holder does not
// have: callers know it by its address and never write through it (its
// value is set again at every call).
constexpr int kCatalogueEndMarker = 0x7FFFFFFF;
int& CatalogueEndMarker();

// Appends a catalogue and the class of its elements to the two lists of a
// kind of holder.
void RegisterCatalogue(std::vector<CElementCatalogue*>& catalogues,
                       std::vector<const CRuntimeClass*>& classes, CElementCatalogue* catalogue,
                       const CRuntimeClass* elementClass);

// Asks the holder for its catalogue numbers 0, 1, 2, ... until the end
// marker comes back, so that each number is registered at its position.
void RegisterCatalogues(TCatalogueManager& holder);

// The class-wide lists of one kind of holder: position k holds catalogue
// number k and the class of its elements. A number is registered once per
// run, together with every lower one, when it is first asked for.
class TCatalogueLinkLists {
public:
  using CatalogueOf = CElementCatalogue* (*)(int number);
  using ClassOf = const CRuntimeClass* (*)(int number);
  TCatalogueLinkLists(int count, CatalogueOf catalogueOf, ClassOf classOf);
  TCatalogueLinkLists(const TCatalogueLinkLists&) = delete;
  TCatalogueLinkLists& operator=(const TCatalogueLinkLists&) = delete;

  // The end marker for a number outside 0..count-1; else `index`, once the
  // number is registered.
  int& IndexRef(int number, int& index);
  // The registered catalogues, looked up again at each call: the program's
  // catalogues may be freed and made again.
  const std::vector<CElementCatalogue*>& GetCatalogues() const;
  const std::vector<const CRuntimeClass*>& GetElementClasses() const { return m_classes; }
  int GetCount() const { return m_count; }

private:
  int m_count;
  CatalogueOf m_catalogueOf;
  ClassOf m_classOf;
  mutable std::vector<CElementCatalogue*> m_catalogues;
  std::vector<const CRuntimeClass*> m_classes;
};
