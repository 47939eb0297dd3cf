// Properties of plates and bricks, kept in the model's catalogues. The
// solver fills their data blocks; the program stores, copies and compares
// them without giving them a meaning.
#pragma once

#include "foundation/CatElement.h"
#include "materials/Catalogue.h"

class TPlateProperty : public TCatElement {
  DECLARE_SERIAL(TPlateProperty)
public:
  explicit TPlateProperty(int index = -1);
  // The base defaults, then the other's data.
  TPlateProperty(const TPlateProperty& other);
  TPlateProperty& operator=(const TPlateProperty&) = delete;

  // Name, colour, style, number; the two blocks as raw doubles; the index.
  void Serialize(CArchive& ar) override;
  void Update() override {}
  void CopyValues(const TCatElement& other, int withLinks) override;
  std::string GetKindName() const override { return "Propriet\u00e0 plate"; }
  virtual void SetDefaults();
  // Colour, style and both blocks; the index becomes -1.
  virtual void CopyData(const TPlateProperty& other);
  // 16 and 24 bytes.
  virtual void SetData(const void* first, const void* second);
  virtual TPlateProperty& AssignData(const TPlateProperty& other);
  bool IsSameAs(const TPlateProperty& other) const { return !DiffersFrom(other); }
  // 1 when a double differs by 2^-23 or more.
  virtual int DiffersFrom(const TPlateProperty& other) const;

  int GetIndex() const { return m_index; }
  void SetIndex(int index) { m_index = index; }

  double m_first[2] = {};
  double m_second[3] = {};

private:
  int m_index = -1;
};

class TBrickProperty : public TCatElement {
  DECLARE_SERIAL(TBrickProperty)
public:
  explicit TBrickProperty(int index = -1);
  TBrickProperty(const TBrickProperty& other);
  TBrickProperty& operator=(const TBrickProperty&) = delete;

  void Serialize(CArchive& ar) override;
  void Update() override {}
  void CopyValues(const TCatElement& other, int withLinks) override;
  std::string GetKindName() const override { return "Propriet\u00e0 brick"; }
  virtual void SetDefaults();
  virtual void CopyData(const TBrickProperty& other);
  // 24 bytes.
  virtual void SetData(const void* data);
  virtual TBrickProperty& AssignData(const TBrickProperty& other);
  bool IsSameAs(const TBrickProperty& other) const { return !DiffersFrom(other); }
  virtual int DiffersFrom(const TBrickProperty& other) const;

  int GetIndex() const { return m_index; }
  void SetIndex(int index) { m_index = index; }

  double m_data[3] = {};

private:
  int m_index = -1;
};

CATALOGUE_ELEMENT_CLASS(TPlateProperty)
CATALOGUE_ELEMENT_CLASS(TBrickProperty)
