// The report tree and its document: what each item writes into the mirror
// and the view, deleting and copying items, and the stored report, read
// back at each layout and refused when damaged.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/ClassManager.h"
#include "materials/ByteWriter.h"
#include "materials/CalculationReport.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"
#include "platform/core/Files.h"
#include "reports/Grid.h"
#include "reports/GridColumn.h"
#include "reports/GridTestSupport.h"
#include "reports/Report.h"
#include "reports/RtfMask.h"
#include "support/ScratchFolder.h"

namespace {

// Builds small reports and follows them through showing, deleting, storing and reading back. Build
// makes a fixed tree, and the tests compare the RTF in the mirror, the text in the view and the
// ranges that tie an item to both. Store and Read take a whole report through an archive, while
// ByteWriter puts stored bytes together by hand for older layouts and damaged files. The view
// factory, the file version and TMPDIR are shared by the whole process, so Views and the fixture
// set them and put them back.
constexpr std::int32_t kReportId = 0x04000029;
// Ids like these stand before an object in the stored bytes and tell the reader what to create.
// The hand-written streams below depend on them.
constexpr std::int32_t kNodeId = 0x0400002B;
constexpr std::int32_t kItemId = 0x0400002C;
constexpr std::int32_t kWrapperId = 0x0400003C;

// A report window without a display: the program's rich-text view.
class Views {
public:
  Views()
  {
    // The views belong to this object and the report gets a plain pointer. Declare Views before
    // the report, so that the views outlive it. The factory captures `this`, which is why copying
    // is ruled out and the destructor removes the factory.
    SetReportViewFactory([this]() -> IReportView* {
      m_views.push_back(std::make_unique<TReportTextView>());
      return m_views.back().get();
    });
  }
  ~Views() { SetReportViewFactory(nullptr); }
  Views(const Views&) = delete;
  Views& operator=(const Views&) = delete;
  // Needs a view to have been made: on an empty list back() is undefined.
  TReportTextView& Last() { return *m_views.back(); }
  size_t Count() const { return m_views.size(); }

private:
  std::vector<std::unique_ptr<TReportTextView>> m_views;
};

// Files this user's "~REV" and "~Mask" temporaries (in the test's own
// folder: the fixture points TMPDIR there).
int TempFileCount()
{
  std::string folder, message;
  if (!Platform::GetTempFolder(folder, message))
    return -1;
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // Adds 1 for a name that begins with either prefix; rfind from position 0 can match at the
    // start alone.
    n += name.rfind("~REV", 0) == 0 || name.rfind("~Mask", 0) == 0;
  }
  return n;
}

class Reports : public testing::Test {
protected:
  void SetUp() override
  {
    // Comes first, because the next line uses the manager without checking for null.
    EnsureMaterialClassManager();
    GetClassManager(kMaterialManagerNumber)->ResetFileVersion();
    // A temporary folder of the test's own: the program or other tests
    // running meanwhile make and remove files in the shared one.
    std::string message;
    // Read before TMPDIR changes, since afterwards the call would give the test's own folder. The
    // count of files is taken after the change for the same reason.
    Platform::GetTempFolder(m_shared, message);
    m_tmpdir = std::make_unique<TestSupport::ScopedEnv>("TMPDIR", m_folder.Path().c_str());
    m_temps = TempFileCount();
  }
  void TearDown() override
  {
    // One test sets older file versions, and the version would otherwise carry over into the tests
    // that follow.
    GetClassManager(kMaterialManagerNumber)->ResetFileVersion();
    // Every temporary file went with its report.
    EXPECT_EQ(TempFileCount(), m_temps);
    // Not earlier: the count above must still look into the test's own folder.
    m_tmpdir.reset();
  }

  // Chapter "Unità" (heading style 1) with sections "Lunghezze" (body
  // style 2) and "Forze" (no body), then chapter "Materiali".
  struct Built {
    TReportNodeItem* units;
    TReportItem* lengths;
    TReportItem* forces;
    TReportNodeItem* materials;
  };
  static Built Build(TReport& report)
  {
    // The view is attached before any item is added, so every fragment goes into the mirror and,
    // when a factory is installed, into the window.
    report.AttachView(nullptr, 0);
    auto& styles = report.Scratch().m_styles;
    styles.Add(std::make_unique<TStyleSheetItem>("Titolo 1", 1, "\\s1\\b\\fs28 "));
    styles.Add(std::make_unique<TStyleSheetItem>("Corpo", 2, "\\s2\\fs20 "));
    auto* heading = static_cast<TStyleSheetItem*>(styles.GetItem(1));
    auto* body = static_cast<TStyleSheetItem*>(styles.GetItem(2));
    // The chapters below are added under the root, so it has to be in place first.
    report.SetRoot(std::make_unique<TReportNodeItem>("Relazione", nullptr));
    Built b{};
    // Items are created with new and not deleted in the tests: once added, they belong to the
    // report's tree. The pointers in Built are therefore good only while the report keeps the
    // item.
    b.units = new TReportNodeItem("Unità", heading);
    report.AddItem(*b.units, report.GetRoot());
    b.lengths = new TReportItem("Lunghezze", nullptr, body);
    report.AddTextItem(*b.lengths, TextToRtf("Lunghezza: m"), b.units);
    b.forces = new TReportItem("Forze", nullptr, nullptr);
    report.AddItem(*b.forces, b.units);
    b.materials = new TReportNodeItem("Materiali", heading);
    report.AddItem(*b.materials, report.GetRoot());
    return b;
  }

  static std::vector<std::uint8_t> Store(TReport& report)
  {
    CArchive ar;
    // Writes the class id in front of the object, which is what Read expects to find.
    WriteObjectById(ar, report);
    return ar.Bytes();
  }
  static std::unique_ptr<TReport> Read(const std::vector<std::uint8_t>& bytes)
  {
    CArchive ar(bytes);
    return ReadObjectById<TReport>(ar, RUNTIME_CLASS(TReport));
  }

  ~Reports() override
  {
    // The destructor runs after TearDown, so the other instance's file is still there when
    // TearDown counts the temporaries.
    if (!m_otherInstanceFile.empty())
      std::remove(m_otherInstanceFile.c_str());
  }

  // Declared before m_tmpdir, so TMPDIR stops pointing at the folder before the folder goes.
  TestSupport::ScratchFolder m_folder;
  std::unique_ptr<TestSupport::ScopedEnv> m_tmpdir;
  std::string m_shared; // the folder every instance of the program shares
  std::string m_otherInstanceFile;
  int m_temps = 0;
};

// The scratch document's stored form: header tables, no body.
std::vector<std::uint8_t> ScratchBytes()
{
  TRtfManager scratch;
  scratch.SetDefaults(2 | 4 | 8);
  CArchive ar;
  scratch.Serialize(ar);
  return ar.Bytes();
}

// One stored item: ranges, reserved, number, title, link, style.
ByteWriter& Item(ByteWriter& w, std::int32_t number, const std::string& title, std::int32_t link,
                 std::int32_t style, std::array<std::int32_t, 8> ranges = {3, 9, 0, 0, 1, 4, 0, 0})
{
  // The first four numbers are the item's range in the RTF, the last four its range in the view;
  // both give heading start and end, then body start and end.
  for (std::int32_t v : ranges)
    w.I32(v);
  // The caller writes the class id before this. After it come the child count for a node, or two
  // more integers for a section. A link or style of -1 means none.
  return w.I32(-1).I32(number).Str(title).I32(link).I32(style);
}

} // namespace

TEST_F(Reports, MirrorHoldsEachFragmentInTreeOrder)
{
  {
    // A root alone writes nothing.
    TReport report;
    report.AttachView(nullptr, 0);
    report.SetRoot(std::make_unique<TReportNodeItem>("Relazione", nullptr));
    // A report keeps its first root; a second one is refused with 0.
    EXPECT_EQ(report.SetRoot(std::make_unique<TReportNodeItem>("Altra", nullptr)), 0);
    EXPECT_EQ(report.GetMirror()->Body(), "");
  }
  TReport report;
  const Built b = Build(report);
  // A heading or a body is a paragraph group of its own. The style's format follows \pard, and
  // nothing does when there is no style. The à is written as \'e0.
  const std::string units = "{\\pard \\s1\\b\\fs28 {Unit\\'e0}\\par}\r\n";
  const std::string lengths = "{\\pard {Lunghezze}\\par}\r\n";
  const std::string lengthsBody = "{\\pard \\s2\\fs20 Lunghezza: m\\par}\r\n";
  const std::string forces = "{\\pard {Forze}\\par}\r\n";
  EXPECT_EQ(report.GetMirror()->Body(),
            units + lengths + lengthsBody + forces + "{\\pard \\s1\\b\\fs28 {Materiali}\\par}\r\n");
  // RTF ranges point into the mirror.
  const int lengthsAt = static_cast<int>(units.size());
  // The body starts where the heading ends. Offsets count characters of RTF text, so the escape
  // \'e0 takes four.
  EXPECT_EQ(b.lengths->m_rtf,
            (SReportRange{lengthsAt, lengthsAt + int(lengths.size()), lengthsAt + int(lengths.size()),
                          lengthsAt + int(lengths.size() + lengthsBody.size())}));
  std::vector<TReportBaseItem*> flat;
  report.CollectItems(flat);
  ASSERT_EQ(flat.size(), 5u);
  EXPECT_EQ(flat[3], b.forces);
  EXPECT_EQ(b.forces->m_flatIndex, 3);
  EXPECT_EQ(b.materials->m_number, 4);
  EXPECT_EQ(report.FindItem(2), b.lengths);
  // The root has number 0 and the four items 1 to 4, so the next number is 5.
  EXPECT_EQ(report.m_nextNumber, 5);
}

TEST_F(Reports, ImagesFollowTheKind)
{
  struct Case {
    int kind, image, selected;
  };
  // Kinds 0 to 2 have an image of their own, the same when selected. Other kinds, here 3 and -1,
  // get the pair 1 and 0 that a chapter has.
  for (const Case& c : {Case{0, 4, 4}, Case{1, 6, 6}, Case{2, 5, 5}, Case{3, 1, 0}, Case{-1, 1, 0}}) {
    TReportItem item("x", nullptr, nullptr);
    item.m_kind = c.kind;
    EXPECT_EQ(item.GetImage(), c.image) << c.kind;
    EXPECT_EQ(item.GetSelectedImage(), c.selected) << c.kind;
  }
  TReportNodeItem node("n", nullptr);
  EXPECT_EQ(node.GetImage(), 1);
  EXPECT_EQ(node.GetSelectedImage(), 0);
}

TEST_F(Reports, ViewShowsTheTextAndDeletingShiftsLaterItems)
{
  Views views;
  TReport report;
  const Built b = Build(report);
  TReportTextView& view = views.Last();
  const TRichTextDocument& doc = view.Control().GetDocument();
  EXPECT_EQ(doc.GetPlainText(), "Unità\nLunghezze\nLunghezza: m\nForze\nMateriali\n");
  EXPECT_EQ(b.units->m_view, (SReportRange{0, 6, 0, 0}));
  // View ranges count characters, not bytes: "Unità" and its line end take 6. "Lunghezze" then
  // fills 6 to 16, and the 13 characters of its body 16 to 29.
  EXPECT_EQ(b.lengths->m_view, (SReportRange{6, 16, 16, 29}));

  // Showing selects the heading; copying a chapter takes its heading only.
  int start = 0, end = 0;
  report.ShowItem(b.forces);
  view.Control().GetSel(start, end);
  EXPECT_EQ(doc.GetPlainText(start, end), "Forze\n");
  report.CopyItem(b.units);
  view.Control().GetSel(start, end);
  EXPECT_EQ(doc.GetPlainText(start, end), "Unità\n");
  EXPECT_EQ(report.ShowItem(nullptr), 0);
  EXPECT_EQ(report.CopyItem(nullptr), 0);

  // The section with a body goes; later headings are still found, an
  // unset body stays unset, and the view is read-only again.
  ASSERT_EQ(report.DeleteItem(b.lengths), 1);
  EXPECT_EQ(doc.GetPlainText(), "Unità\nForze\nMateriali\n");
  EXPECT_TRUE(view.Control().IsReadOnly());
  report.ShowItem(b.materials);
  view.Control().GetSel(start, end);
  EXPECT_EQ(doc.GetPlainText(start, end), "Materiali\n");
  // The heading stood at 29 to 35 and moves back by the 10 + 13 characters deleted. The body was
  // never set and must stay at 0, not become negative.
  EXPECT_EQ(b.forces->m_view, (SReportRange{6, 12, 0, 0}));
  const std::string units = "{\\pard \\s1\\b\\fs28 {Unit\\'e0}\\par}\r\n";
  const std::string forces = "{\\pard {Forze}\\par}\r\n";
  EXPECT_EQ(report.GetMirror()->Body(), units + forces + "{\\pard \\s1\\b\\fs28 {Materiali}\\par}\r\n");
  EXPECT_EQ(b.forces->m_rtf, (SReportRange{int(units.size()), int(units.size() + forces.size()), 0, 0}));

  // The deleted item has left the tree and the map.
  std::vector<TReportBaseItem*> flat;
  report.CollectItems(flat);
  EXPECT_EQ(flat.size(), 4u);
  EXPECT_EQ(report.FindItem(2), nullptr);
  // The root cannot be deleted.
  EXPECT_EQ(report.DeleteItem(report.GetRoot()), 0);
}

TEST_F(Reports, DeletedChapterTakesItsSectionsOutOfTreeAndMap)
{
  TReport report;
  const Built b = Build(report);
  ASSERT_EQ(report.DeleteItem(b.units), 1);
  // The chapter's heading is gone; its sections' text stays.
  EXPECT_EQ(report.GetMirror()->Body().rfind("{\\pard {Lunghezze}", 0), 0u);
  // Number 1 is the chapter and 2 and 3 are its sections; all three must be gone from the map.
  for (int number : {1, 2, 3})
    EXPECT_EQ(report.FindItem(number), nullptr) << number;

  // Stored and read, the tree does not show them again.
  const auto read = Read(Store(report));
  std::vector<TReportBaseItem*> flat;
  read->CollectItems(flat);
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_EQ(flat[1]->m_title, "Materiali");
  // Numbers 1 to 3 are free again, but the counter stays at 5, so deleted numbers are not handed
  // out a second time.
  EXPECT_EQ(read->m_nextNumber, 5);
}

TEST_F(Reports, StoredReportReadsBackWithItsDocument)
{
  Views views;
  std::vector<std::uint8_t> bytes;
  std::string shown;
  {
    // The first report is destroyed at the end of this block, so what is read back cannot lean on
    // its objects.
    TReport report;
    const Built b = Build(report);
    b.forces->m_linked = b.lengths;
    b.forces->m_kind = 2;
    bytes = Store(report);
    shown = views.Last().Control().GetDocument().GetPlainText();
  }
  const auto read = Read(bytes);
  ASSERT_NE(read, nullptr);
  auto* forces = dynamic_cast<TReportItem*>(read->FindItem(3));
  ASSERT_NE(forces, nullptr);
  // The link is stored as an item number and must point to the new report's item, not to the one
  // that was stored.
  EXPECT_EQ(forces->m_linked, read->FindItem(2));
  EXPECT_EQ(forces->m_kind, 2);
  ASSERT_NE(read->FindItem(1)->m_headingStyle, nullptr);
  EXPECT_EQ(read->FindItem(1)->m_headingStyle->m_name, "Titolo 1");
  EXPECT_EQ(static_cast<TReportItem*>(read->FindItem(2))->m_bodyStyle->m_name, "Corpo");
  // No window until it is reopened; then it shows what was stored.
  const size_t opened = views.Count();
  read->ReopenView();
  // Reading makes no view; ReopenView makes exactly one.
  ASSERT_EQ(views.Count(), opened + 1);
  EXPECT_EQ(views.Last().Control().GetDocument().GetPlainText(), shown);
  EXPECT_EQ(views.Last().GetReport(), read.get());
}

TEST_F(Reports, LayoutFollowsTheFileVersion)
{
  const std::vector<std::uint8_t> scratch = ScratchBytes();
  // Root with one section: link 0 and style 0 read as none, as -1 does.
  auto tree = [](ByteWriter& w) {
    // The root's child count of 1 announces the section written on the next line.
    Item(w.I32(kNodeId), 0, "R", -1, -1).I32(1);
    Item(w.I32(kItemId), 1, "S", 0, 0).I32(1).I32(-1);
  };
  const std::string doc = "{\\rtf1 abc\\par}";
  struct Case {
    int version;
    std::vector<std::uint8_t> bytes;
    std::string stored; // the document block
  };
  std::vector<Case> cases;
  {
    // Older layout: mirror, tree, next number, document block, one int.
    ByteWriter w;
    // The first block is the scratch document and the second the mirror, which the newer layouts
    // do not store.
    w.I32(kReportId).Raw(scratch).Raw(ScratchBytes());
    tree(w);
    // The closing 99 carries no meaning for the test, but the reader must consume it, or bytes
    // would remain below.
    w.I32(7).I32(int(doc.size())).Raw({doc.begin(), doc.end()}).I32(99);
    cases.push_back({kReportLayoutOld, w.bytes, doc});
  }
  {
    // Current layout before the wrapper had a block.
    ByteWriter w;
    w.I32(kReportId).Raw(scratch).I32(kWrapperId);
    tree(w);
    w.I32(7);
    cases.push_back({kReportLayoutOld + 1, w.bytes, ""});
    // The same bytes serve both ends of the range: the first version after the old layout and the
    // last one before the wrapper stored a document.
    cases.push_back({kReportWrapperBlock - 1, w.bytes, ""});
  }
  {
    ByteWriter w;
    // From this version on the document's length and bytes come right after the wrapper's id,
    // before the tree; in the old layout they came after the next number.
    w.I32(kReportId).Raw(scratch).I32(kWrapperId).I32(int(doc.size())).Raw({doc.begin(), doc.end()});
    tree(w);
    w.I32(7);
    cases.push_back({kReportWrapperBlock, w.bytes, doc});
  }
  Views views;
  for (const Case& c : cases) {
    // The bytes do not carry the version. The reader takes it from the class manager, so it has to
    // be set before reading.
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(c.version);
    CArchive ar(c.bytes);
    const auto report = ReadObjectById<TReport>(ar, RUNTIME_CLASS(TReport));
    // A reader that picks the wrong layout would leave bytes over, even where the fields happen to
    // look right.
    EXPECT_EQ(ar.Remaining(), 0u) << std::hex << c.version;
    EXPECT_EQ(report->m_nextNumber, 7) << std::hex << c.version;
    TReportBaseItem* section = report->FindItem(1);
    ASSERT_NE(section, nullptr) << std::hex << c.version;
    EXPECT_EQ(section->m_linked, nullptr);
    EXPECT_EQ(section->m_headingStyle, nullptr);
    EXPECT_EQ(section->m_rtf, (SReportRange{3, 9, 0, 0}));
    EXPECT_EQ(section->m_view, (SReportRange{1, 4, 0, 0}));
    report->ReopenView();
    // Without a stored document there is no text to compare, but reopening the view must still
    // work.
    if (c.stored.empty())
      continue;
    EXPECT_EQ(views.Last().Control().GetDocument().GetPlainText(), "abc\n") << std::hex << c.version;
  }
}

TEST_F(Reports, StoringWithoutAViewWritesAnEmptyDocument)
{
  TReport report;
  report.SetRoot(std::make_unique<TReportNodeItem>("R", nullptr));
  const std::vector<std::uint8_t> bytes = Store(report);
  ByteWriter expected;
  // With no view attached the wrapper is still written, with a document length of 0.
  expected.I32(kReportId).Raw(ScratchBytes()).I32(kWrapperId).I32(0);
  // A root that was never written has ranges of 0. After it come no children and a next number of
  // 1.
  Item(expected.I32(kNodeId), 0, "R", -1, -1, {}).I32(0).I32(1);
  EXPECT_EQ(bytes, expected.bytes);
}

TEST_F(Reports, DamagedFilesAreRefusedWholeBeforeAnyTemporaryFile)
{
  const std::vector<std::uint8_t> scratch = ScratchBytes();
  // The part that the cases share: the report's id and a good scratch document. What a case adds
  // after it is what gets refused.
  auto head = [&] {
    ByteWriter w;
    w.I32(kReportId).Raw(scratch);
    return w;
  };
  auto deep = [&](int depth) {
    ByteWriter w = head();
    w.I32(kWrapperId).I32(0);
    // A chain of nodes, each announcing one child. The bytes end after the last node, which
    // announces one too.
    for (int i = 0; i < depth; ++i)
      Item(w.I32(kNodeId), i, "", -1, -1).I32(1);
    return w.bytes;
  };
  // A root with one section whose stored ranges are given.
  auto ranged = [&](std::array<std::int32_t, 8> ranges) {
    // The cases built here differ in the ranges alone. With good ranges the same bytes are
    // accepted at the end of the test, so it is the ranges that cause the refusal.
    ByteWriter w = head();
    w.I32(kWrapperId).I32(0);
    Item(w.I32(kNodeId), 0, "R", -1, -1).I32(1);
    Item(w.I32(kItemId), 1, "S", -1, -1, ranges).I32(0).I32(-1);
    w.I32(2);
    return w.bytes;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"wrapper of the wrong kind", head().I32(kItemId).bytes},
      {"base wrapper", head().I32(0x04000000).bytes},
      {"negative document length", head().I32(kWrapperId).I32(-1).bytes},
      {"document of 2 GiB", head().I32(kWrapperId).I32(0x7FFFFFFF).bytes},
      {"document longer than the file", head().I32(kWrapperId).I32(100).Raw({1, 2, 3}).bytes},
      {"root that is a report", head().I32(kWrapperId).I32(0).I32(kReportId).bytes},
      {"child count beyond the bytes",
       [&] {
         ByteWriter w = head();
         w.I32(kWrapperId).I32(0);
         // A million children are announced and no bytes follow, so the count must be refused
         // against what is left in the archive.
         Item(w.I32(kNodeId), 0, "", -1, -1).I32(1000000);
         return w.bytes;
       }()},
      {"negative child count",
       [&] {
         ByteWriter w = head();
         w.I32(kWrapperId).I32(0);
         Item(w.I32(kNodeId), 0, "", -1, -1).I32(-1);
         return w.bytes;
       }()},
      {"nesting too deep", deep(TReportNodeItem::kMaxDepth + 1)},
      // Ranges outside any text: deleting such an item would cut before
      // the document's start.
      {"heading starting before the text", ranged({-1, 9, 0, 0, 1, 4, 0, 0})},
      {"view body starting before the text", ranged({3, 9, 0, 0, 1, 4, -5, 4})},
      {"heading ending before its start", ranged({9, 3, 0, 0, 1, 4, 0, 0})},
      {"body ending before its start", ranged({3, 9, 12, 10, 1, 4, 0, 0})},
      {"truncated",
       [&] {
         auto b = deep(3);
         // Cuts into the last integer, so the final child count is incomplete.
         b.resize(b.size() - 2);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(Read(c.bytes), CArchiveException) << c.what;
    // A refused report must not leave a temporary file behind.
    EXPECT_EQ(TempFileCount(), m_temps) << c.what;
  }
  // The same section with its ranges inside the text reads and deletes.
  const auto read = Read(ranged({3, 9, 0, 0, 1, 4, 0, 0}));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->DeleteItem(read->FindItem(1)), 1);
}

// Another instance of the program keeps a report open while the test
// runs: its temporary file is not the test's.
TEST_F(Reports, AnotherInstancesTemporariesAreNotCounted)
{
  ASSERT_FALSE(m_shared.empty());
  m_otherInstanceFile = m_shared + "~REVother";
  // The stream is a temporary, so the file is written and closed by the end of this statement.
  std::ofstream(m_otherInstanceFile) << "{\\rtf1 }";
  TReport report;
  // The report is gone before TearDown, which then checks that the count is unchanged although the
  // other file is still in the shared folder.
  Build(report);
}

TEST_F(Reports, ExpandedTemplateGoesInAsABodyAndItsFileGoes)
{
  Views views;
  TReport report;
  const Built b = Build(report);
  auto* intro = new TReportItem("Introduzione", nullptr, nullptr);
  ASSERT_EQ(report.InsertExpandedItem(
                *intro, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0 Testo di prova\\par}",
                b.materials),
            1);
  EXPECT_NE(report.GetMirror()->Body().find("Testo di prova"), std::string::npos);
  // The item's body range in the view covers the inserted text alone; the template's font table
  // does not show up as text.
  EXPECT_EQ(views.Last().Control().GetDocument().GetPlainText(intro->m_view.bodyStart, intro->m_view.bodyEnd),
            "Testo di prova\n");
}

TEST_F(Reports, MaskTemplateIsExpandedIntoItsItem)
{
  Views views;
  TReport report;
  const Built b = Build(report);
  // A table row repeated per beam, the keys filled by the caller.
  class BeamMask : public TRtfMask {
  public:
    using TRtfMask::TRtfMask;
    void Prepare() override
    {
      // The counter goes up each time the key is filled in, so the first row gets "Trave 1". The
      // test never calls Prepare itself; the insertion does.
      m_values["TRAVE"] = [this](TRtfMask&) { return "Trave " + std::to_string(++row); };
    }
    int row = 0;
  };
  BeamMask mask("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0 Elenco %NOME%\\par\n"
                "\\trowd\\cellx2000\\intbl %TRAVE%\\cell\\row %[ADDROW]%\n\\pard\\par}");
  // Values can also be set from outside before the insertion, and Prepare adds its own to the same
  // map.
  mask.m_values["NOME"] = [](TRtfMask&) { return std::string("travi"); };
  auto* beams = new TReportItem("Travi", nullptr, nullptr);
  ASSERT_EQ(report.InsertMaskItem(*beams, mask, b.materials), 1);
  const std::string shown =
      views.Last().Control().GetDocument().GetPlainText(beams->m_view.bodyStart, beams->m_view.bodyEnd);
  EXPECT_NE(shown.find("Elenco travi"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Trave 1"), std::string::npos) << shown;
  EXPECT_EQ(report.GetMirror()->Body().find("%TRAVE%"), std::string::npos);
  // The expanded text went through a temporary file that is gone.
  EXPECT_EQ(TempFileCount(), m_temps);
  // Without a view wrapper nothing is expanded or inserted.
  TReport bare;
  BeamMask unused("%TRAVE%");
  // Held by a unique_ptr because the report refuses this item and so does not take it over.
  auto orphan = std::make_unique<TReportItem>("Orfano", nullptr, nullptr);
  EXPECT_EQ(bare.InsertMaskItem(*orphan, unused, nullptr), 0);
  // The refusal comes before the expansion, so the mask's text is unchanged.
  EXPECT_EQ(unused.m_text, "%TRAVE%");
}

TEST_F(Reports, GridGoesInAsTheBodyOfItsItem)
{
  GridTest::FakeMetrics metrics;
  TReport report;
  const Built b = Build(report);
  // A report's grid makes its columns and cells when asked.
  class PropertyGrid : public TGrid {
  public:
    PropertyGrid() : TGrid(2) {}
    int InitColumns() override
    {
      // Guards against adding the columns twice if the grid is asked again; the cells are simply
      // written anew.
      if (GetColumnCount() == 1) {
        AddColumn("Prop.", GCK_TEXT);
        AddColumn("Area", GCK_TEXT);
      }
      SetCellText("P1", 1, 1);
      SetCellText("12.5", 1, 2);
      SetCellText("P2", 2, 1);
      SetCellText("30.0", 2, 2);
      return 1;
    }
  } grid;
  // Set here so that the check after AddGridItem can see the bit cleared.
  grid.SetStyle(grid.GetStyle() | 8);
  auto* table = new TReportItem("PROPRIETÀ INERZIALI", nullptr,
                                static_cast<TStyleSheetItem*>(report.Scratch().m_styles.GetItem(2)));
  ASSERT_EQ(report.AddGridItem(*table, grid, b.materials), 1);
  EXPECT_EQ(grid.GetStyle() & 8, 0);
  const std::string body = report.GetMirror()->Body().substr(table->m_rtf.bodyStart,
                                                             table->m_rtf.bodyEnd - table->m_rtf.bodyStart);
  // In the body style, the rows in order.
  EXPECT_EQ(body.rfind("{\\pard \\s2\\fs20 ", 0), 0u) << body;
  size_t at = 0;
  for (const char* cell : {"Prop.", "Area", "P1", "12.5", "P2", "30.0"}) {
    // Each search continues from the last hit, so headings and cells must come row by row in this
    // order.
    at = body.find(cell, at);
    ASSERT_NE(at, std::string::npos) << cell << "\n" << body;
  }
  EXPECT_EQ(report.FindItem(table->m_number), table);
}

TEST(ReportPrinting, CompanyLineAndExportName)
{
  SCompanyRecord c{"Mario", "Rossi", "Via Roma 1", "20100", "Milano", "MI", "02 123456", "", "", ""};
  // Empty fields leave no separator behind: without fax, VAT number and tax code the line ends
  // after the telephone number.
  EXPECT_EQ(CompanyLine(c), "Mario Rossi, Via Roma 1, 20100 Milano MI, 02 123456");
  c.taxCode = "RSSMRA80A01F205X";
  EXPECT_EQ(CompanyBlockLines(c)[3], ", CF RSSMRA80A01F205X");
  c.fax = "02 654321";
  c.vat = "01234567890";
  EXPECT_EQ(CompanyLine(c), "Mario Rossi, Via Roma 1, 20100 Milano MI, 02 123456 - fax 02 654321, PI "
                            "01234567890, CF RSSMRA80A01F205X");
  EXPECT_EQ(CompanyBlockLines(c),
            (std::vector<std::string>{"Mario Rossi", "Via Roma 1, 20100 Milano MI",
                                      "02 123456 - fax 02 654321", "PI 01234567890, CF RSSMRA80A01F205X"}));

  struct Case {
    const char* title;
    const char* name;
  };
  // A lower-case ".st7" at the end is cut off before ".rtf" is added. ".ST7" is kept, and so is
  // "st7" without its dot. A title of ".st7" leaves an empty name after the dash, and an empty
  // title gives an empty result with no prefix.
  for (const Case& n :
       {Case{"Ponte.st7", "Relazione - Ponte.rtf"}, Case{"Ponte.ST7", "Relazione - Ponte.ST7.rtf"},
        Case{".st7", "Relazione - .rtf"}, Case{"st7", "Relazione - st7.rtf"}, Case{"", ""}})
    EXPECT_EQ(ReportExportName(n.title), n.name) << n.title;
  EXPECT_EQ(PrintMargins().left, 1134);
}
