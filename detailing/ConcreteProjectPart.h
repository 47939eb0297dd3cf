// The part that holds the entities of one construction drawing: it knows
// the builder that made it and draws the drawing's title after them.
#pragma once

#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "foundation/Part.h"

class CConcreteViewSetting;
class TDoubleDC;
class TProjectBeam;
class TProjectNode;
class TProjectionBuilder;

// One formwork dimension: the measured points, whether it is vertical
// (members of a pillar line) and a point of its dimension line.
struct SFormworkDimension {
  T2DPoint from, to;
  bool vertical = false;
  T2DPoint linePoint;
};

class TConcreteProjectPart : public TPart {
  DECLARE_DYNAMIC(TConcreteProjectPart)
public:
  // The builder names it "~" and the structural part's name; `id` is the
  // document's next part number. The part owns its entities.
  TConcreteProjectPart(const std::string& name, TProjectionBuilder* builder, int id);

  void SetTitle(const std::string& text, const T2DPoint& at);
  // Above the title by twice its paper height: where the bands of the
  // project beams start.
  T2DPoint GetTitleTop(const CConcreteViewSetting& settings) const;
  // The entities, then the title. The section marks draw their cuts
  // through the context's reinforcement face, or one made for the call.
  void DrawMarker(TDoubleDC* dc, int depth, const CConcreteViewSetting& settings);
  // The formwork dimensions of the builder's project beams and nodes:
  // each member overall (DrawFlags 0x20), its spans between the faces of
  // the members crossing at their ends and those members' widths
  // (DrawFlags 2), on the formwork-dimension layer in the dimension style
  // "CARPENTERIA_1_50". The dimensions drawn come out in `drawn`.
  void DrawFormworkDimensions(TDoubleDC* dc, const CConcreteViewSetting& settings,
                              const std::vector<TProjectBeam*>& beams,
                              const std::vector<TProjectNode*>& nodes,
                              std::vector<SFormworkDimension>* drawn = nullptr) const;
  // On the style's title layer in its colour and the builder's font; none
  // for an empty title.
  void DrawTitle(TDoubleDC* dc, const CConcreteViewSetting& settings) const;

  // Not owned.
  TProjectionBuilder* Builder = nullptr;
  std::string Title;
  // Left end of the title's base line.
  T2DPoint TitlePosition;
};

// Part flag of the drawings' own parts.
constexpr int kProjectPartFlag = 0x400;
