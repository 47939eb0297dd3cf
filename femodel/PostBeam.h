// The post-processing beam: a beam of the model that is verified as part
// of a member. This is the part that grouping relies on: its member type
// and the direction and nodes of the member it stands for.
#pragma once

#include <memory>

#include "femodel/Beam.h"

class TSuperBeam;

// Member types.
enum : int {
  kMemberOther = 0,
  kMemberBeam = 1,
  kMemberPillar = 2,
};

class TPostBeam : public TBeam {
  DECLARE_DYNAMIC(TPostBeam)
public:
  TPostBeam();
  TPostBeam(int startNode, int endNode, int refNode, int property, int releases, double angle);
  ~TPostBeam() override;

  int GetMemberType() const { return m_memberType; }
  void SetMemberType(int type) { m_memberType = type; }
  int IsPillar() const { return m_memberType == kMemberPillar; }
  // +1 when axis 3 runs the member's positive way: up along the vertical
  // for a pillar, towards positive X (or the horizontal reference when
  // axis 3 is across X) for anything else.
  int GetAxisSign() const;
  // The nodes of the member this beam stands for, start to end: its two
  // end nodes while it stands for itself alone.
  virtual int GetMemberNodeCount() const { return 2; }
  virtual TNode* GetMemberNode(int index) const { return GetEndNode(index == 0 ? 0 : 1); }

  // The chain this beam stands for, owned; null for a plain beam.
  TSuperBeam* GetSuperBeam() const { return m_superBeam.get(); }
  void SetSuperBeam(std::unique_ptr<TSuperBeam> superBeam);

private:
  int m_memberType = kMemberOther;
  std::unique_ptr<TSuperBeam> m_superBeam;
};
