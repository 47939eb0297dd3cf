/*
 * Checks how attributes are registered, written to and read from archives as linked chains, and
 * drawn under the display records of a view. The drawing tests first fill the registry, then copy
 * its records into a CFemViewSetting, give an attribute an owner and draw it into a LineRecorder,
 * which keeps strokes and texts in memory. Changing the copied flags and drawing again shows that
 * the view decides what appears. The last tests cover a node's own drawing and the ordering of
 * value groups.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "FemBytes.h"
#include "femodel/Beam.h"
#include "femodel/FemAttribute.h"
#include "femodel/FemEntity.h"
#include "femodel/FemViewSetting.h"
#include "femodel/ModelFem.h"
#include "foundation/ClassManager.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"
#include "platform/core/Archive.h"
#include "platform/core/RecordingDC.h"

namespace {

// An attribute class a class manager knows (test manager 40).
class TestAttribute : public TFemAttribute {
  DECLARE_SERIAL(TestAttribute)
};
IMPLEMENT_SERIAL(TestAttribute, TFemAttribute, 1)

constexpr int kTestManager = 40;

// Several tests call this in one process, so an existing manager is left alone. The class table is
// static and stays valid after the call returns.
void RegisterTestManager()
{
  static const CRuntimeClass* const classes[] = {RUNTIME_CLASS(TestAttribute)};
  if (!GetClassManager(kTestManager))
    RegisterClassManager(kTestManager, 0x010101, classes);
}

struct RecordingTarget {
  CRecordingDC device{200, 200};
  TViewState view;
};

// The target is a base, not a member, and stands first in the list: bases are built in that order,
// so the device and view exist before TDoubleDC receives their addresses.
class LineRecorder : private RecordingTarget, public TDoubleDC {
public:
  LineRecorder() : TDoubleDC(&device, &view, nullptr, nullptr) {}
  using TDoubleDC::DrawLine;
  // Strokes in drawing order, each with the colour current when it was drawn.
  std::vector<std::pair<std::uint32_t, std::pair<T3DPoint, T3DPoint>>> lines;
  std::vector<std::string> texts;
  std::vector<std::pair<std::uint32_t, T3DPoint>> textPlaces;
  std::uint32_t colour = 0;
  void DrawLine(const T3DPoint& a, const T3DPoint& b) override { lines.push_back({colour, {a, b}}); }
  void SetColor(int kind, std::uint32_t c) override
  {
    // Other kinds are ignored, so a recorded colour is the last one set with kind 1.
    if (kind == 1)
      colour = c;
  }
  void DrawText(const T3DPoint& at, const std::string& text) override
  {
    texts.push_back(text);
    textPlaces.emplace_back(colour, at);
  }
};

} // namespace

TEST(FemAttributes, RegistryAfterStartUp)
{
  RegisterFemAttributeTypes();
  const auto* beams = GetFemAttributeList(1);
  ASSERT_NE(beams, nullptr);
  ASSERT_EQ(beams->size(), 7u);
  // Slot 3 is empty but still takes up a place, so the managers after it keep their indexes, such
  // as 6 for the last.
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ((*beams)[size_t(i)] != nullptr, i != 3) << i;
  ASSERT_NE(GetFemAttributeList(0), nullptr);
  EXPECT_EQ(GetFemAttributeList(0)->size(), 1u);
  EXPECT_EQ(GetFemAttributeList(2), nullptr);
  EXPECT_EQ(GetFemAttributeList(3), nullptr);
  const TFemAttrManager* restraints = GetFemAttrManager(0, 0);
  EXPECT_EQ(restraints->m_name, "Vincoli");
  EXPECT_EQ(restraints->m_view.displayFlags, 9);
  EXPECT_EQ(restraints->m_highFlags, 0x40000u);
  EXPECT_EQ(restraints->m_view.size, 15);
  EXPECT_EQ(restraints->m_view.itemCount, 2);
  EXPECT_EQ(restraints->m_itemNames[1], "Rotazionale");
  EXPECT_EQ(GetFemAttrManager(1, 0)->m_name, "EndRelease");
  EXPECT_EQ(GetFemAttrManager(1, 0)->m_view.displayFlags, 0);
  EXPECT_EQ(GetFemAttrManager(1, 2)->m_name, "Lung.libera infles.");
  EXPECT_EQ(GetFemAttrManager(1, 6)->m_view.colours[0], 0xFFFF00);
}

TEST(FemAttributes, ChainRecordsAndReadingBack)
{
  RegisterTestManager();
  const std::int32_t id = FindClassManagerFor(RUNTIME_CLASS(TestAttribute));
  // The manager number sits in the top byte and the class position below it. The only class here
  // has position 0, so the identifier is 40 << 24, or 0x28000000.
  ASSERT_EQ(id, kTestManager << 24);
  TNode owner;
  owner.SetId(7);
  TestAttribute a, b, c;
  a.SetOwner(&owner);
  b.SetOwner(&owner);
  c.SetOwner(&owner);
  a.m_next = &b;
  b.m_next = &c;
  CArchive out;
  a.Serialize(out);
  a.m_next = b.m_next = nullptr;
  Bytes expected;
  // A record is the owner's id, then a byte telling whether another follows; if it is 1, the class
  // identifier of the next comes before that one's record. Three attributes make 5 + 4 + 5 + 4 + 5
  // = 23 bytes.
  expected.i32(7).u8(1).i32(id).i32(7).u8(1).i32(id).i32(7).u8(0);
  EXPECT_EQ(out.Bytes(), expected.b);

  TestAttribute head;
  CArchive in(expected.b);
  head.Serialize(in);
  ASSERT_NE(head.m_next, nullptr);
  ASSERT_NE(head.m_next->m_next, nullptr);
  EXPECT_EQ(head.m_next->m_next->m_next, nullptr);
  EXPECT_EQ(head.m_next->GetRuntimeClass(), RUNTIME_CLASS(TestAttribute));
  // Reading restores the links but not the owner, which stays null although the record holds id 7.
  EXPECT_EQ(head.m_next->GetOwner(), nullptr);
  // The attributes made while reading are freed here by hand; head itself lives on the stack, so
  // its link is cleared to leave no dangling pointer.
  TFemAttribute::DeleteChain(head.m_next);
  head.m_next = nullptr;
}

TEST(FemAttributes, HostileChainsAreRefused)
{
  RegisterTestManager();
  const std::int32_t id = kTestManager << 24;
  const std::vector<Bytes> cases = {
      Bytes().i32(7).u8(1).i32(-1),                              // class -1
      Bytes().i32(7).u8(1).i32(id).i32(7).u8(1).i32(0x3F000001), // unknown class
      Bytes().i32(7).u8(1).i32(id).i32(7).u8(1),                 // cut short
      Bytes().i32(7).u8(1).i32(id).i32(7).u8(1).i32(id).i32(7),  // cut short after two
  };
  for (const Bytes& bytes : cases) {
    TestAttribute head;
    CArchive in(bytes.b);
    EXPECT_THROW(head.Serialize(in), CArchiveException);
    // A failed read must not attach a partial chain: the last case has two good class identifiers
    // before its data ends, and head still links to nothing.
    EXPECT_EQ(head.m_next, nullptr);
  }
  // A long chain is read without recursion.
  Bytes many;
  // Each of these records announces a successor and the final one ends the chain, so 100000
  // attributes are made behind head. One stack frame per record could exhaust the stack.
  for (int i = 0; i < 100000; ++i)
    many.i32(7).u8(1).i32(id);
  many.i32(7).u8(0);
  TestAttribute head;
  CArchive in(many.b);
  head.Serialize(in);
  TFemAttribute::DeleteChain(head.m_next);
  head.m_next = nullptr;
}

TEST(FemAttributes, ViewRecordsDecideWhatIsDrawn)
{
  RegisterFemAttributeTypes();
  CFemViewSetting settings;
  settings.CopyAttributeRecords();
  ASSERT_EQ(settings.AttributeViews[1].size(), 7u);
  // The addresses are compared, not the contents: the manager must hand out this view's record,
  // found by list and position, and not its own default.
  EXPECT_EQ(&GetFemAttrManager(1, 1)->GetModelData(&settings), &settings.AttributeViews[1][1]);

  TNode node(0, 0, 0);
  // Bits 0 and 3 restrain the translation and the rotation about x, hence one stroke each, 15 long
  // as the record's size says and in opposite directions.
  node.m_restraints = 0x09;
  TFemNodeRestraint restraint;
  restraint.SetOwner(&node);
  LineRecorder dc;
  restraint.Draw(&dc, &settings);
  ASSERT_EQ(dc.lines.size(), 2u);
  EXPECT_EQ(dc.lines[0].first, 0xFF00FFu);
  EXPECT_EQ(dc.lines[0].second.second.x, 15);
  EXPECT_EQ(dc.lines[1].first, 0xFFFFFFu);
  EXPECT_EQ(dc.lines[1].second.second.x, -15);

  // The flags go from 9 to 8, so only bit 0 is cleared, and that alone stops the drawing.
  settings.AttributeViews[0][0].displayFlags = 8; // hidden in this view
  LineRecorder hidden;
  restraint.Draw(&hidden, &settings);
  EXPECT_TRUE(hidden.lines.empty());
}

namespace {
// A beam that belongs to a super-beam of the given members.
struct MemberBeam : TBeam {
  // The pointers are not owned. While the list is empty the override below returns null, which
  // stands for a beam in no super-beam.
  std::vector<TBeam*> members;
  const std::vector<TBeam*>* GetSuperBeamMembers() const override
  {
    return members.empty() ? nullptr : &members;
  }
};
} // namespace

TEST(FemAttributes, SuperBeamJointsAlongTheMember)
{
  RegisterFemAttributeTypes();
  TModelFem model;
  model.Init("m");
  // The nodes are made with new and not deleted in this test; the mask leaves them to the model.
  // The beams refer to them by index.
  model.SetOwnershipMask(fmNodes);
  for (double x : {0.0, 2.0, 5.0, 9.0})
    model.GetNodes().push_back(new TNode(x, 0, 0));
  TBeam first(0, 1, -1, -1, 0, 0), second(1, 2, -1, -1, 0, 0), third(2, 3, -1, -1, 0, 0);
  MemberBeam owner;
  // Joint strokes are expected along this axis, so with it on global x the checks need to look at
  // x only.
  owner.m_axes[2] = T3DPoint(1, 0, 0);
  CFemViewSetting settings;
  settings.CopyAttributeRecords();
  TAttributeSuperBeam mark;
  mark.SetOwner(&owner);

  // A beam of no super-beam: one stroke across its own frame.
  LineRecorder alone;
  mark.Draw(&alone, &settings);
  ASSERT_EQ(alone.lines.size(), 1u);
  EXPECT_EQ(alone.lines[0].first, 0xFF00FFu);
  EXPECT_EQ(alone.lines[0].second.first.x, -15);
  EXPECT_EQ(alone.lines[0].second.second.x, 15);

  // Inner joints only: the starts of the second and third members.
  owner.members = {&first, &second, &third};
  LineRecorder joints;
  mark.Draw(&joints, &settings);
  // Three members share two joints, at nodes 1 and 2 with x of 2 and 5. The outer ends at 0 and 9
  // get no stroke.
  ASSERT_EQ(joints.lines.size(), 2u);
  // Positions are scaled to display units but the half length of 15 is not, so the first joint's
  // stroke runs from 2f - 15 to 2f + 15.
  const double f = GetDisplayUnitFactor(0);
  EXPECT_DOUBLE_EQ(joints.lines[0].second.first.x, 2 * f - 15);
  EXPECT_DOUBLE_EQ(joints.lines[0].second.second.x, 2 * f + 15);
  EXPECT_DOUBLE_EQ(joints.lines[1].second.first.x, 5 * f - 15);

  settings.AttributeViews[1][1].displayFlags &= ~1;
  LineRecorder hidden;
  mark.Draw(&hidden, &settings);
  EXPECT_TRUE(hidden.lines.empty());
}

TEST(FemAttributes, FreeLengthsAtMidLengthInTheirColours)
{
  RegisterFemAttributeTypes();
  CFemViewSetting settings;
  settings.CopyAttributeRecords();
  settings.AttributeViews[1][2].displayFlags |= 1; // hidden until shown
  const double f = GetDisplayUnitFactor(0);
  const struct {
    double length;
    double mid;
  } cases[] = {{4, 2}, {0, 0.5}}; // a beam of no length is labelled as one of 1
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    TBeam beam;
    beam.m_length = c.length;
    beam.m_buckling1 = 2.5;
    beam.m_buckling2 = 4;
    TFemBeamInflexLength lengths;
    lengths.SetOwner(&beam);
    LineRecorder dc;
    // This has to be a copy, since a reference would follow the changes made while drawing and the
    // comparison at the end would prove nothing.
    const TTrfMatrix before = dc.GetViewState()->GetCurrentMatrix();
    lengths.Draw(&dc, &settings);
    ASSERT_EQ(dc.texts.size(), 2u);
    // The second length comes first, on the negative y side, and the first length follows on the
    // positive side. The prefix has three characters, so the number starts at position 3.
    EXPECT_EQ(dc.texts[0].rfind("L2=", 0), 0u);
    EXPECT_NEAR(std::stod(dc.texts[0].substr(3)), 4 * f, 1e-9 * f);
    EXPECT_EQ(dc.textPlaces[0].first, 0x00FFFFu);
    EXPECT_EQ(dc.texts[1].rfind("L1=", 0), 0u);
    EXPECT_NEAR(std::stod(dc.texts[1].substr(3)), 2.5 * f, 1e-9 * f);
    EXPECT_EQ(dc.textPlaces[1].first, 0xFF00FFu);
    for (const auto& place : dc.textPlaces)
      EXPECT_DOUBLE_EQ(place.second.x, c.mid * f);
    EXPECT_LT(dc.textPlaces[0].second.y, 0);
    EXPECT_GT(dc.textPlaces[1].second.y, 0);
    const TTrfMatrix& after = dc.GetViewState()->GetCurrentMatrix();
    // Drawing must leave the current matrix as it found it, or whatever is drawn next would be
    // displaced.
    EXPECT_TRUE(std::equal(after.m, after.m + 16, before.m));
  }
  settings.AttributeViews[1][2].displayFlags &= ~1;
  TBeam beam;
  TFemBeamInflexLength lengths;
  lengths.SetOwner(&beam);
  LineRecorder hidden;
  lengths.Draw(&hidden, &settings);
  EXPECT_TRUE(hidden.texts.empty());
}

TEST(Node, DrawingFollowsTheNodeStyle)
{
  RegisterFemAttributeTypes();
  CFemViewSetting settings;
  settings.CopyAttributeRecords();
  TNode node(1, 0, 0);
  node.SetNumber(4);
  node.m_restraints = 0x3F;
  LineRecorder unlinked;
  // Without settings the result is 0. With them it is 1 even though this node draws nothing, so
  // the result does not tell whether anything was drawn.
  EXPECT_EQ(node.DrawNode(&unlinked, nullptr), 0);
  EXPECT_EQ(node.DrawNode(&unlinked, &settings), 1);
  EXPECT_TRUE(unlinked.lines.empty()); // belongs to no visible element
  settings.m_nodeStyle.flags = 3;      // all nodes, with numbers
  LineRecorder all;
  node.DrawNode(&all, &settings);
  // The label is one higher than the number held: 4 is shown as 5.
  EXPECT_EQ(all.texts, (std::vector<std::string>{" N5"}));
  // Counted by colour: 0xFF00FF marks translations and 0xFFFFFF rotations. The mask 0x3F restrains
  // all six freedoms, so three of each are expected.
  int red = 0, blue = 0;
  for (const auto& line : all.lines) {
    red += line.first == 0xFF00FF;
    blue += line.first == 0xFFFFFF;
  }
  EXPECT_EQ(red, 3);
  EXPECT_EQ(blue, 3);
  // Bit 2 overrides the two lower bits, which are still set.
  settings.m_nodeStyle.flags = 7; // hidden
  LineRecorder none;
  node.DrawNode(&none, &settings);
  EXPECT_TRUE(none.lines.empty() && none.texts.empty());
}

TEST(ElemValueGroups, InsertionsSkipMissingPositions)
{
  struct Component : TElementValue {
    int Evaluate(const TFemEntity&, const double*, double&) const override { return 0; }
  } a, b, c;
  TElemValueGroup* group = TElemValueGroup::Create("G", 3);
  EXPECT_EQ(GetElemValueGroups()[size_t(group->m_registryIndex)].get(), group);
  // Items go in one after another: a takes position 0, b is skipped for its negative position,
  // then c goes in at 0 and moves a to 1. Position 2 stays null.
  const std::pair<TElementValue*, int> items[] = {{&a, 0}, {&b, -1}, {&c, 0}};
  TElemValueGroup::AddComponents(group, items, 3);
  EXPECT_EQ(group->GetComponent(0), &c);
  EXPECT_EQ(group->GetComponent(1), &a);
  EXPECT_EQ(group->GetComponent(2), nullptr);
  EXPECT_EQ(group->GetComponent(-1), nullptr);
}
