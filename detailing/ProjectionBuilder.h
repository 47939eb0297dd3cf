// Turns the structural line of a concrete beam (a beam line or a pillar
// line) into its construction drawing: the project beams and nodes of one
// new project part, drawn in the vertical plane through the line, with the
// blocks and dimension styles the drawing needs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "detailing/PillarPoser.h"
#include "detailing/RodPoser.h"
#include "graphics/TrfMatrix.h"

class CConcreteViewSetting;
class TConcreteBeam;
class TConcreteProjectPart;
class TDoubleDC;
class TDrawData;
class TEntity;
class TPart;
class TPosConcreteSection;
class TProjectBeam;
class TProjectNode;
struct T3DPoint;

class TProjectionBuilder {
public:
  TProjectionBuilder();
  virtual ~TProjectionBuilder();
  TProjectionBuilder(const TProjectionBuilder&) = delete;
  TProjectionBuilder& operator=(const TProjectionBuilder&) = delete;
  virtual void OnIdle() {}

  // Keeps the setting; defines the blocks, "STANDARD" and the five
  // dimension styles on the data, then lets the setting colour them.
  int SetupDrawing(CConcreteViewSetting* setting, TDrawData* data);
  static void DefineBlocks(TDrawData* data);
  void DefineDimensionStyles(TDrawData* data) const;

  // The drawing of the part owning the entity. 0, with a message and the
  // builder reset, without a current document, a part or a view setting.
  int Build(TEntity* entity, TDoubleDC* dc, int activate);
  // Discards the previous drawing with its posers and cuts.
  void Reset();

  // The model-to-drawing frame of the line through the beam.
  void ComputeTransform(const TConcreteBeam& beam);
  // A pillar's plan angle (radians, (-pi, pi]) turned to within a quarter
  // of the drawing's X axis; false for a multiple of a quarter (X kept).
  static bool PillarTurnAngle(double planAngle, double& turn);
  // The angle from global X to the pillar's local axis 2 about the vertical.
  static double GetPlanAngle(const TConcreteBeam& beam, const T3DPoint& vertical);

  void CreateProjectBeams();
  // The members of other lines that meet the drawn ones at their nodes,
  // cut or seen from the side and trimmed there: 0 when no node is found.
  int CreateCrossingProjections();
  void PlaceProjectNodes();
  // The plan rods of the line's bars and a stirrup set per stirrup group.
  void CreatePlaneRods();
  void CreatePlaneHangers();
  // The cuts of the section positions of the drawn members. A pillar line
  // without any gets one at mid-height of every pillar, once: a line whose
  // new positions still give no cut is not given more.
  void CreateSectionPositions();
  // The stirrup rows below the deepest member.
  void PlaceHangers(TDoubleDC* dc);
  // The bar layout; with retry a layout that overflows its zones is made
  // again once with wider zones.
  void PlaceRods(TDoubleDC* dc, int retry);
  // How far the drawn bars overflow their zones: 0 without a layout.
  double MeasureRodOverflow(TDoubleDC* dc) const;
  void PlacePosRods(TDoubleDC* dc);
  // With the zone bands shown, lays out the beams' zone-diagram areas
  // (advancing the band height) and lets them go.
  void DrawProjectBeams(TDoubleDC* dc);
  // The beams' and the drawing's rectangles, and the title above the
  // bubbles.
  void ComputeExtentsAndTitle(TDoubleDC* dc);
  // The section cuts, lettered along each beam in turn: beside a pillar
  // line in the columns of the pillar poser, else stacked downwards right
  // of the beams. The view setting's section rectangle then holds them.
  void PlaceSections(TDoubleDC* dc);

  const std::vector<TProjectBeam*>& GetBeams() const { return Beams; }
  const std::vector<TProjectNode*>& GetNodes() const { return Nodes; }
  const TTrfMatrix& GetTransform() const { return Transform; }
  TConcreteProjectPart* GetProjectPart() const { return ProjectPart; }
  TSteelRodPoser* GetRodPoser() const { return RodPoser.get(); }
  TPosRodPoser* GetPosRodPoser() const { return PosRodPoser.get(); }
  const std::vector<TPosConcreteSection*>& GetSections() const { return Sections; }
  TPillarSectionPoser* GetPillarSectionPoser() const { return PillarSectionPoser.get(); }
  CConcreteViewSetting* GetViewSetting() const { return ViewSetting; }
  TPart* GetPart() const { return Part; }

private:
  std::vector<TProjectBeam*> Beams;
  std::vector<TProjectNode*> Nodes;
  // Owned by the project part.
  std::vector<TPosConcreteSection*> Sections;
  CConcreteViewSetting* ViewSetting = nullptr;
  TTrfMatrix Transform;
  TPart* Part = nullptr;
  TConcreteProjectPart* ProjectPart = nullptr;
  std::unique_ptr<TSteelRodPoser> RodPoser;
  std::unique_ptr<TPosRodPoser> PosRodPoser;
  std::unique_ptr<TPillarSectionPoser> PillarSectionPoser;
};

// Every distinct rod linked from the part's concrete beams; whether any.
class TSteelRod;
class THangerGroup;
bool CollectPartRods(TPart* part, std::vector<TSteelRod*>& rods);
// Every stirrup group of the part's concrete beams; whether any.
bool CollectPartHangerGroups(TPart* part, std::vector<THangerGroup*>& groups);
