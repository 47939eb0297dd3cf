// A frame as the program reads it from the solver: a steel and a concrete
// member, each a simply supported span under a uniform load, solved by
// TarqSolver, read through the solver filter into the post-processing
// model and shown in the finite-element result window; "Risultati" picks
// what the window shows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/radiobut.h>

#include "beams/ConcreteBeam.h"
#include "femodel/ExtBeamData.h"
#include "femodel/FemViewSetting.h"
#include "femodel/MaterialParts.h"
#include "femodel/PostBeam.h"
#include "femodel/PostModelFem.h"
#include "femodel/SteelBeam.h"
#include "femodel/StructuralParts.h"
#include "graphics/ColorScale.h"
#include "filters/FilterTarq.h"
#include "foundation/ClassManager.h"
#include "foundation/ui/StaticControls.h"
#include "foundation/Units.h"
#include "materials/MaterialClassManager.h"
#include "materials/ReferenceRule.h"
#include "platform/core/MessageSink.h"
#include "results/DesignComponents.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "results/ui/DialogResult.h"
#include "results/ui/ExListBox.h"
#include "results/ui/FemResultWnd.h"
#include "results/ui/ResultIds.h"
#include "solver/core/TarqSolver.h"
#include "support/GuiTest.h"
#include "tests/femodel/WorldRecorder.h"
#include "tests/filters/NodeRestraint.h"

namespace {

constexpr int kNodeKind = 0, kBeamKind = 1, kBeamDistForce = 6, kGlobal = 128;
constexpr int kMomentM2 = 8, kState = 40;

// A simply supported span along X from x0, as two beams, pinned at both
// ends, under q per metre along -Y.
struct Span {
  double x0, length, q, modulus, area, inertia;
  // M(s) = q s (L - s) / 2 at s from the span's start.
  double Moment(double s) const { return q * s * (length - s) / 2.0; }
};
// The steel I 0.3 x 0.15 x 0.0107 x 0.0071 on 6 m under 20 kN/m (qL^2/8 =
// 90 kNm) and the concrete 0.3 x 0.5 rectangle on 4 m under 30 kN/m
// (60 kNm).
const Span kSpans[2] = {{0.0, 6.0, 20e3, 210e9, 5.18806e-3, 7.99899e-5},
                        {8.0, 4.0, 30e3, 30e9, 0.15, 3.125e-3}};

// The design code the members were verified by: the verification itself
// belongs to the code, which leaves its state in each member's record.
class VerifiedCode : public TReferenceRule {
public:
  int GetRuleKind() const override { return 0; }
  int GetIndex() const override { return 0; }
  std::string GetName() const override { return "EN"; }
};

class FrameResultsView : public testing::Test {
protected:
  void SetUp() override
  {
    m_previousSink = Platform::SetMessageSink(&m_messages);
    // What the program sets up at start-up for frames and their results.
    FreeClassManagers();
    CreateMaterialClassManager();
    RegisterStructuralPartClasses();
    RegisterPostBeamClasses();
    RegisterPostModelClass();
    RegisterSteelBeamClasses();
    RegisterConcreteBeamClasses();
    RegisterResultComponents();
    SetMemberStateSource(GetPostBeamState);
    ASSERT_EQ(m_tables.SetUnits(kProductBaseUnits, kSIDisplayUnits), 1);
    SetAppUnitTables(&m_tables);
    m_style = BeamDiagramLineStyle();
    m_states.assign(GetMemberStateColours(), GetMemberStateColours() + 3);

    ASSERT_EQ(ModelAPI_Init(), 0);
    m_base = (std::filesystem::temp_directory_path() / ("frame_view_" + std::to_string(::getpid()))).string();
    m_path = m_base + ".lsr";
    BuildSpans();
    ReadIntoPostModel();
  }
  void TearDown() override
  {
    if (m_frame)
      m_frame->Destroy();
    GuiTest::Pump();
    // No beam code is current any more.
    VerifiedCode().Activate(-1);
    SetCurrentModelFem(nullptr);
    m_model.reset();
    ModelAPI_CloseResultFile();
    ModelAPI_Close();
    std::filesystem::remove(m_path);
    std::copy(m_states.begin(), m_states.end(), GetMemberStateColours());
    BeamDiagramLineStyle() = m_style;
    SetMemberStateSource(nullptr);
    FreeResultComponents();
    SetAppUnitTables(nullptr);
    FreeRecognizeMaterialTable();
    FreeClassManagers();
    Platform::SetMessageSink(m_previousSink);
  }

  static void BuildSpans()
  {
    ASSERT_EQ(ModelAPI_SetNumElement(kNodeKind, 6), 0);
    ASSERT_EQ(ModelAPI_SetNumElement(kBeamKind, 4), 0);
    // The case exists before a load is put in it.
    ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
    for (int k = 0; k < 2; ++k) {
      const Span& span = kSpans[k];
      for (int i = 0; i < 3; ++i) {
        double xyz[3] = {span.x0 + span.length * i / 2.0, 0.0, 0.0};
        ASSERT_EQ(ModelAPI_SetNodeCoord(3 * k + i, xyz), 0);
      }
      int id = 0, index = 0;
      ASSERT_EQ(ModelAPI_AddProperty(kBeamKind, &id, &index), 0);
      std::vector<double> section(32, 0.0), material(128, 0.0);
      section[0] = span.area;
      section[1] = section[2] = span.inertia;
      section[3] = 2.0 * span.inertia;
      material[0] = span.modulus;
      material[1] = 0.2;
      material[3] = span.modulus / 2.4;
      ASSERT_EQ(ModelAPI_SetBeamProperty(index, 0, -1, section.data(), material.data()), 0);
      for (int e = 0; e < 2; ++e) {
        int ends[2] = {3 * k + e, 3 * k + e + 1};
        ASSERT_EQ(ModelAPI_SetElemConnection(kBeamKind, 2 * k + e, 2, ends), 0);
        ASSERT_EQ(ModelAPI_SetElementProperty(kBeamKind, 2 * k + e, index), 0);
        double load[5] = {double(kGlobal + 1), -span.q, -span.q, 0, 0};
        ASSERT_EQ(ModelAPI_AddAttribute(kBeamKind, 2 * k + e, kBeamDistForce, 0, 0, load, nullptr, 0, &id),
                  0);
      }
      RestrainNode(3 * k, {0, 1, 2, 3});
      RestrainNode(3 * k + 2, {1, 2});
    }
  }

  // The model read and solved as the program does, its beams then sorted
  // by material; each member keeps the record of the active code.
  void ReadIntoPostModel()
  {
    m_model = std::make_unique<TPostModelFem>();
    m_model->Init(m_base);
    SetCurrentModelFem(m_model.get());
    auto owned = std::make_unique<TFilterTarq>();
    TFilterTarq* filter = owned.get();
    ASSERT_EQ(m_model->SetFilter(std::move(owned), 1), 1);
    ASSERT_EQ(filter->ReadModel(), 1);
    ASSERT_EQ(filter->SetProblem(kLinearStatic, 0xffff), 1);
    ASSERT_EQ(filter->SolveProblem(m_path), 1);
    ASSERT_EQ(filter->OpenResultFileForType(m_path), 1);
    ASSERT_EQ(filter->ReadLoadCaseTitles(nullptr, 0), 1);
    ASSERT_EQ(m_model->ConvertBeamsByMaterial(), 1);
    ASSERT_EQ(m_model->HasMaterial(0), 1);
    ASSERT_EQ(m_model->HasMaterial(1), 1);
    m_model->GetDesignCodes().push_back(std::make_unique<VerifiedCode>());
    m_model->SetActiveReferenceRule(0);
    ASSERT_EQ(GetCurrentBeamRuleIndex(), 0);
    for (TBeam* beam : m_model->GetBeams()) {
      auto* post = dynamic_cast<TPostBeam*>(beam);
      ASSERT_NE(post, nullptr);
      // The steel span's beams first, then the concrete span's.
      const bool steel = dynamic_cast<TSteelBeam*>(post) != nullptr;
      ASSERT_EQ(steel, post->GetNumber() < 2);
      ASSERT_EQ(dynamic_cast<TConcreteBeam*>(post) != nullptr, !steel);
      std::unique_ptr<TExtBeamData> record;
      if (steel)
        record = std::make_unique<TExtSteelBeamData>();
      else
        record = std::make_unique<TExtConcreteBeamData>();
      record->SetState(steel ? kStateVerified : kStateFailed);
      post->SetExtBeamData(0, std::move(record));
    }
  }

  void Show()
  {
    m_frame = new wxFrame(nullptr, wxID_ANY, "Telaio", wxDefaultPosition, wxSize(720, 420));
    m_view = new CFemResultWnd;
    ASSERT_EQ(m_view->Create(m_frame, 100, wxRect(0, 0, 700, 380)), 1);
    m_frame->Show();
    GuiTest::Pump();
    m_view->SetModel(m_model.get());
  }

  // The user picks an entry of one of the dialog's lists.
  static void Choose(CExListBox* list, const std::string& text)
  {
    for (int i = 0; i < list->GetCount(); ++i)
      if (list->GetText(i) == text) {
        list->SetCurSel(i);
        wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
        event.SetEventObject(list);
        event.SetInt(i);
        list->ProcessWindowEvent(event);
        return;
      }
    ADD_FAILURE() << text << " not listed";
  }
  static void Check(wxWindow* page, int id)
  {
    auto* radio = dynamic_cast<wxRadioButton*>(page->FindWindow(id));
    ASSERT_NE(radio, nullptr) << id;
    radio->SetValue(true);
  }

  // "Risultati" opened from the window, the choice made, closed with OK or
  // Cancel: the window's answer.
  int RunResultDialog(const std::function<void(CDialogResult&)>& choose, int close = Platform::IDOK)
  {
    GuiTest::ModalAnswer answer([&](wxDialog* d) {
      auto* dialog = dynamic_cast<CDialogResult*>(d);
      if (!dialog)
        return int(wxID_CANCEL);
      dialog->CallAfter([dialog, &choose, close] {
        choose(*dialog);
        dialog->SendCommand(close);
      });
      return int(wxID_NONE);
    });
    return m_view->OnResultDialog();
  }

  Platform::RecordingMessageSink m_messages;
  Platform::MessageSink* m_previousSink = nullptr;
  TAppUnitTables m_tables;
  int m_style = 1;
  std::vector<int> m_states;
  std::string m_base, m_path;
  std::unique_ptr<TPostModelFem> m_model;
  wxFrame* m_frame = nullptr;
  CFemResultWnd* m_view = nullptr;
};

// The lines of a colour that rise from the axis y = 0 (the hatching),
// by abscissa.
std::vector<WorldRecorder::Line> HatchLines(const WorldRecorder& dc, std::uint32_t colour)
{
  std::vector<WorldRecorder::Line> out;
  for (const auto& line : dc.lines)
    if (line.colour == colour && std::fabs(line.a.y) < 1e-9 && std::fabs(line.a.x - line.b.x) < 1e-9)
      out.push_back(line);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.a.x < b.a.x; });
  return out;
}

// The span a drawn abscissa lies on.
const Span& SpanAt(double x)
{
  return x < kSpans[1].x0 - 1.0 ? kSpans[0] : kSpans[1];
}

bool IsColour(const wxImage& image, int x, int y, std::uint32_t colour)
{
  const int r = int(colour & 0xFF), g = int(colour >> 8 & 0xFF), b = int(colour >> 16 & 0xFF);
  return std::abs(image.GetRed(x, y) - r) < 40 && std::abs(image.GetGreen(x, y) - g) < 40 &&
         std::abs(image.GetBlue(x, y) - b) < 40;
}

// Whether the colour is drawn at the pixel or one beside it.
bool ShowsNear(const wxImage& image, CPoint p, std::uint32_t colour)
{
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int x = int(p.x) + dx, y = int(p.y) + dy;
      if (x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight() && IsColour(image, x, y, colour))
        return true;
    }
  return false;
}

constexpr std::uint32_t kGreen = 0x00FF00, kBlue = 0xFF0000, kMagenta = 0xFF00FF;

// "Diagrammi", "Forze/momenti", "Momento M2" hatched: each member's moment
// is drawn below it, hatched at every station the solver gives (ten along
// each of its two beams, L/18 apart), each line as long as q x (L - x) / 2
// at its abscissa on the scale that draws the largest moment (90 kNm) at
// half the longest beam, on the device and through OpenGL. Then the same
// moment as "Contour", coloured by the model's range; then "Contour",
// "Stato" with new colours: the steel member (verified) and the concrete
// member (not verified) take them.
TEST_F(FrameResultsView, ChosenDiagramAndMemberStatesAreDrawn)
{
  Show();
  const double v = GetDisplayUnitFactor(0);
  BeamDiagramLineStyle() = 0;
  ASSERT_EQ(RunResultDialog([](CDialogResult& dialog) {
              Choose(dialog.GetTypeList(), "Diagrammi");
              Choose(dialog.GetGroupList(), "Forze/momenti");
              ASSERT_NE(dialog.GetBeamPage(), nullptr);
              Check(dialog.GetBeamPage(), IDC_FORCE_FIRST + 3);
              Check(dialog.GetBeamPage(), IDC_DIAGRAM_HATCHED);
            }),
            1);
  CFemViewSetting& settings = m_view->GetViewSetting();
  ASSERT_EQ(settings.ShownBeamResult, TBeamValue::Get(kMomentM2));
  EXPECT_EQ(settings.BeamResultStyle.BeamDisplayMode, 0);
  // Only the tab's kind shows a result.
  EXPECT_EQ(settings.ShownPlateResult, TPlateValue::Get(0));
  EXPECT_EQ(settings.PlateResultStyle.PlateDisplayMode, -1);
  EXPECT_EQ(BeamDiagramLineStyle(), 1);
  // Drawn ordinate per newton metre.
  const double perMoment = settings.BeamResultStyle.DiagramScale * GetDisplayUnitFactor(4);
  EXPECT_NEAR(perMoment * kSpans[0].Moment(3.0), 0.5 * 3.0 * v, 1e-9);

  WorldRecorder dc;
  m_view->DrawContent(&dc);
  const std::vector<WorldRecorder::Line> hatch = HatchLines(dc, kGreen);
  std::vector<double> expected;
  for (const Span& span : kSpans)
    for (int beam = 0; beam < 2; ++beam)
      for (int k = 0; k <= 9; ++k)
        expected.push_back(v * (span.x0 + span.length / 2.0 * (beam + k / 9.0)));
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(hatch.size(), expected.size());
  for (size_t i = 0; i < hatch.size(); ++i) {
    const double x = hatch[i].a.x / v;
    const Span& span = SpanAt(x);
    EXPECT_NEAR(hatch[i].a.x, expected[i], 1e-9) << i;
    EXPECT_NEAR(-hatch[i].b.y / perMoment, span.Moment(x - span.x0), 1e-6 * span.Moment(span.length / 2))
        << x;
  }
  // The longest line of each member at mid-span: qL^2/8, 90 and 60 kNm.
  for (const Span& span : kSpans) {
    const WorldRecorder::Line* peak = nullptr;
    for (const auto& line : hatch)
      if (&SpanAt(line.a.x / v) == &span && (!peak || line.b.y < peak->b.y))
        peak = &line;
    ASSERT_NE(peak, nullptr);
    EXPECT_NEAR(peak->a.x, v * (span.x0 + span.length / 2), 1e-9);
    EXPECT_NEAR(-peak->b.y / perMoment, span.q * span.length * span.length / 8, 1e-6 * span.q);
  }

  // The pictures: the middle of every hatch line is drawn, the middle of
  // the gap between two is not; in the single-line style only the lines at
  // the beams' ends are left. Pixels are found through the device mapping,
  // which the OpenGL picture shares.
  struct Probe {
    CPoint line, gap;
    bool atBeamEnd;
  };
  std::vector<Probe> probes;
  m_view->SetOpenGLRouting(false);
  TViewState& view = m_view->GetViewState();
  for (size_t i = 0; i + 1 < hatch.size(); ++i) {
    const auto& a = hatch[i];
    const auto& b = hatch[i + 1];
    if (b.a.x - a.a.x < 1e-9 || std::fabs(a.b.y) < 0.3 * v)
      continue;
    const Span& span = SpanAt(a.a.x / v);
    const double s = a.a.x / v - span.x0;
    const bool atEnd = std::fabs(s - span.length / 2) < 1e-9;
    const double low = std::min(std::fabs(a.b.y), std::fabs(b.b.y)) / 4;
    probes.push_back({view.WorldToWindow(T3DPoint(a.a.x, a.b.y / 2, 0)),
                      view.WorldToWindow(T3DPoint((a.a.x + b.a.x) / 2, -low, 0)), atEnd});
  }
  EXPECT_GT(probes.size(), 20u);
  const auto ends = std::count_if(probes.begin(), probes.end(), [](const Probe& p) { return p.atBeamEnd; });
  EXPECT_EQ(ends, 2);
  for (bool opengl : {false, true})
    for (int style : {1, 0}) {
      SCOPED_TRACE(testing::Message() << (opengl ? "OpenGL" : "device") << ", style " << style);
      BeamDiagramLineStyle() = style;
      m_view->SetOpenGLRouting(opengl);
      wxImage image;
      ASSERT_TRUE(GuiTest::PumpUntil([&] { return m_view->RenderImage(image); }));
      for (const Probe& p : probes) {
        EXPECT_EQ(ShowsNear(image, p.line, kGreen), style == 1 || p.atBeamEnd) << p.line.x << " " << p.line.y;
        EXPECT_FALSE(ShowsNear(image, p.gap, kGreen)) << p.gap.x << " " << p.gap.y;
      }
      if (::testing::Test::HasFailure())
        image.SaveFile(std::string("/tmp/mirandel-frame-") + (opengl ? "opengl" : "device") +
                           std::to_string(style) + ".png",
                       wxBITMAP_TYPE_PNG);
    }
  BeamDiagramLineStyle() = 1;
  m_view->SetOpenGLRouting(false);

  // "Contour" of the same moment: each member's axis in the colours of the
  // legend, which spans the model's moments, from the band of no moment at
  // the supports to that of the largest at mid-span.
  ASSERT_EQ(RunResultDialog([](CDialogResult& dialog) {
              Choose(dialog.GetTypeList(), "Contour");
              ASSERT_NE(dialog.GetBeamPage(), nullptr);
            }),
            1);
  ASSERT_EQ(settings.ShownBeamResult, TBeamValue::Get(kMomentM2));
  EXPECT_EQ(settings.BeamResultStyle.BeamDisplayMode, 1);
  const TColorScale* legend = settings.GetSettingLegend();
  ASSERT_NE(legend, nullptr);
  WorldRecorder contour;
  m_view->DrawContent(&contour);
  const auto colourAt = [&](double x) {
    for (const auto& line : contour.lines)
      if (std::fabs(line.a.y) < 1e-12 && std::fabs(line.b.y) < 1e-12 && std::fabs(line.a.x - v * x) < 1e-9)
        return line.colour;
    ADD_FAILURE() << "no line from " << x;
    return 0u;
  };
  const std::uint32_t none = legend->GetColorForValue(0.0);
  const std::uint32_t largest = legend->GetColorForValue(GetDisplayUnitFactor(4) * kSpans[0].Moment(3.0));
  EXPECT_NE(none, largest);
  EXPECT_EQ(colourAt(0.0), none);
  EXPECT_EQ(colourAt(3.0), largest);
  // The concrete member's 60 kNm lies in a band of its own.
  const std::uint32_t concrete = legend->GetColorForValue(GetDisplayUnitFactor(4) * kSpans[1].Moment(2.0));
  EXPECT_NE(concrete, none);
  EXPECT_NE(concrete, largest);
  EXPECT_EQ(colourAt(10.0), concrete);

  // The member states in colours of the user's.
  ASSERT_EQ(RunResultDialog([](CDialogResult& dialog) {
              Choose(dialog.GetTypeList(), "Contour");
              Choose(dialog.GetGroupList(), "Stato");
              CResultBeamPage* page = dialog.GetBeamPage();
              ASSERT_NE(page, nullptr);
              page->GetDlgItemAs<CColorStatic>(IDC_STATE_VERIFIED)->SetColor(kBlue);
              page->GetDlgItemAs<CColorStatic>(IDC_STATE_FAILED)->SetColor(kMagenta);
            }),
            1);
  ASSERT_EQ(settings.ShownBeamResult, TBeamValue::Get(kState));
  EXPECT_EQ(settings.BeamResultStyle.BeamDisplayMode, 1);
  WorldRecorder states;
  m_view->DrawContent(&states);
  // Each beam's line in its member's state colour.
  ASSERT_EQ(states.lines.size(), 8u);
  for (const auto& line : states.lines) {
    const bool steel = &SpanAt(line.a.x / v) == &kSpans[0];
    EXPECT_EQ(line.colour, steel ? kBlue : kMagenta) << line.a.x;
    EXPECT_NEAR(line.a.y, 0.0, 1e-12);
  }
  std::vector<std::pair<CPoint, std::uint32_t>> pixels;
  for (double x : {0.75, 2.0, 4.5, 8.5, 11.0})
    pixels.emplace_back(view.WorldToWindow(T3DPoint(v * x, 0, 0)), x < 7 ? kBlue : kMagenta);
  for (bool opengl : {false, true}) {
    SCOPED_TRACE(opengl ? "OpenGL" : "device");
    m_view->SetOpenGLRouting(opengl);
    wxImage image;
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return m_view->RenderImage(image); }));
    for (const auto& [pixel, colour] : pixels)
      EXPECT_TRUE(ShowsNear(image, pixel, colour)) << pixel.x << " " << pixel.y;
  }

  // Cancel leaves the window as it was.
  EXPECT_EQ(RunResultDialog([](CDialogResult& dialog) { Choose(dialog.GetTypeList(), "Nessuno"); },
                            Platform::IDCANCEL),
            0);
  EXPECT_EQ(settings.ShownBeamResult, TBeamValue::Get(kState));
  EXPECT_EQ(settings.BeamResultStyle.BeamDisplayMode, 1);
}

} // namespace
