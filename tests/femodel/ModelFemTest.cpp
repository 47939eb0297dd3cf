/*
 * Exercises a finite-element model through its public calls: property numbering, clearing, filter
 * hand-over, load scaling, node removal, storing and reading, and the drawing of a point load.
 * Much of this works through global state, namely the current model, current filter, global
 * vertical and file version, which the fixture resets around each test. The archive tests build
 * the expected record byte by byte and compare it with what the model stores, or feed it back to a
 * new model. Some of them damage single bytes at fixed offsets, so a change to the record's layout
 * also moves those offsets.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "FakeFilter.h"
#include "FemBytes.h"
#include "WorldRecorder.h"
#include "femodel/Beam.h"
#include "femodel/CombiManager.h"
#include "femodel/FemClassManager.h"
#include "femodel/FemViewSetting.h"
#include "femodel/Force.h"
#include "femodel/ModelFem.h"
#include "foundation/CadDocumentInterface.h"
#include "foundation/ClassManager.h"
#include "foundation/Part.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"
#include "platform/core/Archive.h"
#include "platform/core/RecordingDC.h"

namespace {

// The current document: a root part whose entity map the model's record
// refers to.
class Document : public ICadDocument {
public:
  // Declared before root, which is given its address: members are destroyed in reverse order, so
  // the map outlives the part that points to it.
  TEntityMap entities;
  TPart root{"root", 1, 0, 0};
  Document()
  {
    root.SetEntityMap(&entities, 1);
    SetGlobalDocument(this);
  }
  // Sets null instead of restoring an earlier document, so two of these must not be alive at once.
  ~Document() override { SetGlobalDocument(nullptr); }
  TPartMap* GetPartMap() override { return nullptr; }
  TPart* GetRootPart() override { return &root; }
  int GetActivePartId() const override { return 1; }
  void ActivatePart(TPart*) override {}
  void ActivatePartById(int, int, int) override {}
  ISelectionSet* FindSelectionSet(int) override { return nullptr; }
  void UpdateAllViews(ICommandView*) override {}
};

class ModelFemTest : public testing::Test {
protected:
  // Registers FakeFilter under fcFilterSt7, so that a stored filter gets a class number and a read
  // one can be created from it. The answers are static and keep their values from one test to the
  // next, and reading a model can replace the vertical; hence the reset here.
  void SetUp() override
  {
    InstallFemClass(fcFilterSt7, RUNTIME_CLASS(FakeFilter));
    FakeFilter::connectAnswer = FakeFilter::openAnswer = 1;
    FakeFilter::resultType = 0;
    GetGlobalVertical() = T3DPoint(0, 0, 1);
  }
  // Runs after the test's own models are gone. Resetting the version here also covers a test that
  // stops before its own reset.
  void TearDown() override
  {
    SetCurrentModelFem(nullptr);
    SetCurrentFilterFem(nullptr);
    GetFemClassManager()->ResetFileVersion();
  }
};

// Bytes of one beam property as a given file version lays them out. "P1" takes 3 bytes and the
// five integers 20; version 0x031201 adds 4; then come 160, 72 or 56, and a closing 8. For
// 0x080301 that is 3 + 20 + 4 + 160 + 72 + 8 = 267.
Bytes PropertyP1(int version)
{
  Bytes b;
  b.str("P1").i32(0xFF0000).i32(6).i32(1).i32(0).i32(0);
  if (version >= 0x031201)
    b.i32(0);
  // The 16 bytes between 56 and 72 are two doubles, which PropertyVersionGates finds in
  // m_material[7] and m_material[8].
  b.zeros(160).zeros(version >= 0x061010 ? 72 : 56).i32(0).i32(0);
  return b;
}

// The model record of the known fixture: vertical (0, 0, 1), name "M", no
// beams or nodes, property "P1", systems [null, identity], an empty case
// manager and the fake filter.
Bytes KnownModel()
{
  Bytes b;
  // The vertical fills 24 bytes and the name 2, so the beam count starts at byte 26 and the node
  // count follows the beams. EntitiesByIdentifierMissingOnesAndNulls relies on that offset.
  b.f64(0).f64(0).f64(1).str("M").i32(0).i32(0).i32(1).i32(0x03000009);
  const Bytes property = PropertyP1(0x080301);
  b.b.insert(b.b.end(), property.b.begin(), property.b.end());
  // Two systems: -1 stands for the null entry, while the other gives its class number and then its
  // matrix.
  b.i32(2).i32(-1).i32(0x0300000C);
  // Indexes 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix.
  for (int i = 0; i < 16; ++i)
    b.f64(i % 5 == 0 ? 1.0 : 0.0);
  // The case manager's class number lies at byte 465 and its first field at 469;
  // RefusedFileLeavesModelAndGlobals overwrites both places, so anything added before them must be
  // matched there.
  b.i32(0).f64(0).i32(1).i32(0x03000002).i32(0).i32(-1).i32(0).i32(0).i32(0);
  // The filter closes the record with 24 bytes, from 489 to the end at 513.
  b.i32(0x03000001).i32(1).i32(2).i32(3).i32(4).i32(5);
  return b;
}

// The object whose stored form must equal KnownModel byte for byte; the two have to be changed
// together.
std::unique_ptr<TModelFem> KnownModelObject()
{
  auto model = std::make_unique<TModelFem>();
  model->Init("M");
  model->SetFilter(std::make_unique<FakeFilter>(), 1);
  model->GetBeamProperties().GetAt(model->AddBeamProperty(1))->m_name = "P1";
  // Without an argument this appends a null pointer, the entry stored as -1.
  model->GetCoordSystems().emplace_back();
  model->GetCoordSystems().push_back(std::make_unique<TCoordSystem>());
  return model;
}

} // namespace

// The calls return an index, while properties are also known by number. The second argument of the
// find and remove calls chooses between them: 0 takes an index, 1 a number.
TEST_F(ModelFemTest, NewPropertyNumbersFollowTheLargest)
{
  TModelFem model;
  model.Init("m");
  EXPECT_EQ(model.AddBeamProperty(kNewPropertyNumber), 0);
  EXPECT_EQ(model.FindBeamProperty(0, 0)->m_number, 1);
  EXPECT_EQ(model.AddBeamProperty(3), 1);
  // Numbers 1 and 3 taken: a new one is 4, never property 3 again.
  const int index = model.AddBeamProperty(kNewPropertyNumber);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(model.FindBeamProperty(index, 0)->m_number, 4);
  // Asking for a number already in use returns the existing property, so the list holds 1, 3, 4
  // and 7 and the count stays at 4.
  EXPECT_EQ(model.AddBeamProperty(7), model.AddBeamProperty(7));
  EXPECT_EQ(model.GetBeamPropertyCount(), 4);
  EXPECT_EQ(model.FindBeamProperty(4, 0), nullptr);
  EXPECT_EQ(model.FindBeamProperty(5, 1), nullptr);

  // Index 1 holds number 3, so the next call, which looks for number 3, finds nothing to remove.
  EXPECT_EQ(model.RemoveBeamProperty(1, 0), 1);
  EXPECT_EQ(model.RemoveBeamProperty(3, 1), 0);
  for (int number : {1, 4, 7}) {
    const TBeamProperty* p = model.FindBeamProperty(number, 1);
    ASSERT_NE(p, nullptr);
    // Removal closes the gap, and each remaining property must know its new index: number 7 moves
    // from 3 to 2.
    EXPECT_EQ(model.FindBeamProperty(p->GetIndex(), 0), p);
  }
  EXPECT_EQ(model.GetBeamPropertyIndex(7), 2);

  // Plates are numbered apart from beams: the first gets index 0, and a new one after number 2
  // gets 3.
  EXPECT_EQ(model.AddPlateProperty(2), 0);
  EXPECT_EQ(model.FindPlateProperty(model.AddPlateProperty(kNewPropertyNumber), 0)->m_number, 3);
}

// Two colours are used up before Clear; without the restart the first property added afterwards
// would get the third colour, 0x00FF00.
TEST_F(ModelFemTest, ClearRestartsThePropertyColours)
{
  TModelFem model;
  model.Init("m");
  model.AddBeamProperty(1);
  model.AddBeamProperty(2);
  model.Clear();
  const int colours[] = {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xBF0000};
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(model.FindBeamProperty(model.AddBeamProperty(k + 10), 0)->m_colour, colours[k]) << k;
}

// No ownership mask is set here, so Clear keeps nodes and beams and drops only systems and
// properties, whereas DeleteAllEntities empties both entity lists whatever the mask.
TEST_F(ModelFemTest, ClearByMaskAgainstDeleteAll)
{
  TModelFem model;
  model.Init("m");
  auto* node = new TNode;
  auto* beam = new TBeam;
  model.GetNodes().push_back(node);
  model.AddBeam(beam);
  model.GetCoordSystems().push_back(std::make_unique<TCoordSystem>());
  model.AddBeamProperty(1);
  model.Clear();
  EXPECT_EQ(model.GetNodes().size(), 1u);
  EXPECT_EQ(model.GetBeamCount(), 1);
  EXPECT_TRUE(model.GetCoordSystems().empty());
  EXPECT_EQ(model.GetBeamPropertyCount(), 0);
  model.DeleteAllEntities();
  EXPECT_TRUE(model.GetNodes().empty());
  EXPECT_EQ(model.GetBeamCount(), 0);
}

TEST_F(ModelFemTest, DestructorClearsOnlyItsOwnPointers)
{
  auto other = std::make_unique<TModelFem>();
  other->Init("other");
  other->SetFilter(std::make_unique<FakeFilter>(), 1);
  TFilterFem* otherFilter = other->GetFilter();
  {
    TModelFem model;
    model.Init("m");
    model.SetFilter(std::make_unique<FakeFilter>(), 1);
    other->Init("other"); // current again; its filter is current too
    SetCurrentFilterFem(otherFilter);
  }
  EXPECT_EQ(GetCurrentModelFem(), other.get());
  EXPECT_EQ(GetCurrentFilterFem(), otherFilter);
  // This time the dying model is the current one, so both pointers must become null instead of
  // dangling.
  other.reset();
  EXPECT_EQ(GetCurrentModelFem(), nullptr);
  EXPECT_EQ(GetCurrentFilterFem(), nullptr);
}

// A filter that cannot connect still passes to the model, which frees it later, but it is tied to
// neither the model nor the case manager and does not become current.
TEST_F(ModelFemTest, FailedConnectLeavesTheCurrentFilter)
{
  TModelFem a;
  a.Init("a");
  a.SetFilter(std::make_unique<FakeFilter>(), 1);
  TFilterFem* aFilter = a.GetFilter();
  // Counted before b exists, so equality after the block shows that b's refused filter was
  // destroyed with it.
  const int aliveBefore = FakeFilter::alive;
  {
    TModelFem b;
    b.Init("b");
    FakeFilter::connectAnswer = 0;
    EXPECT_EQ(b.SetFilter(std::make_unique<FakeFilter>(), 1), 0);
    EXPECT_EQ(GetCurrentFilterFem(), aFilter);
    EXPECT_NE(b.GetFilter(), nullptr);
    EXPECT_EQ(b.GetFilter()->GetModel(), nullptr);
    EXPECT_EQ(b.GetLoadCaseManager(1)->GetOwner(), nullptr);
  }
  EXPECT_EQ(FakeFilter::alive, aliveBefore);
  EXPECT_EQ(GetCurrentFilterFem(), aFilter);
  FakeFilter::connectAnswer = 1;
  EXPECT_EQ(a.SetFilter(nullptr, 0), 1);
  EXPECT_EQ(GetCurrentFilterFem(), nullptr);
}

// The scale is f * longest / (4 * m), where m is the largest load component in the asked
// direction, or 1 if there is none. The beams are 4 and 2 long, so a load of 10 gives f * 4 / 40 =
// 0.1 f.
TEST_F(ModelFemTest, ForceScaleFromTheLargestLoadAndLongestBeam)
{
  TModelFem model;
  model.Init("m");
  model.SetOwnershipMask(fmNodes | fmBeams);
  model.GetNodes() = {new TNode(0, 0, 0), new TNode(4, 0, 0), new TNode(4, 2, 0)};
  for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 2}}) {
    auto* beam = new TBeam(a, b, -1, -1, 0, 0);
    beam->ComputeLength();
    model.AddBeam(beam);
  }
  EXPECT_EQ(model.GetForceScale(-1), 1.0);
  const double f = GetDisplayUnitFactor(0);
  EXPECT_DOUBLE_EQ(model.GetForceScale(2), f * 4 / 4); // no point load: m = 1
  auto* load = new TPointBeamForce(model.GetBeam(1));
  load->m_force = T3DPoint(0, 0, -10);
  // The load sits on the shorter beam, yet the length used is still 4. It has no x component, so
  // direction 0 keeps m = 1.
  model.GetBeam(1)->AddForce(load);
  EXPECT_DOUBLE_EQ(model.GetForceScale(2), 0.1 * f);
  EXPECT_DOUBLE_EQ(model.GetForceScale(0), f * 4 / 4);
}

TEST_F(ModelFemTest, RemoveNodeTakesItsBeamsWithIt)
{
  TModelFem model;
  model.Init("m");
  model.SetOwnershipMask(fmNodes | fmBeams);
  model.GetNodes() = {new TNode(0, 0, 0), new TNode(1, 0, 0), new TNode(2, 0, 0)};
  for (int i = 0; i < 3; ++i)
    model.GetNodes()[size_t(i)]->SetNumber(i);
  for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}}) {
    auto* beam = new TBeam(a, b, -1, -1, 0, 0);
    // The count before adding is the index the beam is about to get, so number and place in the
    // list agree.
    beam->SetNumber(model.GetBeamCount());
    model.AddBeam(beam);
    beam->LinkNodes();
  }
  // Node 1 is linked to two beams; both go, the third stays.
  EXPECT_EQ(model.RemoveNode(model.GetNodes()[1]), 1);
  // Removed entries become null and the lists keep their length, because beams refer to nodes by
  // index and erasing would shift the others.
  EXPECT_EQ(model.GetNodes()[1], nullptr);
  EXPECT_EQ(model.GetBeams()[0], nullptr);
  EXPECT_EQ(model.GetBeams()[1], nullptr);
  ASSERT_NE(model.GetBeams()[2], nullptr);
  // Node 0 began with links from beams 0 and 2; the deleted beam must have taken its own link
  // away.
  EXPECT_EQ(model.GetNodes()[0]->GetLinks().size(), 1u);
}

TEST_F(ModelFemTest, KnownRecordStoredAndReadBack)
{
  std::unique_ptr<TModelFem> model = KnownModelObject();
  CArchive out;
  model->Serialize(out);
  const Bytes expected = KnownModel();
  ASSERT_EQ(expected.size(), 513u);
  EXPECT_EQ(out.Bytes(), expected.b);

  Document document;
  TModelFem read;
  read.SetReadPath("/tmp/Mirandel.frm");
  CArchive in(expected.b);
  read.Serialize(in);
  EXPECT_EQ(in.Remaining(), 0u);
  // The name comes from the read path without its extension, not from the "M" in the record.
  EXPECT_EQ(read.GetName(), "/tmp/Mirandel");
  EXPECT_EQ(GetCurrentModelFem(), &read);
  EXPECT_EQ(GetCurrentFilterFem(), read.GetFilter());
  ASSERT_EQ(read.GetBeamPropertyCount(), 1);
  EXPECT_EQ(read.FindBeamProperty(1, 1)->m_name, "P1");
  ASSERT_EQ(read.GetCoordSystems().size(), 2u);
  EXPECT_EQ(read.GetCoordSystems()[0], nullptr);
  EXPECT_NE(read.GetCoordSystems()[1], nullptr);
  EXPECT_EQ(read.GetLoadCaseManager(1)->GetOwner(), read.GetFilter());
}

// The filter is the last thing in the record, so its class has to be checked up front; otherwise a
// partial record would already be in the archive when the store throws.
TEST_F(ModelFemTest, UnlistedFilterFailsTheStoreBeforeAnyByte)
{
  TModelFem model;
  model.Init("m");
  model.SetFilter(std::make_unique<UnlistedFilter>(), 1);
  CArchive out;
  EXPECT_THROW(model.Serialize(out), CArchiveException);
  EXPECT_TRUE(out.Bytes().empty());
}

TEST_F(ModelFemTest, EntitiesByIdentifierMissingOnesAndNulls)
{
  Document document;
  std::unique_ptr<TModelFem> model = KnownModelObject();
  model->SetOwnershipMask(fmNodes | fmBeams);
  auto* n0 = new TNode(0, 0, 0);
  auto* n1 = new TNode(3, 0, 0);
  n0->SetId(10);
  n1->SetId(11);
  auto* beam = new TBeam(0, 1, -1, 0, 0, 0);
  beam->SetId(20);
  model->GetNodes() = {n0, n1};
  model->GetBeams() = {nullptr, beam, nullptr};
  CArchive out;
  model->Serialize(out);
  // A null entry is written as -1.
  Bytes ids;
  ids.i32(3).i32(-1).i32(20).i32(-1).i32(2).i32(10).i32(11);
  ASSERT_GT(out.Bytes().size(), 26u + ids.size());
  EXPECT_TRUE(std::equal(ids.b.begin(), ids.b.end(), out.Bytes().begin() + 26));

  document.entities = {{10, n0}, {11, n1}, {20, beam}}; // beam 20 there, node ids resolved
  {
    // Shares the beam and nodes with the first model. It sets no ownership mask, so its destructor
    // leaves them to their owner.
    TModelFem read;
    CArchive in(out.Bytes());
    read.Serialize(in);
    ASSERT_EQ(read.GetBeamCount(), 3);
    EXPECT_EQ(read.GetBeam(1), beam);
    EXPECT_EQ(read.GetBeam(0), nullptr);
    // Reading also works out the local axes: for a beam along X under a vertical Z, axis 1 points
    // along Y.
    EXPECT_DOUBLE_EQ(beam->GetLocalAxis(1).y, 1);
    EXPECT_EQ(read.FindBeamProperty(0, 0)->GetLinks().size(), 1u);
    // The property dies with this reader while the beam lives on, so the link is undone first. The
    // node links go too, since the nodes are used again by the next read.
    read.FindBeamProperty(0, 0)->RemoveLink(beam);
    for (TNode* n : {n0, n1})
      n->RemoveLink(beam);
  }
  document.entities.erase(20); // a missing beam is skipped, not used
  {
    TModelFem read;
    CArchive in(out.Bytes());
    read.Serialize(in);
    EXPECT_EQ(read.GetBeam(1), nullptr);
  }
}

// Reading must be all or nothing: whatever step fails, the reader keeps its old contents and the
// globals stay as they were.
TEST_F(ModelFemTest, RefusedFileLeavesModelAndGlobals)
{
  Document document;
  const Bytes file = KnownModel();
  TModelFem current;
  current.Init("current");
  current.SetFilter(std::make_unique<FakeFilter>(), 1);
  TFilterFem* currentFilter = GetCurrentFilterFem();
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int connect, open, result;
  } cases[] = {
      {"filter cannot connect", file.b, 0, 1, 0},
      {"model cannot be opened", file.b, 1, 0, 0},
      {"no result file", file.b, 1, 1, -1},
      {"cut short", std::vector<std::uint8_t>(file.b.begin(), file.b.end() - 1), 1, 1, 0},
      {"unknown case-manager class",
       [&] {
         // Changes the top byte of the little-endian class number, turning 0x03000002 into
         // 0x07000002, which no class is registered for.
         auto b = file.b;
         b[465 + 3] = 0x07;
         return b;
       }(),
       1, 1, 0},
      {"case manager of another layout",
       [&] {
         auto b = file.b;
         b[469] = 0x05; // a current case of kind 5
         return b;
       }(),
       1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = c.bytes;
    bytes[16 + 7] = 0xC0; // vertical z = -2: a reader that replaces it early shows
    FakeFilter::connectAnswer = c.connect;
    FakeFilter::openAnswer = c.open;
    FakeFilter::resultType = c.result;
    TModelFem read;
    read.Init("before");
    // Init makes a model current, so after the reader's Init this one has to be made current again
    // for the check below to mean anything.
    current.Init("current");
    // A witness: a reader that cleared itself before the whole record was accepted would lose
    // property 9.
    read.AddBeamProperty(9);
    CArchive in(bytes);
    EXPECT_THROW(read.Serialize(in), CArchiveException);
    EXPECT_EQ(GetCurrentModelFem(), &current);
    EXPECT_EQ(GetCurrentFilterFem(), currentFilter);
    EXPECT_EQ(GetGlobalVertical().z, 1);
    EXPECT_EQ(read.GetName(), "before");
    EXPECT_NE(read.FindBeamProperty(9, 1), nullptr);
  }
}

// Each version falls on a different side of the two gates: 0x031130 is before both (247 bytes),
// 0x061009 is past the first only (251), and 0x080301 is past both (267).
TEST_F(ModelFemTest, PropertyVersionGates)
{
  const struct {
    int version;
    size_t size;
  } gates[] = {{0x080301, 267}, {0x031130, 247}, {0x061009, 251}};
  for (const auto& gate : gates) {
    SCOPED_TRACE(gate.version);
    GetFemClassManager()->SetFileVersion(gate.version);
    const Bytes bytes = PropertyP1(gate.version);
    EXPECT_EQ(bytes.size(), gate.size);
    TBeamProperty p;
    p.m_sectionOption = 0;
    // Marker values: they turn to 0 if the file carries these two fields and survive if it does
    // not.
    p.m_material[7] = 7;
    p.m_material[8] = 8;
    CArchive in(bytes.b);
    p.Serialize(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(p.m_name, "P1");
    EXPECT_EQ(p.m_material[7], gate.version >= 0x061010 ? 0 : 7);
    EXPECT_EQ(p.m_material[8], gate.version >= 0x061010 ? 0 : 8);
    GetFemClassManager()->ResetFileVersion();
  }
}

TEST_F(ModelFemTest, PointLoadArrowAtItsPosition)
{
  TModelFem model;
  model.Init("m");
  model.SetOwnershipMask(fmNodes);
  model.GetNodes() = {new TNode(0, 0, 0), new TNode(4, 0, 0)};
  TBeam beam(0, 1, -1, -1, 0, 0);
  TCombiManager& cases = *model.GetLoadCaseManager(1);
  cases.AddLoadCase("G");
  cases.AddLoadCase("Q");
  auto* load = new TPointBeamForce(&beam);
  load->m_force = T3DPoint(0, 0, -10);
  // Case index 1 is "Q", the same index the view is set to show below; otherwise nothing would be
  // drawn.
  load->m_loadCase = cases.GetLoadCase(1);
  beam.AddForce(load);
  CFemViewSetting settings;
  settings.m_loadCaseShown = 1;
  WorldRecorder dc;
  // A view shifted by 100 along x: the arrow's frame goes on top of it.
  TTrfMatrix& viewMatrix = dc.GetViewState()->GetCurrentMatrix();
  viewMatrix.Translate(T3DPoint(100, 0, 0));
  std::vector<double> before(viewMatrix.m, viewMatrix.m + 16);
  EXPECT_EQ(load->Draw(&dc, 0, &settings), 1);
  ASSERT_EQ(dc.lines.size(), 4u);
  // Shaft from (2, 0, 0) ten long along -z, head one deep.
  EXPECT_NEAR(dc.lines[0].a.x, 102, 1e-12);
  EXPECT_NEAR(dc.lines[0].b.z, -10, 1e-12);
  EXPECT_NEAR(dc.lines[1].b.z, -9, 1e-12);
  // The width is measured over x and y together, so the check holds whichever horizontal way the
  // head is turned.
  EXPECT_NEAR(std::hypot(dc.lines[2].a.x - dc.lines[2].b.x, dc.lines[2].a.y - dc.lines[2].b.y), 2,
              1e-12);
  EXPECT_EQ(dc.colours, (std::vector<std::uint32_t>{0xFFFF00, 0xFF000000}));
  const TTrfMatrix& after = dc.GetViewState()->GetCurrentMatrix();
  EXPECT_EQ(std::vector<double>(after.m, after.m + 16), before); // popped
  // Each round turns on one reason for not drawing and puts the other two back: the load's mode,
  // another case being shown, then hidden loads.
  for (int variant = 0; variant < 3; ++variant) {
    WorldRecorder none;
    load->m_mode = variant == 0 ? 1 : 0;
    settings.m_loadCaseShown = variant == 1 ? 0 : 1;
    settings.m_hideLoads = variant == 2;
    load->Draw(&none, 0, &settings);
    EXPECT_TRUE(none.lines.empty()) << variant;
  }
}
