// The mark of a model node in an elevation drawing: a leader outward from
// the node, a bubble at its end with the node's label, and the
// redistribution and calculation limits kept in the end faces of the two
// beams that meet there. Rebuilt by every build: nothing is stored.
#pragma once

#include <string>
#include <vector>

#include "foundation/Entity.h"
#include "foundation/GeometryTypes.h"

class CConcreteViewSetting;
class TDoubleDC;
class TLinearPart;
class TNode;
class TProjectBeam;
struct SEndZone;

// Enables the redistribution marks (with the drawing flag); 0 at start-up.
extern int GlobalCodeSwitch;

class TProjectNode : public TEntity {
  DECLARE_SERIAL(TProjectNode)
public:
  TProjectNode();
  TProjectNode(TNode* node, TLinearPart* part, int id);

  // Stores nothing: the node is rebuilt from the structure.
  void Serialize(CArchive& ar) override;
  void Update() override {}
  int IsEditable() const override { return 0; }
  // Through the current concrete view setting.
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  int Draw(TDoubleDC* dc, int stateFlags, const CConcreteViewSetting* settings);
  int DrawHighlight(TDoubleDC* dc, const CConcreteViewSetting* settings);
  // The bubble's box with both leader ends; empty without a current
  // concrete view setting.
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  int GetInfoLines(std::vector<std::string>* lines) const override;
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;

  // Side 1 starts at this node, side 0 ends there; null when missing.
  TProjectBeam* GetLinkedBeam(int side) const;
  bool GetCalcLimit(int side, double& value) const;
  bool SetCalcLimit(int side, double value);
  double GetRedistribution() const;
  int SetRedistribution(double coefficient);
  int DrawRedistributionMark(TDoubleDC* dc, const T2DPoint& at, double size) const;
  const std::string& GetLabel() const { return m_label; }
  // Also names the model node in the part.
  void SetLabel(const std::string& label);
  void SetLabelFromPart(int memberType);
  T2DPoint GetBubbleAnchor() const;

  // Bubble radius (drawing units) at the settings' scale, its centre.
  double GetBubbleRadius(const CConcreteViewSetting* settings) const;
  T2DPoint GetBubbleCentre(const CConcreteViewSetting* settings) const;
  T2DPoint GetLeaderStart() const;
  T2DPoint GetLeaderEnd() const;

  TNode* ModelNode = nullptr;
  TLinearPart* Part = nullptr;
  T2DPoint Position;
  T2DPoint Direction;
  // Paper millimetres.
  double BubbleSize = 6.4;
  double LeaderStart = 0;
  double SecondDistance = 0;
  double AnchorDistance = 0;
  double LeaderEnd = 0;
  T2DPoint ExtentPoint;
  double ExtentValue = 0;
  int MemberType = 0;

private:
  // The end face of the side's beam at this node, or null.
  SEndZone* GetLimitZone(int side) const;

  std::string m_label = "..";
};
