// Predimensioning of a project beam's reinforcement: the abscissas along
// the beam at which the design code is asked, and the scope that gives the
// combination manager back as it was found.
#pragma once

#include <array>
#include <vector>

#include "femodel/ExtBeamData.h"

class TCombiManager;
class TConcreteBeam;
class TConcretePredim;
class TExtConcreteBeamData;

// The step between predimensioning abscissas, in internal lengths: a
// quarter metre, or what the predimensioning settings ask (the length over
// their division count, or their step length in metres).
double GetPredimensionStep(double length, const TConcretePredim* settings);

// The abscissas along a beam of `length`. A beam's run from both ends by
// `step`, meeting in the middle (a remainder above a quarter step gets one
// more abscissa; one of a single interval gets its middle and its end). A
// pillar's are its ends and the inner ends of its supports (offsets that
// are positive and leave a positive length).
std::vector<double> ComputePredimensionAbscissas(double length, double step, bool pillar, double startOffset,
                                                 double endOffset);

// Fills the beam data's abscissa list for the concrete beam (its length,
// member type and support offsets; concrete beam data supply no settings,
// so the step is a quarter metre). 1 for a pillar, else 1 when the list
// is not empty; 0 without beam or data.
int ComputePredimensionAbscissas(const TConcreteBeam* beam, TExtConcreteBeamData* data);

// Saves the manager's case kind and its envelope (kind 2) or case index,
// and puts them back when it ends; a null manager is left alone.
class TCombiManagerScope {
public:
  explicit TCombiManagerScope(TCombiManager* manager);
  ~TCombiManagerScope();
  TCombiManagerScope(const TCombiManagerScope&) = delete;
  TCombiManagerScope& operator=(const TCombiManagerScope&) = delete;

private:
  TCombiManager* m_manager;
  int m_kind = 0;
  int m_index = 0;
};

// What a design code's section checker answers when a beam is
// predimensioned; a checker that is not one leaves the results empty.
class IPredimensionDesign {
public:
  virtual ~IPredimensionDesign() = default;
  // The section check of a force set (normal force, the moments about
  // axes 1 and 2, and a fourth value): false when the section fails.
  virtual bool CheckSection(double normal, double moment1, double moment2, double extra) = 0;
  // The bar areas the last check asks for, as the layout step stores them.
  virtual SRebarLayout GetRebarLayout() const = 0;
  // The stirrup area per length of direction 0 or 1 the forces need at x;
  // lowers `limitSpacing` to the largest spacing the code allows there.
  virtual double GetTransverseArea(double x, const std::array<double, 6>& forces, int direction,
                                   double& limitSpacing) = 0;
};

// The warning shown once after a predimensioning in which a check failed.
extern const char* const kPredimensionWarning;
