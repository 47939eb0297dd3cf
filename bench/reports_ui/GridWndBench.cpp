// A 10,000-row grid of eight kinds (text, number, integer, list, check box,
// value with status, expression, computed) in a 1000 x 700 window: one full
// paint, line scrolls, paging from top to bottom and Down keys, each with
// its paint; and the toolkit's own wxGrid holding the same texts in the
// same window doing the same. Runs on a display (xvfb-run).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/grid.h>

#include "bench/display/BenchApp.h"
#include "reports/GridColumn.h"
#include "reports/ui/GridWnd.h"

namespace {

constexpr int kRows = 10000;
constexpr int kWidth = 1000;
constexpr int kHeight = 700;

// Callback of the "Somma" column, the sum of its two source columns. Row 8 gives 8 * 0.125 + 8 %
// 97 = 9.
double Sum(TGrid* grid, int row)
{
  return grid->GetItem(2)->GetCellValue(row) + grid->GetItem(3)->GetCellValue(row);
}

class EightKindsGrid : public TGrid {
public:
  EightKindsGrid() : TGrid(kRows) {}
  int InitColumns() override
  {
    // Once the columns exist a further call leaves at once; otherwise it would add all eight again
    // and refill the rows.
    if (GetColumnCount() > 1)
      return 1;
    // Static because AddColumn gets only a pointer, and the grid outlives this call. The -1 closes
    // the list.
    static int sources[] = {2, 3, -1};
    const struct {
      const char* title;
      int kind;
    } kinds[] = {{"Testo", GCK_TEXT},         {"Numero", GCK_NUMBER},   {"Intero", GCK_INTEGER},
                 {"Lista", GCK_LIST},         {"Spunta", GCK_CHECKBOX}, {"Stato", GCK_VALUESTATUS},
                 {"Formula", GCK_EXPRESSION}, {"Somma", GCK_COMPUTED}};
    for (const auto& k : kinds) {
      if (k.kind == GCK_LIST)
        AddColumn(k.title, k.kind, nullptr,
                  std::make_unique<TGridItemList>(TGridItemList{"Alfa", "Beta", "Gamma"}));
      else if (k.kind == GCK_COMPUTED)
        AddColumn(k.title, k.kind, sources, nullptr, &Sum);
      else
        AddColumn(k.title, k.kind);
    }
    for (int r = 1; r <= kRows; ++r) {
      SetCellText("Riga " + std::to_string(r), r, 1);
      SetCellText(std::to_string(r * 0.125), r, 2);
      SetCellText(std::to_string(r % 97), r, 3);
      // Rows 3, 4 and 5 get "Alfa", "Beta" and "Gamma", each one of the texts in the column's item
      // list.
      SetCellText(r % 3 == 0 ? "Alfa" : r % 3 == 1 ? "Beta" : "Gamma", r, 4);
      SetCellText(r % 2 ? "Sì" : "No", r, 5);
      SetCellText(r % 5 == 0 ? "...." : std::to_string(r * 0.5), r, 6);
      SetCellText(std::to_string(r) + "*2", r, 7);
    }
    return 1;
  }
};

// Both windows, side by side in one frame, made once.
struct Scene {
  // Without a display the constructor leaves `frame` null. Ok() then answers false and Run skips
  // the benchmark before it touches the other pointers, which are null too.
  Scene()
  {
    if (!StartBenchDisplay())
      return;
    frame = new wxFrame(nullptr, wxID_ANY, "grids", wxPoint(0, 0));
    frame->SetClientSize(kWidth, kHeight);
    grid = new EightKindsGrid;
    ours = new TGridWnd(grid, 1);
    ours->Create(frame, 100, wxPoint(0, 0), wxSize(kWidth, kHeight), wxVSCROLL | wxHSCROLL);
    theirs = new wxGrid(frame, 101, wxPoint(0, 0), wxSize(kWidth, kHeight));
    theirs->CreateGrid(kRows, 8);
    // Equal row heights make the two windows show a comparable number of rows, so that a paint or
    // a page is a similar amount of work in both.
    theirs->SetDefaultRowSize(grid->GetRowHeight(1), true);
    for (int c = 1; c <= 8; ++c) {
      // TGrid counts rows and columns from 1 and wxGrid from 0, hence the - 1 on every index. The
      // texts are read back from the first grid, so computed cells reach wxGrid as finished
      // strings.
      const TColumn* column = grid->GetItem(c);
      theirs->SetColLabelValue(c - 1, wxString::FromUTF8(column->GetTitle()));
      for (int r = 1; r <= kRows; ++r)
        theirs->SetCellValue(r - 1, c - 1, wxString::FromUTF8(column->CellText(r)));
    }
    // Makes a handler that counts a paint event and then skips it. Without Skip() the event would
    // stop here and the window's own paint handler would not run. The counter is a member of the
    // scene, so the reference stays valid after this constructor.
    const auto count = [](int& counter) {
      return [&counter](wxPaintEvent& event) {
        ++counter;
        event.Skip();
      };
    };
    ours->Bind(wxEVT_PAINT, count(oursPainted));
    // wxGrid draws its cells in a child window, so the paints to count arrive there and not at the
    // wxGrid itself.
    theirs->GetGridWindow()->Bind(wxEVT_PAINT, count(theirsPainted));
    wxEventLoopBase::SetActive(&loop);
    frame->Show();
    Show(true);
  }
  // Shows one of the two windows.
  void Show(bool mine)
  {
    ours->Show(mine);
    theirs->Show(!mine);
    // Waits for the paint that showing the window causes, so that it does not fall into the first
    // timed step.
    Paint(mine);
  }
  // Until the window has painted: the step's own paint, whenever the
  // toolkit's frame clock lets it happen.
  void Paint(bool mine)
  {
    wxWindow* w = mine ? static_cast<wxWindow*>(ours) : theirs->GetGridWindow();
    int& counter = mine ? oursPainted : theirsPainted;
    // Taken before Update(), which may paint at once; the counter has then already moved and the
    // loop below is not entered.
    const int before = counter;
    w->Update();
    wxStopWatch watch;
    // The limit of 1000 ms ends the wait when a step leaves nothing to repaint and no paint event
    // comes.
    while (counter == before && watch.Time() < 1000) {
      wxTheApp->ProcessPendingEvents();
      loop.YieldFor(wxEVT_CATEGORY_ALL);
    }
  }
  bool Ok() const { return frame != nullptr; }

  wxFrame* frame = nullptr;
  EightKindsGrid* grid = nullptr;
  TGridWnd* ours = nullptr;
  wxGrid* theirs = nullptr;
  wxEventLoop loop;
  int oursPainted = 0;
  int theirsPainted = 0;
};

Scene& TheScene()
{
  // Built on the first call, from inside a running benchmark, and shared by all of them, so both
  // grids are filled only once.
  static Scene scene;
  return scene;
}

void Top(Scene& s, bool mine)
{
  // Both the cursor and the scroll position go back, since the key steps move the one and the
  // scroll steps the other.
  if (mine) {
    s.grid->SetSelection(nullptr, {1, 1}, {1, 1});
    s.grid->ScrollTo(true, 1);
    s.ours->SetScrollPosition(true, 1);
  } else {
    s.theirs->GoToCell(0, 0);
    s.theirs->Scroll(0, 0);
  }
  s.Paint(mine);
}

// Runs `step` (the step's number from the top; answers true at the
// bottom) and the paint it causes, going back to the top untimed.
template <class Step> void Run(benchmark::State& state, bool mine, Step step)
{
  Scene& s = TheScene();
  if (!s.Ok()) {
    state.SkipWithError("no display");
    return;
  }
  s.Show(mine);
  Top(s, mine);
  int n = 0;
  for (auto _ : state) {
    // `n` is 1 for the first step after the top, and the paint is waited for inside the timing.
    const bool atEnd = step(s, ++n);
    s.Paint(mine);
    if (atEnd) {
      state.PauseTiming();
      Top(s, mine);
      n = 0;
      state.ResumeTiming();
    }
  }
}

void FullPaint(benchmark::State& state, bool mine)
{
  // Refresh(false) marks the whole window for repainting without erasing its background. Nothing
  // moves, so the step never reports the bottom.
  Run(state, mine, [mine](Scene& s, int) {
    (mine ? static_cast<wxWindow*>(s.ours) : s.theirs)->Refresh(false);
    return false;
  });
}

void LineScrolls(benchmark::State& state, bool mine)
{
  Run(state, mine, [mine](Scene& s, int n) {
    if (mine) {
      // The event goes through the window's handler as one from its scroll bar would. wxGrid is
      // instead scrolled straight to position `n`, which is why the step needs its number.
      wxScrollWinEvent event(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
      s.ours->GetEventHandler()->ProcessEvent(event);
    } else {
      s.theirs->Scroll(0, n);
    }
    return n >= 2000;
  });
}

void Pages(benchmark::State& state, bool mine)
{
  Run(state, mine, [mine](Scene& s, int) {
    // MovePageDown() answers false when the cursor cannot go further down, which is the end this
    // step has to report.
    if (!mine)
      return !s.theirs->MovePageDown();
    wxScrollWinEvent event(wxEVT_SCROLLWIN_PAGEDOWN, 0, wxVERTICAL);
    s.ours->GetEventHandler()->ProcessEvent(event);
    return s.grid->GetFirstRow() >= kRows;
  });
}

void DownKeys(benchmark::State& state, bool mine)
{
  Run(state, mine, [mine](Scene& s, int n) {
    if (mine)
      s.ours->OnKey(VK_DOWN, 0);
    else
      s.theirs->MoveCursorDown(false);
    return n >= 2000;
  });
}

// The second argument only names the benchmark in the output; the bool picks the window.
BENCHMARK_CAPTURE(FullPaint, TGridWnd, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullPaint, wxGrid, false)->Unit(benchmark::kMillisecond);
// A fixed count of 2000 matches the step's own limit, so both windows make exactly one run down
// from the top.
BENCHMARK_CAPTURE(LineScrolls, TGridWnd, true)->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK_CAPTURE(LineScrolls, wxGrid, false)->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK_CAPTURE(Pages, TGridWnd, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pages, wxGrid, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DownKeys, TGridWnd, true)->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK_CAPTURE(DownKeys, wxGrid, false)->Unit(benchmark::kMillisecond)->Iterations(2000);

} // namespace
