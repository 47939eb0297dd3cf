// The header tables of an RTF document. A table's place is its entry's
// number; empty places hold null. Each table owns its entries.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "reports/RtfItems.h"

class TRtfGroup : public CObject {
  DECLARE_DYNAMIC(TRtfGroup)
public:
  TRtfGroup() = default;
  ~TRtfGroup() override;
  TRtfGroup(const TRtfGroup&) = delete;
  TRtfGroup& operator=(const TRtfGroup&) = delete;

  // Places n, then per place 1 and the entry or 0.
  void Serialize(CArchive& ar) override;
  // Number -1: appended, taking its place as number. Otherwise inserted at
  // its number: later entries move up one place, keeping their numbers; a
  // number past the end lengthens the table with empty places.
  virtual void Add(std::unique_ptr<TRTFItem> item);
  virtual int RemoveAll();
  virtual int FillDefaults() { return 0; }
  virtual std::unique_ptr<TRTFItem> CreateItem() const { return nullptr; }

  TRTFItem* GetItem(int index) const;
  TRTFItem* Find(const std::string& name) const;
  // Copies of every entry of another table of the same kind.
  void CopyItems(const TRtfGroup& other);
  int GetSize() const { return static_cast<int>(m_items.size()); }
  bool HasEntries() const;
  // Exchanges the entries of two tables of the same kind.
  void Swap(TRtfGroup& other)
  {
    m_items.swap(other.m_items);
    m_names.swap(other.m_names);
  }

  // Numbers above this are refused by the readers: a table that large
  // would only come from a damaged file.
  static constexpr int kMaxNumber = 32767;

protected:
  std::vector<std::unique_ptr<TRTFItem>> m_items;
  std::unordered_map<std::string, TRTFItem*> m_names;
};

class TFontTable : public TRtfGroup {
  DECLARE_DYNAMIC(TFontTable)
public:
  int FillDefaults() override;
  std::unique_ptr<TRTFItem> CreateItem() const override { return std::make_unique<TFontItem>(); }
  TFontItem* GetFont(int index) const { return static_cast<TFontItem*>(GetItem(index)); }
};

class TColorTable : public TRtfGroup {
  DECLARE_DYNAMIC(TColorTable)
public:
  int FillDefaults() override;
  std::unique_ptr<TRTFItem> CreateItem() const override { return std::make_unique<TColorItem>(); }
  TColorItem* GetColor(int index) const { return static_cast<TColorItem*>(GetItem(index)); }
};

class TStyleSheetTable : public TRtfGroup {
  DECLARE_DYNAMIC(TStyleSheetTable)
public:
  int FillDefaults() override;
  std::unique_ptr<TRTFItem> CreateItem() const override { return std::make_unique<TStyleSheetItem>(); }
};

class TListTable : public TRtfGroup {
  DECLARE_DYNAMIC(TListTable)
public:
  int FillDefaults() override { return RemoveAll(); }
  std::unique_ptr<TRTFItem> CreateItem() const override { return std::make_unique<TListItem>(); }
};

class TListOverrideTable : public TRtfGroup {
  DECLARE_DYNAMIC(TListOverrideTable)
public:
  int FillDefaults() override { return RemoveAll(); }
  std::unique_ptr<TRTFItem> CreateItem() const override { return std::make_unique<TListOverrideItem>(); }
};
