// Longitudinal bars of concrete beams. A bar position (`TSteelRod`) is one
// or more rod groups: each a bundle of equal parallel bars that follow one
// path of pieces in the group's own frame, listed by where they run in the
// cross-section, with an end treatment at either end (straight extension,
// bend with an optional return leg, or anchorage into the supporting beam).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Entity.h"
#include "foundation/GeometryTypes.h"
#include "materials/Catalogue.h"
#include "rcsection/BeamServices.h"
#include "rcsection/RodPlacement.h"
#include "rcsection/RodPosition.h"

class TConcreteBeam;
class TConcreteSection;
class TSteelRod;
class TSteelRodProperty;
class TPlaneSteelRod;
class TRodGroupArray;
class TPart;

// Piece flags.
enum : int {
  rpSection = 0x1,    // counts for the section (a straight run, a split point)
  rpHook = 0x2,       // added by an end treatment
  rpKnee = 0x4,       // where an extension turns into a bend leg
  rpExtension = 0x10, // straight extension at the end
  rpLast = 0x20,      // last piece of a path
  rpFitted = 0x100,   // lengths fitted to a list
};

// End-record flags.
enum : int {
  reStraight = 0x1, // straight extension: the end is adjustable
  reBend = 0x2,     // extension, bend leg across the section, return leg
  reAnchor = 0x4,   // with reBend: lengths from the supporting beam
};

// One vertex of a group's path.
struct SRodPiece {
  T3DPoint Point;
  std::int32_t Flags = 0;
  double Value = 0.0;
  std::int32_t Index = -1;
};

// The treatment of one end of a path.
struct SRodEnd {
  std::int32_t Flags = 0;
  double Extension = 0.0;
  double BendLeg = 0.0;
  double ReturnLeg = 0.0;

  bool IsEmpty() const { return Flags == 0 && Extension == 0 && BendLeg == 0 && ReturnLeg == 0; }
};

using TRodDefList = std::vector<SRodDef>;
using TRodPieceArray = std::vector<SRodPiece>;

// Versions of the beam classes' file from which group fields are stored:
// piece value and index and several bar lists, the return leg, the value.
constexpr int kRodPieceExtrasFrom = 0x050720;
constexpr int kRodReturnLegFrom = 0x060504;
constexpr int kRodGroupValueFrom = 0x070514;

class TSRGroup {
public:
  TSRGroup() = default;
  virtual ~TSRGroup() = default;
  virtual void Reserved() {}
  TSRGroup(const TSRGroup&) = delete;
  TSRGroup& operator=(const TSRGroup&) = delete;

  // Copies frame and pieces (not empty), one bar list with the definitions;
  // start and end points from the first and last piece. 1.
  int Init(const T3DFrame& frame, const TRodPieceArray& pieces, const TRodDefList& defs);
  void ClearBarLists() { BarLists.clear(); }
  // The first bar list; created empty when there is none.
  TRodDefList& GetDefs();
  const TRodDefList* GetFirstDefs() const { return BarLists.empty() ? nullptr : BarLists.front().get(); }

  // A copy of the record of end 0 or 1; false (out cleared) with fewer than
  // two pieces.
  bool GetEndRecord(int end, SRodEnd& out) const;
  // Replaces the treatment of an end by `record` and rebuilds its pieces.
  bool ApplyEnd(TSteelRod* rod, int end, const SRodEnd& record);
  // Removes the pieces an end treatment added and clears its record.
  bool RemoveHooks(int end);
  // Path length; without hooks the hook stretches are left out (a negative
  // start extension or bend leg counted back).
  double GetLength(bool withHooks) const;
  // Lengthens the adjustable ends to a multiple of `step`. 1.
  int RoundLength(TSteelRod* rod, double step);
  // Lengthens the adjustable ends to the first listed length (ascending)
  // not shorter than the group less 1 mm; false when nothing moves.
  bool FitLength(TSteelRod* rod, const double* lengths, int count);
  // A copy for the target rod's beam at the same relative (or, with
  // `scale`, scaled) place.
  std::unique_ptr<TSRGroup> CopyForBeam(const TSteelRod* rod, const TSteelRod* target, bool scale) const;
  // The pieces before and after a path length (less half the overlap when
  // centred), and the frame of the second part; false when the length is
  // not inside a straight stretch.
  bool SplitAt(double length, TRodPieceArray& first, TRodPieceArray& second, double overlap, bool centred,
               T3DFrame& frame) const;
  // Re-places the bars of the first list in the section from the rod's bar
  // layout; false without a section.
  bool UpdateDefPositions(const TSteelRod* rod, TConcreteSection* section);
  void SetDefPosition(int i, const T2DPoint& centre, int diameter);
  void AddDef(const T2DPoint& centre, int diameter);

  // Pieces, frame, bar lists, points, records, value. Reading checks every
  // count against the bytes left and refuses values that are not numbers;
  // a refused read leaves the group as it was.
  void Serialize(CArchive& ar);

  T3DPoint StartPoint;
  T3DPoint EndPoint;
  TRodPieceArray Pieces;
  T3DFrame Frame;
  std::vector<std::unique_ptr<TRodDefList>> BarLists;
  SRodEnd StartRecord;
  SRodEnd EndRecord;
  double Value = 0.0;

private:
  bool ApplyBend(TSteelRod* rod, int end, SRodEnd& r, const T3DPoint& d);
  bool ApplyAnchor(TSteelRod* rod, int end, SRodEnd& r, const T3DPoint& d);
  void MoveEndPiece(int end, double by);
};

// Where the rod's plan rods come from: the plan drawing installs it.
class IPlaneRodFactory {
public:
  virtual ~IPlaneRodFactory() = default;
  virtual TPlaneSteelRod* CreatePlaneSteelRod(TSteelRod& rod, TPart* part, TPlaneSteelRod* given) = 0;
  virtual TPlaneSteelRod* FindPlaneSteelRod(const TSteelRod& rod, TPart* part) = 0;
};
void SetPlaneRodFactory(IPlaneRodFactory* factory);

// What a rod says when it has changed: its owner beam's part asks every
// window showing it to redraw.
using TRodChangedListener = void (*)(TPart* part);
void SetRodChangedListener(TRodChangedListener listener);

class TSteelRod : public TEntity, public TCatalogueManager, public ISteelRodLink {
  DECLARE_SERIAL(TSteelRod)
public:
  TSteelRod();
  ~TSteelRod() override;

  void Serialize(CArchive& ar) override;
  void Update() override {}
  // Catalogue link first; 5 resolves the stored numbers, 3 re-places the
  // bars and tells the linked beams; then the entity's own step.
  int Notify(int code, int a, std::intptr_t b) override;
  int Draw(IDoubleDC*, int, int) override { return 1; }
  void GetEndPoint(T3DPoint& point, int which) const override;
  // The pieces of the first group.
  int GetDefiningPointCount() const override
  {
    return Groups.empty() ? 0 : int(Groups.front()->Pieces.size());
  }
  void GetBoundingRect(T2DRect& rect, IViewMapping*) const override { rect = T2DRect(); }
  int GetInfoText(std::string&) const override { return 1; }
  int SaveLinks(TCommandJournal* journal) override;
  int LoadLinks(TCommandJournal*) override { return 1; }
  TEntity* CopyAttributesTo(TEntity* other) const override;

  virtual double GetLength(bool withHooks) const;
  virtual bool GetAbscissaOfPoint(const T3DPoint& point, double& s) const;
  virtual void GetTerminalPoint(T3DPoint& point, int last) const;

  // Catalogue link: 21 numbers, one per section type, all on RodIndex.
  int& GetSelectionRef(int catalogue) override;
  const std::vector<CElementCatalogue*>& GetCatalogues() const override;
  const std::vector<const CRuntimeClass*>& GetElementClasses() const override;
  TParameter* GetLinkOwner() override { return this; }

  // What sections read through a bar record.
  TSteelRodProperty* GetLayoutItem() const override { return GetRodProperty(); }

  int GetSectionTypeCode() const;
  TSteelRodProperty* GetRodProperty() const;
  std::string BuildLabel(int flag) const;
  std::string GetPositionText() const;
  int GetMaxDiameter() const;
  void CollectLinkedBeams(std::vector<TEntity*>& out) const;
  void CollectNotationGroups(TRodGroupArray& out) const;
  void AppendBarPositions(TRodArray& out) const;
  bool GetGroupPlacement(int a, T3DFrame& frame) const;
  int GetBarPoint(int a, int b, T3DPoint& out, int c) const;
  bool GetGroupPathPoints(int a, std::vector<T3DPoint>& out, const TConcreteBeam* beam) const;
  bool BuildGroupPlanPath(int a, const T3DFrame& plan, std::vector<T2DPoint>& out) const;
  bool FindBeamAbscissa(const T3DPoint& point, double& x, TConcreteBeam*& beam) const;
  double GetStartAbscissa() const;
  // Through the plan drawing's factory: null until it is installed.
  TPlaneSteelRod* CreatePlaneSteelRod(TPart* part, TPlaneSteelRod* given);
  TPlaneSteelRod* FindPlaneSteelRod(TPart* part) const;
  bool UnlinkFromBeams();
  void DeleteGroups() { Groups.clear(); }

  // `text`, or the next mark that no entity of the list bears; a mark that
  // does not step gets the smallest number that makes it unique.
  static std::string MakeUniqueName(const std::string& text, const std::vector<TEntity*>& list);

  // Editing.
  int BuildFromRodDefs(const T3DFrame& frame, const TRodPieceArray& pieces, TRodDefList& defs,
                       TConcreteBeam* beam, int sideCode, int index);
  int BuildFromGroups(TConcreteBeam* beam, int sideCode, int index, const std::vector<TSRGroup*>& sources);
  TSteelRod* CloneForBeam(TConcreteBeam* beam, bool scale) const;
  bool SplitAt(double s, TSteelRod* out[2], double overlap, bool centred) const;
  bool SplitAtBeamSection(TConcreteBeam* beam, double a, TSteelRod* out[2], double overlap, bool flag) const;
  bool RemoveCoincidentBars(const std::vector<TConcreteBeam*>& beams);
  int SetEndRecords(int end, const SRodEnd& record);
  int RoundGroupLengths(double step);
  int FitGroupLengths(const double* lengths, int count);
  int SetGroupsValue(double value);
  bool GetGroupEndRecord(int end, SRodEnd& record, int& sideCode) const;
  int RemoveGroupHooks(int end);
  int SetPieceFlag1(int on);
  bool TestPieceFlag1(int index) const;
  int SetPieceFlag256(int on);
  bool TestPieceFlag256(int index) const;

  TConcreteBeam* GetOwnerBeam() const { return m_ownerBeam; }
  void SetOwnerBeam(TConcreteBeam* beam)
  {
    m_ownerBeam = beam;
    m_pendingOwner = -1;
  }
  // Numbers read from a file until code 5 (owner -1 when none).
  int GetPendingOwnerNumber() const { return m_pendingOwner; }
  const std::vector<int>& GetPendingLinks() const { return m_pendingLinks; }

  std::int32_t RodIndex = -1;
  std::vector<std::unique_ptr<TSRGroup>> Groups;
  std::int32_t SideCode = -1;

private:
  void ResolveNumbers();
  bool TestPieceFlag(int index, int flag) const;
  TConcreteBeam* m_ownerBeam = nullptr;
  int m_pendingOwner = -1;
  std::vector<int> m_pendingLinks;
};

// Orders bar definitions by their side code (high 16 bits, unsigned).
int CompareRodDefsByKey(const SRodDef& a, const SRodDef& b);

// Steps a position mark up or down: numbers count, letters step within
// a-z; anything else stays.
std::string NextPositionMark(const std::string& text, bool up);

void ResetColourSequence();
std::uint32_t NextSequenceColour(int keep);
