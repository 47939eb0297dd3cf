// The section mark on a plan drawing: a short line across a beam with two
// arrows and the section's letter at both ends, placed at a fraction of the
// beam's length, and the cut section drawn at its place on the sheet with
// the row of its stirrup schedules and its title.
#pragma once

#include "foundation/Entity.h"
#include "foundation/GeometryTypes.h"
#include "rcsection/SectionCutBeam.h"
#include "materials/HangerDrawContext.h"

#include <cstdint>
#include <string>
#include <vector>

class IDoubleDC;
class TConcreteSection;
class IStirrupGroup;
class TSteelHangerProperty;
class ISteelRodLink;
struct SRodPosition;

// What a marker reads of the bar-position drawing it belongs to and of that
// drawing's concrete beam, the beam that is cut.
class IBarPositionDrawing {
public:
  virtual ~IBarPositionDrawing() = default;
  // The drawing as an entity of its part; null when it is none.
  virtual TEntity* GetEntity() = 0;
  // The beam's verification section; null when it has none.
  virtual TConcreteSection* GetSection() = 0;
  // Lays into that section the beam's bars at the abscissa (mode 0 for the
  // sheet, 1 for measuring) and the stirrup groups the cut crosses.
  virtual int GetRodPositionsAt(double abscissa, int mode) = 0;
  // The member's section rotation (radians) and whether it is a pillar:
  // they turn the cut on the sheet.
  virtual double GetMemberSectionAngle() { return 0.0; }
  virtual bool IsMemberPillar() { return false; }
};

// What a cut draws besides stirrups: leaders and bar symbols. Contexts
// that offer it draw them; the drawer asks the context it is given.
class ISectionCutContext {
public:
  virtual ~ISectionCutContext() = default;
  virtual void DrawLine(const T2DPoint& p1, const T2DPoint& p2) = 0;
  // A named block, scaled alike in x and y.
  virtual void DrawBlock(const std::string& name, const T2DPoint& at, double angle, double scale) = 0;
};

// What a marker reads of the concrete view settings; those settings fill
// one from their own members (detailing's GetSectionMarkSettings).
struct SSectionMarkSettings {
  enum { SHOW_SECTION_MARKS = 0x40 };
  int flags = SHOW_SECTION_MARKS;
  char firstSectionLetter = 'A';
  // Symbol size: their product in thousandths of the length unit (the
  // view settings' mark height and drawing scale).
  double sizeFactorA = 1;
  double sizeFactorB = 1;
  // Title height and drawing scale: the title's height is their product in
  // thousandths of the length unit; the labels' is the label height times
  // the scale.
  double textFactorA = 5;
  double textFactorB = 25;
  double labelTextHeight = 2.5;
  std::string fontFace = "Arial";
  std::string markLayer = "_SEZIONE";
  std::uint32_t markColour = 0xFF00FF;
  std::string titleLayer = "_TITOLI";
  std::uint32_t titleColour = 0xFF00FF;
  std::string formworkLayer = "_CARPENTERIA";
  std::uint32_t formworkColour = 0xFF000000;
  std::string formworkDimensionLayer = "_QUOTE_CARPENTERIA";
  std::string stirrupLayer = "_STAFFE";
  std::uint32_t stirrupColour = 0xFF;
  std::string positionLayer = "_POSIZIONI";
  std::uint32_t positionColour = 0x00FF00;
  std::uint32_t positionTextColour = 0xFFFF00;
  std::string barLayer = "_TONDINI";
  std::uint32_t barColour = 0xFF000000;
  // What the stirrups and their schedules read of the view setting (not
  // owned; null: the shapes' own defaults).
  const IHangerViewSetting* reinforcementView = nullptr;
};

// The plan entity of a section mark. Its own fields are not stored: a
// marker read back keeps the defaults until its drawing places it again.
class TPosConcreteSection : public TEntity {
  DECLARE_SERIAL(TPosConcreteSection)
public:
  TPosConcreteSection() = default;

  // Keeps the drawing, the project beam and the settings (none owned).
  int Place(double fraction, IBarPositionDrawing* drawing, const ISectionCutBeam& beam,
            const SSectionMarkSettings& settings);
  // The mark with the settings that placed it.
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  // The mark: lines, arrows and letters on its layer, then the cut section
  // when the context offers a reinforcement face; 1 also when the settings
  // hide it, 0 when the entity is not drawn.
  int Draw(IDoubleDC* dc, const SSectionMarkSettings& settings, int stateFlags = 0);
  // The cut section at the drawing place; 0 without a section.
  int DrawSectionOnView(IHangerDrawContext& dc, const SSectionMarkSettings& settings) const;
  // The cut section at the origin, measured: its extent comes out.
  int DrawSectionCut(THangerExtentContext& dc, T2DRect& extent, const SSectionMarkSettings& settings) const;

  void Serialize(CArchive& ar) override;
  void Update() override {}
  std::string GetLetter(const SSectionMarkSettings& settings) const;
  void GetEndPoint(T3DPoint& point, int which) const override;
  int GetCurveKind(int) const override { return 2; }
  int IsLinear() const { return 1; }
  // The two ends' box, projected to the view when one is given.
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  void Activate(void*) override {}
  // "Pos:   3.000000": the abscissa.
  int GetInfoLines(std::vector<std::string>* lines) const override;
  // Detaches the marker: its drawing leaves its part (not deleted) and the
  // project beams drop their links to it.
  int SaveLinks(TCommandJournal* journal) override;
  // Only the two ends snap (end points, kind 1).
  void FindSnapPoint(const T3DPoint& cursor, double& best, T3DPoint& out, IViewMapping* view) override;
  // The distance of the nearer end within the tolerance, -1 otherwise.
  double HitTest(const T3DPoint& cursor, double tolerance, IViewMapping* view) const override;
  // The first crossing of the cut (projected to the view when given) with
  // the fence, as a plan point.
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  // Both ends (with crossing, either) inside the box after the matrix.
  int IsInsideWindow(const T3DBox& window, const TTrfMatrix* matrix, int crossing) const override;

  int number = -1;
  T2DPoint drawingPlace;
  double abscissa = 0;
  T2DPoint cutStart;
  T2DPoint cutEnd;
  IBarPositionDrawing* drawing = nullptr;
  const ISectionCutBeam* projectBeam = nullptr;
  const SSectionMarkSettings* settings = nullptr;

private:
  int DrawSection(IHangerDrawContext& dc, int mode, const SSectionMarkSettings& settings) const;
};

// One cut section being drawn: the section's outline, then the row of the
// schedules of its stirrup groups to the right and the title above.
class TPosSectionDrawer {
public:
  TPosSectionDrawer(IHangerDrawContext& target, const TPosConcreteSection& marker,
                    const SSectionMarkSettings& settings, TConcreteSection& section);
  virtual ~TPosSectionDrawer() = default;
  // The steps in order; 1.
  int Build();
  // The drawing's rotation and frame from the member's section angle and
  // the region's principal angle; the section's extent in that frame.
  int SetupSection();
  // The section itself: its outline polygons, or its contours with arcs
  // when it has them, turned by the frame, on the formwork layer.
  virtual int DrawSection();
  // The stirrups the cut crosses, turned like the section.
  int DrawSectionStirrups();
  // Every bar's rod on the list of its side (0 upper, 1 lower, 2 right,
  // 3 left), once a side; a side not known counts as the upper one.
  int CollectBarsBySide();
  // Label columns of the right and left bars with their leaders, then
  // label rows of the upper bars above and the lower bars below.
  int DrawSideLabels();
  int DrawTopBottomLabels();
  // The region's dimensions around the labelled drawing.
  int DrawSectionDimensions();
  // The stirrup schedules side by side to the right of the drawing.
  int DrawStirrupShapes();
  // "SEZ.A-A" above the drawing and the schedules.
  int DrawLabel();

  IHangerDrawContext& target;
  const TPosConcreteSection& marker;
  const SSectionMarkSettings& settings;
  TConcreteSection& section;
  std::vector<IStirrupGroup*> groups;
  THangerFont font;
  double baseSize = 0;
  double verticalOffset = 0;
  double leftPosition = 0;
  T2DRect extent;        // of the section
  T2DRect drawingExtent; // the section grown by the labels
  T2DRect shapesExtent;  // of the schedules; empty when none was drawn
  // Rods by side, in the section's order.
  std::vector<std::vector<ISteelRodLink*>> sideRods{4};
  T2DPoint labelSize;
  T2DPoint labelAnchor;
  int rowCounter = -1;
  double alpha = 0;    // the region's principal angle
  double rotation = 0; // snapped; the frame turns by rotation + alpha

  // A section point in drawing coordinates.
  T2DPoint ToDrawing(const T2DPoint& p) const;

private:
  // The side (0-3) of a bar record, -1 when not known.
  static int SideOf(const SRodPosition& rod);
  // The group's stirrup property laid out in the section; null when the
  // catalogue has none at its index.
  TSteelHangerProperty* PlacedProperty(const IStirrupGroup* group) const;
  std::string LabelOf(ISteelRodLink* rod) const;
  // The rod's outermost coordinate on the side; false without a bar there.
  bool GetRodSideExtreme(const ISteelRodLink* rod, int side, double& out) const;
  // The contour in drawing coordinates on the target.
  void DrawTurned(TExPolygon2D contour);
  void Line(const T2DPoint& a, const T2DPoint& b);
  void Block(const char* name, const T2DPoint& at, double scale);
  void Grow(const T2DPoint& p);
};

// The drawing rotation of a cut: a whole number of quarter turns, towards
// zero unless within 5 % of the next; a pillar whose rotation had to be
// snapped turns a further quarter back.
double SnapSectionRotation(double rot, bool pillar);

// 1 / 1000 of the length unit: symbol sizes are given in thousandths.
double GetSymbolUnit();
