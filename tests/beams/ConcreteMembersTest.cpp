// Which concrete members the post-processing model can verify: those whose
// every beam has a rectangle, T, L or circle concrete section.
#include <gtest/gtest.h>

#include <memory>

#include "BeamFixture.h"
#include "femodel/PostModelFem.h"
#include "materials/MaterialClassManager.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/ConcreteShapes.h"
#include "sections/HollowRegions.h"
#include "sections/SolidRegions.h"

namespace {

template <class Section, class Region> void GiveSection(ConcreteFrame& frame, int property)
{
  Section section;
  section.SetRegion(std::make_unique<Region>());
  frame.model.GetBeamProperties().GetAt(property)->SetSection(&section);
}

TEST(ConcreteMembers, SupportedWhenEveryBeamOfThePartIs)
{
  EnsureMaterialClassManager();
  RegisterConcreteBeamClasses();
  RegisterConcreteSectionClasses();
  ConcreteFrame frame;
  const int first = frame.Rectangle(0.3, 0.5), second = frame.Rectangle(0.3, 0.5);
  GiveSection<TConcreteRectSolid, TRectSolidRegion>(frame, first);
  GiveSection<TConcreteRectSolid, TRectSolidRegion>(frame, second);
  const int a = frame.Node(0, 0, 3), b = frame.Node(4, 0, 3), c = frame.Node(8, 0, 3);
  TLinearPart* part = frame.Part("Travata 1");
  TConcreteBeam* left = frame.Beam(a, b, first, part);
  TConcreteBeam* right = frame.Beam(b, c, second, part);
  TConcreteBeam* loose = frame.Beam(a, c, first);
  TPostBeam plain(a, b, -1, first, 0, 0);
  part->AddEntity(&plain); // another class in the part is looked at too

  TPostModelFem post;
  SetCurrentModelFem(&frame.model);
  EXPECT_EQ(post.IsSupportedConcreteMember(left), 1);
  EXPECT_EQ(post.IsSupportedConcreteMember(right), 1);
  EXPECT_EQ(post.IsSupportedConcreteMember(nullptr), 0);
  EXPECT_EQ(post.IsSupportedConcreteMember(&plain), 0); // not a concrete beam
  EXPECT_EQ(post.IsSupportedConcreteMember(loose), 0);  // no member around it

  // One hollow rectangle in the member and the whole member is out.
  GiveSection<TConcreteRectHollow, TRectHollowRegion>(frame, second);
  EXPECT_EQ(post.IsSupportedConcreteMember(left), 0);
  GiveSection<TConcreteCircularSolid, TCircularSolidRegion>(frame, second);
  EXPECT_EQ(post.IsSupportedConcreteMember(left), 1);
  // A plain section is not a concrete one.
  GiveSection<TSection, TRectSolidRegion>(frame, second);
  EXPECT_EQ(post.IsSupportedConcreteMember(left), 0);
  part->RemoveEntity(&plain, 0);
}

} // namespace
