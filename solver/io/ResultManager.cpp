/*
 * Writes the results of a solve to a binary file, a memory image or plain memory, and opens such
 * files again for reading. Results are divided into sets, two families each for nodes, beams,
 * plates and bricks; a block object handles each set, and a set table in the file records where
 * its cases lie. Writing runs through an open call, CreateFile, BeginCase, WriteInitialRecords,
 * WriteResults and CloseResultFile, in that order. The base manager keeps all cases under one set
 * table, while the step managers append a header, a set table and data areas for each time step.
 * Reading checks header and tables against the current model before the blocks use them.
 */
#include "solver/io/ResultManager.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "solver/core/Failures.h"
#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/core/FemTime.h"
#include "solver/core/OutputFiles.h"
#include "solver/core/Trace.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/io/PlateResultQuery.h"

namespace Tarq {

namespace {

constexpr int kMagicBytes = 16;
constexpr int kHeaderWords = 8;
// One value per kind of freedom.
constexpr int kMaxValuesPerNode = 8;

// Header words after the magic.
enum HeaderWord {
  // The order is that of the file: WriteHeader lists its words in this order and CheckHeaderCounts
  // picks them out by these names.
  kNodesWord,
  kBeamsWord,
  kPlatesWord,
  kBricksWord,
  kLinksWord,
  kCasesWord,
  kOptionWord,
  kSetsWord
};

int Count(size_t n)
{
  return static_cast<int>(n);
}

} // namespace

// Bit 0 of the option word is set whatever the caller passes. The blocks made here last as long as
// the manager; opening and closing files only attaches and detaches them.
TFemResultsManager::TFemResultsManager(int optionWord, TFemProblem* problem)
    : m_problem(problem), m_optionWord(optionWord | 1)
{
  for (int f = 0; f < 2; ++f) {
    m_nodes[f] = std::make_unique<TNodeResult>();
    m_beams[f] = std::make_unique<TBeamResult>();
    m_plates[f] = std::make_unique<TPlateResult>();
    m_bricks[f] = std::make_unique<TBrickResult>();
  }
}

TFemResultsManager::~TFemResultsManager()
{
  m_file.Close();
}

TFemModel* TFemResultsManager::GetModel() const
{
  return m_problem != nullptr ? m_problem->Model() : nullptr;
}

// Maps a set index to its block: the index is 2 * kind + family, so 5 is plates (kind 2) of family
// 1. The same numbering orders the set records and the set table in the file.
TBlockResult* TFemResultsManager::Block(int index)
{
  switch (index) {
  case 0:
  case 1:
    return m_nodes[index].get();
  case 2:
  case 3:
    return m_beams[index - 2].get();
  case 4:
  case 5:
    return m_plates[index - 4].get();
  case 6:
  case 7:
    return m_bricks[index - 6].get();
  default:
    return nullptr;
  }
}

ResultSetRecord* TFemResultsManager::GetSetRecord(int index)
{
  if (index < 0 || index >= Count(m_setRecords.size()))
    return nullptr;
  return m_setRecords[static_cast<size_t>(index)].get();
}

TNodeResult* TFemResultsManager::GetNodeBlock(int family)
{
  return family == 0 || family == 1 ? m_nodes[family].get() : nullptr;
}

TBeamResult* TFemResultsManager::GetBeamBlock(int family)
{
  return family == 0 || family == 1 ? m_beams[family].get() : nullptr;
}

// Plate quantities are asked for by type, not by family: types 0, 2, 3 and 7 are kept in the first
// block, the other types up to 9 in the second.
TPlateResult* TFemResultsManager::GetPlateBlock(int type)
{
  switch (type) {
  case 0:
  case 2:
  case 3:
  case 7:
    return m_plates[0].get();
  case 1:
  case 4:
  case 5:
  case 6:
  case 8:
  case 9:
    return m_plates[1].get();
  default:
    return nullptr;
  }
}

TBrickResult* TFemResultsManager::GetBrickBlock(int family)
{
  return family == 0 || family == 1 ? m_bricks[family].get() : nullptr;
}

// Null for a family other than 0 or 1, for nodes and for a kind without a block. When the file
// holds a slice that starts at the model's case 10, case 12 is asked of the block as case 2.
unsigned char* TFemResultsManager::GetElementRecord(int entityKind, int family, int element, int kase)
{
  if (family != 0 && family != 1)
    return nullptr;
  TBlockResult* block = Block(2 * entityKind + family);
  // The integrators name the model's case; the blocks hold the file's.
  return entityKind >= kBeamEntities && block != nullptr ? block->GetRecord(element, kase - FirstResultCase())
                                                         : nullptr;
}

bool TFemResultsManager::GetElementRecords(int entityKind, int family, int element, int kase, int count,
                                           unsigned char** out)
{
  if (family != 0 && family != 1)
    return false;
  TBlockResult* block = Block(2 * entityKind + family);
  return entityKind >= kBeamEntities && block != nullptr &&
         block->GetRecords(element, kase - FirstResultCase(), count, out);
}

// Estimates how many cases fit into the budget in bytes when their element records are held
// together. The answer is at least 1, even when a single case exceeds the budget, and at most the
// number of cases. With 30 MB per case, a budget of 100 MB gives 3.
int TFemResultsManager::ElementCasesPerPass(int cases, int64_t budget)
{
  const TFemModel* model = GetModel();
  if (model == nullptr || cases <= 1)
    return 1;
  // Per case and element set: the largest block of records and the
  // case's offset table.
  int64_t perCase = 0;
  for (int k = 2; k < kSetCount; ++k) {
    const int elements = model->GetElementCount(k / 2);
    // The offset table has one 4-byte entry more than there are elements: 1000 elements add 4004
    // bytes per case.
    if (elements > 0)
      perCase += Block(k)->LargestBlockBytes(0) + 4 * (static_cast<int64_t>(elements) + 1);
  }
  // Without elements nothing has to be held, so one pass takes all cases.
  if (perCase <= 0)
    return cases;
  return static_cast<int>(std::clamp<int64_t>(budget / perCase, 1, cases));
}

bool TFemResultsManager::HoldElementCases(int cases)
{
  bool ok = true;
  for (int k = 2; k < kSetCount; ++k)
    ok = Block(k)->HoldCases(cases) && ok;
  return ok;
}

// Brings the set records back to their defaults and detaches the blocks. Existing record objects
// are overwritten in place, so their addresses stay the same from one time step to the next.
void TFemResultsManager::ClearSetRecords()
{
  m_setRecords.resize(kSetCount);
  for (int k = 0; k < kSetCount; ++k) {
    if (!m_setRecords[static_cast<size_t>(k)])
      m_setRecords[static_cast<size_t>(k)] = std::make_unique<ResultSetRecord>();
    *m_setRecords[static_cast<size_t>(k)] = ResultSetRecord();
    Block(k)->Detach();
  }
}

// Makes a new smoother and ties each block to its set; k % 2 is the family. It always returns
// true, which lets the callers chain it behind steps that can fail.
bool TFemResultsManager::AttachBlocks()
{
  m_smoother = std::make_unique<TSmoothResult>(this, 2);
  for (int k = 0; k < kSetCount; ++k)
    Block(k)->Attach(k % 2, this, k);
  return true;
}

// Gives up a file that failed its checks: blocks are detached first, then the stream is closed.
// The constant false is the caller's own result.
bool TFemResultsManager::Refuse()
{
  for (int k = 0; k < kSetCount; ++k)
    Block(k)->Detach();
  m_file.Close();
  return false;
}

// ------------------------------------------------------------------ writing

bool TFemResultsManager::Open(const std::string& name, bool readOnly, int& caseCount)
{
  // Kept before the file is opened, so that a failed creation can already be reported with its
  // path.
  m_writtenPath = readOnly ? std::string() : name;
  m_writesImage = false;
  m_writesValues = false;
  return FinishOpen(m_file.Open(name, readOnly), readOnly, caseCount);
}

// Results are kept in memory only: no file is open, and m_writesValues makes CreateFile and
// WriteInitialRecords go around every file operation.
void TFemResultsManager::OpenValues()
{
  m_file.Close();
  m_writtenPath.clear();
  m_writesImage = false;
  m_writesValues = true;
  m_fileSize = -1;
  m_selectedCase = -1;
  m_failureTold = false;
}

bool TFemResultsManager::OpenImage(const ResultImage& image, bool readOnly, int& caseCount)
{
  const bool opened = m_file.OpenImage(image, readOnly);
  m_writtenPath.clear();
  m_writesImage = !readOnly;
  m_writesValues = false;
  return FinishOpen(opened, readOnly, caseCount);
}

// Common end of Open and OpenImage. A file that cannot be opened for reading just gives false,
// while a failed creation is reported. For writing, nothing is put into the file yet; that is left
// to CreateFile.
bool TFemResultsManager::FinishOpen(bool opened, bool readOnly, int& caseCount)
{
  caseCount = 0;
  m_fileSize = -1;
  m_selectedCase = -1;
  m_failureTold = false;
  if (!opened)
    return readOnly ? false : ReportWriteFailure();
  if (!readOnly)
    return true;
  // The size must be known before the tables are read, because ReadSetTable refuses a negative one
  // and checks the areas against it.
  m_fileSize = m_file.Size();
  if (!ReadHeader() || !ReadCaseTable(caseCount))
    return Refuse();
  return true;
}

int32_t TFemResultsManager::HeaderCaseWord() const
{
  return ResultCaseSpan();
}

bool TFemResultsManager::HoldsCaseSlice() const
{
  const TFemModel* model = GetModel();
  if (model == nullptr || AppendsCases())
    return false;
  // Subtracting first instead of adding it to count avoids an overflow. With 10 load cases, first
  // 8 and count 3 the test is 3 <= 2, so the slice is dropped and the file covers all 10 cases.
  const int first = model->resultFirstCase, count = model->resultCaseCount;
  // A slice the cases no longer hold (cases removed since) is not used.
  return count > 0 && first >= 0 && count <= Count(model->loadCases.size()) - first;
}

int TFemResultsManager::FirstResultCase() const
{
  return HoldsCaseSlice() ? GetModel()->resultFirstCase : 0;
}

int TFemResultsManager::ResultCaseSpan() const
{
  const TFemModel* model = GetModel();
  if (model == nullptr)
    return 0;
  return HoldsCaseSlice() ? model->resultCaseCount : Count(model->loadCases.size());
}

bool TFemResultsManager::WriteHeader()
{
  const TFemModel* model = GetModel();
  if (model == nullptr)
    return false;
  char magic[kMagicBytes] = {};
  // At most 15 characters are copied, so the magic always ends in a zero, which the strcmp in
  // ReadHeader relies on.
  std::strncpy(magic, Magic(), kMagicBytes - 1);
  const int32_t words[kHeaderWords] = {Count(model->nodes.size()),
                                       model->GetElementCount(kBeamFamily),
                                       model->GetElementCount(kPlateFamily),
                                       model->GetElementCount(kBrickFamily),
                                       Count(model->links.size()),
                                       HeaderCaseWord(),
                                       m_optionWord,
                                       kSetCount};
  // The whole header area is zeroed first, then the stream returns to fill its start. It is left
  // behind the last word, at byte 16 + 8 * 4 = 48, and BuildSetTable or the first time step takes
  // its position from there.
  if (!m_file.WriteZeros(kHeaderBytes) || !m_file.Seek(0) || !m_file.Write(magic, kMagicBytes))
    return false;
  for (int32_t w : words)
    if (!m_file.WriteInt(w))
      return false;
  return true;
}

// Sets the layout of one set for this model. Writer and reader share it: BuildSetTable fills the
// records from it and ReadSetTable compares a file's records with it, so a change here changes
// which files are accepted.
void TFemResultsManager::DescribeSet(int index, ResultSetRecord& record) const
{
  const TFemModel* model = GetModel();
  record.index = index;
  record.kind = index < 2 ? kLinearNodeSet : kLinearElementSet;
  record.valuesPerItem = index < 2 ? kLinearValuesPerNode : 1;
  record.caseOffsets.assign(model != nullptr ? static_cast<size_t>(ResultCaseSpan()) : 0, 0);
}

// Describes all sets and fixes where the table and the data areas go, without writing anything.
// The stream must stand where the table is to begin.
bool TFemResultsManager::BuildSetTable()
{
  ClearSetRecords();
  // Without a file the records are placed as in one, after its header.
  m_setTablePosition = m_writesValues ? kMagicBytes + 4 * kHeaderWords : m_file.Tell();
  if (m_setTablePosition < 0)
    return false;
  // 4 bytes hold the number of sets; each set then takes four words and one offset per case, so a
  // set with 3 cases needs 16 + 12 = 28 bytes. This must match what WriteSetTable writes.
  int64_t tableBytes = 4;
  for (int k = 0; k < kSetCount; ++k) {
    DescribeSet(k, *m_setRecords[static_cast<size_t>(k)]);
    tableBytes += 16 + 4 * static_cast<int64_t>(m_setRecords[static_cast<size_t>(k)]->caseOffsets.size());
  }
  // Four times the table's size is kept for it.
  m_dataStart = NextKilobyte(m_setTablePosition + 4 * tableBytes);
  return true;
}

bool TFemResultsManager::ClearSetTableRoom()
{
  // An image keeps the bytes of the results it held before: the room of
  // the set table past the header reads as zeros, as in a new file, until
  // the table is written last.
  const int64_t end = m_dataStart - 1;
  if (!m_writesImage || end <= kHeaderBytes)
    return true;
  // Bytes before kHeaderBytes were zeroed by WriteHeader already. The last seek puts the stream
  // back where BuildSetTable found it.
  return m_file.Seek(kHeaderBytes) && m_file.WriteZeros(end - kHeaderBytes) &&
         m_file.Seek(m_setTablePosition);
}

// The order matters: BuildSetTable takes its position from the stream WriteHeader leaves, and
// clearing needs the data start that BuildSetTable computes. A missing model gives a plain false;
// only a failed transfer is reported.
bool TFemResultsManager::CreateFile()
{
  if (m_writesValues)
    return BuildSetTable() && AttachBlocks();
  if (WriteHeader() && BuildSetTable() && ClearSetTableRoom() && AttachBlocks())
    return true;
  return m_file.HasFailed() ? ReportWriteFailure() : false;
}

// Nothing to prepare here: one set table, built by CreateFile, serves all cases. The step managers
// override this.
bool TFemResultsManager::BeginCase(const TFemTime&)
{
  return true;
}

// Computes where the results will end before anything is reserved. The running end starts at the
// first data byte, m_dataStart - 1, and passes through the blocks in set order, the order in which
// WriteInitialRecords reserves them.
bool TFemResultsManager::MeasureFile(int64_t& bytes)
{
  if (m_dataStart < 0 || m_setRecords.size() != kSetCount)
    return false;
  bytes = m_dataStart - 1;
  for (int k = 0; k < kSetCount; ++k)
    if (!Block(k)->MeasureCases(bytes))
      return false;
  return true;
}

// Reserves room for every block once the full size is known. BuildSetTable must have run before,
// through CreateFile or BeginCase, or MeasureFile refuses.
bool TFemResultsManager::WriteInitialRecords()
{
  if (!m_writesValues && (!m_file.IsOpen() || m_file.IsReadOnly()))
    return false;
  int64_t bytes = 0;
  if (!MeasureFile(bytes))
    return false;
  if (m_writesValues) {
    // The records are built in memory as they are formed: no room, no
    // offset tables, no limit of a file.
    for (int k = 2; k < kSetCount; ++k)
      if (!Block(k)->ReserveCases())
        return false;
    return true;
  }
  // Time-step files begin their next case at the next kilobyte.
  const int64_t end = AppendsCases() ? NextKilobyte(bytes) : bytes;
  // Checked before the file is cut or extended, since later positions would not fit the int32
  // offsets.
  if (end > kMaxResultFileSize) {
    STarqFailure data = NoFailureData(ModelAPI_FailureResultTooLarge);
    data.numbers[0] = end;
    data.numbers[1] = kMaxResultFileSize;
    ReportFailure(data, {}, "\r\nFile dei risultati troppo grande: %lld byte (al massimo %lld).",
                  static_cast<long long>(end), static_cast<long long>(kMaxResultFileSize));
    return false;
  }
  // An image ends where these results end, whatever it held before.
  if ((m_writesImage && !m_file.Truncate(end)) || !m_file.Seek(m_dataStart - 1))
    return ReportWriteFailure();
  for (int k = 0; k < kSetCount; ++k)
    if (!Block(k)->ReserveCases())
      return ReportWriteFailure();
  // Records left to be written may end the file: it ends where measured.
  m_fileSize = m_file.Size();
  if (m_fileSize < 0 || !m_file.Flush())
    return ReportWriteFailure();
  m_fileSize = std::max(m_fileSize, bytes);
  return true;
}

// Writes the number of sets, then for each set its index, kind, values per item, number of offsets
// and the offsets themselves. The offset lists must keep the lengths they had in BuildSetTable,
// which sized the room from them.
bool TFemResultsManager::WriteSetTable()
{
  if (!m_file.Seek(m_setTablePosition) || !m_file.WriteInt(kSetCount))
    return false;
  for (const auto& record : m_setRecords) {
    if (!m_file.WriteInt(record->index) || !m_file.WriteInt(record->kind) ||
        !m_file.WriteInt(record->valuesPerItem) || !m_file.WriteInt(Count(record->caseOffsets.size())) ||
        !m_file.Write(record->caseOffsets.data(), record->caseOffsets.size() * sizeof(int32_t)))
      return false;
  }
  return true;
}

bool TFemResultsManager::WriteResults()
{
  const TFemModel* model = GetModel();
  if (model == nullptr || !m_file.IsOpen() || m_file.IsReadOnly() || m_setRecords.size() != kSetCount)
    return false;
  // An earlier failure stops everything here, so the set table is not written over a damaged file.
  if (m_file.HasFailed() || !m_file.Seek(m_dataStart) || !m_nodes[0]->WriteNodeValues() ||
      !m_nodes[1]->WriteNodeValues())
    return ReportWriteFailure();
  if (!WriteElementRecords())
    return ReportWriteFailure();
  if (!m_file.SeekEnd())
    return ReportWriteFailure();
  // Taken while the stream is at the end, because WriteSetTable moves it back. The step managers
  // compute the step's length from it.
  m_dataEnd = m_file.Tell();
  // The set table goes last: a file whose results were not all written
  // keeps a table of zeros, which no reader accepts.
  if (!WriteSetTable() || !m_file.Flush())
    return ReportWriteFailure();
  return true;
}

bool TFemResultsManager::WriteElementRecords()
{
  const TFemModel* model = GetModel();
  if (model == nullptr)
    return false;
  // Plates are written first, then bricks, then beams; k / 2 is the element kind, and kinds
  // without elements are skipped.
  const int order[6] = {4, 5, 6, 7, 2, 3};
  for (int k : order)
    if (model->GetElementCount(k / 2) > 0 && !Block(k)->WriteBack())
      return false;
  return true;
}

// Reports the first write failure after an open and stays silent on later ones, since several
// callers up the chain may pass through here for the same cause. It always returns false, so
// callers can return its result directly.
bool TFemResultsManager::ReportWriteFailure()
{
  if (m_failureTold)
    return false;
  m_failureTold = true;
  const int error = m_file.Error();
  // Error 0 means that no system cause is known; the message then ends without one.
  const std::string cause = error == 0 ? std::string() : SystemCause(error);
  if (m_writesImage) {
    // The image is a file to the kernel only: the one limit a file in
    // memory meets that memory itself does not is the process's file size
    // limit (ulimit -f).
    STarqFailure data = NoFailureData(ModelAPI_FailureImageWrite);
    data.systemError = error;
    ReportFailure(data, {}, "\r\nScrittura dell'immagine dei risultati in memoria fallita%s%s%s.",
                  cause.empty() ? "" : ": ", cause.c_str(),
                  error == EFBIG ? " (limite di dimensione dei file del processo)" : "");
    return false;
  }
  STarqFailure data = NoFailureData(ModelAPI_FailureResultWrite);
  data.systemError = error;
  ReportFailure(data, m_writtenPath, "\r\nScrittura del file dei risultati \"%s\" fallita%s%s.",
                m_writtenPath.c_str(), cause.empty() ? "" : ": ", cause.c_str());
  return false;
}

bool TFemResultsManager::CloseResultFile()
{
  // Asked before Close, after which the stream no longer tells whether it was open. Only a written
  // file gets a failure report, as buffered data can still fail to reach the system at this point.
  const bool written = m_file.IsOpen() && !m_file.IsReadOnly();
  const bool ok = m_file.Close();
  m_writesValues = false;
  if (!ok && written)
    ReportWriteFailure();
  for (int k = 0; k < kSetCount; ++k)
    Block(k)->Detach();
  return ok;
}

// ------------------------------------------------------------------ reading

bool TFemResultsManager::CheckHeaderCounts(const int32_t* words) const
{
  const TFemModel* model = GetModel();
  // The counts must match the current model, because elements and nodes are found in the file by
  // their number alone. The case word is not compared for files that append cases; their number
  // comes from walking the step headers.
  return model != nullptr && words[kNodesWord] == Count(model->nodes.size()) &&
         words[kBeamsWord] == model->GetElementCount(kBeamFamily) &&
         words[kPlatesWord] == model->GetElementCount(kPlateFamily) &&
         words[kBricksWord] == model->GetElementCount(kBrickFamily) &&
         words[kLinksWord] == Count(model->links.size()) &&
         (AppendsCases() || words[kCasesWord] == ResultCaseSpan());
}

bool TFemResultsManager::ReadHeader()
{
  // One byte more than is read, so the text is terminated even if all 16 bytes of the file are
  // filled.
  char magic[kMagicBytes + 1] = {};
  int32_t words[kHeaderWords];
  if (!m_file.Seek(0) || !m_file.Read(magic, kMagicBytes) || std::strcmp(magic, Magic()) != 0 ||
      !m_file.Read(words, sizeof words))
    return false;
  if (!CheckHeaderCounts(words) || words[kSetsWord] != kSetCount)
    return false;
  // The stream now stands right behind the header words, where ReadCaseTable continues without a
  // seek of its own.
  m_setTablePosition = m_file.Tell();
  return true;
}

// Reads a set table from the stream's current position, which the caller must have set: behind the
// file header, or behind a step's header.
bool TFemResultsManager::ReadSetTable()
{
  // The records are checked against the layout this manager writes and
  // against the file's size before any block may read through them.
  ClearSetRecords();
  const TFemModel* model = GetModel();
  int32_t count = 0;
  if (model == nullptr || m_fileSize < 0 || !m_file.ReadInt(count) || count != kSetCount)
    return false;
  for (int k = 0; k < kSetCount; ++k) {
    ResultSetRecord expected;
    // The expected record comes from the current model, so a table written for another number of
    // cases is refused.
    DescribeSet(k, expected);
    ResultSetRecord& record = *m_setRecords[static_cast<size_t>(k)];
    int32_t words[4];
    if (!m_file.Read(words, sizeof words))
      return false;
    record.index = words[0];
    record.kind = words[1];
    record.valuesPerItem = words[2];
    // A time-step file keeps the freedoms its nodes had when it was
    // written, at most all of them, and at least those of its kind (which
    // tells a quasi-static file from a transient heat one).
    const bool valuesOk =
        k < 2 && expected.HoldsSingleArea()
            ? record.valuesPerItem >= LeastValuesPerNode() && record.valuesPerItem <= kMaxValuesPerNode
            : record.valuesPerItem == expected.valuesPerItem;
    if (record.index != k || record.kind != expected.kind || !valuesOk ||
        words[3] != Count(expected.caseOffsets.size()))
      return false;
    // The length was compared with the expected one above, so a number from the file never sizes
    // this list by itself.
    record.caseOffsets.resize(static_cast<size_t>(words[3]));
    if (!m_file.Read(record.caseOffsets.data(), record.caseOffsets.size() * sizeof(int32_t)))
      return false;
  }
  const int64_t tableEnd = m_file.Tell();
  m_dataStart = NextKilobyte(tableEnd);
  // The blocks' views of the areas follow the new records.
  for (int k = 0; k < kSetCount; ++k) {
    TBlockResult* block = Block(k);
    block->Attach(k % 2, this, k);
    if (!block->CheckAreas(tableEnd, m_fileSize))
      return false;
  }
  return true;
}

bool TFemResultsManager::ReadCaseTable(int& caseCount)
{
  if (!ReadSetTable())
    return false;
  // ReadSetTable has attached the blocks already; this repeats it and also makes the smoother.
  AttachBlocks();
  caseCount = GetResultCaseCount();
  return true;
}

// All cases are reached through the one set table, so there is nothing to load and the index is
// not checked.
bool TFemResultsManager::SelectCase(int)
{
  return true;
}

int TFemResultsManager::GetResultCaseCount() const
{
  return ResultCaseSpan();
}

// The index counts the file's cases: in a slice that starts at load case 10, index 2 gives the
// name of load case 12. On false the name is left as it was.
bool TFemResultsManager::GetResultCaseName(int index, std::string& name) const
{
  const TFemModel* model = GetModel();
  if (model == nullptr || index < 0 || index >= ResultCaseSpan())
    return false;
  const size_t kase = static_cast<size_t>(FirstResultCase() + index);
  if (!model->loadCases[kase])
    return false;
  name = model->loadCases[kase]->name;
  return true;
}

} // namespace Tarq

// -------------------------------------------------------- time-step files

namespace Tarq {

// Lays out a step header in the file: length at byte 0, position at 4, label from 8, step at 72
// and time at 80. Clearing first gives the unused bytes a fixed value. Decode uses the same
// offsets, and WriteResults relies on length and position being the first two words.
void ResultCaseHeader::Encode(unsigned char* out) const
{
  std::memset(out, 0, kBytes);
  std::memcpy(out, &length, 4);
  std::memcpy(out + 4, &position, 4);
  std::memcpy(out + 8, label, kLabelBytes);
  std::memcpy(out + 72, &step, 4);
  std::memcpy(out + 80, &time, 8);
}

void ResultCaseHeader::Decode(const unsigned char* in)
{
  std::memcpy(&length, in, 4);
  std::memcpy(&position, in + 4, 4);
  std::memcpy(label, in + 8, kLabelBytes);
  // The label comes from a file and is used as a C string later, so its last byte is forced to
  // zero.
  label[kLabelBytes - 1] = '\0';
  std::memcpy(&step, in + 72, 4);
  std::memcpy(&time, in + 80, 8);
}

int TFemQSResultsManager::BaseFreedomMask() const
{
  return FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kDZ) | FreedomBit(kRX) | FreedomBit(kRY) |
         FreedomBit(kRZ);
}

int TFemTHResultsManager::BaseFreedomMask() const
{
  return FreedomBit(kT);
}

// Counts the base freedoms: 6 for the quasi-static manager, 1 for the heat one. ReadSetTable takes
// this as the lower limit for a step file's values per node.
int TFemStepResultsManager::LeastValuesPerNode() const
{
  return std::popcount(static_cast<unsigned>(BaseFreedomMask()));
}

// Unites the base freedoms with those active at any node, so every node gets the same number of
// values. A quasi-static model with kT active at a single node stores 6 + 1 = 7 values for all
// nodes.
int TFemStepResultsManager::StepValuesPerNode() const
{
  int mask = BaseFreedomMask();
  if (const TFemModel* model = GetModel())
    for (const auto& node : model->nodes)
      if (node && node->dof)
        mask |= node->dof->ActiveMask();
  int count = 0;
  for (int i = 0; i < FreedomCount(); ++i)
    if ((mask & FreedomBit(i)) != 0)
      ++count;
  return count;
}

// Each time step has a set table of its own, so a set has exactly one offset here, whatever the
// number of load cases.
void TFemStepResultsManager::DescribeSet(int index, ResultSetRecord& record) const
{
  record.index = index;
  record.kind = index < 2 ? kStepNodeSet : kStepElementSet;
  record.valuesPerItem = index < 2 ? StepValuesPerNode() : 1;
  record.caseOffsets.assign(1, 0);
}

// Writes the file header only. The set tables belong to the steps, and BeginCase builds one for
// each.
bool TFemStepResultsManager::CreateFile()
{
  if (!WriteHeader())
    return m_file.HasFailed() ? ReportWriteFailure() : false;
  m_firstCasePosition = m_file.Tell();
  return m_firstCasePosition >= 0;
}

// Starts a step at the stream's position, which is behind the file header or where the previous
// WriteResults left it. The step header must be written before BuildSetTable, which places the
// table right behind it.
bool TFemStepResultsManager::BeginCase(const TFemTime& time)
{
  m_currentCasePosition = m_file.Tell();
  // The position is stored in the header as an int32, so one beyond that range cannot begin a
  // step.
  if (m_currentCasePosition < 0 || m_currentCasePosition > kMaxResultFileSize)
    return false;
  ResultCaseHeader header;
  // A time of 0.5 becomes "t = 5.00e-01"; GetResultCaseName later returns this text as the name of
  // the case.
  std::snprintf(header.label, sizeof header.label, "t = %.2e", time.CurrentTime());
  header.step = time.StepCount();
  header.time = time.CurrentTime();
  unsigned char bytes[ResultCaseHeader::kBytes];
  header.Encode(bytes);
  return m_file.Write(bytes, sizeof bytes) && BuildSetTable() && AttachBlocks();
}

// Finishes a step by filling in its length and position after everything else, so an interrupted
// step keeps length 0 and ReadCaseTable stops before it.
bool TFemStepResultsManager::WriteResults()
{
  if (!TFemResultsManager::WriteResults())
    return false;
  m_dataEnd = NextKilobyte(m_dataEnd);
  // For a step from byte 48 with its rounded end at 10240 the words are 10192 and 48, and the
  // reader finds the next header at 48 + 10192. The final seek leaves the stream there for the
  // next BeginCase.
  const int32_t words[2] = {static_cast<int32_t>(m_dataEnd - m_currentCasePosition),
                            static_cast<int32_t>(m_currentCasePosition)};
  if (!m_file.Seek(m_currentCasePosition) || !m_file.Write(words, sizeof words) || !m_file.Seek(m_dataEnd) ||
      !m_file.Flush())
    return ReportWriteFailure();
  return true;
}

// Collects the step headers by going from each to the next by its length, then selects the first
// step so that the blocks have a set table. A file without a finished step is refused.
bool TFemStepResultsManager::ReadCaseTable(int& caseCount)
{
  m_caseHeaders.clear();
  ClearSetRecords();
  m_firstCasePosition = m_file.Tell();
  int64_t position = m_firstCasePosition;
  unsigned char bytes[ResultCaseHeader::kBytes];
  while (position >= 0 && position + ResultCaseHeader::kBytes <= m_fileSize) {
    // A header that cannot be read ends the walk, but the steps found so far are kept.
    if (!m_file.Seek(position) || !m_file.Read(bytes, sizeof bytes))
      break;
    auto header = std::make_unique<ResultCaseHeader>();
    header->Decode(bytes);
    // An unfinished step is not offered; any other header must say where
    // it is and reach past itself.
    if (header->length == 0)
      break;
    // A wrong position or length refuses the whole file. Since each length exceeds a header's
    // size, the position grows with every round and the loop must end.
    if (header->position != position || header->length <= ResultCaseHeader::kBytes)
      return false;
    position += header->length;
    m_caseHeaders.push_back(std::move(header));
  }
  if (m_caseHeaders.empty())
    return false;
  m_selectedCase = -1;
  if (!SelectCase(0))
    return false;
  AttachBlocks();
  caseCount = GetResultCaseCount();
  return true;
}

// Makes another step current. Reading its header again leaves the stream at the set table behind
// it, where ReadSetTable must start; that call then replaces the set records and attaches the
// blocks anew.
bool TFemStepResultsManager::SelectCase(int index)
{
  if (index < 0 || index >= Count(m_caseHeaders.size()))
    return false;
  m_selectedCase = index;
  ResultCaseHeader& header = *m_caseHeaders[static_cast<size_t>(index)];
  unsigned char bytes[ResultCaseHeader::kBytes];
  if (!m_file.Seek(header.position) || !m_file.Read(bytes, sizeof bytes))
    return false;
  header.Decode(bytes);
  return ReadSetTable();
}

int TFemStepResultsManager::GetResultCaseCount() const
{
  return Count(m_caseHeaders.size());
}

bool TFemStepResultsManager::GetResultCaseName(int index, std::string& name) const
{
  if (index < 0 || index >= Count(m_caseHeaders.size()))
    return false;
  name = m_caseHeaders[static_cast<size_t>(index)]->label;
  return true;
}

} // namespace Tarq
