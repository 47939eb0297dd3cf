// The post-processing beam: a beam of the model that is verified as part
// of a member. It knows its member type, keeps one verification record per
// design code, may stand for a chain of collinear beams (its super-beam),
// may be linked to the member beam standing for its chain, and may show
// one half of a T section as an L section.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "femodel/Beam.h"
#include "foundation/AngleQuadrant.h"
#include "platform/core/Archive.h"
#include "materials/ReferenceRule.h"

class TBeamProperty;
class TExtBeamData;
template <class T, int Repeating> class CCatalogue;
class TPostBeam;
class TReferenceRule;

class TSuperBeam;
struct SInnerMarkerNode;

// Member types.
enum : int {
  kMemberOther = 0,
  kMemberBeam = 1,
  kMemberPillar = 2,
};

// Half-section kinds (the top byte of the half-section word).
enum : int {
  kHalfSectionNone = 0,
  kHalfSectionFirst = 1,
  kHalfSectionSecond = 2,
};

// Manager-4 file versions from which the beam carries the linked member's
// id and the half-section word.
constexpr int kLinkedMemberAfter = 0x041005;
constexpr int kHalfSectionAfter = 0x050726;

// Positions of manager 4 after the classes of the file format's table.
enum : int {
  kPostBeamPosition = 61,
  kExtBeamDataPosition = 62,
  kExtConcreteBeamDataPosition = 63,
};

// What the beams need of the post-processing model: its design codes, and
// the map from (half kind << 24 | property number) to the property that
// shows that half, each made once.
class IPostBeamModel {
public:
  virtual ~IPostBeamModel() = default;
  virtual int GetDesignCodeCount() const = 0;
  virtual TReferenceRule* GetDesignCode(int index) const = 0;
  // -1 when none was made for the key.
  virtual int FindHalfSectionProperty(int key) const = 0;
  virtual void AddHalfSectionProperty(int key, int index) = 0;
  // Where the half-section properties live; null: the model's own
  // beam-property catalogue.
  virtual CCatalogue<TBeamProperty, 1>* GetDesignCatalogue() { return nullptr; }
};

// The current model as a post-processing model, or null.
IPostBeamModel* GetPostBeamModel();

// How a beam's section check opens and closes its design code's scope;
// without hooks only the nesting count is kept. Close answers the count.
using TSectionScopeOpen = void (*)(TSection* section, TReferenceRule* code);
using TSectionScopeClose = int (*)();
void SetSectionScopeHooks(TSectionScopeOpen open, TSectionScopeClose close);

// Puts the beam and its record classes at their positions of manager 4.
void RegisterPostBeamClasses();

// Reads a record first into a scratch object, then again into the object:
// a record refused half-way (a cut file, an unknown class) leaves the
// object as it was.
template <class T, class Read> void ReadRecordWhole(T& object, CArchive& ar, Read read)
{
  const size_t start = ar.Position();
  {
    T probe;
    read(probe, ar);
  }
  ar.Seek(start);
  read(object, ar);
}

class TPostBeam : public TBeam, public IDesignCodeBeam {
  DECLARE_SERIAL(TPostBeam)
public:
  TPostBeam();
  TPostBeam(int startNode, int endNode, int refNode, int property, int releases, double angle);
  ~TPostBeam() override;
  TPostBeam(const TPostBeam&) = delete;
  TPostBeam& operator=(const TPostBeam&) = delete;

  // TBeam's data, member type, the super-beam, the linked member's id and
  // the half-section word. A record that cannot be read whole leaves the
  // beam as it was.
  void Serialize(CArchive& ar) override;
  void Update() override;
  // Code 5 turns the linked member's id into the beam; other codes end here.
  int Notify(int code, int a, std::intptr_t b) override;
  // Members of a part drawn as beams (with their super-beam mark), others
  // as a plain line.
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  int IsVisible() const override;
  virtual int IsEnabled() const;
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  void GetBoundingBox(T3DBox& box, const TTrfMatrix* transform, int flags) const override;
  int GetDistance(const T3DPoint& p, double& distance, T3DPoint* nearest, int flags) const override;
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  TEntity* SetSecondFlag(int on) override;
  TEntity* SetVisible(int on) override;

  void DrawExtra(TDoubleDC* dc, const CFemViewSetting* settings) override
  {
    DrawVerificationExtras(dc, settings);
  }
  virtual void DrawVerificationExtras(TDoubleDC* dc, const CFemViewSetting* settings);
  T3DPoint PointAt(T3DPoint& out, double x, const T3DPoint* direction) const override;
  // The turn of the local axes in (-pi, pi].
  virtual double GetRotationAngle() const;
  // The plane the vertical moment bends the section in, in section
  // coordinates (x along local axis 1, y along axis 2): the unit direction
  // along which that moment's stresses vary, towards the face sagging
  // compresses. Force checks, resisting moments, shear depths, the
  // tension bars and the strong-axis test all take it from here.
  T2DPoint GetSectionPlane() const;
  TBeamProperty* GetProperty() const override;
  int RefreshDerivedData() override { return RefreshVerification(); }
  virtual int RefreshVerification();
  int ComputeLocalAxes() override;
  int GetResultsAt(double values[6], double x) const override;
  int GetComponentAt(const TElementValue& component, double x, double& value, double& second) const override;
  int GetComponentExtremes(const TElementValue& component, int which, double& value,
                           double& position) const override;
  int ReadResults(int quantity, int* count, double* positions, double* values, double* secondValues) override;
  // Super-beam, then the current record (its 2 leaves it to the beam),
  // then the beam's own check.
  int VerifySectionAt(const std::string& component, double x, const T2DPoint& point, double& value) override;
  int VerifySectionComponentAt(const std::string& component, int which, double x, T2DPoint& point,
                               double& value) override;

  virtual int IsSuperBeamConsistent() const;
  // Becomes the member beam of the chain, with the source (one beam of the
  // chain) as its model.
  virtual int AssignSuperBeam(std::unique_ptr<TSuperBeam> superBeam, TPostBeam* source);
  // The source's axes and records (the code's, or all), the chain linked
  // to this beam. 0 without a super-beam.
  virtual int CopyFrom(TPostBeam* source, TReferenceRule* code);
  // The section of the property, within the current design code's scope.
  virtual TSection* BeginSectionScope();
  virtual int EndSectionScope();
  // 0 the whole section, 1 or 2 a half of a T section: 0 when the section
  // is not a T, and nothing changes.
  virtual int SetHalfSection(int kind);
  int GetHalfSectionKind() const { return int(unsigned(m_halfSection) >> 24); }
  int GetHalfSectionWord() const { return m_halfSection; }
  virtual TReferenceRule* GetCurrentDesignCode() const;
  // The member's rating by its design code under the current case: the
  // largest ratio of what acts to what the member resists (1 at the
  // limit). 0 when the member cannot be rated (none can here), 2 when a
  // check was left out for want of results (shears the results do not
  // give).
  virtual int GetDesignRating(double& rating)
  {
    rating = 0;
    return 0;
  }

  // The record of the code (the current one when null); null when none.
  TExtBeamData* GetExtBeamData(const TReferenceRule* code = nullptr) const;
  // Takes the record at the code's index, growing the array.
  void SetExtBeamData(int index, std::unique_ptr<TExtBeamData> data);
  int GetRecordCount() const { return int(m_records.size()); }
  TExtBeamData* GetRecord(int i) const;

  // IDesignCodeBeam.
  IBeamCodeData* GetExtBeamData(int codeIndex) override;
  int GetExtBeamDataCount() const override { return GetRecordCount(); }
  void RemoveExtBeamData(int i) override;
  IDesignCodeBeam* GetTwin() override { return GetTwinBeam(); }

  int GetMemberType() const { return m_memberType; }
  void SetMemberType(int type) { m_memberType = type; }
  int IsPillar() const { return m_memberType == kMemberPillar; }
  // +1 when axis 3 runs the member's positive way: up along the vertical
  // for a pillar, towards positive X (or the horizontal reference when
  // axis 3 is across X) for anything else.
  int GetAxisSign() const;
  // The angle between axis 3 and the vertical within (40, 50) degrees.
  bool IsInclinedNear45() const;

  // The chain this beam stands for, owned; null for a plain beam.
  TSuperBeam* GetSuperBeam() const { return m_superBeam.get(); }
  void SetSuperBeam(std::unique_ptr<TSuperBeam> superBeam);
  bool HasSuperBeam() const { return m_superBeam != nullptr; }
  const std::vector<TBeam*>* GetSuperBeamMembers() const override;
  TPostBeam* GetLinkedMember() const { return m_linkedMember; }
  void SetLinkedMember(TPostBeam* member) { m_linkedMember = member; }
  // The member beam made from this beam: same number.
  TPostBeam* GetTwinBeam() const;

  // The nodes of the member this beam stands for, start to end: its ends
  // and the inner nodes of its super-beam.
  virtual int GetMemberNodeCount() const;
  virtual TNode* GetMemberNode(int index) const;
  // Inner node 1 .. count; null otherwise.
  const SInnerMarkerNode* GetInnerNodeData(int index) const;
  // The chain beam starting at the node becomes an inner node: 1, or 0
  // when there is none or it is one already.
  int AddInnerNode(const TNode* node);

  // The member side of the concrete beams' post-processed moments.
  // Inner supports: distance of their node from the member's start and
  // the support widths.
  int GetInnerSupportCount() const;
  bool GetInnerSupport(int k, double* position, double* before, double* after) const;
  // Abscissa along this member's chain of abscissa x of one of its beams.
  double GetChainAbscissa(double x, const TBeam* beam) const;
  // The beam of the same member part joined at the end node of side 0 or
  // 1, and which of its ends touches; null when none.
  TPostBeam* GetAdjacentBeam(int side, int* touchingEnd) const;
  // A force component by id (5 "Taglio V1" .. 10 "Torsione"): upper and
  // lower value at x, and its largest (1) or smallest (0) value with its
  // abscissa. 0 when the component is unknown or has no value.
  int GetComponentAt(int component, double x, double* upper, double* lower) const;
  int GetComponentExtremes(int component, int which, double* value, double* position) const;

protected:
  // Steel beams take their end conditions from the new chain.
  virtual void RefreshEndConditions() {}

private:
  void ReadRecord(CArchive& ar);

  std::vector<std::unique_ptr<TExtBeamData>> m_records;
  int m_memberType = kMemberOther;
  std::unique_ptr<TSuperBeam> m_superBeam;
  TPostBeam* m_linkedMember = nullptr;
  // The id read from a file until code 5 resolves it; -1 none.
  int m_pendingLinkedId = -1;
  int m_halfSection = 0;
};

// The state of the beam's record for the current design code, -1 when
// the beam is not a post-processing beam or has none: the source of the
// member-state plot.
int GetPostBeamState(TBeam& beam);

// The local force component ("Taglio V1" .. "Momento M2") that a vertical
// or horizontal design component of a concrete beam stands for, with the
// sign of the turn; other components are their own.
int MapComponentToLocal(const TPostBeam& beam, int component, int* sign);
// Whether the vertical moment bends the section along its y (the depth of
// the shear pre-dimensioning), not along x.
bool IsBendingAboutStrongAxis(const TPostBeam& beam);
// The extent of the beam's section along a direction in section
// coordinates; 0 without a section outline.
double SectionDepthAlong(const TPostBeam& beam, const T2DPoint& direction);
