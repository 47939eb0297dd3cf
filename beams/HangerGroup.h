// A stirrup group: a run of equal stirrups over a stretch of a concrete
// beam, with the stirrup property it uses from the catalogue of the beam's
// section type. The beam owns its groups and writes them in its own file
// part; each group points back at its beam.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Entity.h"
#include "materials/Catalogue.h"
#include "rcsection/BeamServices.h"

class TConcreteBeam;
class TPart;
class TSteelHangerProperty;
class THangerGroup;
using THangerGroupList = std::vector<THangerGroup*>;

// Layout flags (bits 16-31 of the group flags).
enum : unsigned {
  hlAnchored = 1,   // laid out from the ends with the offsets, else centred
  hlFromStart = 2,  // a series from the group's start
  hlFromEnd = 4,    // a series from the group's end
  hlAddSupport = 8, // first and last groups of a list step past the supports
};

// Beyond this many stirrups a group is taken as damaged: no abscissas.
constexpr int kMaxStirrupsInGroup = 100000;

class THangerGroup : public TEntity, public TCatalogueManager, public IStirrupGroup {
  DECLARE_SERIAL(THangerGroup)
public:
  THangerGroup();
  ~THangerGroup() override = default;

  // The entity part, then the group's own fields. A stored spacing or
  // offset that is not a finite number, or a negative spacing, refuses
  // the record and leaves the group as it was.
  void Serialize(CArchive& ar) override;
  void Update() override {}
  // Catalogue link first; 5 resolves the stored owner number, 3 tells the
  // owner's connected beams; then the entity's own step.
  int Notify(int code, int a, std::intptr_t b) override;
  // Every concrete beam linked to the group drops its link.
  int SaveLinks(TCommandJournal* journal) override;
  int LoadLinks(TCommandJournal*) override { return 1; }

  // Catalogue link: 21 numbers, one per section type, all on HangerIndex.
  int& GetSelectionRef(int catalogue) override;
  const std::vector<CElementCatalogue*>& GetCatalogues() const override;
  const std::vector<const CRuntimeClass*>& GetElementClasses() const override;
  TParameter* GetLinkOwner() override { return this; }
  int OnSelectionChanged(int) override { return 1; }

  // What the section checks read of the group.
  std::int16_t GetGroupCode() const override { return m_diameter; }
  double GetGroupValue() const override { return m_spacing; }
  int GetCatalogueIndex() const override { return m_hangerIndex; }
  double GetShearAreaPerLength(int direction) const override { return GetAreaPerLength(direction, false); }
  THangerScheduleGroup GetScheduleGroup() const override;

  void SetRange(double relStart, double relEnd);
  double GetRelativeStart() const { return m_relStart; }
  double GetRelativeEnd() const { return m_relEnd; }
  // Owner length times the relative ends; 0 without an owner.
  double GetStartAbscissa() const;
  double GetEndAbscissa() const;

  int GetListIndex() const { return m_groupFlags & 0xFF; }
  void SetListIndex(int i) { m_groupFlags = (m_groupFlags & ~0xFF) | (i & 0xFF); }
  int GetSecondaryIndex() const { return (m_groupFlags >> 8) & 0xFF; }
  void SetSecondaryIndex(int i) { m_groupFlags = (m_groupFlags & ~0xFF00) | ((i & 0xFF) << 8); }
  unsigned GetLayoutFlags() const { return static_cast<std::uint32_t>(m_groupFlags) >> 16; }
  void SetLayoutFlags(unsigned f)
  {
    m_groupFlags = static_cast<std::int32_t>((static_cast<std::uint32_t>(m_groupFlags) & 0xFFFF) | (f << 16));
  }
  std::int32_t GetGroupFlags() const { return m_groupFlags; }
  // The owner's list at the group's list index, or null.
  THangerGroupList* GetOwnerList() const;

  bool IsEmpty() const { return m_diameter == 0 && m_spacing == 0; }
  void Reset();
  // The region type of the owner's section; -1 without owner or region.
  int GetSectionTypeCode() const;
  TSteelHangerProperty* GetHangerProperty() const;
  // Steel per unit length (m²/m) and of one stirrup's legs (m²).
  double GetAreaPerLength(int direction, bool capAtOne) const;
  double GetLegArea(int direction, bool capAtTwo) const;
  // Where the stirrups stand, from the beam's start; true when any do.
  bool ComputeStirrupAbscissas(std::vector<double>& out) const;
  // The plan stirrup set that draws the group in a drawing part, through
  // the finder the plan drawings install; null without one.
  TEntity* FindPlaneHanger(TPart* part) const;

  // A copy owned by `beam` (the caller owns the object).
  THangerGroup* CreateCopyFor(TConcreteBeam* beam) const;
  // `text`, or the next mark that no group of the list bears.
  static std::string MakeUniqueName(const std::string& text, const THangerGroupList& list);

  TConcreteBeam* GetOwnerBeam() const { return m_ownerBeam; }
  void SetOwnerBeam(TConcreteBeam* beam)
  {
    m_ownerBeam = beam;
    m_pendingOwner = -1;
  }
  // The owner number read from a file, until resolved (-1 when none).
  int GetPendingOwnerNumber() const { return m_pendingOwner; }
  // The stored number resolved: a concrete beam of the document's entity
  // map, else `fallback` when it bears that number; never the number itself.
  void ResolveOwner(TConcreteBeam* fallback);

  std::int32_t m_hangerIndex = -1;
  std::int16_t m_diameter = 0;
  double m_spacing = 0.0;
  double m_startOffset = 0.0;
  double m_endOffset = 0.0;

private:
  TConcreteBeam* m_ownerBeam = nullptr;
  int m_pendingOwner = -1;
  double m_relStart = 0.0;
  double m_relEnd = 1.0;
  std::int32_t m_groupFlags = 0;
};

// How a group's plan stirrup set is found: the plan drawings install it.
using TPlaneHangerFinder = TEntity* (*)(const THangerGroup& group, TPart* part);
void SetPlaneHangerFinder(TPlaneHangerFinder finder);

// A plain stirrup definition: diameter, spacing and the property by section
// type and index.
struct SHangerDef {
  std::int32_t m_stored = 0;
  std::int16_t m_diameter = 0;
  double m_spacing = 0.0;
  std::int32_t m_catalogue = -1;
  std::int32_t m_index = -1;

  // The five members in order, no version.
  void Serialize(CArchive& ar);
  TSteelHangerProperty* GetHangerProperty() const;
  double GetAreaPerLength(int direction, bool capAtOne) const;
  double GetLegArea(int direction, bool capAtTwo) const;
};

// The file version of the beam classes' manager in the file being read.
int BeamFileVersion();
// A stored double that must be a number: bad data otherwise.
double ReadFiniteValue(CArchive& ar, const char* what);
// Three such doubles; and the point written as three doubles.
T3DPoint ReadFinitePoint(CArchive& ar, const char* what);
void WritePoint(CArchive& ar, const T3DPoint& p);
// A stored int32 count of records of at least `bytesEach` bytes: bad data
// when negative or beyond the bytes left.
std::int32_t ReadRecordCount(CArchive& ar, size_t bytesEach, const char* what);
// The region type of the beam's section; -1 without beam or region.
int SectionTypeCodeOf(const TConcreteBeam* beam);
// Every concrete beam among the holder's back-links drops its link to it;
// false when it has no back-links.
bool UnlinkFromConcreteBeams(TParameter& holder);
