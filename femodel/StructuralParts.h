// The parts of a frame model as the engineer sees it: material parts
// holding the post-processing beams of one material, storeys, the group of
// pillar lines, and members (beams and pillars made of collinear elements).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Part.h"

class TPostBeam;
struct T3DFrame;
class TTrfMatrix;

// Part kinds (the tree image of each class).
enum : int {
  kFramePartKind = 6,
  kBeamPartKind = 7,
  kPillarPartKind = 8,
  kPillarsPartKind = 10,
};

// Part flags of the finite-element parts.
enum : int {
  pfFemPart = 0x10000,
  pfMarked = 0x200,
};

// Material kinds.
enum : int {
  kMaterialNone = -1,
  kMaterialSteel = 0,
  kMaterialConcrete = 1,
  kMaterialTimber = 2,
};

// File versions (class manager 4) from which the marker word and the
// settings object are stored.
constexpr int kMarkerWordFrom = 0x041110;
constexpr int kPartSettingFrom = 0x050216;
// The settings object's class: TConcretePartSetting at this position of
// manager 4.
constexpr int kPartSettingPosition = 47;

// The storey tolerance: half a metre in internal lengths.
double GetLevelTolerance();

// The post-processing beams among a part's entities, in list order.
void CollectBeams(TPart& part, std::vector<TPostBeam*>& beams);

// The post-processing beams of one material, before and after grouping.
class TMaterialFemPart : public TPart {
  DECLARE_SERIAL(TMaterialFemPart)
public:
  TMaterialFemPart() = default;
  TMaterialFemPart(const std::string& name, int id, int kind);

  void Serialize(CArchive& ar) override;
  virtual int GetMaterialKind() const { return kMaterialNone; }

  int GetMarkerWord() const { return m_marker; }

  // Member grouping (see MemberGrouping.cpp).
  int ClassifyPartBeams();
  // Appends the elements that continue `beam` on either side (not
  // `previous`), marking each: whether it added one.
  int ChainMember(std::vector<TPostBeam*>& list, TPostBeam* beam, TPostBeam* previous, int pillar);
  int GroupMembers();
  int GroupPillarLines();
  int GroupStoreys();

private:
  int m_marker = 0;
};

// The base of the storeys, pillar groups and members: a material kind and
// an optional settings object.
class TPostFemPart : public TPart {
  DECLARE_SERIAL(TPostFemPart)
public:
  TPostFemPart();
  TPostFemPart(int material, const std::string& name, int id, int kind);
  ~TPostFemPart() override;

  void Serialize(CArchive& ar) override;
  // Told after entities were moved in: 0, or what the order of a member says.
  virtual int Rearrange(int) { return 0; }
  TPart* OnEntityMoved(int code) override;

  int GetMaterialKind() const { return m_material; }
  // Only a part without a kind takes one: 1, else 0.
  int SetMaterialKind(int kind);
  CObject* GetPartSetting() const { return m_setting.get(); }
  void SetPartSetting(std::unique_ptr<CObject> setting);

private:
  int m_material = kMaterialNone;
  std::unique_ptr<CObject> m_setting;
};

// A storey: the beam members lying within one level band.
class TFramePart : public TPostFemPart {
  DECLARE_SERIAL(TFramePart)
public:
  // No level yet: the band starts at (largest double, largest double).
  TFramePart();
  TFramePart(int material, const std::string& name, int id);

  void Serialize(CArchive& ar) override;
  int CanAcceptSubPart(TPart* part) override;
  int CanAcceptEntity(TEntity* entity) override;

  double GetLowestLevel() const { return m_lowest; }
  double GetHighestLevel() const { return m_highest; }
  bool HasLevel() const;
  // The band from the beam members again.
  void RecomputeLevels();
  // The storey's plan frame: origin at the lowest corner of its beams in
  // the plane across the vertical, X and Y in that plane.
  void GetPlanFrame(TTrfMatrix& frame);

private:
  // Takes (z1, z2) into the band when it stays within the tolerance.
  int AcceptLevels(double z1, double z2);

  double m_lowest;
  double m_highest;
};

// "Pilastrate": every pillar member of a material part.
class TPillarsPart : public TPostFemPart {
  DECLARE_SERIAL(TPillarsPart)
public:
  TPillarsPart() = default;
  TPillarsPart(int material, const std::string& name, int id);

  int CanAcceptSubPart(TPart* part) override;
  int CanAcceptEntity(TEntity* entity) override;
};

// A member: an ordered chain of elements, with the names of its nodes.
class TLinearPart : public TPostFemPart {
  DECLARE_SERIAL(TLinearPart)
public:
  TLinearPart() = default;
  TLinearPart(int material, const std::string& name, int id, int kind);

  void Serialize(CArchive& ar) override;

  const std::string& GetLabel() const { return m_label; }
  void SetLabel(const std::string& label) { m_label = label; }
  const std::vector<std::string>& GetNodeNames() const { return m_nodeNames; }

  int GetBeamCount();
  // Position in the entity list, every entity counted; -1 when absent.
  int GetBeamIndex(const TEntity* beam);
  // The member abscissa of x on the beam: 1, or 0 with out untouched (a
  // null beam, an x off the beam, a beam not in the member). An x within a
  // relative 1e-9 of the beam's ends counts as on it, clamped to them.
  int GetAbscissa(const TPostBeam* beam, double x, double& out);
  // The first beam reaching the member abscissa a (within a relative 1e-9
  // of the total length), and x on it, at most its length: 1, else 0.
  int FindBeamAt(double a, TPostBeam*& beam, double& x);
  // The band of the member's end points along the vertical: 1 when it is
  // narrower than one metre.
  int GetLevelRange(double& lowest, double& highest);
  // Nodes are counted along the member, each joint using two numbers, so
  // that stored names keep their nodes: -1 for a node not on the member.
  int GetNodeIndex(const TEntity* node);
  int GetNodeName(const TEntity* node, std::string& name);
  int SetNodeName(const TEntity* node, const std::string& name);
  // Another member of the same class with as many entities.
  int IsSimilar(TPart* part);

protected:
  // A post-beam of the member's kind that continues it.
  int AcceptsElement(TEntity* entity, bool pillar);
  // Whether the candidate touches a beam of the member and continues it.
  int CanChainIntoMember(TPostBeam* candidate);
  // Only material parts whose whole sub-tree this member accepts.
  int AcceptsMaterialTree(TPart* part);

private:
  std::string m_label;
  std::vector<std::string> m_nodeNames;
};

class TBeamPart : public TLinearPart {
  DECLARE_SERIAL(TBeamPart)
public:
  TBeamPart() = default;
  TBeamPart(int material, const std::string& name, int id);

  int CanAcceptSubPart(TPart* part) override;
  int CanAcceptEntity(TEntity* entity) override;
  int Rearrange(int) override;
};

class TPillarPart : public TLinearPart {
  DECLARE_SERIAL(TPillarPart)
public:
  TPillarPart() = default;
  TPillarPart(int material, const std::string& name, int id);

  int CanAcceptSubPart(TPart* part) override;
  int CanAcceptEntity(TEntity* entity) override;
  int Rearrange(int) override;
};

// Puts the part classes into class manager 4 at their positions.
void RegisterStructuralPartClasses();
