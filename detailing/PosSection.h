// Where a cross-section of a designed concrete beam or pillar is drawn: the
// member and a relative abscissa along it. A persistent entity of the
// member's part; every build of a construction drawing makes a section cut
// of it on the member's project beam.
#pragma once

#include <cstdint>

#include "detailing/PosedSection.h"
#include "foundation/Entity.h"
#include "rcsection/SectionCutMarker.h"

class TConcreteBeam;
class TProjectBeam;
class CConcreteViewSetting;

class TPosSection : public TEntity, public IBarPositionDrawing, public IPosedSection {
  DECLARE_SERIAL(TPosSection)
public:
  TPosSection() = default;

  // The entity part, the member's identifier and the abscissa. Reading
  // refuses an abscissa that is not a number within [0, 1], leaving the
  // position as it was.
  void Serialize(CArchive& ar) override;
  void Update() override {}
  // 5 (loading finished) links the member stored by its identifier; an
  // identifier the document does not know leaves the position unlinked.
  int Notify(int code, int a, std::intptr_t b) override;
  // The concrete beams drop their links to the position: 1.
  int SaveLinks(TCommandJournal* journal) override;
  int LoadLinks(TCommandJournal*) override { return 0; }

  virtual TProjectBeam* GetProjectBeam(const TPart* part);
  // A cut of this position on the project beam (the caller owns it). The
  // position keeps a link to it while it lives.
  virtual TPosConcreteSection* CreateSectionCut(TProjectBeam* beam, const CConcreteViewSetting* settings);
  // The latest cut made here that still lives; null when none.
  TPosConcreteSection* GetSectionCut() const;

  // The layout of that cut on the sheet: the ends of its mark, its drawing
  // place and what it draws there. Without a cut: no points, and nothing
  // measured.
  T2DPoint GetMarkerPoint(int index) const override;
  T2DPoint GetDrawPosition() const override;
  void SetDrawPosition(const T2DPoint& p) override;
  bool MeasureSectionCut(TDoubleDC* dc, T2DRect& extent, const CConcreteViewSetting* settings) override;

  // What the cut reads of its member.
  TEntity* GetEntity() override { return this; }
  TConcreteSection* GetSection() override;
  int GetRodPositionsAt(double abscissa, int mode) override;
  double GetMemberSectionAngle() override;
  bool IsMemberPillar() override;

  // Links the position from the member (with its back-link).
  void SetMember(TConcreteBeam* member);
  TConcreteBeam* GetMember() const { return Member; }
  // The identifier read from a file until it is resolved; -1 when none.
  int GetStoredMemberId() const { return StoredMemberId; }
  double GetRelativeAbscissa() const { return RelativeAbscissa; }
  void SetRelativeAbscissa(double x) { RelativeAbscissa = x; }

private:
  TConcreteBeam* Member = nullptr;
  int StoredMemberId = -1;
  double RelativeAbscissa = 0.0;
  // What the cuts made here read while they live.
  SSectionMarkSettings MarkSettings;
};

// The extent of the cut section drawn at its drawing place: measured on a
// measuring context over `dc` (in its world, without the drawing origin),
// estimated without one. False when the cut draws nothing.
bool MeasureDrawnCut(const TPosConcreteSection& cut, TDoubleDC* dc, T2DRect& extent);

// Position 10 of the material classes' manager takes the section position.
void RegisterPosSectionClass();
