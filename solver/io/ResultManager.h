// Result managers: the owners of a result file and of its eight result
// blocks. TFemResultsManager writes and reads files with one case per load
// case ("Tarq-LSR 02.000"); the time-step managers append one case per
// step ("Tarq-QSR 02.000").
//
// Linear file: 16 bytes of magic, eight int32 (nodes, beams, plates,
// bricks, links, load cases, option word, 8), the set table (count, then
// index, kind, values per item, n, n area offsets per set) in zeros up to
// the data start (a multiple of 1024), then the case areas of sets 0-7,
// each at a multiple of 256. Writing: Open (readOnly false), CreateFile,
// WriteInitialRecords, the element results through the blocks,
// WriteResults, CloseResultFile. Reading: Open (readOnly true), the
// queries through the blocks, CloseResultFile.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "solver/io/ResultBlock.h"
#include "solver/io/ResultFile.h"

namespace Tarq {

class TFemModel;
class TFemProblem;
class TFemTime;
class TSmoothResult;

class TFemResultsManager {
public:
  static constexpr int kSetCount = 8;
  static constexpr int kHeaderBytes = 1024;
  static constexpr int kLinearValuesPerNode = 6;

  // The option word is the problem's result mask; bit 0 is always set.
  TFemResultsManager(int optionWord, TFemProblem* problem);
  virtual ~TFemResultsManager();
  TFemResultsManager(const TFemResultsManager&) = delete;
  TFemResultsManager& operator=(const TFemResultsManager&) = delete;

  // Opens the file; for reading its header and set table (case headers of
  // a time-step file) are checked against the model and the file's size:
  // a file that is not a whole result file of this model is refused and
  // left closed.
  virtual bool Open(const std::string& name, bool readOnly, int& caseCount);
  // The same over a result image in memory.
  bool OpenImage(const ResultImage& image, bool readOnly, int& caseCount);
  // Written without any file: the element records go to the record sink
  // alone, as they are formed, and nothing is laid out for them. Not
  // limited to a result file's size.
  void OpenValues();
  // After the solution: node values, cached element blocks, then the set
  // table. False when any write or flush failed.
  virtual bool WriteResults();
  // The cached element blocks alone (to the record sink while one is set).
  bool WriteElementRecords();
  virtual int GetResultCaseCount() const;
  // The model's case of the file's first case, and how many the file holds
  // (the model's slice of cases, or all of them).
  bool HoldsCaseSlice() const;
  int FirstResultCase() const;
  int ResultCaseSpan() const;
  virtual bool GetResultCaseName(int index, std::string& name) const;
  // Header, set table and blocks of a file opened for writing.
  virtual bool CreateFile();
  virtual bool BeginCase(const TFemTime& time);
  virtual bool BuildSetTable();
  // Lays out every case area once the problem is built, before solving:
  // element records whose initial bytes can be kept in memory get only
  // their offset tables and room, and reach the file once, with the
  // results. A model whose results would not fit in a result file (2 GiB)
  // is refused here, with a message, before anything of it is written.
  // Without a file (OpenValues) only the records are made ready.
  virtual bool WriteInitialRecords();
  virtual bool WriteHeader();
  virtual bool ReadCaseTable(int& caseCount);
  virtual bool ReadHeader();
  virtual bool ReadSetTable();
  virtual bool SelectCase(int index);

  TNodeResult* GetNodeBlock(int family);
  TBeamResult* GetBeamBlock(int family);
  // Set 4 for quantity types 0, 2, 3 and 7; set 5 for 1, 4, 5, 6, 8, 9.
  TPlateResult* GetPlateBlock(int type);
  TBrickResult* GetBrickBlock(int family);
  // The element record of a family (0 or 1) of an entity kind (beams 1,
  // plates 2, bricks 3) for a case: what the integrators fill.
  unsigned char* GetElementRecord(int entityKind, int family, int element, int kase);
  // Its records of `count` cases from kase at once (TBlockResult::GetRecords).
  bool GetElementRecords(int entityKind, int family, int element, int kase, int count, unsigned char** out);
  // How many cases of every element set may be held in memory at once
  // (see TBlockResult::HoldCases) within `budget` bytes: 1 to `cases`.
  int ElementCasesPerPass(int cases, int64_t budget);
  // Holds that many cases in every element block; 1 writes them back.
  bool HoldElementCases(int cases);
  bool AttachBlocks();
  // False when the file was being written and a write, its final flush or
  // its close failed.
  bool CloseResultFile();
  bool IsOpen() const { return m_file.IsOpen(); }
  // The file being written is an image in memory.
  bool WritesImage() const { return m_writesImage; }
  // Results are being written, to a file, an image or the sink alone.
  bool IsWritten() const { return m_writesValues || !m_file.IsReadOnly(); }
  bool WritesValues() const { return m_writesValues; }
  // While set, the element records a file being written would receive go
  // to the sink instead, an area (a block of entities of one case) at a
  // time: the file keeps only its layout. The sink is given the block, its
  // first entity and their count, the file's case, the area's offset table
  // (entity j's record starts table[j] - table[first] bytes into data) and
  // the records; false fails the write.
  using RecordSink = std::function<bool(TBlockResult& block, int first, int count, int kase,
                                        const int32_t* table, const unsigned char* data)>;
  void SetRecordSink(RecordSink sink) { m_recordSink = std::move(sink); }
  const RecordSink& GetRecordSink() const { return m_recordSink; }

  // The bytes the file will hold when the current case's areas are laid
  // out (all load cases of a linear file).
  bool MeasureFile(int64_t& bytes);

  TFemProblem* GetProblem() const { return m_problem; }
  TFemModel* GetModel() const;
  ResultFile& File() { return m_file; }
  TSmoothResult* GetSmoother() const { return m_smoother.get(); }
  ResultSetRecord* GetSetRecord(int index);
  int GetSelectedCase() const { return m_selectedCase; }
  int OptionWord() const { return m_optionWord; }
  int64_t SetTablePosition() const { return m_setTablePosition; }
  int64_t DataStart() const { return m_dataStart; }
  int64_t DataEnd() const { return m_dataEnd; }
  // The file's size as last measured (after opening or laying out).
  int64_t KnownFileSize() const { return m_fileSize; }

protected:
  virtual const char* Magic() const { return "Tarq-LSR 02.000"; }
  // Header word 5: the load cases (0 in time-step files).
  virtual int32_t HeaderCaseWord() const;
  // Kind and values per item of a set, and its number of case areas.
  virtual void DescribeSet(int index, ResultSetRecord& record) const;
  // The counts of the header that must equal the model's: its entities,
  // and its load cases in a linear file.
  bool CheckHeaderCounts(const int32_t* words) const;

  // The blocks' set records are kept and refilled, so that the blocks
  // never see a record go away.
  void ClearSetRecords();
  // Smallest multiple of 1024 strictly greater than the position.
  static int64_t NextKilobyte(int64_t position) { return (position / 1024 + 1) * 1024; }
  // Whether cases follow each other in the file, each from a kilobyte.
  virtual bool AppendsCases() const { return false; }
  // The fewest values a node record of a time-step file of this kind holds.
  virtual int LeastValuesPerNode() const { return 1; }
  bool WriteSetTable();
  // Zeros over what an image held where the set table's room lies.
  bool ClearSetTableRoom();
  // Leaves the file closed and the blocks without records.
  bool Refuse();
  // The common steps of Open once the file is (or failed to be) opened.
  bool FinishOpen(bool opened, bool readOnly, int& caseCount);
  // Traces the failure of the file being written, with its name and the
  // system's cause, once per file; false.
  bool ReportWriteFailure();

  std::unique_ptr<TNodeResult> m_nodes[2];
  std::unique_ptr<TBeamResult> m_beams[2];
  std::unique_ptr<TPlateResult> m_plates[2];
  std::unique_ptr<TBrickResult> m_bricks[2];
  TFemProblem* m_problem = nullptr;
  std::unique_ptr<TSmoothResult> m_smoother;
  ResultFile m_file;
  // The file being written and whether its failure was told.
  std::string m_writtenPath;
  // The file written is the solve's image in memory, not m_writtenPath.
  bool m_writesImage = false;
  // No file at all (OpenValues).
  bool m_writesValues = false;
  bool m_failureTold = false;
  int m_optionWord = 1;
  int64_t m_setTablePosition = -1;
  int64_t m_dataStart = -1;
  int64_t m_dataEnd = -1;
  int64_t m_fileSize = -1;
  int m_selectedCase = -1;
  std::vector<std::unique_ptr<ResultSetRecord>> m_setRecords;
  RecordSink m_recordSink;

private:
  TBlockResult* Block(int index);
};

// Case header of a time-step file (88 bytes).
struct ResultCaseHeader {
  static constexpr int kBytes = 88;
  static constexpr int kLabelBytes = 64;

  int32_t length = 0;
  int32_t position = 0;
  char label[kLabelBytes] = {};
  int32_t step = -1;
  double time = 0.0;

  void Encode(unsigned char* out) const;
  void Decode(const unsigned char* in);
};

// One result case per time step, appended as the steps are solved.
class TFemStepResultsManager : public TFemResultsManager {
public:
  using TFemResultsManager::TFemResultsManager;

  bool WriteResults() override;
  int GetResultCaseCount() const override;
  bool GetResultCaseName(int index, std::string& name) const override;
  bool CreateFile() override;
  bool BeginCase(const TFemTime& time) override;
  bool ReadCaseTable(int& caseCount) override;
  bool SelectCase(int index) override;

  int64_t FirstCasePosition() const { return m_firstCasePosition; }
  int64_t CurrentCasePosition() const { return m_currentCasePosition; }

protected:
  const char* Magic() const override { return "Tarq-QSR 02.000"; }
  int32_t HeaderCaseWord() const override { return 0; }
  bool AppendsCases() const override { return true; }
  void DescribeSet(int index, ResultSetRecord& record) const override;
  // The freedoms whose values the node sets keep, besides the nodes' own.
  virtual int BaseFreedomMask() const = 0;
  int LeastValuesPerNode() const override;
  int StepValuesPerNode() const;

  int64_t m_firstCasePosition = -1;
  int64_t m_currentCasePosition = -1;
  std::vector<std::unique_ptr<ResultCaseHeader>> m_caseHeaders;
};

// Quasi-static analyses: the displacements and rotations.
class TFemQSResultsManager : public TFemStepResultsManager {
public:
  using TFemStepResultsManager::TFemStepResultsManager;

protected:
  int BaseFreedomMask() const override;
};

// Transient heat: the temperatures.
class TFemTHResultsManager : public TFemStepResultsManager {
public:
  using TFemStepResultsManager::TFemStepResultsManager;

protected:
  int BaseFreedomMask() const override;
};

} // namespace Tarq
