// Result blocks: the window through which one result set of a result file
// is read and written. A block caches the values of at most 4096 entities
// of one case (of a bounded number of cases while the element results of a
// solution are formed), reads them on demand and writes modified bytes back
// in place; the whole set is never held in memory. While a file is being
// written, a block of element records not yet in the file is built from
// the set's initial records instead of being read.
//
// Sets 0 and 1 hold node values (family 0 the unknowns, 1 the forces and
// reactions), sets 2-7 the element records of beams, plates and bricks,
// two families each. A node case area is nodes x values-per-node doubles;
// an element case area is an offset table of N + 1 int32 (entry j the
// byte offset of element j's record after the table) and the N records.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Tarq {

class TFemElement;
class TFemModel;
class TMatrix;
class BeamResultView;
class TFemResultsManager;
class TSmoothResult;

enum ResultSetKind : int32_t {
  kLinearNodeSet = 1,
  kLinearElementSet = 2,
  kStepNodeSet = 5,
  kStepElementSet = 6,
  // The set keeps one case area: the selected case of a time-step file.
  kSingleAreaSet = 4,
};

// Entity kinds of the blocks; the element kinds are the element families.
enum ResultEntityKind { kNodeEntities = 0, kBeamEntities = 1, kPlateEntities = 2, kBrickEntities = 3 };

// One entry of a file's set table.
struct ResultSetRecord {
  int32_t index = 0;
  int32_t kind = 0;
  int32_t valuesPerItem = 0;
  std::vector<int32_t> caseOffsets;

  bool HoldsSingleArea() const { return (kind & kSingleAreaSet) != 0; }
  // The case area that holds a case.
  int AreaIndex(int kase) const { return HoldsSingleArea() ? 0 : kase; }
  // The file position of a case's area; -1 when the set has none for it.
  int64_t AreaOffset(int kase) const;
};

class TBlockResult {
public:
  static constexpr int kBlockSize = 4096;
  // Elements of a block whose records are built in memory while the file
  // is written (see ReserveCases).
  static constexpr int kBuildBlockSize = 128;
  // A file being read whose case areas of a set are no larger than this
  // reads each area whole, as one block: the sweeps over every entity of a
  // case (an envelope makes several) then read it once, and the entities
  // of one element, which may lie in two blocks, never make the reads go
  // back and forth between them.
  static constexpr int64_t kWholeAreaBytes = int64_t{64} << 20;

  TBlockResult();
  virtual ~TBlockResult();
  TBlockResult(const TBlockResult&) = delete;
  TBlockResult& operator=(const TBlockResult&) = delete;

  // Binds the block to its manager's set record and empties the cache.
  virtual bool Attach(int family, TFemResultsManager* manager, int setIndex);
  // Writes the cached block of a file being written back in place, and the
  // initial records of the reserved areas not written yet.
  virtual bool WriteBack();
  // Lays out every case area of the set when the file is created.
  virtual bool WriteCases();
  // Like WriteCases, but when the last MeasureCases kept the set's initial
  // records, writes only the offset tables and leaves room for the records:
  // each block of records is then built in memory when it is first loaded
  // and goes to the file once, the blocks never loaded by WriteBack.
  bool ReserveCases();
  virtual bool PrepareBuffer(bool keep);
  // Bytes read; 0 when the block could not be read or is damaged.
  virtual int LoadBlock(int block, int kase);
  // The entity's record for the case, valid until another block or case
  // is loaded; null when there is none or it is damaged.
  virtual unsigned char* GetRecord(int entity, int kase);
  // GetRecord of `count` cases from kase, all valid together while they
  // are held (see HoldCases); false, out untouched, when fewer are held.
  bool GetRecords(int entity, int kase, int count, unsigned char** out);

  // Advances a position as WriteCases would write the set's areas
  // (padding included), so that a file can be measured before it is
  // written. An element set keeps its distinct initial records and each
  // case's layout of them while they fit in a bounded memory.
  virtual bool MeasureCases(int64_t& position);
  // Whether every case area of the set lies within a file of the given
  // size after `start`, offset tables included.
  virtual bool CheckAreas(int64_t start, int64_t fileSize);
  // Forgets the set record (the manager is replacing it) and the cache.
  void Detach();
  // While a file is written, keeps up to `cases` case areas of the loaded
  // block in memory, so that the cases of one element are met without
  // reading and writing the block again for each; they go to the file when
  // another block is loaded or the results are written. 1 (or less) keeps
  // one area, written back when it is replaced; lowering it writes the
  // areas set aside.
  bool HoldCases(int cases);
  // Bytes of the largest block of records of a case; 0 when unknown.
  int64_t LargestBlockBytes(int kase);
  // Offset tables the blocks of this process have read from their files.
  static int64_t OffsetTableReads();

  int EntityKind() const { return m_entityKind; }
  int Family() const { return m_family; }
  int SetIndex() const { return m_setIndex; }
  TFemResultsManager* Manager() const { return m_manager; }
  const ResultSetRecord* SetRecord() const { return m_setRecord; }
  TSmoothResult* Smoother() const { return m_smoother; }
  // Entities of the block's kind in the manager's model.
  int EntityCount() const;

protected:
  TFemModel* Model() const;
  // Whether a case may be asked of the set; time-step sets make the
  // manager select it when it is not the selected one.
  bool SelectCase(int kase);
  // keepBuffer: the next area is read over the buffer, which keeps its
  // size (growing it from empty zeroes it only for the read to overwrite).
  void ForgetBlock(bool keepBuffer = false);
  bool ReadOffsetTable(int64_t area, int64_t fileSize);
  // Writes the loaded area alone back in place.
  bool WriteLoaded();
  // The area of (block, case) reached the file (or the manager's sink).
  void MarkWritten(int block, int kase);

  // Reads each case area of a file being read as one block when the
  // largest of them fits kWholeAreaBytes.
  void ReadWholeAreasWhenSmall(int64_t largestArea);

  int m_loadedBlock = -1;
  int m_loadedCase = -1;
  // The area whose offset table m_offsets holds; -1 when it holds none.
  int64_t m_tableArea = -1;
  // Tables of the areas read last: the element results ask for the cases
  // of an element in turn, element after element, so that one table alone
  // would be read again for each record.
  struct KnownTable {
    int64_t area = -1;
    std::vector<int32_t> offsets;
  };
  std::vector<KnownTable> m_knownTables;
  size_t m_nextKnown = 0;
  // Puts the table of `area` in m_offsets, read from the file unless known.
  bool UseOffsetTable(int64_t area, int64_t fileSize);
  void ForgetTables();
  // The largest case area of the set, once checked; -1 before.
  int64_t m_largestArea = -1;
  int m_spare = -1;
  int m_blockSize = kBlockSize;
  int m_entitiesInBlock = 0;
  int m_blockBytes = 0;
  std::vector<unsigned char> m_data;
  int m_entityKind = -1;
  int m_family = -1;
  std::vector<int32_t> m_offsets;
  // The loaded area's offset table: m_offsets, or, while the area is built
  // from the initial records, their own (the records keep their sizes).
  const int32_t* m_table = nullptr;
  TFemResultsManager* m_manager = nullptr;
  int m_setIndex = -1;
  ResultSetRecord* m_setRecord = nullptr;
  TSmoothResult* m_smoother = nullptr;

private:
  // An area of the loaded block set aside for another case.
  struct HeldArea {
    int kase = -1;
    int entities = 0;
    int bytes = 0;
    std::vector<unsigned char> data;
    std::vector<int32_t> offsets;
    const int32_t* table = nullptr; // as m_table
  };
  // The element's record for a case through its integrator; an empty
  // buffer when the element has none or its record is malformed.
  void BuildRecord(TFemElement* element, int kase, std::vector<unsigned char>& buffer) const;
  // Makes (block, case) the loaded area from those set aside, setting the
  // loaded one aside in its place when there is room; false when it has to
  // be read.
  bool SwapHeld(int block, int kase);
  // The area set aside for a case of the held block; null when there is
  // none.
  HeldArea* FindHeld(int block, int kase);
  // An entity's record in an area's bytes, completed from the initial
  // records first when the area is still being built; null when it is not
  // there or malformed.
  unsigned char* RecordIn(std::vector<unsigned char>& data, const int32_t* table, int entity, int block,
                          int kase, int entities);
  // GetRecord of an entity known to be one of the set's `entities`, in
  // `block`.
  unsigned char* RecordOf(int entity, int block, int kase, int entities);
  // Completes an area still being built from the initial records first.
  bool WriteArea(int block, int kase, const int32_t* offsets, std::vector<unsigned char>& data, int bytes);
  // Writes the areas set aside back and forgets them.
  bool ReleaseHeld();
  // The initial records kept by MeasureCases (see ReserveCases).
  struct InitialRecords;
  // Whether the area of (block, case) was reserved and not written yet.
  bool Pending(int block, int kase) const;
  // Makes data ready for the block's initial records of an area as
  // WriteCases lays them out, without copying any; their bytes.
  int StartInitialBlock(int block, int area, std::vector<unsigned char>& data) const;
  // Appends the records that follow those already in data, until it
  // holds upTo bytes or the block ends; `next`, when it is the entity whose
  // record comes next, spares the search for it; `entities`, when known,
  // is EntityCount().
  void FillInitialBlock(int block, int area, std::vector<unsigned char>& data, size_t upTo, int next = -1,
                        int entities = -1) const;
  // Appends the rest of an area started by StartInitialBlock.
  void CompleteArea(int block, int kase, std::vector<unsigned char>& data, int bytes) const;
  bool WriteReserved();
  // Whether no element of the set has a record that varies with the case.
  bool RecordsSameEveryCase() const;
  void ForgetInitialRecords();

  // Takes the buffers of an area written back, when there are any, for the
  // loaded area: the next areas reuse their memory instead of asking for
  // (and faulting in) fresh pages.
  void ReuseSpareArea();

  int m_holdCases = 1;
  int m_heldBlock = -1;
  std::vector<HeldArea> m_held;
  // Where the search for the next held case starts.
  size_t m_heldHint = 0;
  // Buffers of areas already written back, no more than were held.
  std::vector<HeldArea> m_spareAreas;
  std::unique_ptr<InitialRecords> m_initial;
};

class TNodeResult : public TBlockResult {
public:
  TNodeResult();

  bool Attach(int family, TFemResultsManager* manager, int setIndex) override;
  bool WriteBack() override { return WriteNodeValues(); }
  bool WriteCases() override { return WriteZeroCases(); }
  bool PrepareBuffer(bool keep) override;
  int LoadBlock(int block, int kase) override;
  bool MeasureCases(int64_t& position) override;
  bool CheckAreas(int64_t start, int64_t fileSize) override;

  // Reserves every case area of the set with zeros; in an image, which
  // WriteNodeValues writes whole, only their room.
  bool WriteZeroCases();
  // Every node's values of every load case, after the solution.
  bool WriteNodeValues();
  // Every node's values of one case of the file being written (its index
  // in the file), as WriteNodeValues writes them: ValuesPerNode() a node.
  // Where each value comes from is worked out on the first call after
  // Attach and kept for the other cases.
  bool FormCaseValues(int kase, std::vector<double>& values);
  // Copies the node's values-per-node doubles of the case; false (out
  // untouched) when there are none.
  bool GetValues(int node, int kase, double* out);
  // The bytes of the node's row of the case where they lie in the loaded
  // block, valid until the next block is loaded; nullptr when there are none.
  const unsigned char* GetRow(int node, int kase);
  int ValuesPerNode() const;

private:
  // FormCaseValues' plan of every node: node i's values are read from the
  // rows m_gatherFrom (-1: none, 0) into the places m_gatherTo of its
  // record, entries m_gatherStart[i] to m_gatherStart[i + 1].
  const TMatrix* m_gatherSource = nullptr;
  std::vector<int> m_gatherStart, m_gatherFrom, m_gatherTo;
};

class TBeamResult : public TBlockResult {
public:
  TBeamResult();
  bool Attach(int family, TFemResultsManager* manager, int setIndex) override;

  // Each answers false, writing nothing (GetResult: 0 points), when the
  // beam has no beam record for the case or its node values cannot be
  // read. Internal forces come as rows of six values in the beam's local
  // axes; displacements as u1, u2, u3, theta1, theta2, theta3 in local and
  // in global axes.
  bool GetPositionResult(int beam, int kase, double x, double* out6);
  // The forces at 0, the stations and count uniform positions up to the
  // length (points = stations + count - 1); nothing for count < 1. More
  // points than capacity write nothing: false, with points the number
  // needed.
  bool GetResult(int beam, int kase, int count, int capacity, int& points, int& valuesPerPoint,
                 double* positions, double* forces);
  // Twelve flags and values: the released freedoms and their values.
  bool GetEndReleaseResult(int beam, int kase, bool* flags, double* values);
  // n rows at relative positions i / (n - 1); one row is the first end.
  bool GetDisplacements(int beam, int kase, int n, double* unused, double* local, double* global);
  bool GetPositionDisplacement(int beam, int kase, double x, double* local6, double* global6);

private:
  enum BeamNeeds { kBeamNeedsRecord, kBeamNeedsNodesOnFoundation, kBeamNeedsNodes };
  bool AttachView(int beam, int kase, BeamNeeds needs, BeamResultView& view);
};

class TPlateResult : public TBlockResult {
public:
  TPlateResult();
  bool Attach(int family, TFemResultsManager* manager, int setIndex) override;

  // The quantity of a type (0 membrane stresses with the transverse
  // shears, 1 membrane strains, 2 forces per unit length, 3 moments, 4
  // curvatures, 5 and 6 node values, 7-9 field results) as stored
  // (sub-type 0), in global axes (1, 2) or principal (3); at the points
  // (kind 0), as the element mean (1), at the nodes (2) or smoothed over
  // the plates at the nodes (3); surfaces 1 and 2 are the lower and upper
  // faces of a bending plate. points x valuesPerPoint values (and as many
  // component codes when codes is not null) are written.
  void GetResult(int plate, int kase, int type, int component, int subType, int kind, int surface,
                 int& points, int& valuesPerPoint, int* codes, double* values);
  // GetResult's values at the nodes (kind 2, without codes) and its mean
  // (kind 1: meanValues values and codes, 0 when there is none) from one
  // reading of the record.
  void GetNodesAndMean(int plate, int kase, int type, int subType, int surface, int& points,
                       int& valuesPerPoint, double* values, int& meanValues, int* meanCodes, double* mean);
  // The node values (node set 0) of the plate's nodes, their mean first.
  void GetNodeAverage(int plate, int kase, int& rows, int& valuesPerRow, double* values);
  // The quantity types that the plate's record of case 0 serves.
  void GetValidIds(int plate, int* types, int& count);
  // 0, or 18 when the label does not exist (types 0-5).
  int GetVIDLabel(int type, int column, int n, char* out8) const;

  // GetNodesAndMean of a record of the plate at hand (an area being
  // written): record is not null.
  void NodesAndMeanOf(TFemElement& element, int plate, unsigned char* record, int type, int subType,
                      int surface, int& points, int& valuesPerPoint, double* values, int& meanValues,
                      int* meanCodes, double* mean);

private:
  template <typename Use> void WithEvaluator(int plate, int kase, int type, int surface, Use&& use);
  template <typename Use>
  void WithRecordEvaluator(TFemElement& element, int plate, unsigned char* record, int type, int surface,
                           Use&& use);
  // GetNodesAndMean of the moments in global axes of a four-point stress
  // record of a four-node plate; false for any other record (nothing
  // written then).
  bool BendingQuadNodesAndMean(TFemElement& element, int plate, unsigned char* record, double* values,
                               int* meanCodes, double* mean);
  // The rotation of a plate's frame, formed at its first read: the cases
  // of an envelope read every plate again and again.
  const double* PlateAxes(int plate, TFemElement& element);
  std::vector<double> m_axes;
  std::vector<unsigned char> m_hasAxes;
};

class TBrickResult : public TBlockResult {
public:
  TBrickResult();
  bool Attach(int family, TFemResultsManager* manager, int setIndex) override;

  // Sub-types 1 (as stored), 2 (tensor, global axes) and 3 (principal);
  // kinds 0 (points), 1 (mean) and 2 (nodes).
  void GetResult(int brick, int kase, int type, int subType, int kind, int& points, int& valuesPerPoint,
                 double* values);
  void GetValidIds(int brick, int* types, int& count);
  // 1 for a sub-type outside 1-3, else 0; count and text of the labels
  // when the brick's record of case 0 is a brick record.
  int GetLabel(int brick, int type, int subType, int& count, char* text);
};

} // namespace Tarq
