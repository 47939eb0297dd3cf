// The concrete beam: a post-processing beam whose section is reinforced
// concrete, with links to its concrete and reinforcing steel, two end faces
// and its stirrup groups. Bars are entities of their own that point at it.
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "femodel/FixedEdge.h"
#include "femodel/PostBeam.h"
#include "materials/Catalogue.h"
#include "rcsection/BeamServices.h"
#include "rcsection/ConcreteSectionData.h"
#include "results/PostBeamValues.h"

class THangerGroup;
class TConcrete;
class TConcreteSection;
class TExtSectionData;
class TRodDefGroup;
class TSteelRod;
class TSteelRodProperty;
class TReinforcement;
class TTrfMatrix;
class TNode;
class TConcreteBeam;
using THangerGroupList = std::vector<THangerGroup*>;

// What the projection builder asks of a member it turns into elevation
// entities.
// The transform maps drawing coordinates to the model's; the caller owns
// the entity made, null when none can be.
class IProjectionEntity {
public:
  virtual ~IProjectionEntity() = default;
  virtual TEntity* BuildProjection(const TTrfMatrix* transform, TNode* node) = 0;
  virtual TNode* GetEndNode(int end) const = 0;
};

// Makes a beam's elevation entities; the drawing library, above this one,
// installs it. Without it a beam makes none.
class IBeamProjector {
public:
  virtual ~IBeamProjector() = default;
  // The member cut by the drawing plane or seen from the side.
  virtual TEntity* BuildProjection(TConcreteBeam& beam, const TTrfMatrix* transform, TNode* node) = 0;
  // The beam's own elevation.
  virtual TEntity* CreateProjectBeam(TConcreteBeam& beam, const TTrfMatrix* transform) = 0;
};
void SetBeamProjector(IBeamProjector* projector);
IBeamProjector* GetBeamProjector();

// One end face: where the concrete ends at a node and how far the supports
// reach into it.
struct SEndZone {
  T3DPoint Origin;
  double Setback = 0.0;
  T3DPoint FaceAxis1;
  T3DPoint FaceAxis2;
  double DefaultOffset = 0.03;
  double SupportOffset = 0.0;
  double SupportLength = 0.0;
  double RedistributionShare = 0.0;
};

// Support lengths are in files from 2005-09-16; stirrup ranges relative to
// the beam length from 2005-02-16.
constexpr int kSupportLengthAfter = 0x050915;
constexpr int kRelativeGroupRangesFrom = 0x050215;

class TConcreteBeam : public TPostBeam,
                      public TCatalogueManager,
                      public IProjectionEntity,
                      public IFixedEdgeBeam,
                      public IConcreteBeam,
                      public IConcreteSectionBeam,
                      public IConcreteCheckBeam {
  DECLARE_SERIAL(TConcreteBeam)
public:
  TConcreteBeam();
  ~TConcreteBeam() override;

  // The beam's part, catalogue indices, faces, offset, then its stirrup
  // lists. A damaged beam is refused whole: nothing of it is kept.
  void Serialize(CArchive& ar) override;
  void Update() override {}
  int Notify(int code, int a, std::intptr_t b) override;
  // "Pilastro %d" image 5 for a pillar, else "Trave %d" image 4.
  int InsertIntoTree(ITreeControl* tree, TTreeItem parent) override;
  // Squares both faces on the new axes.
  int ComputeLocalAxes() override;

  // Catalogue link: 0 concrete, 1 reinforcing steel.
  int& GetSelectionRef(int catalogue) override;
  const std::vector<CElementCatalogue*>& GetCatalogues() const override;
  const std::vector<const CRuntimeClass*>& GetElementClasses() const override;
  TParameter* GetLinkOwner() override { return this; }
  int OnSelectionChanged(int) override { return 1; }

  // IProjectionEntity, through the installed projector.
  TEntity* BuildProjection(const TTrfMatrix* transform, TNode* node) override;
  TEntity* CreateProjectBeam(const TTrfMatrix* transform);
  TNode* GetEndNode(int end) const override { return TBeam::GetEndNode(end); }

  // Fixed edges call back here.
  TParameter* GetEdgeLinkHolder() override { return this; }
  void GetFixedEdgeGeometry(TFixedEdge* edge, const TTrfMatrix& camera) override;
  void UpdateFixedEdgeGeometry(TPart* part) override { RebuildFixedEdges(part); }

  // The catalogue elements at an index (-1: the stored one), or null.
  TConcrete* GetConcrete(int index = -1);
  TReinforcement* GetReinforcement(int index = -1);
  // Re-attaches the beam and its groups to their catalogue elements.
  int RelinkCatalogues();
  // The base copy, then the catalogue links and the faces of the chain's
  // first and last beams. 0 when the base copy fails (no super-beam) or
  // the source is no concrete beam.
  int CopyFrom(TPostBeam* source, TReferenceRule* code) override;

  SEndZone& GetEndZone(int end) { return m_zones[end ? 1 : 0]; }
  const SEndZone& GetEndZone(int end) const { return m_zones[end ? 1 : 0]; }
  const T2DPoint& GetGeometricOffset() const { return m_geometricOffset; }
  std::vector<std::unique_ptr<THangerGroupList>>& GetHangerGroupLists() { return m_lists; }
  const std::vector<std::unique_ptr<THangerGroupList>>& GetHangerGroupLists() const { return m_lists; }
  // Appends a group to list `list` (made when missing); the beam owns it.
  THangerGroup* AddHangerGroup(int list, std::unique_ptr<THangerGroup> group);
  double GetReductionAngle() const override { return m_reductionAngle; }
  // Stores the angle (here and on the concrete beams of its super-beam);
  // true when it lies in (pi/4, pi/2].
  bool SetReductionAngle(double angle);
  // Code 1: the beam's verification results are reset (concrete records
  // never ask for the connected beams).
  void NotifyConnectedBeams(int code);
  int QueryDefault() const { return 1; }

  // Reinforcement at an abscissa. Groups of any list covering x (the last
  // of a list also at its end); true when any.
  bool FindHangerGroupsAt(double x, std::vector<THangerGroup*>& out) const;
  // The stirrup stations of the first list: its start, then each group's
  // end, or with `split` the pair end -/+ 0.00001 but for the last group.
  int GetHangerGroupBounds(std::vector<double>& out, bool split) const;
  // The section's stirrups rebuilt from the groups covering x: true when
  // any does; false without a concrete section.
  bool PrepareSectionStirrupsAt(double x);
  // Bit 0: the linked bars are unlinked and removed from their parts.
  // Bit 1: the stirrup groups are dropped (and deleted). The records'
  // verification states go back to 0; their count.
  int RemoveReinforcement(int flags, TCommandJournal* journal);
  // Gives the selected groups (ascending indices) of list k the length,
  // moving their neighbours; false when refused.
  bool SetHangerGroupLength(int list, double length, const std::vector<unsigned>& selected);

  // Longitudinal bars at an abscissa. The section's bar records at x
  // (only pieces that count for the section with `sectionOnly`, hook
  // pieces with `withHooks`); false without section or links.
  bool GetRodPositionsAt(double x, bool sectionOnly, bool withHooks);
  // Abscissas where the bar layout changes (with `split` inner ones as a
  // pair either side); 0 without section or links.
  int CollectRodBreakPoints(std::vector<double>& out, bool split);
  // Bar numbers of a layout's row already taken between two relative
  // abscissas, or in the way there; true when none.
  bool GetRodPositionsInRange(double a, double b, TSteelRodProperty* layout, int sideCode, int diameter,
                              std::vector<unsigned>& out);
  // One group of placed bars per rod at x (the caller owns them).
  bool BuildRodDefGroupsAt(double x, std::vector<TRodDefGroup*>& out);
  // The linked bars not yet in the list, appended; non-zero with links.
  int CollectRods(std::vector<TSteelRod*>& out);
  // The bar through the section point at z, and its index; or null.
  TSteelRod* FindRodAtPoint(double z, const T2DPoint& point, int& index);

  // The concrete section, or null.
  TConcreteSection* GetConcreteSection() const;
  // How the section's sides show on this beam; the side the logical one
  // becomes.
  SSectionSideMap GetSectionSideMap() const;
  int MapSectionSide(int side) const { return GetSectionSideMap().MapSide(side); }
  // The frame of the start face: origin, face axes, z along the beam.
  T3DFrame GetStartFaceFrame() const;

  // End faces and support geometry.
  int UpdateEndZoneOrigins();
  T3DPoint GetOffsetVector() const;
  void ComputeAxisFrame(T3DPoint& axis1, T3DPoint& axis2, T3DPoint& direction) const;
  int ToLocalFrame(const T3DPoint& point, T3DPoint& local, double& relative) const;
  void SetGeometricOffset(const T2DPoint& offset);
  void GetEndZoneAngles(int end, double& setback, double& angle1, double& angle2) const;
  int SetEndZoneAngles(int end, double setback, double angle1, double angle2);
  int ApplyDefaultSupportOffsets();
  int ComputeSupportLengths(bool setOffsets, bool pillarsOnly);
  int TrimBeamEndsAtNode(TNode* node);
  void RemoveFixedEdges(TPart* part);
  int RebuildFixedEdges(TPart* part);
  int ApplyEdgeTransform(TFixedEdge* edge, const TTrfMatrix& transform);

  // What the post-processed moments read of the beam (IConcreteBeam).
  IConcreteBeam* GetLinkedMember() override;
  double GetLength() const override { return TBeam::GetLength(); }
  double GetEndWidth(int end) const override;
  double GetEndPercentage(int end) const override { return GetEndZone(end).RedistributionShare; }
  double GetRotationAngle() const override { return TPostBeam::GetRotationAngle(); }
  double GetSectionHeight(double angle) const override;
  double GetPlaneDepth() const override;
  double GetCover() const override;
  int AcceptsRedistribution() override;
  bool HasSuperBeam() const override { return TPostBeam::HasSuperBeam(); }
  int GetInnerSupportCount() const override { return TPostBeam::GetInnerSupportCount(); }
  bool GetInnerSupport(int k, double* position, double* before, double* after) const override
  {
    return TPostBeam::GetInnerSupport(k, position, before, after);
  }
  double GetChainAbscissa(double x, const IConcreteBeam* beam) const override;
  IConcreteBeam* GetAdjacentBeam(int side, int* touchingEnd) override;
  int GetComponentAt(int component, double x, double* upper, double* lower) override
  {
    return TPostBeam::GetComponentAt(component, x, upper, lower);
  }
  int GetComponentExtremes(int component, int which, double* value, double* position) override
  {
    return TPostBeam::GetComponentExtremes(component, which, value, position);
  }

  // What the section's row, cover and check queries read of the beam.
  int GetMemberType() const override { return TPostBeam::GetMemberType(); }
  double GetRollAngle() const override { return TBeam::GetRollAngle(); }
  int GetAxisSign() const override { return TPostBeam::GetAxisSign(); }
  double GetBucklingLength(int axis) const override { return TBeam::GetBucklingLength(axis); }
  bool IsBendingAboutStrongAxis() const override;
  void* GetDesignData() override;
  int GetConcreteIndex() const override { return m_concreteIndex; }
  int GetReinforcementIndex() const override { return m_reinforcementIndex; }
  // The turn the section's cuts are drawn with: the section's roll about
  // the beam axis, for a beam to the quarter turn its design plane and its
  // bars' sides take, so that the face sagging compresses is drawn on top
  // whichever way the solver turned the beam.
  double GetSectionAngle() const override;
  T2DPoint GetSectionPlane() const override { return TPostBeam::GetSectionPlane(); }
  // The sign of the vertical moment (sagging positive) where the section
  // was last laid out; 0 when it takes both signs there or no forces can
  // be read.
  int GetBendingSign() const override;
  // The local component a vertical one stands for, with the sign of the turn.
  int MapComponentToLocal(int component, int* sign) const;

  // Forces through the super-beam and the design-code components.
  using TPostBeam::GetComponentAt;
  using TPostBeam::GetComponentExtremes;
  int GetComponentAt(const TElementValue& component, double x, double& value, double& second) const override;
  int GetComponentExtremes(const TElementValue& component, int which, double& value,
                           double& position) const override;
  int GetEnvelopeValuesAt(double x, std::vector<std::array<double, 6>>& values) const override;
  // "Momento Vert." of a beam carries the reduced moment in its column.
  int GetCombinationValues(const TElementValue& component, double x,
                           std::array<double, 6> out[4]) const override;
  // The force record of the current envelope that the section's checker
  // finds hardest at x, copied to out when given: 0, 1 when the current
  // case is no envelope, 256 without a section.
  int FindGoverningForcesAt(double x, double* out);
  // Whether the section is rolled off a quarter turn about the beam axis:
  // its design plane is then the nearer local plane, and the forces bend
  // it across that plane as well.
  bool IsRolledOffQuarterTurn() const;
  // Where the shown records at x bend the section across its design plane
  // too, the moments of the plane (sagging positive, hogging negative)
  // that read each side's rating with both moments: the largest moment of
  // the plane among the records bending the beam that way over the
  // hardest rating among them (0 where only moments across act and fail
  // the section); a side no record bends is left as it was. False, and
  // nothing changed, where no record bends the section across its plane,
  // and for a pillar.
  bool GetResistanceWithBothMomentsAt(TExtSectionData& checker, double x, double& sagging, double& hogging);
  // The same for shear: the resistances of the plane (positive and
  // negative) that read each side's rating with both shears, each against
  // its own plane's resistance, (V / VRd)^2 + (V' / VRd')^2 under the root.
  bool GetShearResistanceWithBothShearsAt(TExtSectionData& checker, double x, double& positive,
                                          double& negative);
  // The largest rating of the shown records at x with the section's
  // checker: both moments together, both shears; -1 without records.
  double RateSectionAt(TExtSectionData& checker, double x);
  // Where the member is rated along its length: even steps, the bars' and
  // stirrups' changes and where the forces peak, between the supports'
  // calculation limits.
  std::vector<double> GetDesignStations();
  // The member's rating under the current case: the largest over its
  // stations; 0 without section, checker or forces.
  int GetDesignRating(double& rating) override;
  // Writes to the output, once for the beam, what its checks take for
  // granted: a rolled section checked with both moments together, an
  // L-shaped beam restrained in the plane and free across it, an angle
  // free.
  void StateDesignAssumptions();
  // One such statement (the bits of the beam's statements), once.
  void StateDesignAssumption(int which);

  std::int32_t m_concreteIndex = 0;
  std::int32_t m_reinforcementIndex = 0;

private:
  void ReadRecord(CArchive& ar);
  // What the section check reads of the beam's record for the current code.
  struct SCheckData : IBeamDesignData {
    TConcreteBeam* beam = nullptr;
    void ConfigureSolver(TSectionSolver& solver) override;
  };
  SCheckData m_checkData;
  // The start and end points of the beam.
  void GetEnds(T3DPoint& p0, T3DPoint& p1) const;
  // Which end of this beam lies at the node: 0, 1, or -1.
  int EndAt(const TNode* node) const;
  void DeleteGroups();

  SEndZone m_zones[2];
  T2DPoint m_geometricOffset;
  std::vector<std::unique_ptr<THangerGroupList>> m_lists;
  double m_reductionAngle;
  // The extent of the section's outline along a unit direction.
  double DepthAlong(const T2DPoint& direction) const;
  // Where the section was last laid out (bars or stirrups): the checks
  // that follow read the forces there.
  double m_sectionAbscissa = std::numeric_limits<double>::quiet_NaN();
  // The statements already written for the beam.
  int m_assumptionsStated = 0;
};

// The current design code of the program's model, or null without a
// post-processing model or with an index outside its codes.
TReferenceRule* GetModelReferenceRule();

// Puts the beam and bar classes into their class manager places and hands
// the result components the concrete beams behind drawn beams.
void RegisterConcreteBeamClasses();

// The resistance diagrams along a beam: the resisting moments at the bar
// stations and the shear resistances at the stirrup stations, through the
// section's current checker.
int ResistingMomentValues(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings);
int ResistingMomentRange(TBeamValue* c, TBeam& beam, double* max, double* min);
int ShearResistanceValues(TBeamValue* c, TBeam& beam, int* count, const CFemViewSetting& settings);
int ShearResistanceRange(TBeamValue* c, TBeam& beam, double* max, double* min);
// "Mom.Res." (24) and "Taglio Res." (25), once at start-up.
void RegisterResistanceComponents();
// The reduced vertical moment component, made as the components of its
// kind are.
TBeamValue_BMRid* RegisterBeamValueBMRid(int parent, const char* name, int code, int colour, int quantity,
                                         int flags);
