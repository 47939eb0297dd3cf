#include "solver/io/ResultBlock.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "solver/core/Callbacks.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeDoF.h"
#include "solver/integrators/ElementIntegrator.h"
#include "solver/io/ResultManager.h"
#include "solver/io/ResultRecord.h"

namespace Tarq {

namespace {
std::atomic<int64_t> g_tableReads{0};
} // namespace

int64_t TBlockResult::OffsetTableReads()
{
  return g_tableReads.load(std::memory_order_relaxed);
}

int64_t ResultSetRecord::AreaOffset(int kase) const
{
  const int area = AreaIndex(kase);
  if (area < 0 || area >= static_cast<int>(caseOffsets.size()))
    return -1;
  return caseOffsets[static_cast<size_t>(area)];
}

// ------------------------------------------------------------ TBlockResult

namespace {

// Memory the initial records of one set may take; a set that needs more
// has its records laid out in the file when it is created.
constexpr int64_t kInitialRecordBudget = int64_t{16} << 20;
// Bookkeeping of each distinct record, besides its bytes.
constexpr int64_t kRecordOverhead = 64;

} // namespace

struct TBlockResult::InitialRecords {
  // One case's records: the distinct record of each element and the
  // offset table.
  struct Layout {
    std::vector<int32_t> records;
    std::vector<int32_t> offsets;
  };
  // A deque keeps the records in place, so that views of them stay valid.
  std::deque<std::string> records;
  std::vector<Layout> layouts;
  // Per case area, its layout.
  std::vector<int32_t> areaLayout;
  const Layout& Of(int area) const
  {
    return layouts[static_cast<size_t>(areaLayout[static_cast<size_t>(area)])];
  }
  size_t Flag(int area, int block) const { return static_cast<size_t>(area) * blocks + block; }
  // Per case area and block, whether the block went to the file; empty
  // until the areas are reserved.
  std::vector<char> written;
  int blocks = 0;
};

TBlockResult::TBlockResult() = default;
TBlockResult::~TBlockResult() = default;

TFemModel* TBlockResult::Model() const
{
  return m_manager != nullptr ? m_manager->GetModel() : nullptr;
}

int TBlockResult::EntityCount() const
{
  const TFemModel* model = Model();
  if (model == nullptr)
    return 0;
  if (m_entityKind == kNodeEntities)
    return static_cast<int>(model->nodes.size());
  return std::max(0, model->GetElementCount(m_entityKind));
}

void TBlockResult::ForgetBlock(bool keepBuffer)
{
  m_loadedBlock = -1;
  m_loadedCase = -1;
  m_entitiesInBlock = 0;
  m_blockBytes = 0;
  m_table = nullptr;
  if (!keepBuffer)
    m_data.clear();
}

void TBlockResult::Detach()
{
  ForgetBlock();
  ForgetTables();
  m_largestArea = -1;
  m_held.clear();
  m_spareAreas.clear();
  ForgetInitialRecords();
  m_blockSize = kBlockSize;
  m_setRecord = nullptr;
}

void TBlockResult::ForgetInitialRecords()
{
  m_initial.reset();
}

bool TBlockResult::Attach(int family, TFemResultsManager* manager, int setIndex)
{
  m_family = family;
  m_manager = manager;
  m_setIndex = setIndex;
  m_setRecord = manager != nullptr ? manager->GetSetRecord(setIndex) : nullptr;
  ForgetBlock();
  ForgetTables();
  m_held.clear();
  ForgetInitialRecords();
  m_blockSize = kBlockSize;
  // The areas this set record was checked with (blocks are attached again
  // once their areas are checked).
  if (m_largestArea >= 0)
    ReadWholeAreasWhenSmall(m_largestArea);
  if (m_entityKind != kNodeEntities)
    m_offsets.assign(static_cast<size_t>(EntityCount()) + 1, 0);
  return true;
}

bool TBlockResult::SelectCase(int kase)
{
  if (m_setRecord == nullptr || kase < 0)
    return false;
  if (!m_setRecord->HoldsSingleArea())
    return kase < static_cast<int>(m_setRecord->caseOffsets.size());
  // A file being written holds only the case being solved.
  if (m_manager->IsWritten())
    return true;
  if (kase >= m_manager->GetResultCaseCount())
    return false;
  return kase == m_manager->GetSelectedCase() || m_manager->SelectCase(kase);
}

bool TBlockResult::WriteArea(int block, int kase, const int32_t* offsets, std::vector<unsigned char>& data,
                             int bytes)
{
  if (block < 0 || bytes == 0)
    return true;
  // A pass's areas take a second or more on a large model.
  static thread_local unsigned areas = 0;
  if ((++areas & 63) == 0)
    KeepCallerAlive();
  if (offsets == nullptr)
    return false;
  CompleteArea(block, kase, data, bytes);
  if (m_setRecord == nullptr || m_manager == nullptr || m_manager->GetProblem() == nullptr)
    return false;
  ResultFile& file = m_manager->File();
  if (!m_manager->IsWritten())
    return true;
  const int first = offsets[static_cast<size_t>(block) * m_blockSize];
  const auto& sink = m_manager->GetRecordSink();
  if (m_manager->WritesValues() && !sink) {
    // No file and no one to take them.
    MarkWritten(block, kase);
    return true;
  }
  if (sink && m_entityKind != kNodeEntities) {
    const int entity = block * m_blockSize;
    const int count = std::min(m_blockSize, EntityCount() - entity);
    const size_t end =
        count > 0 ? static_cast<size_t>(offsets[static_cast<size_t>(entity + count)] - first) : 0;
    if (count <= 0 || data.size() < end || !sink(*this, entity, count, kase, offsets, data.data()))
      return false;
    MarkWritten(block, kase);
    return true;
  }
  const int64_t area = m_setRecord->AreaOffset(kase);
  const int64_t n = EntityCount();
  // One call to the system per area: the areas of a pass go to as many
  // places in the file as there are cases.
  if (area < 0 || !file.WriteAt(area + 4 * (n + 1) + first, data.data(), static_cast<size_t>(bytes)))
    return false;
  MarkWritten(block, kase);
  return true;
}

void TBlockResult::MarkWritten(int block, int kase)
{
  if (const size_t at = m_initial ? m_initial->Flag(m_setRecord->AreaIndex(kase), block) : 0;
      m_initial && at < m_initial->written.size())
    m_initial->written[at] = 1;
}

bool TBlockResult::WriteLoaded()
{
  return WriteArea(m_loadedBlock, m_loadedCase, m_table, m_data, m_blockBytes);
}

bool TBlockResult::WriteBack()
{
  const bool loaded = WriteLoaded();
  const bool held = ReleaseHeld();
  return WriteReserved() && loaded && held;
}

bool TBlockResult::Pending(int block, int kase) const
{
  if (!m_initial || m_initial->written.empty() || m_setRecord == nullptr || m_manager == nullptr ||
      !m_manager->IsWritten())
    return false;
  const size_t at = m_initial->Flag(m_setRecord->AreaIndex(kase), block);
  return block >= 0 && block < m_initial->blocks && at < m_initial->written.size() &&
         m_initial->written[at] == 0;
}

int TBlockResult::StartInitialBlock(int block, int area, std::vector<unsigned char>& data) const
{
  const InitialRecords::Layout& layout = m_initial->Of(area);
  const int first = block * m_blockSize;
  const int last = std::min(first + m_blockSize, EntityCount());
  const int bytes = layout.offsets[static_cast<size_t>(last)] - layout.offsets[static_cast<size_t>(first)];
  // Every byte will be a record's, so none is zeroed; the capacity is
  // reserved whole so that records handed out stay where they are.
  data.clear();
  data.reserve(static_cast<size_t>(bytes));
  return bytes;
}

void TBlockResult::FillInitialBlock(int block, int area, std::vector<unsigned char>& data, size_t upTo,
                                    int next, int entities) const
{
  const InitialRecords::Layout& layout = m_initial->Of(area);
  const int first = block * m_blockSize;
  const int last = std::min(first + m_blockSize, entities >= 0 ? entities : EntityCount());
  const auto begin = layout.offsets.begin() + first;
  const int32_t end = *begin + static_cast<int32_t>(data.size());
  // The data so far ends on a record boundary: the next record starts there
  // (most often at the entity asked for, the entities coming in turn).
  const bool guessed = next >= first && next < last && layout.offsets[static_cast<size_t>(next)] == end;
  for (auto j = guessed ? static_cast<size_t>(next)
                        : static_cast<size_t>(std::lower_bound(begin, layout.offsets.begin() + last, end) -
                                              layout.offsets.begin());
       j < static_cast<size_t>(last) && data.size() < upTo; ++j) {
    // Bytes to bytes of the same type, so that the copy is one memcpy
    // rather than a loop converting char by char.
    const std::string& record = m_initial->records[static_cast<size_t>(layout.records[j])];
    const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
    data.insert(data.end(), bytes, bytes + record.size());
  }
}

void TBlockResult::CompleteArea(int block, int kase, std::vector<unsigned char>& data, int bytes) const
{
  if (data.size() < static_cast<size_t>(bytes) && m_initial && m_setRecord != nullptr)
    FillInitialBlock(block, m_setRecord->AreaIndex(kase), data, static_cast<size_t>(bytes));
}

bool TBlockResult::WriteReserved()
{
  if (!m_initial || m_initial->written.empty())
    return true;
  std::vector<unsigned char> data;
  bool ok = true;
  const int areas = static_cast<int>(m_initial->areaLayout.size());
  for (int area = 0; area < areas; ++area)
    for (int block = 0; block < m_initial->blocks; ++block) {
      if (m_initial->written[m_initial->Flag(area, block)] != 0)
        continue;
      const int bytes = StartInitialBlock(block, area, data);
      FillInitialBlock(block, area, data, static_cast<size_t>(bytes));
      ok = WriteArea(block, area, m_initial->Of(area).offsets.data(), data, bytes) && ok;
    }
  return ok;
}

bool TBlockResult::ReleaseHeld()
{
  bool ok = true;
  for (HeldArea& held : m_held) {
    ok = WriteArea(m_heldBlock, held.kase, held.table, held.data, held.bytes) && ok;
    if (m_holdCases > 1) {
      // The offset table keeps its size: the next area copies only its
      // block's part of it.
      held.data.clear();
      m_spareAreas.push_back(std::move(held));
    }
  }
  m_held.clear();
  return ok;
}

void TBlockResult::ReuseSpareArea()
{
  if (m_spareAreas.empty() || !m_data.empty())
    return;
  m_data.swap(m_spareAreas.back().data);
  m_offsets.swap(m_spareAreas.back().offsets);
  m_tableArea = -1;
  m_spareAreas.pop_back();
}

bool TBlockResult::HoldCases(int cases)
{
  m_holdCases = std::max(1, cases);
  if (m_holdCases <= 1) {
    const bool ok = m_held.empty() || ReleaseHeld();
    m_spareAreas.clear();
    return ok;
  }
  // A new pass over the elements: the areas of the last one are whole and
  // go, the one loaded among them too. Kept, the loaded one would take the
  // room of an area of the new pass, whose last two areas would then be
  // written and read back for every element (and handed to a record sink
  // twice).
  bool ok = ReleaseHeld();
  if (m_loadedBlock >= 0 && m_manager != nullptr && m_manager->IsWritten()) {
    ok = WriteLoaded() && ok;
    ForgetBlock(true);
  }
  return ok;
}

bool TBlockResult::SwapHeld(int block, int kase)
{
  if (!m_held.empty() && block != m_heldBlock && !ReleaseHeld())
    return false;
  if (m_holdCases <= 1 || m_manager == nullptr || m_setRecord == nullptr || m_setRecord->HoldsSingleArea() ||
      !m_manager->IsWritten() || (block == m_loadedBlock && kase == m_loadedCase))
    return false;
  HeldArea* held = FindHeld(block, kase);
  const auto found = held != nullptr ? m_held.begin() + (held - m_held.data()) : m_held.end();
  if (found != m_held.end()) {
    m_tableArea = -1;
    if (m_loadedBlock == block) {
      std::swap(found->kase, m_loadedCase);
      std::swap(found->entities, m_entitiesInBlock);
      std::swap(found->bytes, m_blockBytes);
      found->data.swap(m_data);
      found->offsets.swap(m_offsets);
      std::swap(found->table, m_table);
    } else {
      // Nothing loaded (a read failed after the last area was set aside).
      m_loadedBlock = block;
      m_loadedCase = found->kase;
      m_entitiesInBlock = found->entities;
      m_blockBytes = found->bytes;
      m_data = std::move(found->data);
      m_offsets = std::move(found->offsets);
      m_table = found->table;
      m_held.erase(found);
    }
    return true;
  }
  if (m_loadedBlock == block && m_blockBytes > 0 && static_cast<int>(m_held.size()) + 1 < m_holdCases) {
    HeldArea& held = m_held.emplace_back();
    held.kase = m_loadedCase;
    held.entities = m_entitiesInBlock;
    held.bytes = m_blockBytes;
    held.data = std::move(m_data);
    held.offsets = std::move(m_offsets);
    m_tableArea = -1;
    held.table = m_table;
    m_heldBlock = block;
    ForgetBlock();
    ReuseSpareArea();
  }
  return false;
}

int64_t TBlockResult::LargestBlockBytes(int kase)
{
  if (m_manager == nullptr || m_setRecord == nullptr)
    return 0;
  const int n = EntityCount();
  const int64_t at = m_setRecord->AreaOffset(kase);
  if (at < 0)
    return 0;
  // While the file is written, the records keep the sizes of the initial
  // ones: their table in memory is the one in the file.
  const size_t area = static_cast<size_t>(m_setRecord->AreaIndex(kase));
  const bool initial = m_initial && area < m_initial->areaLayout.size() &&
                       m_initial->Of(static_cast<int>(area)).offsets.size() == static_cast<size_t>(n) + 1;
  std::vector<int32_t> read;
  if (!initial) {
    read.resize(static_cast<size_t>(n) + 1);
    ResultFile& file = m_manager->File();
    if (!file.Seek(at) || !file.Read(read.data(), read.size() * sizeof(int32_t)))
      return 0;
  }
  const std::vector<int32_t>& offsets = initial ? m_initial->Of(static_cast<int>(area)).offsets : read;
  int64_t largest = 0;
  for (int first = 0; first < n; first += m_blockSize) {
    const int last = std::min(first + m_blockSize, n);
    largest =
        std::max<int64_t>(largest, offsets[static_cast<size_t>(last)] - offsets[static_cast<size_t>(first)]);
  }
  return largest;
}

void TBlockResult::BuildRecord(TFemElement* element, int kase, std::vector<unsigned char>& buffer) const
{
  buffer.clear();
  TFemElementIntegrator* integrator = element != nullptr ? element->integrator : nullptr;
  if (integrator == nullptr)
    return;
  const bool bound = integrator->PrepareRecord(element, m_manager->GetProblem());
  const bool built = integrator->BuildResultRecord(element, m_family, kase, buffer);
  if (bound)
    integrator->Release();
  // A record that does not describe itself would make the set unreadable:
  // the element then has none.
  const int64_t size = static_cast<int64_t>(buffer.size());
  if (!built || size < 8 || size % 4 != 0 || size > kMaxResultFileSize ||
      !ElementResultView(buffer.data()).IsConsistent(size))
    buffer.clear();
}

bool TBlockResult::WriteCases()
{
  if (m_manager == nullptr || m_manager->GetProblem() == nullptr || m_setRecord == nullptr)
    return false;
  TFemModel* model = Model();
  ResultFile& file = m_manager->File();
  const int n = EntityCount();
  std::vector<int32_t> table(static_cast<size_t>(n) + 1);
  std::vector<unsigned char> buffer;
  const int firstCase = m_manager->FirstResultCase();
  ForgetTables();
  for (size_t c = 0; c < m_setRecord->caseOffsets.size(); ++c) {
    const int kase = firstCase + static_cast<int>(c);
    // The integrators read each element's loads of the case from the start.
    ResetAttributeCursors(m_entityKind);
    int64_t area = 0;
    if (!file.PadToArea(area) || area > kMaxResultFileSize)
      return false;
    m_setRecord->caseOffsets[c] = static_cast<int32_t>(area);
    std::fill(table.begin(), table.end(), 0);
    if (!file.Write(table.data(), table.size() * sizeof(int32_t)))
      return false;
    int64_t offset = 0;
    for (int j = 0; j < n; ++j) {
      BuildRecord(model->GetElement(m_entityKind, j), kase, buffer);
      if (!file.Write(buffer.data(), buffer.size()))
        return false;
      offset += static_cast<int64_t>(buffer.size());
      if (area + offset > kMaxResultFileSize)
        return false;
      table[static_cast<size_t>(j) + 1] = static_cast<int32_t>(offset);
    }
    if (!file.Seek(area) || !file.Write(table.data(), table.size() * sizeof(int32_t)) || !file.SeekEnd())
      return false;
  }
  return true;
}

bool TBlockResult::MeasureCases(int64_t& position)
{
  if (m_manager == nullptr || m_manager->GetProblem() == nullptr || m_setRecord == nullptr)
    return false;
  TFemModel* model = Model();
  const int n = EntityCount();
  const size_t cases = m_setRecord->caseOffsets.size();
  // Most elements of a set share a few distinct records: each is kept
  // once, and a case whose layout repeats the previous one shares it.
  // Areas already reserved keep the records they were reserved with.
  const bool reserved = m_initial && !m_initial->written.empty();
  auto initial = reserved ? nullptr : std::make_unique<InitialRecords>();
  std::unordered_map<std::string_view, int32_t> known;
  int64_t kept = 0;
  InitialRecords::Layout layout;
  std::vector<unsigned char> buffer;
  const int firstCase = m_manager->FirstResultCase();
  const bool sameEveryCase = RecordsSameEveryCase();
  // Without a file the records have nowhere else to come from: they are
  // kept whatever they take, no more than a file in memory would.
  const bool values = m_manager->WritesValues();
  int64_t firstCaseBytes = 0;
  for (size_t c = 0; c < cases; ++c) {
    position = (position / 256 + 1) * 256 + 4 * (static_cast<int64_t>(n) + 1);
    if (c > 0 && sameEveryCase) {
      // Every case lays out the first case's records.
      position += firstCaseBytes;
      if (initial)
        initial->areaLayout.push_back(initial->areaLayout.back());
      continue;
    }
    const int64_t caseStart = position;
    ResetAttributeCursors(m_entityKind);
    if (initial) {
      layout.records.assign(static_cast<size_t>(n), 0);
      layout.offsets.assign(static_cast<size_t>(n) + 1, 0);
    }
    int32_t last = -1;
    int64_t offset = 0;
    for (int j = 0; j < n; ++j) {
      BuildRecord(model->GetElement(m_entityKind, j), firstCase + static_cast<int>(c), buffer);
      position += static_cast<int64_t>(buffer.size());
      if (!initial)
        continue;
      const std::string_view bytes(reinterpret_cast<const char*>(buffer.data()), buffer.size());
      if (last < 0 || std::string_view(initial->records[static_cast<size_t>(last)]) != bytes) {
        if (const auto found = known.find(bytes); found != known.end()) {
          last = found->second;
        } else {
          last = static_cast<int32_t>(initial->records.size());
          known.emplace(initial->records.emplace_back(bytes), last);
          kept += static_cast<int64_t>(buffer.size()) + kRecordOverhead;
        }
      }
      offset += static_cast<int64_t>(buffer.size());
      layout.records[static_cast<size_t>(j)] = last;
      layout.offsets[static_cast<size_t>(j) + 1] = static_cast<int32_t>(std::min<int64_t>(offset, INT32_MAX));
      if ((kept > kInitialRecordBudget && !values) || offset > kMaxResultFileSize) {
        known.clear();
        initial.reset();
      }
    }
    firstCaseBytes = position - caseStart;
    if (!initial)
      continue;
    if (initial->layouts.empty() || initial->layouts.back().records != layout.records) {
      kept += 8 * (static_cast<int64_t>(n) + 1);
      initial->layouts.push_back(std::move(layout));
    }
    initial->areaLayout.push_back(static_cast<int32_t>(initial->layouts.size() - 1));
    if (kept > kInitialRecordBudget && !values) {
      known.clear();
      initial.reset();
    }
  }
  if (reserved)
    return true;
  m_initial = std::move(initial);
  return true;
}

bool TBlockResult::RecordsSameEveryCase() const
{
  const TFemModel* model = Model();
  const int n = EntityCount();
  for (int j = 0; j < n; ++j) {
    const TFemElement* element = model->GetElement(m_entityKind, j);
    if (element != nullptr && element->integrator != nullptr && element->integrator->RecordDependsOnCase())
      return false;
  }
  return true;
}

bool TBlockResult::ReserveCases()
{
  const bool values = m_manager != nullptr && m_manager->WritesValues();
  if (!m_initial || m_setRecord == nullptr || m_manager == nullptr ||
      m_initial->areaLayout.size() != m_setRecord->caseOffsets.size())
    return values ? false : WriteCases();
  ResultFile& file = m_manager->File();
  const int64_t tableBytes = 4 * (static_cast<int64_t>(EntityCount()) + 1);
  ForgetTables();
  for (size_t c = 0; c < m_setRecord->caseOffsets.size() && !values; ++c) {
    const std::vector<int32_t>& offsets = m_initial->Of(static_cast<int>(c)).offsets;
    int64_t area = 0;
    if (!file.PadToArea(area) || area > kMaxResultFileSize)
      return false;
    m_setRecord->caseOffsets[c] = static_cast<int32_t>(area);
    // The records' room is left to be filled when their blocks are written.
    if (!file.Write(offsets.data(), static_cast<size_t>(tableBytes)) ||
        !file.Seek(area + tableBytes + offsets.back()))
      return false;
  }
  // Areas built in memory go in smaller blocks: the records of every case
  // held at once then stay in cache from their first copy to the file.
  m_blockSize = kBuildBlockSize;
  m_initial->blocks = (EntityCount() + m_blockSize - 1) / m_blockSize;
  m_initial->written.assign(m_initial->areaLayout.size() * static_cast<size_t>(m_initial->blocks), 0);
  return true;
}

bool TBlockResult::ReadOffsetTable(int64_t area, int64_t fileSize)
{
  m_tableArea = -1;
  const int64_t n = EntityCount();
  const int64_t tableBytes = 4 * (n + 1);
  m_offsets.resize(static_cast<size_t>(n) + 1);
  ResultFile& file = m_manager->File();
  if (area < 0 || area + tableBytes > fileSize || !file.Seek(area) ||
      !file.Read(m_offsets.data(), static_cast<size_t>(tableBytes)))
    return false;
  // Offsets rise from 0 in whole words, and the records end within the file.
  if (m_offsets[0] != 0)
    return false;
  for (size_t j = 1; j < m_offsets.size(); ++j)
    if (m_offsets[j] < m_offsets[j - 1] || (m_offsets[j] - m_offsets[j - 1]) % 4 != 0)
      return false;
  if (area + tableBytes + m_offsets.back() > fileSize)
    return false;
  g_tableReads.fetch_add(1, std::memory_order_relaxed);
  m_tableArea = area;
  return true;
}

bool TBlockResult::UseOffsetTable(int64_t area, int64_t fileSize)
{
  const size_t size = static_cast<size_t>(EntityCount()) + 1;
  for (const KnownTable& known : m_knownTables)
    if (known.area == area && known.offsets.size() == size) {
      m_offsets.assign(known.offsets.begin(), known.offsets.end());
      m_tableArea = area;
      return true;
    }
  if (!ReadOffsetTable(area, fileSize))
    return false;
  // A few tables, within a budget: a set of many cases on a large model
  // reads its tables as before.
  constexpr size_t kKnownTables = 8;
  constexpr size_t kKnownTableBytes = size_t{512} << 10;
  if (size * sizeof(int32_t) > kKnownTableBytes)
    return true;
  if (m_knownTables.size() < kKnownTables)
    m_knownTables.push_back({area, m_offsets});
  else {
    m_knownTables[m_nextKnown] = {area, m_offsets};
    m_nextKnown = (m_nextKnown + 1) % kKnownTables;
  }
  return true;
}

void TBlockResult::ForgetTables()
{
  m_tableArea = -1;
  m_knownTables.clear();
  m_nextKnown = 0;
}

void TBlockResult::ReadWholeAreasWhenSmall(int64_t largestArea)
{
  m_largestArea = largestArea;
  if (m_manager != nullptr && !m_manager->IsWritten() && largestArea <= kWholeAreaBytes)
    m_blockSize = std::max(EntityCount(), 1);
}

bool TBlockResult::CheckAreas(int64_t start, int64_t fileSize)
{
  if (m_setRecord == nullptr)
    return false;
  int64_t largest = 0;
  for (int32_t area : m_setRecord->caseOffsets) {
    if (area < start || area % 256 != 0 || !ReadOffsetTable(area, fileSize))
      return false;
    largest = std::max<int64_t>(largest, m_offsets.back());
  }
  ForgetBlock();
  ReadWholeAreasWhenSmall(largest);
  return true;
}

bool TBlockResult::PrepareBuffer(bool keep)
{
  bool ok = true;
  if (!keep && m_loadedBlock >= 0)
    ok = WriteBack();
  ForgetBlock();
  m_held.clear();
  m_data.resize(static_cast<size_t>(kBlockSize) * 256);
  m_entitiesInBlock = EntityCount();
  return ok;
}

int TBlockResult::LoadBlock(int block, int kase)
{
  if (m_manager == nullptr || m_setRecord == nullptr)
    return 0;
  if (SwapHeld(block, kase))
    return m_blockBytes;
  ResultFile& file = m_manager->File();
  const bool written = m_manager->IsWritten();
  if (written && m_loadedBlock >= 0 && (block != m_loadedBlock || kase != m_loadedCase))
    WriteLoaded();
  // A file being read has no records to build: its areas are read over
  // the buffer.
  ForgetBlock(!written);
  const int n = EntityCount();
  if (block < 0 || static_cast<int64_t>(block) * m_blockSize >= n || !SelectCase(kase))
    return 0;
  if (Pending(block, kase)) {
    // Not in the file yet: the block's initial records are built here.
    const int area = m_setRecord->AreaIndex(kase);
    // The records keep the sizes they have there: their table serves.
    m_table = m_initial->Of(area).offsets.data();
    // Each record is copied when it is first asked for (GetRecord), just
    // before its values are formed, so that it is still in cache then.
    m_blockBytes = StartInitialBlock(block, area, m_data);
    m_loadedBlock = block;
    m_loadedCase = kase;
    m_entitiesInBlock = std::min(m_blockSize * (block + 1), n) - block * m_blockSize;
    return m_blockBytes;
  }
  const int64_t area = m_setRecord->AreaOffset(kase);
  // The table of the area read last serves its other blocks and its other
  // loads: a file being written changes a table only when its areas are
  // laid out again, which forgets it.
  if ((area != m_tableArea || m_offsets.size() != static_cast<size_t>(n) + 1) &&
      !UseOffsetTable(area, m_manager->KnownFileSize()))
    return 0;
  m_table = m_offsets.data();
  const int first = m_offsets[static_cast<size_t>(block) * m_blockSize];
  const int last = std::min(m_blockSize * (block + 1), n) - 1;
  const int bytes = m_offsets[static_cast<size_t>(last) + 1] - first;
  if (m_data.size() < static_cast<size_t>(bytes))
    m_data.resize(static_cast<size_t>(bytes));
  if (!file.Seek(area + 4 * (static_cast<int64_t>(n) + 1) + first) ||
      !file.Read(m_data.data(), static_cast<size_t>(bytes)))
    return 0;
  m_loadedBlock = block;
  m_loadedCase = kase;
  m_entitiesInBlock = last + 1 - block * m_blockSize;
  m_blockBytes = bytes;
  return bytes;
}

TBlockResult::HeldArea* TBlockResult::FindHeld(int block, int kase)
{
  if (m_held.empty() || block != m_heldBlock)
    return nullptr;
  // The cases come in turn, so the next case is nearly always held just
  // after the last one found.
  for (size_t n = 0; n < m_held.size(); ++n) {
    size_t at = m_heldHint + n;
    while (at >= m_held.size())
      at -= m_held.size();
    if (m_held[at].kase == kase) {
      m_heldHint = at + 1;
      return &m_held[at];
    }
  }
  return nullptr;
}

unsigned char* TBlockResult::RecordIn(std::vector<unsigned char>& data, const int32_t* table, int entity,
                                      int block, int kase, int entities)
{
  if (table == nullptr)
    return nullptr;
  const int32_t start = table[entity];
  const int32_t size = table[entity + 1] - start;
  const int32_t at = start - table[block * m_blockSize];
  const size_t end = static_cast<size_t>(at) + static_cast<size_t>(size);
  // A record just copied from the initial records was checked when they
  // were kept.
  const bool copied = data.size() < end && m_initial;
  if (copied) {
    // Most often the record asked for is the very next one: appended here
    // as FillInitialBlock would.
    const InitialRecords::Layout& layout = m_initial->Of(m_setRecord->AreaIndex(kase));
    const std::string* initial =
        data.size() == static_cast<size_t>(at) && layout.offsets[static_cast<size_t>(entity)] == start
            ? &m_initial->records[static_cast<size_t>(layout.records[static_cast<size_t>(entity)])]
            : nullptr;
    if (initial != nullptr && initial->size() == static_cast<size_t>(size)) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(initial->data());
      data.insert(data.end(), bytes, bytes + size);
    } else {
      FillInitialBlock(block, m_setRecord->AreaIndex(kase), data, end, entity, entities);
    }
  }
  if (data.size() < end)
    return nullptr;
  unsigned char* record = data.data() + at;
  if (!copied && !ElementResultView(record).IsConsistent(size))
    return nullptr;
  // The next entity's record will be copied just after this one, into
  // memory reserved already: asked for now, it is at hand by then.
  if (copied && entity + 1 < std::min(entities, (block + 1) * m_blockSize)) {
    const size_t next = end + static_cast<size_t>(table[entity + 2] - table[entity + 1]);
    for (size_t line = end; line < next && next <= data.capacity(); line += 64)
      __builtin_prefetch(data.data() + line, 1);
    if (end < next && next <= data.capacity())
      __builtin_prefetch(data.data() + next - 1, 1);
  }
  return record;
}

unsigned char* TBlockResult::GetRecord(int entity, int kase)
{
  const int entities = EntityCount();
  if (entity < 0 || entity >= entities || kase < 0)
    return nullptr;
  return RecordOf(entity, entity / m_blockSize, kase, entities);
}

unsigned char* TBlockResult::RecordOf(int entity, int block, int kase, int entities)
{
  // An area built from the initial records may be empty yet loaded.
  if (block != m_loadedBlock || kase != m_loadedCase || (m_data.empty() && m_blockBytes == 0)) {
    // A case set aside is used where it lies: the element results ask for
    // the cases of a pass in turn, element after element.
    if (block != m_loadedBlock || kase != m_loadedCase)
      if (HeldArea* held = FindHeld(block, kase); held != nullptr && m_manager->IsWritten())
        return RecordIn(held->data, held->table, entity, block, kase, entities);
    if (LoadBlock(block, kase) == 0)
      return nullptr;
  }
  return RecordIn(m_data, m_table, entity, block, kase, entities);
}

bool TBlockResult::GetRecords(int entity, int kase, int count, unsigned char** out)
{
  // Another case loaded past the held ones would write back and reuse the
  // area of a record already handed out.
  if (count > m_holdCases && count > 1)
    return false;
  // As GetRecord case by case, the model asked for its size once.
  const int entities = EntityCount();
  const bool known = entity >= 0 && entity < entities;
  const int block = known ? entity / m_blockSize : -1;
  for (int c = 0; c < count; ++c)
    out[c] = known && kase + c >= 0 ? RecordOf(entity, block, kase + c, entities) : nullptr;
  return true;
}

// ------------------------------------------------------------- TNodeResult

TNodeResult::TNodeResult()
{
  m_entityKind = kNodeEntities;
}

bool TNodeResult::Attach(int family, TFemResultsManager* manager, int setIndex)
{
  m_gatherSource = nullptr;
  m_gatherStart.clear();
  return TBlockResult::Attach(family, manager, setIndex);
}

int TNodeResult::ValuesPerNode() const
{
  return m_setRecord != nullptr ? m_setRecord->valuesPerItem : 0;
}

bool TNodeResult::WriteZeroCases()
{
  if (m_manager == nullptr || m_manager->GetProblem() == nullptr || m_setRecord == nullptr)
    return false;
  ResultFile& file = m_manager->File();
  const int64_t bytes = static_cast<int64_t>(EntityCount()) * ValuesPerNode() * 8;
  // An image keeps its pages from the results it held: zeros there would
  // be copies that the node values overwrite.
  const bool room = m_manager->WritesImage();
  for (int32_t& offset : m_setRecord->caseOffsets) {
    int64_t area = 0;
    if (!file.PadToArea(area) || area > kMaxResultFileSize)
      return false;
    offset = static_cast<int32_t>(area);
    if (!(room ? file.Seek(area + bytes) : file.WriteZeros(bytes)))
      return false;
  }
  return true;
}

bool TNodeResult::MeasureCases(int64_t& position)
{
  if (m_setRecord == nullptr)
    return false;
  const int64_t bytes = static_cast<int64_t>(EntityCount()) * ValuesPerNode() * 8;
  for (size_t c = 0; c < m_setRecord->caseOffsets.size(); ++c)
    position = (position / 256 + 1) * 256 + bytes;
  return true;
}

bool TNodeResult::CheckAreas(int64_t start, int64_t fileSize)
{
  if (m_setRecord == nullptr)
    return false;
  const int64_t bytes = static_cast<int64_t>(EntityCount()) * ValuesPerNode() * 8;
  for (int32_t area : m_setRecord->caseOffsets)
    if (area < start || area % 256 != 0 || area + bytes > fileSize)
      return false;
  ForgetBlock();
  ReadWholeAreasWhenSmall(bytes);
  return true;
}

namespace {

// Memory for the node values of a run of nodes of every case.
constexpr size_t kNodeRunBytes = size_t{2} << 20;

// A node's values in its record: one value per freedom, each at the place
// of its freedom when the record has one for every freedom the node
// carries, so that a node with some of the freedoms (one tied by a link
// only) reads like the others; otherwise in the node's order. Values that
// find no place are left out.
void PlaceNodeValues(const TFemNodeDoF& dof, int entries, int perNode, std::vector<int>& to)
{
  to.assign(static_cast<size_t>(entries), -1);
  const int active = std::popcount(static_cast<unsigned>(dof.ActiveMask()));
  bool byFreedom = active > 0 && entries == active;
  for (int k = 0; k < active && byFreedom; ++k) {
    const FreedomDescriptor* freedom = dof.GetActiveFreedom(k);
    byFreedom = freedom != nullptr && freedom->index < perNode;
  }
  for (int k = 0; k < entries; ++k)
    if (byFreedom)
      to[static_cast<size_t>(k)] = dof.GetActiveFreedom(k)->index;
    else if (k < perNode)
      to[static_cast<size_t>(k)] = k;
}

// Where each of a node's values is found in the solution (or nodal force)
// matrix and where it goes in the node's record: the same for every case,
// so it is worked out once a node. -1: no row (the value is 0), no place.
struct NodeValuePlan {
  std::vector<int> from;
  std::vector<int> to;

  void Prepare(const TFemNode& node, const TMatrix& source, bool solution, int perNode)
  {
    const int entries = node.dof->EntryCount();
    const std::vector<int>& numbers = node.dof->EquationNumbers();
    from.assign(static_cast<size_t>(entries), -1);
    for (int i = 0; i < entries && i < static_cast<int>(numbers.size()); ++i) {
      const int number = numbers[static_cast<size_t>(i)];
      // The solution has rows for the free equations only; the nodal
      // forces also for the restrained ones (negative numbers).
      const int row = solution ? number : number == kNoEquation ? -1 : std::abs(number);
      if (row >= 0 && row < source.Rows())
        from[static_cast<size_t>(i)] = row;
    }
    PlaceNodeValues(*node.dof, entries, perNode, to);
  }

  // The node's record of one case: its values in their places, zeros
  // elsewhere.
  void Fill(const TMatrix& source, int column, double* row, size_t perNode) const
  {
    std::fill_n(row, perNode, 0.0);
    const bool inColumn = column >= 0 && column < source.Cols();
    for (size_t i = 0; i < to.size(); ++i)
      if (to[i] >= 0)
        row[to[i]] = inColumn && from[i] >= 0 ? source(from[i], column) : 0.0;
  }
};

} // namespace

bool TNodeResult::WriteNodeValues()
{
  TFemModel* model = Model();
  if (model != nullptr && model->loadCases.empty())
    return true;
  if (m_manager == nullptr || m_manager->GetProblem() == nullptr || m_setRecord == nullptr ||
      model == nullptr)
    return false;
  TFemProblem* problem = m_manager->GetProblem();
  const TMatrix* source = m_setIndex == 0 ? problem->GetSolutionMatrix() : problem->GetNodalForceMatrix();
  if (source == nullptr)
    return false;
  ResultFile& file = m_manager->File();
  const size_t perNode = static_cast<size_t>(ValuesPerNode());
  const size_t cases =
      std::min(static_cast<size_t>(m_manager->ResultCaseSpan()), m_setRecord->caseOffsets.size());
  const int firstCase = m_manager->FirstResultCase();
  if (cases == 0 || perNode == 0)
    return file.Flush();
  // A node's values of all cases sit together in the source rows: a run of
  // nodes is read for every case at once (the rows stay in cache) and each
  // case's part of the run is written to its area.
  const size_t run = std::clamp<size_t>(kNodeRunBytes / (cases * perNode * sizeof(double)), 1,
                                        static_cast<size_t>(kBlockSize));
  std::vector<double> tile(cases * run * perNode);
  NodeValuePlan plan;
  const size_t nodes = model->nodes.size();
  for (size_t start = 0; start < nodes; start += run) {
    const size_t count = std::min(run, nodes - start);
    for (size_t i = 0; i < count; ++i) {
      const TFemNode* node = model->nodes[start + i].get();
      if (node != nullptr)
        plan.Prepare(*node, *source, m_setIndex == 0, static_cast<int>(perNode));
      for (size_t k = 0; k < cases; ++k) {
        double* row = tile.data() + (k * run + i) * perNode;
        if (node != nullptr)
          plan.Fill(*source, firstCase + static_cast<int>(k), row, perNode);
        else
          std::fill_n(row, perNode, 0.0);
      }
    }
    for (size_t k = 0; k < cases; ++k)
      if (!file.Seek(m_setRecord->caseOffsets[k] + static_cast<int64_t>(start * perNode * sizeof(double))) ||
          !file.Write(tile.data() + k * run * perNode, count * perNode * sizeof(double)))
        return false;
  }
  return file.Flush();
}

bool TNodeResult::FormCaseValues(int kase, std::vector<double>& values)
{
  TFemModel* model = Model();
  TFemProblem* problem = m_manager != nullptr ? m_manager->GetProblem() : nullptr;
  const TMatrix* source = problem == nullptr ? nullptr
                          : m_setIndex == 0  ? problem->GetSolutionMatrix()
                                             : problem->GetNodalForceMatrix();
  if (model == nullptr || source == nullptr || kase < 0 || kase >= m_manager->ResultCaseSpan())
    return false;
  const size_t perNode = static_cast<size_t>(ValuesPerNode());
  const size_t nodes = model->nodes.size();
  if (m_gatherSource != source || m_gatherStart.size() != nodes + 1) {
    // Each node's plan, as WriteNodeValues works it out, kept for the
    // pass's other cases.
    m_gatherStart.assign(1, 0);
    m_gatherFrom.clear();
    m_gatherTo.clear();
    NodeValuePlan plan;
    for (size_t i = 0; i < nodes; ++i) {
      if (const TFemNode* node = model->nodes[i].get(); node != nullptr) {
        plan.Prepare(*node, *source, m_setIndex == 0, static_cast<int>(perNode));
        for (size_t j = 0; j < plan.to.size(); ++j)
          if (plan.to[j] >= 0) {
            m_gatherFrom.push_back(plan.from[j]);
            m_gatherTo.push_back(plan.to[j]);
          }
      }
      m_gatherStart.push_back(static_cast<int>(m_gatherTo.size()));
    }
    m_gatherSource = source;
  }
  values.assign(std::max<size_t>(nodes * perNode, 1), 0.0);
  const int column = m_manager->FirstResultCase() + kase;
  const bool inColumn = column >= 0 && column < source->Cols();
  for (size_t i = 0; i < nodes; ++i) {
    double* row = values.data() + i * perNode;
    for (int j = m_gatherStart[i]; j < m_gatherStart[i + 1]; ++j) {
      const int from = m_gatherFrom[static_cast<size_t>(j)];
      row[m_gatherTo[static_cast<size_t>(j)]] = inColumn && from >= 0 ? (*source)(from, column) : 0.0;
    }
  }
  return true;
}

bool TNodeResult::PrepareBuffer(bool)
{
  ForgetBlock();
  m_data.resize(static_cast<size_t>(kBlockSize) * ValuesPerNode() * 8);
  m_entitiesInBlock = std::min(kBlockSize, EntityCount());
  return true;
}

int TNodeResult::LoadBlock(int block, int kase)
{
  // Read over the buffer: every byte of it that is used is read first.
  ForgetBlock(true);
  const int nodes = EntityCount();
  if (m_manager == nullptr || m_setRecord == nullptr || block < 0 ||
      static_cast<int64_t>(block) * m_blockSize >= nodes || !SelectCase(kase))
    return 0;
  const int64_t area = m_setRecord->AreaOffset(kase);
  const int count = std::min(m_blockSize, nodes - m_blockSize * block);
  const int64_t rowBytes = static_cast<int64_t>(ValuesPerNode()) * 8;
  const int64_t bytes = count * rowBytes;
  ResultFile& file = m_manager->File();
  if (area < 0 || bytes <= 0)
    return 0;
  if (m_data.size() < static_cast<size_t>(bytes))
    m_data.resize(static_cast<size_t>(bytes));
  if (!file.Seek(area + static_cast<int64_t>(m_blockSize) * block * rowBytes) ||
      !file.Read(m_data.data(), static_cast<size_t>(bytes))) {
    ForgetBlock();
    return 0;
  }
  m_loadedBlock = block;
  m_loadedCase = kase;
  m_entitiesInBlock = count;
  m_blockBytes = static_cast<int>(bytes);
  return m_blockBytes;
}

bool TNodeResult::GetValues(int node, int kase, double* out)
{
  const unsigned char* row = GetRow(node, kase);
  if (row == nullptr)
    return false;
  std::memcpy(out, row, static_cast<size_t>(ValuesPerNode()) * 8);
  return true;
}

const unsigned char* TNodeResult::GetRow(int node, int kase)
{
  if (node < 0 || node >= EntityCount() || kase < 0)
    return nullptr;
  const int block = node / m_blockSize;
  if ((block != m_loadedBlock || kase != m_loadedCase) && LoadBlock(block, kase) == 0)
    return nullptr;
  const size_t rowBytes = static_cast<size_t>(ValuesPerNode()) * 8;
  return m_data.data() + static_cast<size_t>(node - m_blockSize * block) * rowBytes;
}

// ------------------------------------------------------- element blocks

TBeamResult::TBeamResult()
{
  m_entityKind = kBeamEntities;
}

bool TBeamResult::Attach(int family, TFemResultsManager* manager, int setIndex)
{
  return TBlockResult::Attach(family, manager, setIndex);
}

TPlateResult::TPlateResult()
{
  m_entityKind = kPlateEntities;
}

bool TPlateResult::Attach(int family, TFemResultsManager* manager, int setIndex)
{
  TBlockResult::Attach(family, manager, setIndex);
  m_axes.clear();
  m_hasAxes.clear();
  m_smoother = manager != nullptr ? manager->GetSmoother() : nullptr;
  return true;
}

TBrickResult::TBrickResult()
{
  m_entityKind = kBrickEntities;
}

bool TBrickResult::Attach(int family, TFemResultsManager* manager, int setIndex)
{
  return TBlockResult::Attach(family, manager, setIndex);
}

} // namespace Tarq
