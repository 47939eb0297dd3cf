// The base of the program's catalogues (materials, sections, bar layouts):
// what groups of catalogues need of each catalogue to copy and free them.
#pragma once

#include <memory>

#include "platform/core/RuntimeClass.h"

class TGroupCatalogue;

class CBaseCatalogue : public CObject {
public:
  ~CBaseCatalogue() override = default;

  // A new catalogue of the same kind, with a copy of the elements when
  // asked, the same position and image index, and no owning group.
  virtual std::unique_ptr<CBaseCatalogue> Clone(int withElements) const = 0;
  // Takes the elements of another catalogue of the same kind.
  virtual void CopyFrom(const CBaseCatalogue& other) = 0;
  // Deletes every element; done before the catalogue itself is deleted.
  virtual void RemoveAll() = 0;

  // Set by the group that lists the catalogue.
  TGroupCatalogue* m_group = nullptr;
  int m_position = -1;
  int m_imageIndex = -1;
};
