/*
 * Fills, stores, copies and searches the numbered header tables of an RTF document. The base class
 * works on a vector of owned entries, where null is an empty place, and on a name index of plain
 * pointers to the same entries. Adding, clearing and loading change both together, so the index
 * points at live entries. The derived tables supply CreateItem, which loading and copying need to
 * make entries of the right kind, and their own standard entries.
 */
#include "reports/RtfGroup.h"

#include "platform/core/Archive.h"

IMPLEMENT_DYNAMIC(TRtfGroup, CObject)
IMPLEMENT_DYNAMIC(TFontTable, TRtfGroup)
IMPLEMENT_DYNAMIC(TColorTable, TRtfGroup)
IMPLEMENT_DYNAMIC(TStyleSheetTable, TRtfGroup)
IMPLEMENT_DYNAMIC(TListTable, TRtfGroup)
IMPLEMENT_DYNAMIC(TListOverrideTable, TRtfGroup)

TRtfGroup::~TRtfGroup() = default;

void TRtfGroup::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(m_items.size());
    for (const auto& item : m_items) {
      ar << static_cast<std::uint8_t>(item ? 1 : 0);
      if (item)
        item->Serialize(ar);
    }
    return;
  }
  std::int32_t n;
  ar >> n;
  // The count is checked before it sizes the vector. Reading goes into locals, so an exception on
  // the way leaves the table's own entries and index as they were.
  ar.CheckCount(n, 1);
  std::vector<std::unique_ptr<TRTFItem>> items(static_cast<size_t>(n));
  std::unordered_map<std::string, TRTFItem*> names;
  for (auto& item : items) {
    std::uint8_t present;
    ar >> present;
    if (!present)
      continue;
    item = CreateItem();
    if (!item)
      throw CArchiveException(CArchiveException::badClass, "table without entries");
    item->Serialize(ar);
    // Of two entries with the same name, the one in the later place is found.
    names[item->m_name] = item.get();
  }
  m_items = std::move(items);
  m_names = std::move(names);
}

void TRtfGroup::Add(std::unique_ptr<TRTFItem> item)
{
  if (!item)
    return;
  TRTFItem* entry = item.get();
  const int number = entry->m_number;
  if (number < 0) {
    entry->m_number = static_cast<int>(m_items.size());
    m_items.push_back(std::move(item));
  } else if (static_cast<size_t>(number) < m_items.size()) {
    // Only the owning pointers move up; the entries keep their addresses, so those held in m_names
    // stay good.
    m_items.insert(m_items.begin() + number, std::move(item));
  } else {
    // With four places filled, number 14 adds empty places 4 to 13 and brings the table to 15
    // places.
    m_items.resize(static_cast<size_t>(number));
    m_items.push_back(std::move(item));
  }
  // The newest entry takes over a name already in use. Changing m_name afterwards does not update
  // the index.
  m_names[entry->m_name] = entry;
}

int TRtfGroup::RemoveAll()
{
  m_names.clear();
  m_items.clear();
  return 1;
}

TRTFItem* TRtfGroup::GetItem(int index) const
{
  if (index < 0 || static_cast<size_t>(index) >= m_items.size())
    return nullptr;
  return m_items[static_cast<size_t>(index)].get();
}

TRTFItem* TRtfGroup::Find(const std::string& name) const
{
  auto it = m_names.find(name);
  return it == m_names.end() ? nullptr : it->second;
}

void TRtfGroup::CopyItems(const TRtfGroup& other)
{
  // Entries are added in place order; copy first, since adding to the
  // table itself would move the places being read.
  std::vector<std::unique_ptr<TRTFItem>> copies;
  for (const auto& item : other.m_items) {
    if (!item)
      continue;
    auto copy = CreateItem();
    if (!copy)
      return;
    copy->CopyFrom(*item);
    copies.push_back(std::move(copy));
  }
  // Copies keep their numbers and so go in front of entries already there: places 0 and 1 copied
  // onto a table of two give copy 0, copy 1, old 0, old 1.
  for (auto& copy : copies)
    Add(std::move(copy));
}

bool TRtfGroup::HasEntries() const
{
  for (const auto& item : m_items)
    if (item)
      return true;
  return false;
}

int TFontTable::FillDefaults()
{
  RemoveAll();
  static const struct {
    int number;
    const char* name;
    const char* family;
  } fonts[] = {
      {0, "Times New Roman", "\\froman\\fcharset0\\fprq2 "}, {1, "Arial", "\\fswiss\\fcharset0\\fprq2 "},
      {2, "Courier New", "\\fmodern\\fcharset0\\fprq1 "},    {3, "Symbol", "\\froman\\fcharset2\\fprq2 "},
      {14, "Wingdings", "\\fnil\\fcharset2\\fprq2 "},
  };
  for (const auto& f : fonts) {
    auto item = std::make_unique<TFontItem>(f.name, f.number, f.family);
    item->FillLogFont();
    Add(std::move(item));
  }
  return 1;
}

int TColorTable::FillDefaults()
{
  RemoveAll();
  static const struct {
    int r, g, b;
    const char* description;
  } colours[] = {
      {0, 0, 0, "Nero"},          {0, 0, 255, "Blu"},
      {0, 255, 255, "Ciano"},     {0, 255, 0, "Verde"},
      {255, 0, 255, "Magenta"},   {255, 0, 0, "Rosso"},
      {255, 255, 0, "Giallo"},    {255, 255, 255, "Bianco"},
      {0, 0, 128, "Blu scuro"},   {0, 128, 128, "Verde acqua"},
      {0, 128, 0, "Verde scuro"}, {128, 0, 128, "Viola"},
      {128, 0, 0, "Bordeaux"},    {128, 128, 0, "Verde oliva"},
      {128, 128, 128, "Grigio"},  {192, 192, 192, "Grigio chiaro"},
  };
  int number = 0;
  for (const auto& c : colours) {
    const COLORREF colour = RGB(c.r, c.g, c.b);
    // The name is the hex form of the COLORREF, which has red in its low byte: blue (0, 0, 255) is
    // named "FF0000".
    Add(std::make_unique<TColorItem>(FormatHexColor(colour), number++, colour, c.description));
  }
  return 1;
}

int TStyleSheetTable::FillDefaults()
{
  RemoveAll();
  // "\f2" relies on font 2 of the default fonts, Courier New. The closing space separates the
  // format from the name, which is written straight after it.
  Add(std::make_unique<TStyleSheetItem>(
      "Normal", 0,
      "\\qj\\li1134\\ri284\\nowidctlpar\\widctlpar\\adjustright \\f2\\fs18\\lang1040\\cgrid \\snext0 "));
  return 1;
}
